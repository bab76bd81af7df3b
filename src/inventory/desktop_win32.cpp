#include "inventory/desktop_win32.h"

#include "win32/text.h"

#include <dwmapi.h>
#include <shellapi.h>

namespace inventory {

namespace {

// Whether the window belongs to this thread. Such a window is handled by our own calls at once;
// any other window answers only when its thread next reads its messages, which a busy or hung
// application may not do for a long time.
bool IsOwnThreadWindow(HWND hwnd) {
    return ::GetWindowThreadProcessId(hwnd, nullptr) == ::GetCurrentThreadId();
}

} // namespace

bool Responds(HWND hwnd, UINT timeoutMs) {
    DWORD_PTR result = 0;
    return ::SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, timeoutMs,
                                 &result) != 0;
}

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
    if (IsOwnThreadWindow(hwnd))
        ::SendMessageW(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    else
        ::ShowWindowAsync(hwnd, SW_RESTORE);
}

void Win32Desktop::SetWindowPos(WindowHandle window, int left, int top, int width, int height,
                                PlaceOptions options) {
    HWND hwnd = ToHwnd(window);
    if (hwnd == nullptr)
        return;
    UINT flags = 0;
    if (options.noSendChanging)
        flags |= SWP_NOSENDCHANGING;
    if (options.noMove)
        flags |= SWP_NOMOVE;
    if (!IsOwnThreadWindow(hwnd))
        flags |= SWP_ASYNCWINDOWPOS;
    ::SetWindowPos(hwnd, HWND_TOP, left, top, width, height, flags);
}

void Win32Desktop::StartProgram(std::u16string_view path) {
    const std::wstring file = win32::W(path);
    ::ShellExecuteW(owner_, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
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
