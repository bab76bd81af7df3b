// Waits for a top-level window with a given title, lets it settle, and saves a PNG of it.
//   pwshot --title TEXT [--wait-ms MS] --out PATH
#include "support/screenshot.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <exception>
#include <string>

// Options are read in pairs, so unknown options and a last option without a value are ignored; a
// --wait-ms that does not parse gives 0.
int wmain(int argc, wchar_t** argv) {
    std::wstring title;
    std::wstring out;
    DWORD settleMs = 1000;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::wstring option = argv[i];
        if (option == L"--title")
            title = argv[i + 1];
        else if (option == L"--out")
            out = argv[i + 1];
        else if (option == L"--wait-ms")
            settleMs = static_cast<DWORD>(std::wcstoul(argv[i + 1], nullptr, 10));
    }
    // Exit code 2 marks a usage error, 1 a window that never showed or a failed capture.
    if (title.empty() || out.empty()) {
        std::fputs("usage: pwshot --title TEXT [--wait-ms MS] --out PATH\n", stderr);
        return 2;
    }
    HWND window = nullptr;
    // Polls every 100 ms for up to 600 tries, about a minute, for a top-level window with exactly
    // this title; a hidden match counts as absent.
    for (int attempt = 0; attempt < 600 && window == nullptr; ++attempt) {
        window = ::FindWindowW(nullptr, title.c_str());
        if (window == nullptr || !::IsWindowVisible(window)) {
            window = nullptr;
            ::Sleep(100);
        }
    }
    if (window == nullptr) {
        std::fputs("pwshot: the window did not appear\n", stderr);
        return 1;
    }
    ::Sleep(settleMs);
    try {
        testing_support::SaveScreenshotPng(window, out);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pwshot: %s\n", e.what());
        return 1;
    }
    return 0;
}
