// panewright.com, the console twin of panewright.exe. A console waits for a console program
// and shows its output before the next prompt; it does neither for a window program. Typing
// "panewright" finds the .com first, so commands typed or scripted behave as console commands,
// and without a command the twin opens the window program beside it.
#include "app/command_line.h"
#include "win32/module.h"

#include "win32/text.h"

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace {

// The window program with the same arguments ("/auto" and whatever it ignores).
int OpenWindowProgram(const std::wstring& ownPath, const std::vector<std::wstring>& arguments) {
    std::wstring exe = ownPath;
    const auto dot = exe.find_last_of(L".\\");
    if (dot != std::wstring::npos && exe[dot] == L'.')
        exe.erase(dot);
    exe += L".exe";
    std::wstring parameters;
    for (const std::wstring& a : arguments)
        parameters += (parameters.empty() ? L"" : L" ") + win32::QuoteArgument(a);
    const auto result = reinterpret_cast<INT_PTR>(
        ::ShellExecuteW(nullptr, L"open", exe.c_str(),
                        parameters.empty() ? nullptr : parameters.c_str(), nullptr, SW_SHOWNORMAL));
    if (result > 32)
        return 0;
    const std::wstring message = L"panewright: cannot start " + exe + L"\r\n";
    DWORD written = 0;
    ::WriteConsoleW(::GetStdHandle(STD_ERROR_HANDLE), message.data(),
                    static_cast<DWORD>(message.size()), &written, nullptr);
    return 2;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    // Before anything loads a DLL by name: none may come from the current folder.
    win32::RestrictDllSearchToSystemFolder();
    std::vector<std::wstring> arguments(argv + 1, argv + argc);
    const std::wstring ownPath = win32::ModulePath();
    if (!app::IsCommandLine(arguments)) {
        std::wstring first = arguments.empty() ? L"" : arguments.front();
        ::CharLowerBuffW(first.data(), static_cast<DWORD>(first.size()));
        if (arguments.empty() || first == L"/auto")
            return OpenWindowProgram(ownPath, arguments);
    }
    return app::RunCommandLine(arguments, ownPath);
}
