/*
 * Converts UTF-16 text to and from the system's ANSI code page and UTF-8, and prepares text for
 * Windows calls: a window's title, and an argument quoted for a command line. EncodeAnsiExactly
 * gives a result only when the conversion loses nothing.
 */
#include "win32/text.h"

#include "core/text.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

namespace win32 {

std::u16string DecodeAnsi(std::string_view bytes) {
    if (bytes.empty())
        return {};
    // The API takes an int length, so longer input is cut at INT32_MAX bytes; a failed conversion
    // gives an empty result.
    const int size = static_cast<int>(std::min<std::size_t>(bytes.size(), INT32_MAX));
    const int length = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0)
        ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, text.data(), length);
    return U16(text);
}

std::optional<std::string> EncodeAnsiExactly(std::u16string_view text) {
    if (text.empty())
        return std::string();
    // This keeps the wide length and the resulting byte count within int, the API's size type.
    if (text.size() > INT32_MAX / 4)
        return std::nullopt;
    const std::wstring wide = W(text);
    const int length = static_cast<int>(wide.size());
    // UTF-8 and UTF-7 as the code page take neither the flag nor the report of a default
    // character; the round trip below judges them all the same.
    const UINT codePage = ::GetACP();
    const bool unicode = codePage == CP_UTF8 || codePage == CP_UTF7;
    // For other code pages, best-fit mapping is off and any reported default character rejects the
    // text, so nothing is replaced by a lookalike or a placeholder.
    const DWORD flags = unicode ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* reportDefault = unicode ? nullptr : &usedDefault;
    const int size = ::WideCharToMultiByte(CP_ACP, flags, wide.data(), length, nullptr, 0, nullptr,
                                           reportDefault);
    if (size <= 0 || usedDefault)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (::WideCharToMultiByte(CP_ACP, flags, wide.data(), length, bytes.data(), size, nullptr,
                              reportDefault) != size ||
        usedDefault)
        return std::nullopt;
    // Whatever the code page, the bytes must read back as the very text.
    const int back =
        ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    std::wstring again(static_cast<std::size_t>(back > 0 ? back : 0), L'\0');
    if (back <= 0 ||
        ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), size, again.data(),
                              back) != back ||
        again != wide)
        return std::nullopt;
    return bytes;
}

std::string NarrowForLog(std::wstring_view text) {
    return core::EncodeUtf8(U16(text));
}

std::wstring Widen(std::string_view utf8) {
    const auto decoded = core::DecodeUtf8(utf8);
    if (decoded)
        return W(*decoded);
    // Bytes that are not valid UTF-8 become one character each rather than being dropped.
    return std::wstring(utf8.begin(), utf8.end());
}

std::wstring WindowText(HWND hwnd) {
    const int length = ::GetWindowTextLengthW(hwnd);
    // The extra unit is room for the terminator; the count actually copied, which may be less than
    // the reported length, sets the final size.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = ::GetWindowTextW(hwnd, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

std::wstring QuoteArgument(const std::wstring& argument) {
    // An argument with no space, tab or quote passes unquoted; an empty one becomes a pair of
    // quotes.
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos)
        return argument;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and one more escapes the quote; elsewhere they
        // stay as they are. The trailing run is doubled so it cannot escape the closing quote:
        // `C:\my dir\` becomes `"C:\my dir\\"`.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

} // namespace win32
