/*
 * Turns system error codes into readable text and carries that text in exceptions, with a UTF-8
 * what() for logs and a UTF-16 message for message boxes; DescribeException picks whichever text a
 * caught exception offers.
 */
#include "win32/error.h"

#include "win32/text.h"

namespace win32 {

std::wstring SystemMessage(DWORD code, HMODULE module) {
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
            FORMAT_MESSAGE_IGNORE_INSERTS | (module != nullptr ? FORMAT_MESSAGE_FROM_HMODULE : 0),
        module, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text;
    if (length != 0 && buffer != nullptr)
        text.assign(buffer, length);
    ::LocalFree(buffer);
    // System messages end with a line break, which is trimmed here; a code with no text, say
    // 12345, becomes "System error 12345".
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
        text.pop_back();
    if (text.empty())
        text = L"System error " + std::to_wstring(code);
    return text;
}

Win32Error::Win32Error(DWORD code, const std::wstring& context)
    : std::runtime_error(NarrowForLog(context + L": " + SystemMessage(code))), code_(code),
      message_(context.empty() ? SystemMessage(code) : context + L": " + SystemMessage(code)) {}

void ThrowLastError(const std::wstring& context) {
    // The code is read first, because building the message calls FormatMessageW and allocates, and
    // either may overwrite the last error.
    const DWORD code = ::GetLastError();
    throw Win32Error(code, context);
}

UserError::UserError(const std::wstring& message)
    : std::runtime_error(NarrowForLog(message)), message_(message) {}

std::wstring DescribeException(const std::exception& e) {
    if (const auto* system = dynamic_cast<const Win32Error*>(&e))
        return system->message();
    if (const auto* user = dynamic_cast<const UserError*>(&e))
        return user->message();
    return Widen(e.what());
}

} // namespace win32
