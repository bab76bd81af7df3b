/*
 * Holds a locked window at its geometry. Each LockTick measures the window, compares it with the
 * lock as decimal text through DiffersFromLock, and applies the locked geometry twice through
 * SimdiResizeEt when the window is missing or differs, then calls refresh.
 */
#include "placement/lock.h"

#include "core/text.h"

namespace placement {

bool DiffersFromLock(const LockedWindow& lock, const WindowGeometry& measured) {
    // Size is checked first, so a dimensions-only lock returns before the position is looked at.
    if (core::IntToText(measured.Width) != lock.geometry.width ||
        core::IntToText(measured.Height) != lock.geometry.height)
        return true;
    if (lock.dimensionsOnly)
        return false;
    return core::IntToText(measured.Left) != lock.geometry.left ||
           core::IntToText(measured.Top) != lock.geometry.top;
}

bool LockTick(Desktop& desktop, WindowGeometry& current, const ApplySettings& settings,
              const LockedWindow& lock, const std::function<void()>& refresh) {
    const bool found = inventory::PozisyonHesaplaV2(desktop, current, lock.handle, lock.title);
    WindowGeometry measured = current;
    if (found && lock.clientArea)
        if (const auto client = desktop.GetClientSize(lock.handle)) {
            measured.Width = client->width;
            measured.Height = client->height;
        }
    // A window that was not found is never compared; it goes straight to the applies.
    if (found && !DiffersFromLock(lock, measured))
        return false;
    ApplySettings placing = settings;
    placing.clientArea = lock.clientArea;
    // The applies wait with messages running, and an Unlock inside them may clear the lock:
    // this tick finishes with its own copy.
    const LockedWindow held = lock;
    // The second apply passes no executable, so it cannot start the program. A false from either
    // means closing: the tick counts as a restore but skips refresh.
    if (!SimdiResizeEt(desktop, current, placing, held.handle, held.title, held.executable,
                       held.geometry, held.dimensionsOnly) ||
        !SimdiResizeEt(desktop, current, placing, held.handle, held.title, u"", held.geometry,
                       held.dimensionsOnly))
        return true;
    refresh();
    return true;
}

} // namespace placement
