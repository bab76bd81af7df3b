// Text helpers shared by the portable core. Text is UTF-16 (std::u16string) everywhere inside
// the program so that window titles round-trip exactly; conversions happen only at the edges.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// Removes white space and control characters (everything up to U+0020) at both ends.
std::u16string Trim(std::u16string_view text);

// A signed 32-bit decimal integer with optional leading blanks and sign; nothing else may
// follow. Empty when the text is not such a number or does not fit.
std::optional<std::int32_t> ParseInt32(std::u16string_view text);

// ParseInt32, with 0 for text that is not a number.
inline std::int32_t ParseInt32OrZero(std::u16string_view text) {
    return ParseInt32(text).value_or(0);
}

std::u16string IntToText(std::int64_t value);

// One step of a numeric field's arrows: the field's integer (0 when it holds anything else)
// plus `delta`, kept within the signed 32-bit range, as plain decimal text.
std::u16string StepInteger(std::u16string_view text, int delta);

// ASCII-only conversions for literals and numbers.
std::u16string AsciiToU16(std::string_view ascii);

// Strict UTF-8 decoding: empty when the bytes are not well-formed UTF-8 (overlong forms,
// surrogates and values above U+10FFFF are rejected).
std::optional<std::u16string> DecodeUtf8(std::string_view bytes);

// UTF-8 encoding. An unpaired surrogate has no UTF-8 form: it is written as U+FFFD, as the
// system's own conversion does, so that the output stays valid UTF-8 and the rest of the text
// reads back unchanged.
std::string EncodeUtf8(std::u16string_view text);

// UTF-8 that never fails: each byte that does not start a well-formed sequence becomes U+FFFD.
std::u16string DecodeUtf8Leniently(std::string_view bytes);

// UTF-16 code units from bytes, little- or big-endian; an odd last byte is dropped.
std::u16string DecodeUtf16(std::string_view bytes, bool bigEndian);

// The program's one rule for lines, in every text it reads: a line ends at CR LF, a lone CR or
// a lone LF, and a final line end starts no further line.
inline bool IsLineBreak(char16_t c) {
    return c == u'\r' || c == u'\n';
}
// The length of the line end at `pos`: 2 for CR LF, 1 for a lone CR or LF, 0 for anything else
// (and at the end of the text).
std::size_t LineBreakLength(std::u16string_view text, std::size_t pos);

// The lines of a text in order, as views into it, without their line ends: `for (auto line :
// core::Lines(text))`. One pass, nothing copied; the text must outlive the walk.
class Lines {
public:
    explicit Lines(std::u16string_view text) : text_(text) {}

    class Iterator {
    public:
        using difference_type = std::ptrdiff_t;
        using value_type = std::u16string_view;
        Iterator() = default;
        Iterator(std::u16string_view text, std::size_t start) : text_(text), start_(start) {
            findEnd();
        }
        std::u16string_view operator*() const { return text_.substr(start_, end_ - start_); }
        Iterator& operator++() {
            start_ = end_ + LineBreakLength(text_, end_);
            findEnd();
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const { return start_ == other.start_; }

    private:
        void findEnd() {
            end_ = start_ < text_.size() ? text_.find_first_of(u"\r\n", start_) : text_.size();
            if (end_ == std::u16string_view::npos)
                end_ = text_.size();
        }
        std::u16string_view text_;
        std::size_t start_ = 0;
        std::size_t end_ = 0;
    };

    Iterator begin() const { return Iterator(text_, 0); }
    Iterator end() const { return Iterator(text_, text_.size()); }

private:
    std::u16string_view text_;
};

// The lines as copies, for callers that keep them.
std::vector<std::u16string> SplitLines(std::u16string_view text);

// ASCII letters only; every other character stays as it is.
inline char16_t AsciiLower(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}
inline char16_t AsciiUpper(char16_t c) {
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// Whether two names are equal without regard to letter case (simple case folding of ASCII and
// Latin-1 letters).
bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b);
// The order that goes with EqualsIgnoringCase: names equal by it are neither less nor greater.
bool LessIgnoringCase(std::u16string_view a, std::u16string_view b);

// `pattern` with "%1" to "%9" replaced by the values in order, in one pass: a value that holds
// "%2" stays as it is. "%%" is one '%'; a number with no value, or any other '%', stays.
std::u16string FillIn(std::u16string_view pattern,
                      std::initializer_list<std::u16string_view> values);

// Outside text (another program's window title) as one line of plain text: every control
// character (line ends, tabs, bidirectional controls) becomes a space, runs of spaces fold into
// one, and text longer than `maxLength` ends in "..." within it.
std::u16string OneLine(std::u16string_view text, std::size_t maxLength);

} // namespace core
