// The desktop's listed windows and the executables behind them.
#pragma once

#include "inventory/desktop.h"

#include <windows.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace inventory {

// The full path of a process's executable from its module list; empty when the list cannot
// be read (access denied, the process is gone).
std::wstring GetProcessExePath(DWORD processId);

// Executable paths for one rebuild of the list. Each process is looked up once, and the
// process snapshot (for the bare names of processes whose module list cannot be read) is taken
// at most once, on first need.
class ExePathLookup {
public:
    ExePathLookup() = default;
    ExePathLookup(const ExePathLookup&) = delete;
    ExePathLookup& operator=(const ExePathLookup&) = delete;

    std::wstring GetWindowExePath(HWND hwnd);

private:
    std::wstring bareNameFromSnapshot(DWORD processId);

    std::unordered_map<DWORD, std::wstring> paths_;
    bool snapshotTaken_ = false;
    std::unordered_map<DWORD, std::wstring> snapshotNames_;
};

struct ListedWindow {
    std::wstring title; // exactly as the window reports it
    std::wstring exePath;
    WindowHandle handle = 0;
};

// Visible, unowned top-level windows with a title, in the system's enumeration order.
std::vector<ListedWindow> ListWindows(ExePathLookup& paths);

} // namespace inventory
