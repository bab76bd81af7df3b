// Drag-to-move for the maker's small borderless windows: pressing any mouse button but the
// right one on the window's body and moving the mouse moves the window by exactly as much.
#pragma once

#include <optional>

namespace core {

enum class MouseButton { Left, Right, Middle, X1, X2 };

struct ScreenPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

struct DragMove {
    bool dragging = false;
    int dx = 0; // screen x of the mouse at the drag's last step
    int dy = 0; // screen y of the mouse at the drag's last step

    void MouseDown(MouseButton button, ScreenPoint mouse);
    // The window's new top-left corner, or nothing when no drag is in progress.
    std::optional<ScreenPoint> MouseMove(ScreenPoint windowTopLeft, ScreenPoint mouse);
    void MouseUp() { dragging = false; }
};

} // namespace core
