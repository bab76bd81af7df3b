// Keeps a snapshot of the windows per monitor configuration and puts the windows back when a
// configuration comes back. Driven by window events (something moved: save a few seconds later,
// once), by the system's signs of a monitor change, and by one timer whose next tick it asks
// for; with nothing moving it only looks at the monitors (and the windows) every kRecheckMs.
#pragma once

#include "inventory/desktop.h"
#include "inventory/listed_windows.h"
#include "inventory/window_events.h"
#include "inventory/window_source.h"
#include "profiles/monitors.h"
#include "profiles/restore.h"
#include "profiles/settle.h"
#include "profiles/snapshot.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace profiles {

// A window's state as the system keeps it, read and set.
class WindowStates {
public:
    virtual ~WindowStates() = default;
    virtual std::optional<WindowState> Read(inventory::WindowHandle window) = 0;
    // Puts the window into the state without activating it (a window maximised anew may be);
    // false when the window is gone, does not answer, or refuses.
    virtual bool Write(inventory::WindowHandle window, const WindowState& state) = 0;
};

// Where snapshots are kept: one file per configuration key.
class SnapshotStore {
public:
    virtual ~SnapshotStore() = default;
    // The file's bytes; none when there is no such file or it cannot be read (or is larger than
    // kMaxSnapshotBytes).
    virtual std::optional<std::string> Read(std::u16string_view key) = 0;
    // Written whole or not at all; a snapshot written is a snapshot used now.
    virtual bool Write(std::u16string_view key, std::string_view bytes) = 0;
    virtual std::vector<std::u16string> Keys() = 0;
    // Notes that the snapshot's configuration is current again; its contents stay as they are.
    virtual void MarkUsed(std::u16string_view key) = 0;
    // The keys, the one whose configuration was current longest ago first.
    virtual std::vector<std::u16string> KeysByUse() = 0;
    // False when the snapshot is still there.
    virtual bool Remove(std::u16string_view key) = 0;
};

// How many snapshots are kept: one per configuration ever seen would pile up (a remote session
// brings a new one at every size its window is given). A configuration seen for the first time
// takes the place of the one that was current longest ago; no age alone removes anything, so
// the configuration of a place visited once a year stays while fewer than this come between.
inline constexpr std::size_t kKeptSnapshots = 64;

// Removes the snapshots used longest ago until `limit` remain, never `current`'s; the number
// removed.
int PruneSnapshots(SnapshotStore& store, std::u16string_view current,
                   std::size_t limit = kKeptSnapshots);

// The keeper's one timer.
class Timer {
public:
    virtual ~Timer() = default;
    virtual std::int64_t NowMs() = 0;
    // The next OnTimer in `delayMs`, replacing any earlier request.
    virtual void WakeIn(std::int64_t delayMs) = 0;
};

// How soon after a window moved the snapshot is written (and at most how often).
inline constexpr std::int64_t kSaveDelayMs = 3000;

struct KeeperPorts {
    MonitorSource& monitors;
    inventory::ListedWindows& windows;
    inventory::Desktop& desktop;
    WindowStates& states;
    SnapshotStore& store;
};

// The listed windows now: visible, unowned, with a title that is not blank, as the window list
// shows them (a process's executable is asked again only when its start time changed).
std::vector<ListedWindow> ListWindows(inventory::ListedWindows& windows);

// Where windows were last seen neither maximised nor minimised, by handle.
using NormalRects = std::map<inventory::WindowHandle, Rect>;

// The snapshot of the windows now, in this configuration. A maximised window whose restore
// rectangle the system does not give (it gives the window rectangle instead, as Wine does for
// another program's window) keeps the one in `seenNormal`, where it was last seen normal.
Snapshot TakeSnapshot(const KeeperPorts& ports, const Configuration& configuration,
                      const std::vector<ListedWindow>& windows, const NormalRects& seenNormal = {});

// The snapshot the store holds for the configuration: none when there is none, or the file is
// damaged, or it belongs to another configuration (a key shared by chance).
std::optional<Snapshot> LoadSnapshot(SnapshotStore& store, const Configuration& configuration);

struct RestoreReport {
    bool haveSnapshot = false;
    int placed = 0;  // windows put back
    int already = 0; // windows that were where they belong
    int failed = 0;  // windows that did not answer or refused
    int rescued = 0; // windows brought back on screen afterwards
};

// Puts the windows of the snapshot back (only those among `candidates`), then brings any
// window that is off every screen back onto one.
RestoreReport Restore(const KeeperPorts& ports, const Configuration& configuration,
                      const Snapshot& snapshot, const std::vector<ListedWindow>& candidates,
                      int titleBarHeight);

// Brings every listed window that is not minimised or maximised and has less than a title
// bar's strip on any work area onto the nearest one; the number moved.
int RescueWindows(const KeeperPorts& ports, const Configuration& configuration, int titleBarHeight);

class ProfileKeeper final : public inventory::WindowEventSink {
public:
    ProfileKeeper(KeeperPorts ports, Timer& timer, int titleBarHeight)
        : ports_(ports), timer_(timer), titleBarHeight_(titleBarHeight) {}

    // Off, nothing is kept or restored and the timer is not asked for.
    void SetEnabled(bool enabled);
    bool enabled() const { return enabled_; }

    void OnWindowEvent(inventory::WindowEvent event, inventory::WindowHandle window) override;
    void SignOfChange();
    void OnTimer();

    // What happened last, for tests and the benchmark.
    int restores() const { return restores_; }
    int saves() const { return saves_; }
    const RestoreReport& lastRestore() const { return lastRestore_; }
    bool settling() const { return watch_ && !watch_->steady(); }

private:
    Configuration ReadConfiguration();
    // The configuration is current (the keeper starts, or the monitors settled): its snapshot
    // is noted as used, or, when it had none before, the one it has now takes the place of the
    // one used longest ago.
    void NoteUse(const Configuration& configuration, bool seenBefore);
    void Save(const Configuration& configuration);
    void Settled(const Configuration& configuration);
    void Schedule();

    KeeperPorts ports_;
    Timer& timer_;
    int titleBarHeight_;
    bool enabled_ = false;
    std::optional<SettleWatch> watch_;
    bool dirty_ = false;
    std::int64_t nextSaveMs_ = -1; // -1: none due
    std::int64_t nextCheckMs_ = -1;
    std::optional<Snapshot> lastSaved_;
    // Windows that were there before the present change began (and every window seen while
    // the monitors were steady): only these are put back; ones opened meanwhile are left alone.
    std::set<inventory::WindowHandle> known_;
    // Kept from steady snapshots only: a rectangle the system gave a window while the monitors
    // changed is not the window's own.
    NormalRects seenNormal_;
    int restores_ = 0;
    int saves_ = 0;
    RestoreReport lastRestore_;
};

} // namespace profiles
