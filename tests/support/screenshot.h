#pragma once

#include <windows.h>

#include <string>

namespace testing_support {

// Saves what the screen shows of `hwnd` (the whole virtual screen for nullptr) as a PNG file.
// Without `redrawFirst`, the picture shows what was drawn outside painting too (such as an
// animation drawn straight onto the window), which a repaint would wipe.
void SaveScreenshotPng(HWND hwnd, const std::wstring& path, bool redrawFirst = true);

// Where tests leave their screenshots for a person to look at: "screenshots" beside the test.
std::wstring ScreenshotPath(const std::wstring& name);

} // namespace testing_support
