// Drag-to-move on a real window: the mouse messages of the window and of the controls that
// cover its body go through one core::DragMove.
#pragma once

#include "core/drag_move.h"

#include <windows.h>

namespace ui {

class DragMover {
public:
    DragMover() = default;
    explicit DragMover(HWND window) : window_(window) {}
    void attach(HWND window) { window_ = window; }

    // Feeds a message that reached `source` (the window or a control on its body) to the rule;
    // returns whether it was a mouse message the rule uses. The pressed control holds the mouse
    // while the drag lasts, so a fast move that leaves it does not end the drag.
    bool onMouseMessage(HWND source, UINT message, WPARAM wParam);

    bool dragging() const { return drag_.dragging; }

private:
    HWND window_ = nullptr;
    core::DragMove drag_;
};

} // namespace ui
