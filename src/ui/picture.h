// Pictures drawn afresh from large PNG sources at the size a window needs, so that they stay
// sharp at every DPI instead of being stretched from a small bitmap.
#pragma once

#include "win32/handle.h"

#include <windows.h>

namespace ui {

// A 32-bit top-down DIB with premultiplied alpha of the PNG resource (RCDATA) `resourceId`,
// scaled to width x height with a high-quality filter; empty when the resource is missing or
// cannot be decoded. Needs COM on this thread.
win32::UniqueBitmap LoadPngResourceAtSize(int resourceId, int width, int height);

// The icon drawn down to size x size with the same high-quality filter; empty when it cannot
// be. Needs COM on this thread.
win32::UniqueIcon ScaleIconDown(HICON icon, int size);

// Draws such a bitmap at (x, y) with its own transparency.
void DrawPicture(HDC dc, HBITMAP picture, int x, int y);

} // namespace ui
