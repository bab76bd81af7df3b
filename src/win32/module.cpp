/*
 * Finds the path of this process's modules and of the system folders, and builds full paths to
 * system programs from them. It also limits where DLLs are loaded from and reads the running
 * Windows version from the kernel.
 */
#include "win32/module.h"

namespace win32 {

std::wstring ModulePath(HMODULE module) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        // A full buffer means the path was cut short, so the buffer doubles (260, 520, 1040 and so
        // on) until the whole path fits with room to spare.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::wstring FolderOf(const std::wstring& path) {
    const auto slash = path.find_last_of(L"\\/");
    // `C:\a\b.exe` gives `C:\a\`; a bare name has no folder and gives an empty string.
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

namespace {

// The folder without a trailing backslash; empty when the system does not say.
std::wstring FolderFrom(UINT(WINAPI* folderOf)(LPWSTR, UINT)) {
    std::wstring folder(MAX_PATH, L'\0');
    UINT length = folderOf(folder.data(), static_cast<UINT>(folder.size()));
    // When the buffer is too small, the call answers the size needed including the terminator; on
    // success it answers the length without it, so the second call fits.
    if (length >= folder.size()) {
        folder.resize(length);
        length = folderOf(folder.data(), static_cast<UINT>(folder.size()));
    }
    // A failure (zero), or a second answer that is still too large, leaves the folder empty.
    folder.resize(length < folder.size() ? length : 0);
    while (!folder.empty() && folder.back() == L'\\')
        folder.pop_back();
    return folder;
}

// Empty rather than a bare name, which the search path would resolve.
std::wstring InFolder(const std::wstring& folder, const std::wstring& fileName) {
    return folder.empty() ? std::wstring() : folder + L'\\' + fileName;
}

} // namespace

std::wstring SystemFolder() {
    return FolderFrom(&::GetSystemDirectoryW);
}

std::wstring SystemProgramPath(const std::wstring& fileName) {
    return InFolder(SystemFolder(), fileName);
}

std::wstring WindowsProgramPath(const std::wstring& fileName) {
    // The shared Windows folder, not a user's private one under Terminal Services.
    return InFolder(FolderFrom(&::GetSystemWindowsDirectoryW), fileName);
}

void RestrictDllSearchToSystemFolder() {
    ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

WindowsVersionNumber WindowsVersion() {
    using RtlGetVersionProc = LONG(WINAPI*)(OSVERSIONINFOW*);
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof(version);
    // RtlGetVersion reports the running system whatever the manifest says, and returns zero on
    // success; any failure keeps the defaults, 10.0.
    if (HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll")) {
        if (auto proc = reinterpret_cast<RtlGetVersionProc>(
                reinterpret_cast<void*>(::GetProcAddress(ntdll, "RtlGetVersion")));
            proc != nullptr && proc(&version) == 0)
            return {version.dwMajorVersion, version.dwMinorVersion};
    }
    return {};
}

} // namespace win32
