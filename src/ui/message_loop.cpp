/*
 * Runs the thread's message loop and routes each message through one Dispatch: first the shortcuts
 * of one registered window, then the dialog keyboard for windows marked with the property, then
 * ordinary translation and dispatch. The accelerator window and table are globals of this thread.
 * ProcessMessages, WaitForMessage and Delay pump the same way from inside a handler, and each
 * stops once a WM_QUIT waits.
 */
#include "ui/message_loop.h"

#include "core/clock.h"
#include "ui/message_box.h"

#include <commctrl.h>
#include <objbase.h>

#include <cstdint>

namespace ui {

namespace {

constexpr wchar_t kDialogKeysProperty[] = L"Panewright.DialogKeys";

HWND g_accelWindow = nullptr;
HACCEL g_accelerators = nullptr;

// Only push-button styles; check boxes, radios and group boxes share the class but Enter does not
// press them.
bool IsPushButton(HWND control) {
    wchar_t className[16] = {};
    if (control == nullptr || ::GetClassNameW(control, className, 16) == 0 ||
        ::lstrcmpiW(className, WC_BUTTONW) != 0)
        return false;
    switch (::GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
    case BS_SPLITBUTTON:
    case BS_DEFSPLITBUTTON:
    case BS_COMMANDLINK:
    case BS_DEFCOMMANDLINK:
        return true;
    default:
        return false;
    }
}

// Dialog keys for windows that asked for them; true when the message was used up.
bool TranslateDialogKeys(MSG& msg) {
    if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST || msg.hwnd == nullptr)
        return false;
    // The property sits on the top-level window, so keys in any of its controls find it.
    HWND root = ::GetAncestor(msg.hwnd, GA_ROOT);
    if (root == nullptr || ::GetPropW(root, kDialogKeysProperty) == nullptr)
        return false;
    if (msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE)) {
        HWND focus = ::GetFocus();
        // Enter on a focused push button clicks it, as a dialog would, by sending its parent the
        // BN_CLICKED command.
        if (msg.wParam == VK_RETURN && IsPushButton(focus) && ::IsWindowEnabled(focus) &&
            ::IsChild(root, focus)) {
            ::SendMessageW(::GetParent(focus), WM_COMMAND,
                           MAKEWPARAM(::GetDlgCtrlID(focus), BN_CLICKED),
                           reinterpret_cast<LPARAM>(focus));
            return true;
        }
        // Otherwise the window decides; an answer of zero lets the key go on to normal dispatch.
        return ::SendMessageW(root, kDialogKeyMessage, msg.wParam,
                              reinterpret_cast<LPARAM>(focus)) != 0;
    }
    // Enter and Esc are decided above; the dialog manager would turn them into IDOK and
    // IDCANCEL commands, which mean nothing to our windows.
    if ((msg.message == WM_CHAR || msg.message == WM_KEYUP) &&
        (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE))
        return false;
    return ::IsDialogMessageW(root, &msg) != FALSE;
}

// The editing keys an edit field answers itself (undo, cut, copy, paste, select all): while it
// has the focus they edit its text, whatever a shortcut of the window says.
bool IsEditingKeyInEdit(const MSG& msg) {
    // Ctrl must be down and Alt up, so Ctrl+Alt combinations still reach the shortcuts.
    if (msg.message != WM_KEYDOWN || (::GetKeyState(VK_CONTROL) & 0x8000) == 0 ||
        (::GetKeyState(VK_MENU) & 0x8000) != 0)
        return false;
    switch (msg.wParam) {
    case 'Z':
    case 'X':
    case 'C':
    case 'V':
    case 'A':
        break;
    default:
        return false;
    }
    wchar_t className[16] = {};
    return ::GetClassNameW(msg.hwnd, className, 16) != 0 && ::lstrcmpiW(className, WC_EDITW) == 0;
}

void Dispatch(MSG& msg) {
    // Editing keys in an edit field skip the shortcut table, so Ctrl+C copies the field's text
    // even when the window maps Ctrl+C to a command.
    if (g_accelerators != nullptr && g_accelWindow != nullptr && !IsEditingKeyInEdit(msg) &&
        (msg.hwnd == g_accelWindow || ::IsChild(g_accelWindow, msg.hwnd)) &&
        ::TranslateAcceleratorW(g_accelWindow, g_accelerators, &msg))
        return;
    if (TranslateDialogKeys(msg))
        return;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
}

} // namespace

void InitializeUiThread(const wchar_t* applicationTitle) {
    SetApplicationTitle(applicationTitle);
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES |
                                                        ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&controls);
}

// Any nonzero value works: GetPropW returning nullptr is how an unmarked window is told apart.
void EnableDialogKeys(HWND window) {
    ::SetPropW(window, kDialogKeysProperty, reinterpret_cast<HANDLE>(1));
}

void SetAccelerators(HWND window, HACCEL accelerators) {
    g_accelWindow = window;
    g_accelerators = accelerators;
}

void ClearAccelerators(HWND window) {
    // A window closing after another took over the shortcuts leaves them in place.
    if (g_accelWindow == window)
        SetAccelerators(nullptr, nullptr);
}

int RunMessageLoop() {
    MSG msg{};
    int result;
    while ((result = ::GetMessageW(&msg, nullptr, 0, 0)) != 0) {
        // -1 is an error from GetMessageW; the loop stops instead of spinning on it.
        if (result == -1)
            break;
        Dispatch(msg);
    }
    // After WM_QUIT, wParam holds the code given to PostQuitMessage.
    return static_cast<int>(msg.wParam);
}

bool ProcessMessages() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // PeekMessageW took the quit out of the queue; posting it again lets the outer loop end
        // with the same code.
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        Dispatch(msg);
    }
    return true;
}

bool WaitForMessage(DWORD milliseconds) {
    if (QuitRequested())
        return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds, QS_ALLINPUT);
    // By now input has come or the time ran out; ProcessMessages handles whatever is there.
    return ProcessMessages();
}

bool Delay(DWORD milliseconds) {
    const std::int64_t start = core::SteadyMilliseconds();
    // Each wait gets only the time left on the steady clock: a 500 ms delay with 180 gone waits at
    // most 320.
    for (std::int64_t elapsed = 0; elapsed < milliseconds;
         elapsed = core::SteadyMilliseconds() - start)
        if (!WaitForMessage(static_cast<DWORD>(milliseconds - elapsed)))
            return false;
    return !QuitRequested();
}

bool QuitRequested() {
    // The quit stays posted until the outer loop takes it, so every wait sees it.
    MSG msg;
    return ::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
}

} // namespace ui
