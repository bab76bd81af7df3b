// Real keyboard and mouse input (SendInput), so that a test sees what a user's keys and clicks
// reach, not what a handler does when called directly.
#pragma once

#include <windows.h>

#include <initializer_list>

namespace testing_support {

// Presses and releases `key` with the modifiers held (VK_SHIFT, VK_CONTROL, VK_MENU), then lets
// the messages run.
void PressKey(WORD key, std::initializer_list<WORD> modifiers = {});
// Types the characters.
void TypeText(const wchar_t* text);
// A left click at a screen point, then lets the messages run.
void ClickAt(POINT screen);
// A left click at a screen point, sent without running any messages: for a step inside a modal
// loop (a menu's), which takes the click itself.
void SendClickAt(POINT screen);
// A left click at a point of `window`'s client area (its centre when omitted).
void ClickIn(HWND window, POINT client);
void ClickCentre(HWND window);
// A right click at the centre of `window`'s client area, or at a point of it.
void RightClickCentre(HWND window);
void RightClickIn(HWND window, POINT client);
// Brings the window to the front and gives `focus` the keyboard.
void FocusControl(HWND top, HWND focus);

} // namespace testing_support
