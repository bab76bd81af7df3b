#include "ui/message_loop.h"

#include <commctrl.h>
#include <objbase.h>

namespace ui {

namespace {

HWND g_accelWindow = nullptr;
HACCEL g_accelerators = nullptr;

void Dispatch(MSG& msg) {
    if (g_accelerators != nullptr && g_accelWindow != nullptr &&
        (msg.hwnd == g_accelWindow || ::IsChild(g_accelWindow, msg.hwnd)) &&
        ::TranslateAcceleratorW(g_accelWindow, g_accelerators, &msg))
        return;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
}

} // namespace

void InitializeUiThread() {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES |
                                                        ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&controls);
}

int RunMessageLoop(HWND accelWindow, HACCEL accelerators) {
    g_accelWindow = accelWindow;
    g_accelerators = accelerators;
    MSG msg;
    int result;
    while ((result = ::GetMessageW(&msg, nullptr, 0, 0)) != 0) {
        if (result == -1)
            break;
        Dispatch(msg);
    }
    g_accelWindow = nullptr;
    g_accelerators = nullptr;
    return static_cast<int>(msg.wParam);
}

void ProcessMessages() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        Dispatch(msg);
    }
}

void Delay(DWORD milliseconds) {
    const ULONGLONG start = ::GetTickCount64();
    ULONGLONG elapsed = 0;
    while (elapsed < milliseconds) {
        const DWORD remaining = static_cast<DWORD>(milliseconds - elapsed);
        const DWORD wait = ::MsgWaitForMultipleObjects(0, nullptr, FALSE, remaining, QS_ALLINPUT);
        if (wait != WAIT_OBJECT_0)
            return;
        ProcessMessages();
        elapsed = ::GetTickCount64() - start;
    }
}

} // namespace ui
