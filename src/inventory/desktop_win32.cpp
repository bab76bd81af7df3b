#include "inventory/desktop_win32.h"

#include "core/clock.h"
#include "ui/dpi.h"
#include "win32/text.h"
#include "win32/window.h"

#include <dwmapi.h>
#include <shellapi.h>

#include <cstdint>
#include <memory>

namespace inventory {

namespace {

// How long a placement handed to another application's thread is waited for, with our messages
// running, so that what is read back afterwards is its result. A busy window is given up on
// after this; it still takes the placement when it answers again.
constexpr int kPlacementAnswerMs = 250;
constexpr int kPlacementPollMs = 5;

// Set when the window's thread has handled everything sent to it before. Shared with the
// system's callback, which may arrive after we stopped waiting, or never.
void CALLBACK Answered(HWND, UINT, ULONG_PTR data, LRESULT) {
    auto* flag = reinterpret_cast<std::shared_ptr<bool>*>(data);
    **flag = true;
    delete flag;
}

} // namespace

bool Win32Desktop::IsWindow(WindowHandle window) {
    return window != 0 && ::IsWindow(ToHwnd(window));
}

WindowHandle Win32Desktop::FindWindowByTitle(std::u16string_view title) {
    const std::wstring text = win32::W(title);
    return ToHandle(::FindWindowW(nullptr, text.c_str()));
}

std::optional<Rect> Win32Desktop::GetWindowRect(WindowHandle window) {
    RECT r;
    if (!::GetWindowRect(ToHwnd(window), &r))
        return std::nullopt;
    return Rect{r.left, r.top, r.right, r.bottom};
}

bool Win32Desktop::CompositionEnabled() {
    BOOL enabled = FALSE;
    return SUCCEEDED(::DwmIsCompositionEnabled(&enabled)) && enabled;
}

std::optional<Rect> Win32Desktop::GetVisibleFrame(WindowHandle window) {
    RECT r;
    if (FAILED(::DwmGetWindowAttribute(ToHwnd(window), DWMWA_EXTENDED_FRAME_BOUNDS, &r, sizeof(r))))
        return std::nullopt;
    return Rect{r.left, r.top, r.right, r.bottom};
}

bool Win32Desktop::IsIconic(WindowHandle window) {
    return window != 0 && ::IsIconic(ToHwnd(window));
}

// Another thread's window is never waited on: a busy application would freeze us for as long
// as it is busy, and one that only answers later must still be placed, not skipped. Both the
// restore and the placement are queued to the window's thread in this order, so a window that
// is busy now is restored first and then placed the moment it answers again.
void Win32Desktop::Restore(WindowHandle window) {
    HWND hwnd = ToHwnd(window);
    if (hwnd == nullptr)
        return;
    if (win32::IsOwnThreadWindow(hwnd))
        ::SendMessageW(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    else
        ::ShowWindowAsync(hwnd, SW_RESTORE);
}

bool Win32Desktop::SetWindowPos(WindowHandle window, int left, int top, int width, int height,
                                PlaceOptions options) {
    HWND hwnd = ToHwnd(window);
    if (hwnd == nullptr)
        return true;
    UINT flags = 0;
    if (options.noSendChanging)
        flags |= SWP_NOSENDCHANGING;
    if (options.noMove)
        flags |= SWP_NOMOVE;
    if (win32::IsOwnThreadWindow(hwnd)) {
        ::SetWindowPos(hwnd, HWND_TOP, left, top, width, height, flags);
        return true;
    }
    ::SetWindowPos(hwnd, HWND_TOP, left, top, width, height, flags | SWP_ASYNCWINDOWPOS);
    if (::IsHungAppWindow(hwnd))
        return true;
    // The placement is queued to the window's thread; a message sent after it is answered once
    // the placement is done.
    auto answered = std::make_shared<bool>(false);
    auto* handed = new std::shared_ptr<bool>(answered);
    if (!::SendMessageCallbackW(hwnd, WM_NULL, 0, 0, &Answered,
                                reinterpret_cast<ULONG_PTR>(handed))) {
        delete handed;
        return true;
    }
    // Our messages run meanwhile, and the wait ends the moment the answer is in.
    const std::int64_t start = core::SteadyMilliseconds();
    while (!*answered && core::SteadyMilliseconds() - start < kPlacementAnswerMs)
        if (!waits_.waitForMessage(kPlacementPollMs))
            return false;
    return true;
}

// The frame as the system computes it for the window's styles, menu bar and its own DPI, so a
// window on a monitor of another scale gets that monitor's frame.
std::optional<FrameMargins> Win32Desktop::GetFrameMargins(WindowHandle window) {
    HWND hwnd = ToHwnd(window);
    if (window == 0 || !::IsWindow(hwnd))
        return std::nullopt;
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(hwnd, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(::GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
    const bool hasMenu = (style & WS_CHILD) == 0 && ::GetMenu(hwnd) != nullptr;
    RECT r{0, 0, 0, 0};
    if (!::AdjustWindowRectExForDpi(&r, style, hasMenu ? TRUE : FALSE, exStyle, ui::dpiOf(hwnd)))
        return std::nullopt;
    return FrameMargins{-r.left, -r.top, r.right, r.bottom};
}

std::optional<Size> Win32Desktop::GetClientSize(WindowHandle window) {
    RECT r;
    if (window == 0 || !::GetClientRect(ToHwnd(window), &r))
        return std::nullopt;
    return Size{r.right - r.left, r.bottom - r.top};
}

bool Win32Desktop::IsMaximized(WindowHandle window) {
    return window != 0 && ::IsZoomed(ToHwnd(window));
}

// Asynchronous, as a restore: a busy window changes its state when it answers again.
void Win32Desktop::ShowMinimized(WindowHandle window) {
    if (window != 0)
        ::ShowWindowAsync(ToHwnd(window), SW_MINIMIZE);
}

void Win32Desktop::ShowMaximized(WindowHandle window) {
    if (window != 0)
        ::ShowWindowAsync(ToHwnd(window), SW_MAXIMIZE);
}

std::optional<Rect> Win32Desktop::GetWorkArea(WindowHandle window) {
    HMONITOR monitor = ::MonitorFromWindow(ToHwnd(window), MONITOR_DEFAULTTONULL);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (window == 0 || monitor == nullptr || !::GetMonitorInfoW(monitor, &info))
        return std::nullopt;
    return Rect{info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
}

bool Win32Desktop::StartProgram(std::u16string_view path) {
    const std::wstring file = win32::W(path);
    // Above 32 is success; the value is an HINSTANCE only for the sake of old programs.
    return reinterpret_cast<INT_PTR>(::ShellExecuteW(owner_, L"open", file.c_str(), nullptr,
                                                     nullptr, SW_SHOWNORMAL)) > 32;
}

bool Win32Desktop::Wait(int milliseconds) {
    const bool going = waits_.wait(milliseconds > 0 ? milliseconds : 0);
    return going && (owner_ == nullptr || ::IsWindow(owner_));
}

bool Win32Desktop::ProcessMessages() {
    const bool going = waits_.processMessages();
    return going && (owner_ == nullptr || ::IsWindow(owner_));
}

} // namespace inventory
