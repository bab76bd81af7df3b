/*
 * Links each window object to its HWND through the creation parameter. create passes the object to
 * CreateWindowExW, and WndProc stores it in the window's user data at WM_NCCREATE. Every later
 * message then goes to the virtual handleMessage, and the link is cleared at WM_NCDESTROY before
 * onDestroyed is called. Exceptions from a handler stop in WndProc and are shown by ShowException.
 */
#include "ui/window.h"

#include "ui/controls.h"
#include "ui/message_box.h"
#include "win32/error.h"

namespace ui {

Window::~Window() {
    // Only a derived class that did not call destroyWindow gets here with a window: its members
    // are gone, so the window's last messages must not reach it.
    if (hwnd_ != nullptr) {
        ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        HWND hwnd = hwnd_;
        hwnd_ = nullptr;
        ::DestroyWindow(hwnd);
    }
}

void Window::destroyWindow() {
    if (hwnd_ != nullptr)
        ::DestroyWindow(hwnd_); // WM_NCDESTROY clears hwnd_
}

void Window::registerClass(const wchar_t* className, HICON icon, HICON smallIcon,
                           HBRUSH background) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    // A class already registered in this process is found here and left as it is, so the arguments
    // of any later call are ignored.
    if (::GetClassInfoExW(instance, className, &wc))
        return;
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &Window::WndProc;
    wc.hInstance = instance;
    wc.hIcon = icon;
    wc.hIconSm = smallIcon;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = className;
    if (!::RegisterClassExW(&wc))
        win32::ThrowLastError(L"RegisterClassEx");
}

HWND Window::create(const wchar_t* className, const wchar_t* title, DWORD style, DWORD exStyle,
                    int x, int y, int width, int height, HWND parent, HMENU menu) {
    // `this` travels as lpCreateParams and WndProc picks it up at WM_NCCREATE, so handleMessage
    // already runs for messages sent before CreateWindowExW returns.
    HWND hwnd = ::CreateWindowExW(exStyle, className, title, style, x, y, width, height, parent,
                                  menu, ::GetModuleHandleW(nullptr), this);
    if (hwnd == nullptr)
        win32::ThrowLastError(L"CreateWindowEx");
    return hwnd;
}

LRESULT Window::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return defaultProc(message, wParam, lParam);
}

LRESULT CALLBACK Window::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    Window* self = nullptr;
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        self = static_cast<Window*>(create->lpCreateParams);
        self->hwnd_ = hwnd;
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = reinterpret_cast<Window*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    }
    // Messages that arrive before WM_NCCREATE, or after the link was cleared, have no object and
    // get default handling.
    if (self == nullptr)
        return ::DefWindowProcW(hwnd, message, wParam, lParam);

    LRESULT result = 0;
    try {
        // A timer of ours runs its own tick; any other reaches the window.
        if (message == WM_TIMER && Timer::Dispatch(hwnd, wParam))
            result = 0;
        else
            result = self->handleMessage(message, wParam, lParam);
    } catch (...) {
        ShowException(hwnd);
        result = 0;
    }
    // This runs even when the handler threw; onDestroyed comes last because it may delete the
    // object.
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->hwnd_ = nullptr;
        self->onDestroyed();
    }
    return result;
}

bool FocusMemory::onActivate(HWND window, WPARAM wParam, HWND fallback) {
    if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = ::GetFocus();
        if (focus != nullptr && ::IsChild(window, focus))
            last_ = focus;
        return false;
    }
    // Returning false while minimised leaves the message to the default procedure; the focus is
    // given back on a later activation.
    if (HIWORD(wParam) != 0) // minimised
        return false;
    // A remembered control that has been destroyed since is no longer a window, so the fallback
    // takes its place.
    HWND target = last_ != nullptr && ::IsWindow(last_) ? last_ : fallback;
    if (target == nullptr)
        return false;
    ::SetFocus(target);
    return true;
}

void ShowException(HWND owner) noexcept {
    try {
        try {
            // This rethrows the exception being handled, so the function must be called only from
            // inside a catch block; the outer catch keeps a failing message box from escaping the
            // noexcept.
            throw;
        } catch (const std::exception& e) {
            ShowError(owner, win32::DescribeException(e));
        } catch (...) {
            ShowError(owner, L"Unexpected error.");
        }
    } catch (...) {
    }
}

} // namespace ui
