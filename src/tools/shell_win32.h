// The Shell port on the real system: ShellExecute.
#pragma once

#include "tools/shell.h"

#include <windows.h>

#include <string>

namespace tools {

// The file that the shell is given for a call: a system program by its full path.
std::wstring FileOf(const ShellCall& call);

class Win32Shell final : public Shell {
public:
    // `mainWindow` owns what the shell shows for calls owned by the main window.
    explicit Win32Shell(HWND mainWindow) : mainWindow_(mainWindow) {}
    void Execute(const ShellCall& call) override;

private:
    HWND mainWindow_;
};

} // namespace tools
