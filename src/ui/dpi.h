#pragma once

#include <windows.h>

namespace ui {

constexpr int kDefaultDpi = 96;

// Scales a length given at 96 DPI to `dpi`.
inline int scaleForDpi(int length96, UINT dpi) {
    return ::MulDiv(length96, static_cast<int>(dpi), kDefaultDpi);
}

// The window's DPI; falls back to the screen's when the system cannot say.
UINT dpiOf(HWND hwnd);

} // namespace ui
