// The Shell port on the real system: ShellExecute.
#pragma once

#include "tools/shell.h"

#include <windows.h>

namespace tools {

class Win32Shell final : public Shell {
public:
    // `mainWindow` owns what the shell shows for calls owned by the main window.
    explicit Win32Shell(HWND mainWindow) : mainWindow_(mainWindow) {}
    void Execute(const ShellCall& call) override;

private:
    HWND mainWindow_;
};

} // namespace tools
