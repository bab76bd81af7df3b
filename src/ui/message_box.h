#pragma once

#include <windows.h>

#include <string>

namespace ui {

// A message box; returns the button pressed (IDOK, IDYES, ...).
int ShowMessage(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags);

// The program's title, which captions the standard error box. Set once at start.
void SetApplicationTitle(const std::wstring& title);

// The standard error box: the program's title, the error icon, "OK".
void ShowError(HWND owner, const std::wstring& text);

// The default system beep.
inline void Beep() {
    ::MessageBeep(MB_OK);
}

} // namespace ui
