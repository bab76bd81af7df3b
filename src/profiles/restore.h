// What a restore does, decided without the system: which window each saved one is now, where it
// goes, and where a window that is off every screen is brought back to.
#pragma once

#include "inventory/desktop.h"
#include "profiles/monitors.h"
#include "profiles/snapshot.h"

#include <optional>
#include <string>
#include <vector>

namespace profiles {

// A window as the list shows it now.
struct ListedWindow {
    inventory::WindowHandle handle = 0;
    std::u16string title;
    std::u16string exe;
};

struct RestoreStep {
    inventory::WindowHandle window = 0;
    WindowState target;
    // The saved window it puts back, for reports.
    std::size_t saved = 0;
};

// Finds each saved window among `windows` (the windows that were there before the change; ones
// that opened since are not given) and says where it goes:
// 1. by handle, when the window of that handle is the same program (handles survive a monitor
//    change, and a handle given to another program's window is not that window);
// 2. else as a layout line finds it: the first window that bears its title (letter case
//    ignored), then among the windows of its program the one whose title is most like it;
// each window is given to one saved window only, handles first. A maximised window is given a
// restore rectangle on the monitor it was maximised on, so that it maximises there again.
std::vector<RestoreStep> PlanRestore(const Snapshot& snapshot,
                                     const std::vector<ListedWindow>& windows,
                                     const Configuration& configuration);

// Where a window must go to be reachable again: none when at least a title bar's strip of it
// (its top `titleBarHeight` rows, over kMinReachableWidth pixels or its whole width) lies on
// one monitor's work area. Otherwise onto the work area of the nearest monitor, moved as little
// as it takes, keeping its size when it fits, else shrunk to the work area.
inline constexpr int kMinReachableWidth = 100;
std::optional<Rect> RescueRect(const Rect& window, const Configuration& configuration,
                               int titleBarHeight);

// Whether moving from one rectangle to another crosses onto a monitor of another DPI: the
// window then rescales itself on the way, and must be placed a second time.
bool CrossesDpi(const Configuration& configuration, const Rect& from, const Rect& to);

} // namespace profiles
