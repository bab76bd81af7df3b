// Monitors, window states, snapshot files and a clock in memory, beside the fake desktop, for
// the monitor profiles' tests: monitors at negative coordinates, with work areas smaller than
// the monitor, DPIs of their own, a primary that changes; windows that are maximised on a
// monitor and windows that rescale themselves when they land on another DPI.
#pragma once

#include "fake/fake_desktop.h"
#include "profiles/keeper.h"

#include <map>
#include <string>

namespace fake {

class FakeMonitors final : public profiles::MonitorSource {
public:
    std::vector<profiles::Monitor> monitors;
    int reads = 0;
    std::vector<profiles::Monitor> Monitors() override {
        ++reads;
        return monitors;
    }
};

// A monitor at this rectangle, its work area `taskbar` pixels shorter at the bottom.
profiles::Monitor MakeMonitor(std::u16string device, Rect rect, int dpi = 96, bool primary = false,
                              int taskbar = 40);

class FakeWindowStates final : public profiles::WindowStates {
public:
    FakeWindowStates(FakeDesktop& desktop, FakeMonitors& monitors)
        : desktop_(desktop), monitors_(monitors) {}
    std::optional<profiles::WindowState> Read(WindowHandle window) override;
    bool Write(WindowHandle window, const profiles::WindowState& state) override;
    // As the system does: maximise on the monitor of the window's rectangle.
    void Maximize(WindowHandle window);
    int writes = 0;
    // As Wine reads another program's window: a maximised window's restore rectangle reads as
    // its window rectangle.
    bool maximizedReadsWindowRect = false;

private:
    FakeDesktop& desktop_;
    FakeMonitors& monitors_;
};

class MemoryStore final : public profiles::SnapshotStore {
public:
    std::map<std::u16string, std::string> files;
    // When each file was last used, by a count of uses (a file put into `files` by a test
    // without one is the oldest).
    std::map<std::u16string, std::int64_t> used;
    std::int64_t uses = 0;
    int writes = 0;
    int removes = 0;
    bool failWrites = false;
    std::optional<std::string> Read(std::u16string_view key) override;
    bool Write(std::u16string_view key, std::string_view bytes) override;
    std::vector<std::u16string> Keys() override;
    void MarkUsed(std::u16string_view key) override;
    std::vector<std::u16string> KeysByUse() override;
    bool Remove(std::u16string_view key) override;
};

// A clock that moves only when told, and runs the keeper's timer when it falls due.
class FakeTimer final : public profiles::Timer {
public:
    std::int64_t now = 100000;
    std::int64_t wakeAt = -1;
    int wakeRequests = 0;
    std::int64_t NowMs() override { return now; }
    void WakeIn(std::int64_t delayMs) override {
        ++wakeRequests;
        wakeAt = delayMs < 0 ? -1 : now + delayMs;
    }
    // Moves the clock on by `ms`, running every tick that falls due on the way; the number of
    // ticks run.
    int Advance(std::int64_t ms, profiles::ProfileKeeper& keeper);
};

} // namespace fake
