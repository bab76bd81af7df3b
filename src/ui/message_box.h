#pragma once

#include <windows.h>

#include <string>

namespace ui {

// A message box; returns the button pressed (IDOK, IDYES, ...).
int ShowMessage(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags);

// The default system beep.
inline void Beep() {
    ::MessageBeep(MB_OK);
}

} // namespace ui
