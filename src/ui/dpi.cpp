/*
 * Converts lengths given at 96 DPI into pixels at a window's DPI, and places top-level windows.
 * dpiOf uses GetDpiForWindow when user32 has it, and the screen DC otherwise. The font and
 * frame-size helpers scale through scaleForDpi. The work-area helpers fall back to the system work
 * area, and CentredIn and KeptInside compute a corner from an area and a size.
 */
#include "ui/dpi.h"

#include <algorithm>

namespace ui {

UINT dpiOf(HWND hwnd) {
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    // Looked up at run time once; a null pointer means this system lacks the function.
    static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpiForWindow != nullptr && hwnd != nullptr) {
        const UINT dpi = getDpiForWindow(hwnd);
        // A result of 0 falls through to the screen's DPI.
        if (dpi != 0)
            return dpi;
    }
    HDC dc = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(dc, LOGPIXELSX);
    ::ReleaseDC(nullptr, dc);
    return dpi > 0 ? static_cast<UINT>(dpi) : kDefaultDpi;
}

win32::UniqueFont CreateUiFontOfPixels(UINT dpi, int pixels96, int weight) {
    return win32::UniqueFont(::CreateFontW(
        -scaleForDpi(pixels96, dpi), 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, L"Tahoma"));
}

win32::UniqueFont CreateUiFont(UINT dpi, int points) {
    // Points are 1/72 inch: 8 pt is 11 pixels at 96 DPI.
    return CreateUiFontOfPixels(dpi, ::MulDiv(points, kDefaultDpi, 72));
}

void SetFontOfChildren(HWND parent, HFONT font) {
    ::EnumChildWindows(
        parent,
        [](HWND child, LPARAM f) -> BOOL {
            ::SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(f), TRUE);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(font));
}

SIZE FrameSizeForClient(int clientWidth96, int clientHeight96, UINT dpi, DWORD style, DWORD exStyle,
                        bool hasMenu) {
    RECT r{0, 0, scaleForDpi(clientWidth96, dpi), scaleForDpi(clientHeight96, dpi)};
    // If the DPI-aware call fails, the frame is measured with the system's metrics instead.
    if (!::AdjustWindowRectExForDpi(&r, style, hasMenu ? TRUE : FALSE, exStyle, dpi))
        ::AdjustWindowRectEx(&r, style, hasMenu ? TRUE : FALSE, exStyle);
    return {r.right - r.left, r.bottom - r.top};
}

namespace {

RECT WorkAreaOfMonitor(HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (monitor != nullptr && ::GetMonitorInfoW(monitor, &info))
        return info.rcWork;
    RECT area{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

} // namespace

RECT WorkAreaOf(HWND window) {
    return WorkAreaOfMonitor(::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY));
}

RECT WorkAreaAt(POINT point) {
    return WorkAreaOfMonitor(::MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST));
}

POINT CentredIn(const RECT& area, SIZE size) {
    // Example: an area from 0 to 1920 with a width of 400 gives x = 760. A window wider than the
    // area gets a corner left of it.
    return {area.left + (area.right - area.left - size.cx) / 2,
            area.top + (area.bottom - area.top - size.cy) / 2};
}

POINT KeptInside(const RECT& area, POINT at, SIZE size) {
    // Right and bottom first, so that a window larger than the area keeps its top-left corner
    // (and its caption) reachable.
    const LONG x = std::max(area.left, std::min(at.x, area.right - size.cx));
    const LONG y = std::max(area.top, std::min(at.y, area.bottom - size.cy));
    return {x, y};
}

} // namespace ui
