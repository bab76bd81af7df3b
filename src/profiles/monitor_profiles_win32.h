// The monitor profiles as the main window runs them: the system's adapters, the keeper, and the
// messages that tell of a monitor change (display, work area, DPI, power, session).
#pragma once

#include "inventory/desktop.h"
#include "inventory/window_events.h"
#include "inventory/window_source.h"
#include "profiles/keeper.h"
#include "inventory/window_list_win32.h"
#include "profiles/profiles_win32.h"

#include <windows.h>

#include <string>

namespace profiles {

// Whether a window message is a sign that the monitors may be changing.
bool IsSignOfChange(UINT message, WPARAM wParam);

class MonitorProfiles {
public:
    // `window` receives the messages and the timer `timerId`; it must be a top-level window
    // (display and power messages go only to those). Snapshots go to `dataFolder`\Profiles.
    MonitorProfiles(HWND window, UINT_PTR timerId, std::wstring dataFolder,
                    inventory::Desktop& desktop, inventory::WindowEventHub& events);
    ~MonitorProfiles();
    MonitorProfiles(const MonitorProfiles&) = delete;
    MonitorProfiles& operator=(const MonitorProfiles&) = delete;

    // "Restore Windows When Monitors Change": off, nothing is kept or restored, no hook and no
    // timer is held.
    void SetEnabled(bool enabled);
    bool enabled() const { return keeper_.enabled(); }
    void OnMessage(UINT message, WPARAM wParam);
    // The timer's tick, for an owner that is no ui::Window (a ui::Window's timer runs it itself).
    void OnTimer() { keeper_.OnTimer(); }
    // "Bring Windows Back on Screen": the number of windows moved.
    int Rescue();

    ProfileKeeper& keeper() { return keeper_; }

private:
    HWND window_;
    Win32Monitors monitors_;
    inventory::Win32WindowSource source_; // its own: the list's holds the list's processes
    inventory::ListedWindows windows_{source_};
    Win32WindowStates states_;
    FileSnapshotStore store_;
    WindowTimer timer_;
    KeeperPorts ports_;
    ProfileKeeper keeper_;
    inventory::WindowEventHub& events_;
    bool sessionNotified_ = false;
};

} // namespace profiles
