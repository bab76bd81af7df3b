// The small text formats of the maker's service: answer lines, tagged values and the scrambled
// form in which a download address is kept in the registry.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace services {

// The value of "<name>value</name>", the name lower-cased first. The line is neither trimmed
// nor unescaped and the tags compare case-sensitively; anything else gives the empty string.
std::u16string ReadTag(std::u16string_view line, std::u16string_view name);

// Upper-case hexadecimal digits of the scrambled UTF-8 bytes; the empty text gives "".
std::u16string ScrambleText(std::u16string_view text);

// The inverse of ScrambleText. Digits of either case; a final odd digit is ignored; a pair that
// is no hexadecimal number, or bytes that are no UTF-8, give the empty string.
std::u16string UnscrambleText(std::u16string_view digits);

} // namespace services
