/*
 * Makes a PNG of a window, or of the whole virtual screen when the handle is null. It repaints
 * first, copies the screen pixels under the window's rectangle into a 32-bit DIB, and writes them
 * out. Because it reads the screen rather than asking the window to paint, anything covering the
 * window lands in the picture too. ScreenshotPath gives tests a screenshots folder beside the
 * binary.
 */
#include "support/screenshot.h"

#include "support/harness.h"
#include "support/png.h"
#include "ui/controls.h"
#include "win32/error.h"
#include "win32/handle.h"

#include <vector>

namespace testing_support {

void SaveScreenshotPng(HWND hwnd, const std::wstring& path, bool redrawFirst) {
    // Paint what is pending first, so that the picture shows the window as it is now.
    if (redrawFirst)
        ::RedrawWindow(hwnd, nullptr, nullptr,
                       RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    else
        ::UpdateWindow(hwnd);
    RECT area;
    if (hwnd != nullptr) {
        ::GetWindowRect(hwnd, &area);
    } else {
        // The virtual screen can start at negative coordinates when a monitor lies left of or
        // above the primary one, so the origin comes from the system rather than from 0, 0.
        area.left = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
        area.top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
        area.right = area.left + ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
        area.bottom = area.top + ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
    }
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    if (width <= 0 || height <= 0)
        throw std::runtime_error("nothing to capture");

    win32::WindowDc screen(nullptr);
    win32::UniqueDc memory(::CreateCompatibleDC(screen.get()));
    void* bits = nullptr;
    win32::UniqueBitmap bitmap(ui::CreateDib32(width, height, &bits));
    if (!bitmap)
        win32::ThrowLastError(L"CreateDIBSection");
    {
        win32::SelectGuard select(memory.get(), bitmap.get());
        ::BitBlt(memory.get(), 0, 0, width, height, screen.get(), area.left, area.top, SRCCOPY);
    }
    ::GdiFlush();
    const auto* first = static_cast<const std::uint8_t*>(bits);
    // Four bytes per pixel: a 100 x 50 capture copies 20000 bytes.
    std::vector<std::uint8_t> pixels(first, first + static_cast<std::size_t>(width) * height * 4);
    WriteFileBytes(path, EncodePng(width, height, pixels));
}

std::wstring ScreenshotPath(const std::wstring& name) {
    const std::wstring folder = BinaryDir() + L"screenshots\\";
    ::CreateDirectoryW(folder.c_str(), nullptr);
    return folder + name + L".png";
}

} // namespace testing_support
