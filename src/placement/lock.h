// Holding one window at a size, or at a size and a position.
#pragma once

#include "placement/apply.h"

namespace placement {

struct LockedWindow {
    WindowHandle handle = 0; // 0: no lock
    std::u16string title;
    std::u16string executable;
    GeometryText geometry; // the edit fields' values when the lock was taken
    bool dimensionsOnly = false;
    bool clientArea = false; // width and height are the client area's ("Client area" was on)
    bool active() const { return handle != 0; }
};

// Whether the measured window differs from the lock, compared as decimal text: width and
// height, then left and top unless only the dimensions are held.
bool DiffersFromLock(const LockedWindow& lock, const WindowGeometry& measured);

// One pass of the lock: measure; when the window is missing or differs, apply the locked
// geometry twice (the second time never starting the program) and call `refresh`. Returns
// whether it restored. A client-area lock compares and places the client area's size.
bool LockTick(Desktop& desktop, WindowGeometry& current, const ApplySettings& settings,
              const LockedWindow& lock, const std::function<void()>& refresh);

} // namespace placement
