#include "tools/backdrop_win32.h"

#include "win32/window.h"

namespace tools {

namespace {

// Posted to itself when the program stops being the active application, so that the backdrop
// is lowered after the activation that caused it has settled.
constexpr UINT kLowerMessage = WM_APP + 1;
constexpr UINT kCloseMessage = WM_APP + 2;

RECT MonitorRectOf(HWND window) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    HMONITOR monitor = ::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY);
    if (monitor != nullptr && ::GetMonitorInfoW(monitor, &info))
        return info.rcMonitor;
    return RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
}

bool IsOurs(HWND window) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    return pid == ::GetCurrentProcessId();
}

// Brings the window to the top and activates it. Another thread's window is not waited on, as
// a placement is not: a busy or hung program would hold us for as long as it does not answer.
// Its thread restacks it when it answers again; the activation is ours to hand over now, while
// we are the active application.
void RaiseAndActivate(HWND window) {
    constexpr UINT kFlags = SWP_NOMOVE | SWP_NOSIZE;
    if (win32::IsOwnThreadWindow(window)) {
        ::SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, kFlags);
        return;
    }
    ::SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, kFlags | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
    ::SetForegroundWindow(window);
}

} // namespace

TFormBlack* TFormBlack::ShowBlackBackdrop(HWND owner, HWND window) {
    auto* form = CreateModeless<TFormBlack>(owner);
    HWND backdrop = form->hwnd();
    form->show(nullptr, SW_SHOWMAXIMIZED);
    form->activateAttached_ = true;
    // Activating the main window would bring it back to the top (Wine does), so it goes to the
    // bottom without being activated; the raised window is activated next anyway.
    ::SetWindowPos(owner, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    RaiseAndActivate(window);
    if (!::IsWindow(backdrop))
        return nullptr;
    form->raised_ = window;
    // The raised window is active now, but the backdrop is still stay-on-top and would cover it.
    form->placeBehind(window);
    return form;
}

void TFormBlack::build() {
    Frame frame;
    frame.className = kClassName;
    frame.style = WS_POPUP | WS_MAXIMIZE;
    // Stay-on-top while the program is active; lowered when another application is.
    frame.exStyle = WS_EX_TOPMOST;
    frame.owner = owner_;
    frame.background = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
    createFrame(frame);
    const RECT monitor = MonitorRectOf(owner_);
    ::SetWindowPos(hwnd(), nullptr, monitor.left, monitor.top, monitor.right - monitor.left,
                   monitor.bottom - monitor.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TFormBlack::FormActivate() {
    // Not while the activation is still being handled: the window goes once it is over.
    ::PostMessageW(hwnd(), kCloseMessage, 0, 0);
}

void TFormBlack::onActivateApp(bool active) {
    if (active)
        ::SetWindowPos(hwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    else
        ::PostMessageW(hwnd(), kLowerMessage, 0, 0);
}

void TFormBlack::placeBehind(HWND window) {
    // Right behind that window: a stay-on-top window placed after an ordinary one loses its
    // stay-on-top state, and the window stays in front of the backdrop.
    constexpr UINT kFlags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
    if (window != nullptr && ::IsWindow(window) && !IsOurs(window) &&
        !(::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST))
        ::SetWindowPos(hwnd(), window, 0, 0, 0, 0, kFlags);
    else
        ::SetWindowPos(hwnd(), HWND_NOTOPMOST, 0, 0, 0, 0, kFlags);
}

void TFormBlack::lower() {
    // Another application is active now: behind its active window, or else behind the one we
    // raised.
    HWND foreground = ::GetForegroundWindow();
    if (foreground == nullptr || IsOurs(foreground))
        foreground = raised_;
    placeBehind(foreground);
}

LRESULT TFormBlack::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && activateAttached_)
            FormActivate();
        break;
    case WM_ACTIVATEAPP:
        onActivateApp(wParam != 0);
        return 0;
    case kLowerMessage:
        if (!IsOurs(::GetForegroundWindow()))
            lower();
        return 0;
    case kCloseMessage:
        // Destroyed while active, the backdrop would hand the activation to its owner, our main
        // window, which would come up from the bottom of the stack: the raised window takes it
        // back first.
        if (::GetActiveWindow() == hwnd() && raised_ != nullptr && ::IsWindow(raised_) &&
            ::IsWindowVisible(raised_))
            RaiseAndActivate(raised_);
        close(); // frees this object
        return 0;
    default:
        break;
    }
    return Dialog::handleMessage(message, wParam, lParam);
}

} // namespace tools
