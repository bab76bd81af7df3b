/*
 * Builds SendInput batches for keys, typed characters and mouse clicks, and sends each batch in
 * one call so the events of a chord or a click arrive together. Most public helpers go through
 * Send, which then pumps this thread's messages for 150 ms by way of WaitUntil, so their effects
 * are handled before the caller checks them. SendClickAt skips that pump, for use from inside a
 * modal loop. Every click event carries an absolute position, and the window helpers turn client
 * points into screen points first.
 */
#include "support/input.h"

#include "support/harness.h"

#include <vector>

namespace testing_support {

namespace {

// A virtual-key event; wScan, time and the other fields stay zero from the value initialisation.
INPUT Key(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

void SendOnly(std::vector<INPUT>& inputs) {
    ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// The predicate never holds, so WaitUntil always runs the full 150 ms; its false result is
// ignored.
void Send(std::vector<INPUT>& inputs) {
    SendOnly(inputs);
    // The input reaches the queue asynchronously: give it time and run what it caused.
    WaitUntil([] { return false; }, 150);
}

std::vector<INPUT> Click(POINT screen, DWORD down, DWORD up) {
    // The position travels with the clicks, so they cannot land where the cursor was before.
    const int width = ::GetSystemMetrics(SM_CXSCREEN);
    const int height = ::GetSystemMetrics(SM_CYSCREEN);
    std::vector<INPUT> inputs(3);
    for (INPUT& input : inputs) {
        input.type = INPUT_MOUSE;
        // Absolute coordinates are normalised to 0..65535 over the primary screen: on a
        // 1920-pixel-wide screen x = 960 becomes 960 * 65535 / 1919, about 32785.
        input.mi.dx = ::MulDiv(screen.x, 65535, width - 1);
        input.mi.dy = ::MulDiv(screen.y, 65535, height - 1);
        input.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    }
    // Three events: a bare move first, then the press and the release at the same point, so the
    // cursor is in place before the button goes down.
    inputs[1].mi.dwFlags |= down;
    inputs[2].mi.dwFlags |= up;
    return inputs;
}

void ClickAt(POINT screen, DWORD down, DWORD up) {
    std::vector<INPUT> inputs = Click(screen, down, up);
    Send(inputs);
}

POINT ScreenCentre(HWND window) {
    RECT r;
    ::GetClientRect(window, &r);
    POINT centre{r.right / 2, r.bottom / 2};
    ::ClientToScreen(window, &centre);
    return centre;
}

} // namespace

// Modifiers go down in the order given and come up in reverse around one press of key:
// PressKey('S', {VK_CONTROL, VK_SHIFT}) sends Ctrl down, Shift down, S down, S up, Shift up, Ctrl
// up.
void PressKey(WORD key, std::initializer_list<WORD> modifiers) {
    std::vector<INPUT> inputs;
    for (WORD m : modifiers)
        inputs.push_back(Key(m, false));
    inputs.push_back(Key(key, false));
    inputs.push_back(Key(key, true));
    for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it)
        inputs.push_back(Key(*it, true));
    Send(inputs);
}

// Each character goes as a Unicode packet (wScan holds the UTF-16 unit, wVk stays zero), so the
// keyboard layout and shift state do not matter; a character outside the basic plane is sent as
// its two surrogate units in turn.
void TypeText(const wchar_t* text) {
    std::vector<INPUT> inputs;
    for (const wchar_t* c = text; *c != L'\0'; ++c) {
        INPUT down{};
        down.type = INPUT_KEYBOARD;
        down.ki.wScan = static_cast<WORD>(*c);
        down.ki.dwFlags = KEYEVENTF_UNICODE;
        INPUT up = down;
        up.ki.dwFlags |= KEYEVENTF_KEYUP;
        inputs.push_back(down);
        inputs.push_back(up);
    }
    Send(inputs);
}

void ClickAt(POINT screen) {
    ClickAt(screen, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
}

void SendClickAt(POINT screen) {
    std::vector<INPUT> inputs = Click(screen, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
    SendOnly(inputs);
}

void ClickIn(HWND window, POINT client) {
    ::ClientToScreen(window, &client);
    ClickAt(client);
}

void ClickCentre(HWND window) {
    ClickAt(ScreenCentre(window));
}

void RightClickCentre(HWND window) {
    ClickAt(ScreenCentre(window), MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
}

void RightClickIn(HWND window, POINT client) {
    ::ClientToScreen(window, &client);
    ClickAt(client, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
}

// Sets foreground, active window and focus in turn, then waits up to 2 s for the focus to arrive;
// the wait's result is dropped, so a caller that needs the focus must check it itself.
void FocusControl(HWND top, HWND focus) {
    ::SetForegroundWindow(top);
    ::SetActiveWindow(top);
    ::SetFocus(focus);
    WaitUntil([&] { return ::GetFocus() == focus; }, 2000);
}

} // namespace testing_support
