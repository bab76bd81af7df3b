// Takes the README's pictures of a running panewright.exe: the main window with its list, a
// menu open, the preset picker with its menu, and the preset editor. Driven from outside with
// real input, as a user would.
//   docshots --out FOLDER --suffix TEXT
#include "app/main_window_ids.h"
#include "support/screenshot.h"

#include <windows.h>

#include <cstdio>
#include <exception>
#include <string>

namespace {

constexpr wchar_t kMainTitle[] = L"ZELTANA - Panewright";

HWND WaitForWindow(const wchar_t* className, const wchar_t* title, DWORD timeoutMs) {
    for (DWORD waitedMs = 0; waitedMs <= timeoutMs; waitedMs += 100) {
        HWND window = ::FindWindowW(className, title);
        if (window != nullptr && ::IsWindowVisible(window))
            return window;
        ::Sleep(100);
    }
    return nullptr;
}

void SendMouse(DWORD flags, POINT at) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    const int screenLeft = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int screenTop = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int screenWidth = ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int screenHeight = ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
    input.mi.dx = MulDiv(at.x - screenLeft, 65535, screenWidth - 1);
    input.mi.dy = MulDiv(at.y - screenTop, 65535, screenHeight - 1);
    input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK | MOUSEEVENTF_MOVE;
    ::SendInput(1, &input, sizeof(input));
    ::Sleep(50);
}

void Click(POINT at) {
    SendMouse(0, at);
    SendMouse(MOUSEEVENTF_LEFTDOWN, at);
    SendMouse(MOUSEEVENTF_LEFTUP, at);
}

void PressKey(WORD key) {
    INPUT input[2]{};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = key;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(2, input, sizeof(INPUT));
    ::Sleep(100);
}

void Save(HWND window, const std::wstring& folder, const std::wstring& name,
          const std::wstring& suffix) {
    const std::wstring path = folder + L"\\" + name + suffix + L".png";
    testing_support::SaveScreenshotPng(window, path);
    RECT area;
    ::GetWindowRect(window, &area);
    std::fwprintf(stdout, L"%ls: %ldx%ld at %ld,%ld\n", path.c_str(), area.right - area.left,
                  area.bottom - area.top, area.left, area.top);
}

int Run(const std::wstring& folder, const std::wstring& suffix) {
    HWND main = WaitForWindow(nullptr, kMainTitle, 60000);
    if (main == nullptr) {
        std::fputs("docshots: the main window did not appear\n", stderr);
        return 1;
    }
    // Top left, so that the picker that opens below the size fields stays on the screen at
    // every scale; then a refresh, so that the list shows the window where it now is.
    ::SetWindowPos(main, nullptr, 8, 8, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ::SetForegroundWindow(main);
    ::Sleep(500);
    PressKey(VK_F5);
    ::Sleep(2000); // the list fills its geometry columns a moment after it shows
    Save(main, folder, L"main-window", suffix);

    // The first menu of the bar, opened with a click half a menu bar above the client area.
    const UINT dpi = ::GetDpiForWindow(main);
    POINT menu{MulDiv(18, static_cast<int>(dpi), 96), 0};
    ::ClientToScreen(main, &menu);
    menu.y -= ::GetSystemMetricsForDpi(SM_CYMENU, dpi) / 2;
    Click(menu);
    ::Sleep(700);
    Save(main, folder, L"menu-file", suffix);
    PressKey(VK_ESCAPE);
    PressKey(VK_ESCAPE);

    // The preset picker opens from the button beside the size fields; the arrow of a preset's
    // split button opens its menu, whose only item opens the editor.
    HWND presetButton = ::GetDlgItem(main, app::ids::Button2);
    RECT button;
    ::GetWindowRect(presetButton, &button);
    Click({(button.left + button.right) / 2, (button.top + button.bottom) / 2});
    HWND picker = WaitForWindow(L"TFormSelectDimension", nullptr, 5000);
    if (picker == nullptr) {
        std::fputs("docshots: the preset picker did not open\n", stderr);
        return 1;
    }
    ::Sleep(1000);
    Save(picker, folder, L"preset-picker", suffix);

    RECT first;
    ::GetWindowRect(::GetDlgItem(picker, 201), &first);
    Click({first.right - MulDiv(6, static_cast<int>(dpi), 96), (first.top + first.bottom) / 2});
    ::Sleep(700);
    Save(picker, folder, L"preset-menu", suffix);
    PressKey(VK_DOWN);
    PressKey(VK_RETURN);
    HWND editor = WaitForWindow(L"TFormCustomSize", nullptr, 5000);
    if (editor == nullptr) {
        std::fputs("docshots: the preset editor did not open\n", stderr);
        return 1;
    }
    ::Sleep(1000);
    Save(editor, folder, L"preset-editor", suffix);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    ::SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    std::wstring folder;
    std::wstring suffix;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::wstring option = argv[i];
        if (option == L"--out")
            folder = argv[i + 1];
        else if (option == L"--suffix")
            suffix = argv[i + 1];
    }
    if (folder.empty()) {
        std::fputs("usage: docshots --out FOLDER [--suffix TEXT]\n", stderr);
        return 2;
    }
    try {
        return Run(folder, suffix);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "docshots: %s\n", e.what());
        return 1;
    }
}
