/*
 * Implements the keeper's ports on Win32. Monitors are enumerated with their work areas and DPI.
 * Window states are read and written through window placements, converted between workspace and
 * screen coordinates. Snapshots are files in the profiles folder, and each file's last-write time
 * records when its configuration was last used. Another program's window is written to only after
 * it answers within kAnswerMs.
 */
#include "profiles/profiles_win32.h"

#include "inventory/desktop_win32.h"
#include "win32/error.h"
#include "win32/file.h"
#include "win32/handle.h"
#include "win32/text.h"
#include "win32/window.h"

#include <algorithm>

namespace profiles {

namespace {

// How long another program's window may take to answer before it is left as it is.
constexpr UINT kAnswerMs = 200;

Rect ToRect(const RECT& r) {
    return Rect{r.left, r.top, r.right, r.bottom};
}
RECT ToRECT(const Rect& r) {
    return RECT{r.left, r.top, r.right, r.bottom};
}

// The function pointer is looked up once, on the first call, and kept in a static. A failed call
// or a zero result falls back to the screen's horizontal DPI, and to 96 when even that is not
// positive.
UINT MonitorDpi(HMONITOR monitor) {
    // GetDpiForMonitor lives in shcore.dll from Windows 8.1 on; before, every monitor has the
    // system's DPI.
    using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    static const auto getDpiForMonitor = [] {
        HMODULE shcore = ::LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return shcore == nullptr ? nullptr
                                 : reinterpret_cast<GetDpiForMonitorFn>(reinterpret_cast<void*>(
                                       ::GetProcAddress(shcore, "GetDpiForMonitor")));
    }();
    UINT x = 0, y = 0;
    if (getDpiForMonitor != nullptr && SUCCEEDED(getDpiForMonitor(monitor, 0, &x, &y)) && x > 0)
        return x;
    win32::WindowDc screen(nullptr);
    const int dpi = ::GetDeviceCaps(screen.get(), LOGPIXELSX);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

// Placements of top-level windows that are not tool windows are in workspace coordinates:
// relative to the work area of their monitor rather than to the screen.
POINT WorkspaceOffset(HWND hwnd, const RECT& around) {
    // Tool windows keep screen coordinates, so they get no offset.
    if ((::GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0)
        return POINT{0, 0};
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!::GetMonitorInfoW(::MonitorFromRect(&around, MONITOR_DEFAULTTONEAREST), &info))
        return POINT{0, 0};
    // Example: a taskbar 48 pixels wide on the left gives an offset of 48,0, so a placement at x =
    // 0 sits at screen x = 48.
    return POINT{info.rcWork.left - info.rcMonitor.left, info.rcWork.top - info.rcMonitor.top};
}

// A window of the calling thread counts as answering without a message. A hung window is refused
// without waiting; any other must handle WM_NULL within kAnswerMs.
bool Answers(HWND hwnd) {
    if (win32::IsOwnThreadWindow(hwnd))
        return true;
    if (::IsHungAppWindow(hwnd))
        return false;
    DWORD_PTR result = 0;
    return ::SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, kAnswerMs,
                                 &result) != 0;
}

} // namespace

std::vector<Monitor> Win32Monitors::Monitors() {
    std::vector<Monitor> monitors;
    ::EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR monitor, HDC, LPRECT, LPARAM data) -> BOOL {
            // A monitor whose information cannot be read is skipped; returning TRUE goes on with
            // the rest. data is the vector passed in as the LPARAM.
            MONITORINFOEXW info{};
            info.cbSize = sizeof(info);
            if (::GetMonitorInfoW(monitor, &info)) {
                auto& list = *reinterpret_cast<std::vector<Monitor>*>(data);
                list.push_back(Monitor{win32::U16(info.szDevice), ToRect(info.rcMonitor),
                                       ToRect(info.rcWork), static_cast<int>(MonitorDpi(monitor)),
                                       (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

std::optional<WindowState> Win32WindowStates::Read(inventory::WindowHandle window) {
    HWND hwnd = inventory::ToHwnd(window);
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    if (window == 0 || !::GetWindowPlacement(hwnd, &placement))
        return std::nullopt;
    WindowState state;
    // Minimised is checked before maximised; a window that is neither stays Normal, the default.
    if (::IsIconic(hwnd))
        state.state = ShowState::Minimized;
    else if (::IsZoomed(hwnd))
        state.state = ShowState::Maximized;
    state.restoreToMaximized = (placement.flags & WPF_RESTORETOMAXIMIZED) != 0;
    RECT normal = placement.rcNormalPosition;
    // The placement rectangle is in workspace coordinates; adding the work-area offset gives
    // screen coordinates, the same as GetWindowRect's.
    const POINT offset = WorkspaceOffset(hwnd, normal);
    ::OffsetRect(&normal, offset.x, offset.y);
    state.normal = ToRect(normal);
    // A normal window's placement can lag behind where it is; its window rectangle cannot.
    RECT now;
    if (state.state == ShowState::Normal && ::GetWindowRect(hwnd, &now))
        state.normal = ToRect(now);
    return state;
}

bool Win32WindowStates::Write(inventory::WindowHandle window, const WindowState& state) {
    HWND hwnd = inventory::ToHwnd(window);
    // Handle 0, destroyed windows and windows that do not answer are refused before their
    // placement is read or changed.
    if (window == 0 || !::IsWindow(hwnd) || !Answers(hwnd))
        return false;
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    if (!::GetWindowPlacement(hwnd, &placement))
        return false;
    RECT normal = ToRECT(state.normal);
    const POINT offset = WorkspaceOffset(hwnd, normal);
    ::OffsetRect(&normal, -offset.x, -offset.y);
    placement.rcNormalPosition = normal;
    // Assigning the flags replaces whatever GetWindowPlacement returned, so WPF_RESTORETOMAXIMIZED
    // is set only for a minimised target that asks for it.
    placement.flags = WPF_ASYNCWINDOWPLACEMENT;
    const bool zoomed = ::IsZoomed(hwnd) != FALSE;
    switch (state.state) {
    case ShowState::Normal:
        placement.showCmd = SW_SHOWNOACTIVATE;
        break;
    case ShowState::Minimized:
        placement.showCmd = SW_SHOWMINNOACTIVE;
        if (state.restoreToMaximized)
            placement.flags |= WPF_RESTORETOMAXIMIZED;
        break;
    case ShowState::Maximized:
        placement.showCmd = SW_SHOWMAXIMIZED;
        break;
    }
    // A window maximised on another monitor comes down first, or it stays where it is.
    WINDOWPLACEMENT down = placement;
    down.showCmd = SW_SHOWNOACTIVATE;
    // Only a window that is already maximised and is to be maximised again gets the `down` step
    // first; every other case goes straight to the target placement. If either call fails, the
    // stepwise path below is taken.
    if ((!zoomed || state.state != ShowState::Maximized || ::SetWindowPlacement(hwnd, &down)) &&
        ::SetWindowPlacement(hwnd, &placement))
        return true;
    // Wine places only its own process's windows this way; every system takes the same steps
    // one by one, queued to the window's thread in order.
    const RECT r = ToRECT(state.normal);
    // A maximised or minimised window is restored first, so that SetWindowPos moves its normal
    // rectangle. The steps are queued, and true is returned without waiting for them.
    if (zoomed || ::IsIconic(hwnd))
        ::ShowWindowAsync(hwnd, SW_SHOWNOACTIVATE);
    ::SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
    if (state.state == ShowState::Maximized)
        ::ShowWindowAsync(hwnd, SW_MAXIMIZE);
    else if (state.state == ShowState::Minimized)
        ::ShowWindowAsync(hwnd, SW_SHOWMINNOACTIVE);
    return true;
}

std::wstring FileSnapshotStore::PathOf(std::u16string_view key) const {
    return dataFolder_ + win32::W(SnapshotFileName(key));
}

// A missing file returns none at once; any exception while reading, a file over kMaxSnapshotBytes
// included, also becomes none.
std::optional<std::string> FileSnapshotStore::Read(std::u16string_view key) {
    const std::wstring path = PathOf(key);
    try {
        if (!win32::FileExists(path))
            return std::nullopt;
        return win32::ReadWholeFile(path, kMaxSnapshotBytes);
    } catch (const std::exception&) {
        return std::nullopt; // unreadable or too large: no snapshot
    }
}

bool FileSnapshotStore::Write(std::u16string_view key, std::string_view bytes) {
    const std::wstring folder = dataFolder_ + win32::W(kProfilesFolder);
    // The profiles folder is created on demand; a folder that already exists counts as success.
    if (!::CreateDirectoryW(folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
        return false;
    try {
        win32::WriteFileAtomically(PathOf(key), bytes);
    } catch (const std::exception&) {
        return false;
    }
    // Every use is timed by one clock: the file system's own stamp may be coarser than it, and
    // a snapshot written just after another was marked could then look the older.
    MarkUsed(key);
    return true;
}

// Only the last-write time is kept, its two halves joined into one 64-bit count, so a larger value
// means a later use.
std::vector<FileSnapshotStore::StoredFile> FileSnapshotStore::StoredFiles() const {
    std::vector<StoredFile> files;
    const std::wstring pattern = dataFolder_ + win32::W(kProfilesFolder) + L"\\*.csv";
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return files;
    do {
        const std::wstring name = data.cFileName;
        // Only names this program gives: 16 hex digits and ".csv".
        if (name.size() == 20 && name.compare(16, 4, L".csv") == 0 &&
            std::all_of(name.begin(), name.begin() + 16, [](wchar_t c) {
                return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f');
            }))
            files.push_back({win32::U16(name.substr(0, 16)),
                             (std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) |
                                 data.ftLastWriteTime.dwLowDateTime});
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    return files;
}

std::vector<std::u16string> FileSnapshotStore::Keys() {
    std::vector<std::u16string> keys;
    for (StoredFile& file : StoredFiles())
        keys.push_back(std::move(file.key));
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Oldest use comes first, and equal times are ordered by key so the order is fixed; PruneSnapshots
// removes keys from the front.
std::vector<std::u16string> FileSnapshotStore::KeysByUse() {
    std::vector<StoredFile> files = StoredFiles();
    std::sort(files.begin(), files.end(), [](const StoredFile& a, const StoredFile& b) {
        return a.used != b.used ? a.used < b.used : a.key < b.key;
    });
    std::vector<std::u16string> keys;
    for (StoredFile& file : files)
        keys.push_back(std::move(file.key));
    return keys;
}

void FileSnapshotStore::MarkUsed(std::u16string_view key) {
    // Write-attribute access is enough to set a time, and the sharing flags let the call succeed
    // while others have the file open.
    const win32::UniqueHandle file(
        ::CreateFileW(PathOf(key).c_str(), FILE_WRITE_ATTRIBUTES,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, 0, nullptr));
    if (!file)
        return; // gone, or not ours to change: it keeps its time
    // Only the last-write time is set, to now; creation and access times are passed as null and
    // left as they are.
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    ::SetFileTime(file.get(), nullptr, nullptr, &now);
}

bool FileSnapshotStore::Remove(std::u16string_view key) {
    // A file that is already gone counts as removed; any other failure returns false.
    return ::DeleteFileW(PathOf(key).c_str()) || ::GetLastError() == ERROR_FILE_NOT_FOUND;
}

void WindowTimer::WakeIn(std::int64_t delayMs) {
    // A negative delay stops the timer. Any other delay is clamped to at least USER_TIMER_MINIMUM
    // and at most 0x7fffffff before the timer is started.
    if (delayMs < 0) {
        timer_.setEnabled(false);
        return;
    }
    timer_.start(
        static_cast<UINT>(std::clamp<std::int64_t>(delayMs, USER_TIMER_MINIMUM, 0x7fffffff)));
}

// Caption height plus sizing frame plus padded border, in pixels: the strip of a window that must
// stay on some work area.
int TitleBarHeight() {
    return ::GetSystemMetrics(SM_CYCAPTION) + ::GetSystemMetrics(SM_CYFRAME) +
           ::GetSystemMetrics(SM_CXPADDEDBORDER);
}

} // namespace profiles
