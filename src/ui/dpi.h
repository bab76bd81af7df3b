// DPI scaling, the program's font, and sizing and placing top-level windows.
#pragma once

#include "win32/handle.h"

#include <windows.h>

namespace ui {

constexpr int kDefaultDpi = 96;

// Scales a length given at 96 DPI to `dpi`.
inline int scaleForDpi(int length96, UINT dpi) {
    return ::MulDiv(length96, static_cast<int>(dpi), kDefaultDpi);
}

// The window's DPI; falls back to the screen's when the system cannot say.
UINT dpiOf(HWND hwnd);

// The font of our windows: Tahoma of `points` at `dpi`, or of `pixels96` pixels at 96 DPI.
win32::UniqueFont CreateUiFont(UINT dpi, int points = 8);
win32::UniqueFont CreateUiFontOfPixels(UINT dpi, int pixels96, int weight = FW_NORMAL);
// Gives every child of `parent` the font (the caller keeps it alive).
void SetFontOfChildren(HWND parent, HFONT font);

// The outer size of a window whose client area is `clientWidth96` x `clientHeight96` at 96 DPI.
SIZE FrameSizeForClient(int clientWidth96, int clientHeight96, UINT dpi, DWORD style, DWORD exStyle,
                        bool hasMenu = false);

// The work area of the monitor that holds most of `window`, or of the primary monitor.
RECT WorkAreaOf(HWND window);
RECT WorkAreaAt(POINT point);

// `size` centred on `area`.
POINT CentredIn(const RECT& area, SIZE size);
// The top-left corner that keeps a window of `size` wanted at `at` whole on `area`, as far as
// it fits.
POINT KeptInside(const RECT& area, POINT at, SIZE size);

} // namespace ui
