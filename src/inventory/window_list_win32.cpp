#include "inventory/window_list_win32.h"

#include "inventory/desktop_win32.h"
#include "inventory/icon_size.h"
#include "ui/picture.h"
#include "win32/text.h"

#include <shellapi.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <exception>
#include <unordered_set>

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

std::wstring QueryProcessImagePath(HANDLE process) {
    // The longest path the system can give; the module list stops at MAX_PATH.
    std::wstring path(32768, L'\0');
    DWORD length = static_cast<DWORD>(path.size());
    if (!::QueryFullProcessImageNameW(process, 0, path.data(), &length))
        return {};
    path.resize(length);
    return path;
}

namespace {

// The integrity level of a process; none when it cannot be read.
std::optional<DWORD> IntegrityLevel(HANDLE process) {
    HANDLE rawToken = nullptr;
    if (!::OpenProcessToken(process, TOKEN_QUERY, &rawToken))
        return std::nullopt;
    win32::UniqueHandle token(rawToken);
    DWORD size = 0;
    ::GetTokenInformation(token.get(), TokenIntegrityLevel, nullptr, 0, &size);
    if (size == 0)
        return std::nullopt;
    std::vector<unsigned char> buffer(size);
    if (!::GetTokenInformation(token.get(), TokenIntegrityLevel, buffer.data(), size, &size))
        return std::nullopt;
    const auto* label = reinterpret_cast<const TOKEN_MANDATORY_LABEL*>(buffer.data());
    const DWORD count = *::GetSidSubAuthorityCount(label->Label.Sid);
    if (count == 0)
        return std::nullopt;
    return *::GetSidSubAuthority(label->Label.Sid, count - 1);
}

struct Enumeration {
    std::vector<EnumeratedWindow>* windows;
    std::exception_ptr error;
};

BOOL CALLBACK ListWindowsProc(HWND hwnd, LPARAM param) noexcept {
    auto* state = reinterpret_cast<Enumeration*>(param);
    try {
        if (!::IsWindowVisible(hwnd) || ::GetWindow(hwnd, GW_OWNER) != nullptr)
            return TRUE;
        DWORD processId = 0;
        ::GetWindowThreadProcessId(hwnd, &processId);
        state->windows->push_back({ToHandle(hwnd), win32::U16(win32::WindowText(hwnd)), processId});
    } catch (...) {
        // Kept and raised again once EnumWindows has returned.
        state->error = std::current_exception();
        return FALSE;
    }
    return TRUE;
}

} // namespace

std::vector<EnumeratedWindow> Win32WindowSource::EnumerateWindows() {
    std::vector<EnumeratedWindow> windows;
    Enumeration state{&windows, nullptr};
    ::EnumWindows(&ListWindowsProc, reinterpret_cast<LPARAM>(&state));
    if (state.error)
        std::rethrow_exception(state.error);

    // A process none of whose windows is listed now is let go: it may have ended, and its id
    // must become free for the system again.
    std::unordered_set<ProcessId> listed;
    for (const EnumeratedWindow& window : windows)
        listed.insert(window.processId);
    std::erase_if(held_, [&](const auto& entry) { return listed.count(entry.first) == 0; });
    namesRead_ = false;
    bareNames_.clear();
    return windows;
}

std::optional<std::uint64_t> Win32WindowSource::ProcessStartTime(ProcessId process) {
    if (process == 0)
        return std::nullopt;
    if (const auto known = held_.find(process); known != held_.end())
        return known->second.startTime;
    win32::UniqueHandle handle(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process));
    FILETIME creation{}, exit{}, kernel{}, user{};
    if (!handle || !::GetProcessTimes(handle.get(), &creation, &exit, &kernel, &user))
        return std::nullopt;
    const std::uint64_t start =
        (std::uint64_t{creation.dwHighDateTime} << 32) | creation.dwLowDateTime;
    held_.emplace(process, HeldProcess{std::move(handle), start, std::nullopt});
    return start;
}

