/*
 * MouseDown starts a drag and records the mouse. Each MouseMove shifts the window by the mouse's
 * travel since the last step and records the new spot. MouseUp ends the drag.
 */
#include "core/drag_move.h"

namespace core {

void DragMove::MouseDown(MouseButton button, ScreenPoint mouse) {
    // The right button is left to context menus.
    if (button == MouseButton::Right)
        return;
    dragging = true;
    dx = mouse.x;
    dy = mouse.y;
}

std::optional<ScreenPoint> DragMove::MouseMove(ScreenPoint windowTopLeft, ScreenPoint mouse) {
    if (!dragging)
        return std::nullopt;
    const ScreenPoint moved{windowTopLeft.x + mouse.x - dx, windowTopLeft.y + mouse.y - dy};
    dx = mouse.x;
    dy = mouse.y;
    return moved;
}

} // namespace core
