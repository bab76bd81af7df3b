#include "win32/file.h"

#include "win32/error.h"
#include "win32/handle.h"

#include <windows.h>

#include <atomic>

namespace win32 {

namespace {

// Creates a new file beside `path` under a name no one else holds: a fixed name would overwrite
// a user's file of that name, and two writes at once would share it. The process id and a
// count of this process's writes make the name unique; CREATE_NEW never opens an existing file,
// so a name left over from an earlier run is simply skipped.
UniqueHandle CreateTemporaryBeside(const std::wstring& path, std::wstring& temporary) {
    static std::atomic<unsigned> count{0};
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        temporary = path + L"." + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                    std::to_wstring(count.fetch_add(1)) + L".tmp";
        UniqueHandle file(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file)
            return file;
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            throw Win32Error(error, path);
    }
    throw Win32Error(ERROR_FILE_EXISTS, path);
}

} // namespace

void WriteFileAtomically(const std::wstring& path, std::string_view bytes) {
    std::wstring temporary;
    UniqueHandle file = CreateTemporaryBeside(path, temporary);
    // Any failure from here on removes the temporary file; the target stays untouched.
    const auto fail = [&] {
        const DWORD error = ::GetLastError();
        file.reset();
        ::DeleteFileW(temporary.c_str());
        throw Win32Error(error, path);
    };
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - offset, 1u << 24));
        DWORD written = 0;
        if (!::WriteFile(file.get(), bytes.data() + offset, chunk, &written, nullptr) ||
            written == 0)
            fail();
        offset += written;
    }
    if (!::FlushFileBuffers(file.get()))
        fail();
    file.reset();
    if (!::MoveFileExW(temporary.c_str(), path.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        fail();
}

std::string ReadWholeFile(const std::wstring& path, std::size_t maxBytes) {
    UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        ThrowLastError(path);
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size))
        ThrowLastError(path);
    if (static_cast<unsigned long long>(size.QuadPart) > maxBytes)
        throw FileTooLargeError(path);
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        DWORD read = 0;
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - offset, 1u << 24));
        if (!::ReadFile(file.get(), bytes.data() + offset, chunk, &read, nullptr))
            ThrowLastError(path);
        if (read == 0)
            break;
        offset += read;
    }
    bytes.resize(offset);
    return bytes;
}

bool FileExists(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace win32
