// The letter-case folding behind EqualsIgnoringCase (core/text.h), for code that compares one
// character at a time.
#pragma once

namespace core {

// ASCII and Latin-1 letters in upper case (simple case folding); every other character as it is.
char16_t FoldCase(char16_t c);

} // namespace core
