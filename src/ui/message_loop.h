// The message loop, the keyboard of our windows, and the waits that keep the loop running inside
// a handler.
#pragma once

#include <windows.h>

namespace ui {

// Prepares this thread for our windows: COM (the shell's file icons need it), the common
// controls, and the program's title for the standard error box.
void InitializeUiThread(const wchar_t* applicationTitle);

// Runs the loop until WM_QUIT; returns its exit code.
int RunMessageLoop();

// The shortcuts of `window`, for keys pressed in it or its controls; nullptr for none.
// Clearing names the window, so that a window going away never clears another's.
void SetAccelerators(HWND window, HACCEL accelerators);
void ClearAccelerators(HWND window);

// Gives a top-level window of ours the keyboard of a dialog: Tab and Shift+Tab move the focus
// through its tab stops, Enter presses the focused push button, and the window is asked about
// every other Enter and Esc with kDialogKeyMessage.
void EnableDialogKeys(HWND window);

// Sent to a window with dialog keys for an Enter or Esc that no push button took: wParam is the
// key, lParam the focused control. A nonzero answer means the window handled it.
constexpr UINT kDialogKeyMessage = WM_APP + 0x3A0;

// Handles every message that is waiting now. Returns false once the program is closing: a
// WM_QUIT met here is posted again so that the outer loop still ends.
bool ProcessMessages();

// Waits for the next message, at most `milliseconds`, and handles what has come. Returns false
// once the program is closing.
bool WaitForMessage(DWORD milliseconds);

// Waits `milliseconds` while messages keep being handled; timers and commands run nested.
// Returns false, at once, when the program is closing: a caller that waits in a loop stops.
bool Delay(DWORD milliseconds);

// Whether a quit is waiting for the outer loop.
bool QuitRequested();

} // namespace ui
