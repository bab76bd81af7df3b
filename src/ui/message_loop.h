// The message loop, and the waits that keep it running inside a handler.
#pragma once

#include <windows.h>

namespace ui {

// Prepares this thread for our windows: COM (the shell's file icons need it) and the common
// controls.
void InitializeUiThread();

// Runs the loop until WM_QUIT; returns its exit code. Accelerators go to `accelWindow`.
int RunMessageLoop(HWND accelWindow, HACCEL accelerators);

// Handles every message that is waiting now. A WM_QUIT met here is posted again so that the
// outer loop still ends.
void ProcessMessages();

// Waits `milliseconds` while messages keep being handled; timers and commands run nested.
void Delay(DWORD milliseconds);

} // namespace ui
