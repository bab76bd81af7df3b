/*
 * Runs a ShellCall through ShellExecuteW. FileOf turns the call's file into a path according to
 * its folder kind. Execute then picks the owner window, skips a call with no file, passes empty
 * strings as null and shows the program either hidden or normal.
 */
#include "tools/shell_win32.h"

#include "win32/module.h"
#include "win32/text.h"

#include <shellapi.h>

namespace tools {

namespace {

// An empty field is passed as null, so ShellExecuteW treats it as not given rather than as an
// empty string.
const wchar_t* OrNull(const std::wstring& text) {
    return text.empty() ? nullptr : text.c_str();
}

} // namespace

std::wstring FileOf(const ShellCall& call) {
    const std::wstring file = win32::W(call.file);
    switch (call.fileFolder) {
    case ProgramFolder::System:
        return win32::SystemProgramPath(file);
    case ProgramFolder::Windows:
        return win32::WindowsProgramPath(file);
    case ProgramFolder::AsGiven:
        break;
    }
    return file;
}

void Win32Shell::Execute(const ShellCall& call) {
    HWND owner = nullptr;
    switch (call.owner) {
    case ShellOwner::None:
        break;
    case ShellOwner::MainWindow:
        owner = mainWindow_;
        break;
    case ShellOwner::Desktop:
        owner = ::GetDesktopWindow();
        break;
    }
    const std::wstring verb = win32::W(call.verb);
    const std::wstring file = FileOf(call);
    // A call with no file is dropped without any error.
    if (file.empty())
        return;
    const std::wstring parameters = win32::W(call.parameters);
    const std::wstring folder = win32::W(call.folder);
    ::ShellExecuteW(owner, OrNull(verb), file.c_str(), OrNull(parameters), OrNull(folder),
                    call.show == ShowCommand::Hidden ? SW_HIDE : SW_SHOWNORMAL);
}

} // namespace tools
