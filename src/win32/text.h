// Conversions at the edge between the portable core's UTF-16 strings and Win32's wchar_t.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct HWND__;

namespace win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows text is UTF-16");

inline std::wstring W(std::u16string_view text) {
    return std::wstring(text.begin(), text.end());
}

inline std::u16string U16(std::wstring_view text) {
    return std::u16string(text.begin(), text.end());
}

// A window's text (its title, or a control's caption), exactly as it reports it.
std::wstring WindowText(HWND__* hwnd);

// One command-line argument, quoted so that CommandLineToArgvW reads it back unchanged.
std::wstring QuoteArgument(const std::wstring& argument);

// Text in the machine's ANSI code page.
std::u16string DecodeAnsi(std::string_view bytes);

// Text in the machine's ANSI code page when every character has an exact form there; nothing
// when one would be dropped or replaced by a look-alike (best fit).
std::optional<std::string> EncodeAnsiExactly(std::u16string_view text);

// UTF-8 for std::exception::what(); never used to find anything again.
std::string NarrowForLog(std::wstring_view text);
std::wstring Widen(std::string_view utf8);

} // namespace win32
