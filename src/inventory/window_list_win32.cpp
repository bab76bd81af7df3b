#include "inventory/window_list_win32.h"

#include "inventory/desktop_win32.h"
#include "inventory/window_filter.h"
#include "win32/handle.h"
#include "win32/text.h"

#include <tlhelp32.h>

#include <exception>

namespace inventory {

std::wstring GetProcessExePath(DWORD processId) {
    win32::UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId));
    if (!snapshot)
        return {};
    MODULEENTRY32W module{};
    module.dwSize = sizeof(module);
    if (!::Module32FirstW(snapshot.get(), &module))
        return {};
    module.szExePath[MAX_PATH - 1] = L'\0';
    return module.szExePath;
}

std::wstring ExePathLookup::bareNameFromSnapshot(DWORD processId) {
    if (!snapshotTaken_) {
        snapshotTaken_ = true;
        win32::UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
        if (snapshot) {
            PROCESSENTRY32W entry{};
            entry.dwSize = sizeof(entry);
            for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
                 more = ::Process32NextW(snapshot.get(), &entry)) {
                entry.szExeFile[MAX_PATH - 1] = L'\0';
                snapshotNames_.emplace(entry.th32ProcessID, entry.szExeFile);
            }
        }
    }
    const auto found = snapshotNames_.find(processId);
    return found == snapshotNames_.end() ? std::wstring() : found->second;
}

std::wstring ExePathLookup::GetWindowExePath(HWND hwnd) {
    if (hwnd == nullptr)
        return {};
    DWORD processId = 0;
    ::GetWindowThreadProcessId(hwnd, &processId);
    const auto known = paths_.find(processId);
    if (known != paths_.end())
        return known->second;
    std::wstring path = GetProcessExePath(processId);
    if (path.empty())
        path = bareNameFromSnapshot(processId);
    paths_.emplace(processId, path);
    return path;
}

namespace {

struct Enumeration {
    ExePathLookup* paths;
    std::vector<ListedWindow>* windows;
    std::exception_ptr error;
};

BOOL CALLBACK ListWindowsProc(HWND hwnd, LPARAM param) noexcept {
    auto* state = reinterpret_cast<Enumeration*>(param);
    try {
        if (!::IsWindowVisible(hwnd) || ::GetWindow(hwnd, GW_OWNER) != nullptr)
            return TRUE;
        const std::wstring title = win32::WindowText(hwnd);
        if (!IsListedTitle(win32::U16(title)))
            return TRUE;
        state->windows->push_back({title, state->paths->GetWindowExePath(hwnd), ToHandle(hwnd)});
    } catch (...) {
        // Kept and raised again once EnumWindows has returned.
        state->error = std::current_exception();
        return FALSE;
    }
    return TRUE;
}

} // namespace

std::vector<ListedWindow> ListWindows(ExePathLookup& paths) {
    std::vector<ListedWindow> windows;
    Enumeration state{&paths, &windows, nullptr};
    ::EnumWindows(&ListWindowsProc, reinterpret_cast<LPARAM>(&state));
    if (state.error)
        std::rethrow_exception(state.error);
    return windows;
}

} // namespace inventory
