// Drag-to-move for the maker's small borderless windows: pressing any mouse button but the
// right one on the window's body and moving the mouse moves the window by as much.
#pragma once

#include <optional>

namespace services {

struct ScreenPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

enum class MouseButton { Left, Right, Middle, Other };

class DragToMove {
public:
    void MouseDown(MouseButton button, ScreenPoint cursor) {
        if (button == MouseButton::Right)
            return;
        dragging = true;
        dx = cursor.x;
        dy = cursor.y;
    }
    // The window's new top-left corner while a drag is in progress.
    std::optional<ScreenPoint> MouseMove(ScreenPoint cursor, ScreenPoint windowTopLeft) {
        if (!dragging)
            return std::nullopt;
        const ScreenPoint moved{windowTopLeft.x + cursor.x - dx, windowTopLeft.y + cursor.y - dy};
        dx = cursor.x;
        dy = cursor.y;
        return moved;
    }
    void MouseUp() { dragging = false; }

    bool dragging = false;
    int dx = 0; // cursor at the drag's last step, screen coordinates
    int dy = 0;
};

} // namespace services