std::u16string Win32WindowSource::ProcessExePath(ProcessId process) {
    // Id 0 is no process here (the window is gone): a module snapshot of 0 would be our own.
    if (process == 0)
        return {};
    std::wstring path;
    if (const auto known = held_.find(process); known != held_.end()) {
        path = QueryProcessImagePath(known->second.handle.get());
    } else {
        win32::UniqueHandle handle(
            ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process));
        if (handle)
            path = QueryProcessImagePath(handle.get());
    }
    if (path.empty())
        path = GetProcessExePath(process);
    if (path.empty())
        path = bareName(process);
    return win32::U16(path);
}

bool Win32WindowSource::RefusesPlacement(WindowHandle window) {
    // The system keeps a program from moving windows of a process at a higher integrity level.
    DWORD processId = 0;
    if (::GetWindowThreadProcessId(ToHwnd(window), &processId) == 0)
        return false;
    if (!ours_)
        ours_ = IntegrityLevel(::GetCurrentProcess());
    Integrity theirs;
    // A listed window's process is held already; holding another one keeps its id ours too.
    ProcessStartTime(processId);
    if (const auto held = held_.find(processId); held != held_.end()) {
        if (!held->second.integrity)
            held->second.integrity = IntegrityLevel(held->second.handle.get());
        theirs = *held->second.integrity;
    } else {
        win32::UniqueHandle process(
            ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
        if (!process)
            return false;
        theirs = IntegrityLevel(process.get());
    }
    return theirs && *ours_ && *theirs > **ours_;
}

std::wstring Win32WindowSource::bareName(ProcessId process) {
    if (!namesRead_) {
        namesRead_ = true;
        win32::UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
        if (snapshot) {
            PROCESSENTRY32W entry{};
            entry.dwSize = sizeof(entry);
            for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
                 more = ::Process32NextW(snapshot.get(), &entry)) {
                entry.szExeFile[MAX_PATH - 1] = L'\0';
                bareNames_.emplace(entry.th32ProcessID, entry.szExeFile);
            }
        }
    }
    const auto found = bareNames_.find(process);
    return found == bareNames_.end() ? std::wstring() : found->second;
}

namespace {

// The program's own first icon at the list's size, read from the file itself; the shell's icon
// for the file's type (the plain program icon) only for a file that has none. The shell alone
// is not enough: where its icon cache has no entry for programs it gives every one the plain
// icon.
win32::UniqueIcon LoadListIcon(const std::wstring& file, HIMAGELIST images) {
    int width = 0;
    int height = 0;
    if (!ImageList_GetIconSize(images, &width, &height) || width <= 0)
        width = ::GetSystemMetrics(SM_CXSMICON);
    HICON own = nullptr;
    const int source = IconSourceSize(width);
    const auto size = static_cast<UINT>(MAKELONG(source, source));
    if (::SHDefExtractIconW(file.c_str(), 0, 0, nullptr, &own, size) == S_OK && own != nullptr) {
        win32::UniqueIcon picture(own);
        if (source == width)
            return picture;
        // Drawn down where it can be; the image list stretches the larger picture itself
        // otherwise, which still beats a small one stretched up.
        win32::UniqueIcon scaled = ui::ScaleIconDown(picture.get(), width);
        return scaled ? std::move(scaled) : std::move(picture);
    }
    SHFILEINFOW info{};
    if (!::SHGetFileInfoW(file.c_str(), 0, &info, sizeof(info), SHGFI_ICON | SHGFI_SMALLICON))
        return {};
    return win32::UniqueIcon(info.hIcon);
}

} // namespace

int Win32Icons::AddIcon(std::u16string_view path) {
    if (path.empty())
        return -1;
    const win32::UniqueIcon icon = LoadListIcon(win32::W(path), images_);
    if (!icon)
        return -1;
    if (!free_.empty()) {
        const int image = ImageList_ReplaceIcon(images_, free_.back(), icon.get());
        if (image >= 0) {
            free_.pop_back();
            return image;
        }
    }
    return ImageList_AddIcon(images_, icon.get());
}

void Win32Icons::RemoveIcon(int image) {
    if (image >= 0)
        free_.push_back(image);
}

} // namespace inventory
