// What any layer may ask about a window, whoever owns it.
#pragma once

#include <windows.h>

namespace win32 {

// Whether the window belongs to this thread. Such a window is handled by our own calls at once;
// any other window answers only when its thread next reads its messages, which a busy or hung
// application may not do for a long time: nothing may wait on it.
inline bool IsOwnThreadWindow(HWND hwnd) {
    return ::GetWindowThreadProcessId(hwnd, nullptr) == ::GetCurrentThreadId();
}

} // namespace win32
