/*
 * Finds the target window by handle or title and measures it, working in 64 bits so the visible
 * frame's size and its difference from the window rectangle cannot overflow.
 */
#include "inventory/geometry.h"

namespace inventory {

// A handle that is no longer a window falls back to the title search.
WindowHandle FindTarget(Desktop& desktop, WindowHandle handle, std::u16string_view title) {
    if (handle != 0 && desktop.IsWindow(handle))
        return handle;
    return desktop.FindWindowByTitle(title);
}

bool PozisyonHesaplaV2(Desktop& desktop, WindowGeometry& current, WindowHandle handle,
                       std::u16string_view title) {
    const WindowHandle window = FindTarget(desktop, handle, title);
    const std::optional<Rect> rect = window != 0 ? desktop.GetWindowRect(window) : std::nullopt;
    if (!rect) {
        current.DeltaWidth = 0;
        current.DeltaHeight = 0;
        return false;
    }
    // In 64 bits: sizes and deltas of a rectangle beyond the 32-bit range would overflow.
    std::int64_t deltaWidth = 0;
    std::int64_t deltaHeight = 0;
    // Without composition, or when the frame cannot be read, both deltas stay 0. For example, a
    // rectangle 800 wide with a frame 786 wide gives a delta of -14 and a Width of 786.
    if (desktop.CompositionEnabled()) {
        if (const std::optional<Rect> frame = desktop.GetVisibleFrame(window)) {
            deltaWidth = frame->wideWidth() - rect->wideWidth();
            deltaHeight = frame->wideHeight() - rect->wideHeight();
        }
    }
    current.Left = rect->left;
    current.Top = rect->top;
    current.Width = ClampToInt32(rect->wideWidth() + deltaWidth);
    current.Height = ClampToInt32(rect->wideHeight() + deltaHeight);
    current.DeltaWidth = ClampToInt32(deltaWidth);
    current.DeltaHeight = ClampToInt32(deltaHeight);
    return true;
}

} // namespace inventory
