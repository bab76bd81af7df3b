#include "win32/text.h"

#include "core/text.h"

namespace win32 {

std::string NarrowForLog(std::wstring_view text) {
    return core::EncodeUtf8(U16(text));
}

std::wstring Widen(std::string_view utf8) {
    const auto decoded = core::DecodeUtf8(utf8);
    if (decoded)
        return W(*decoded);
    return std::wstring(utf8.begin(), utf8.end());
}

} // namespace win32
