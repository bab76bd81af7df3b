// Errors that carry the system's error code and its message.
#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>

namespace win32 {

// The system's text for an error code; `module`'s own message table first when given (WinHTTP
// describes its errors itself).
std::wstring SystemMessage(DWORD code, HMODULE module = nullptr);

class Win32Error : public std::runtime_error {
public:
    Win32Error(DWORD code, const std::wstring& context);
    DWORD code() const { return code_; }
    // "context: system message" in UTF-16, for message boxes.
    const std::wstring& message() const { return message_; }

private:
    DWORD code_;
    std::wstring message_;
};

// Throws Win32Error with GetLastError(), read before anything else can change it.
[[noreturn]] void ThrowLastError(const std::wstring& context);

// An error of our own (not the system's) with a UTF-16 message for message boxes.
class UserError : public std::runtime_error {
public:
    explicit UserError(const std::wstring& message);
    const std::wstring& message() const { return message_; }

private:
    std::wstring message_;
};

// A file larger than its reader accepts. The message names the file; callers with a translated
// text replace it.
class FileTooLargeError : public UserError {
public:
    explicit FileTooLargeError(const std::wstring& path)
        : UserError(path + L": the file is too large."), path_(path) {}
    const std::wstring& path() const { return path_; }

private:
    std::wstring path_;
};

// The text to show for any exception caught at a window-procedure boundary.
std::wstring DescribeException(const std::exception& e);

} // namespace win32
