#include "layout/window_source_win32.h"

#include "inventory/window_filter.h"

#include "inventory/desktop_win32.h"
#include "inventory/window_list_win32.h"
#include "win32/handle.h"
#include "win32/text.h"

#include <windows.h>

namespace layout {

namespace {

// The integrity level of a process; nullopt when it cannot be read.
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

} // namespace

std::vector<ListedWindow> Win32WindowSource::ListWindows() {
    // The windows the list shows, with the executables it shows for them.
    inventory::Win32WindowSource source;
    std::vector<ListedWindow> listed;
    for (const inventory::EnumeratedWindow& w : source.EnumerateWindows())
        if (inventory::IsListedTitle(w.title))
            listed.push_back({w.title, source.ProcessExePath(w.processId), w.handle});
    return listed;
}

bool Win32WindowSource::RefusesPlacement(inventory::WindowHandle window) {
    // The system keeps a program from moving windows of a process at a higher integrity level.
    DWORD processId = 0;
    if (::GetWindowThreadProcessId(inventory::ToHwnd(window), &processId) == 0)
        return false;
    win32::UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process)
        return false;
    const auto theirs = IntegrityLevel(process.get());
    const auto ours = IntegrityLevel(::GetCurrentProcess());
    return theirs && ours && *theirs > *ours;
}

} // namespace layout
