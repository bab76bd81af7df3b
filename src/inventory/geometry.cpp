#include "inventory/geometry.h"

namespace inventory {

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
    std::int32_t deltaWidth = 0;
    std::int32_t deltaHeight = 0;
    if (desktop.CompositionEnabled()) {
        if (const std::optional<Rect> frame = desktop.GetVisibleFrame(window)) {
            deltaWidth = frame->width() - rect->width();
            deltaHeight = frame->height() - rect->height();
        }
    }
    current.Left = rect->left;
    current.Top = rect->top;
    current.Width = rect->width() + deltaWidth;
    current.Height = rect->height() + deltaHeight;
    current.DeltaWidth = deltaWidth;
    current.DeltaHeight = deltaHeight;
    return true;
}

} // namespace inventory
