#include "win32/log_file.h"

#include "win32/error.h"
#include "win32/handle.h"

#include <windows.h>

namespace win32 {

std::uint64_t Win32LogFile::Size() {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(path_.c_str(), GetFileExInfoStandard, &data)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND)
            return 0;
        throw Win32Error(error, path_);
    }
    return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

void Win32LogFile::Append(std::string_view line) {
    // FILE_APPEND_DATA alone makes every write land at the end, even when a second instance
    // writes to the same file at the same time; their lines never overlap.
    UniqueHandle file(::CreateFileW(path_.c_str(), FILE_APPEND_DATA,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        ThrowLastError(path_);
    DWORD written = 0;
    if (!::WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr))
        ThrowLastError(path_);
    if (written != line.size())
        throw Win32Error(ERROR_WRITE_FAULT, path_);
}

void Win32LogFile::Rotate() {
    const std::wstring older = path_ + L".1";
    if (!::MoveFileExW(path_.c_str(), older.c_str(), MOVEFILE_REPLACE_EXISTING))
        ThrowLastError(path_);
}

std::int64_t SystemTimeMs() {
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    const auto ticks =
        static_cast<std::int64_t>((std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime);
    // FILETIME counts 100 ns from 1601; 1970 is 11644473600 s later.
    constexpr std::int64_t kTicksTo1970 = 116444736000000000LL;
    return (ticks - kTicksTo1970) / 10000;
}

} // namespace win32
