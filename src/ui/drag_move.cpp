#include "ui/drag_move.h"

namespace ui {

namespace {

// Where the mouse is now. A message's own client coordinates would be off by whatever the
// window has moved since the message was made, and merged move messages may carry an older
// position, either of which lets the window lag behind the mouse or run away from it. Signed:
// a window on a monitor left of or above the primary one has negative coordinates.
core::ScreenPoint CursorScreenPoint() {
    POINT point{};
    ::GetCursorPos(&point);
    return {point.x, point.y};
}

} // namespace

bool DragMover::onMouseMessage(HWND source, UINT message, WPARAM wParam) {
    core::MouseButton button = core::MouseButton::Left;
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        button = core::MouseButton::Left;
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        button = core::MouseButton::Middle;
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        button = core::MouseButton::Right;
        break;
    case WM_XBUTTONDOWN:
    case WM_XBUTTONDBLCLK:
        button =
            GET_XBUTTON_WPARAM(wParam) == XBUTTON2 ? core::MouseButton::X2 : core::MouseButton::X1;
        break;
    case WM_MOUSEMOVE: {
        RECT bounds;
        if (!drag_.dragging || !::GetWindowRect(window_, &bounds))
            return message == WM_MOUSEMOVE;
        if (const auto moved = drag_.MouseMove({bounds.left, bounds.top}, CursorScreenPoint()))
            ::SetWindowPos(window_, nullptr, moved->x, moved->y, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return true;
    }
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP:
    case WM_XBUTTONUP:
        drag_.MouseUp();
        if (::GetCapture() == source)
            ::ReleaseCapture();
        return true;
    case WM_CAPTURECHANGED:
        // Without the mouse no button-up can arrive, so the drag ends here; otherwise a plain
        // move over the window would still carry it along.
        drag_.MouseUp();
        return true;
    default:
        return false;
    }
    drag_.MouseDown(button, CursorScreenPoint());
    if (drag_.dragging)
        ::SetCapture(source);
    return true;
}

} // namespace ui
