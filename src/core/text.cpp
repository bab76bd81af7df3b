/*
 * Text helpers over UTF-16 strings: trimming, 32-bit integer text, strict and lenient UTF-8
 * decoding, UTF-8 encoding, raw UTF-16 bytes, line breaks, letter-case comparison, numbered
 * placeholders and one-line display text. The converters meet at char16_t, so a character above
 * U+FFFF is a surrogate pair inside and one four-byte sequence in UTF-8. EqualsIgnoringCase and
 * LessIgnoringCase both fold each unit through FoldCase, so a sort by LessIgnoringCase places
 * names that compare equal side by side.
 */
#include "core/text.h"

#include "core/fold_case.h"

#include <algorithm>
#include <climits>

#include <limits>

namespace core {

std::u16string Trim(std::u16string_view text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    // Every unit up to and including the space counts as blank, so tabs, line ends and other
    // controls are trimmed as well.
    while (first < last && text[first] <= u' ')
        ++first;
    while (last > first && text[last - 1] <= u' ')
        --last;
    return std::u16string(text.substr(first, last - first));
}

std::optional<std::int32_t> ParseInt32(std::u16string_view text) {
    std::size_t i = 0;
    // Leading blanks and tabs are skipped, but trailing ones make the text invalid, and a sign
    // with no digits after it is rejected.
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        // The value may reach 2147483648 so that "-2147483648" parses; one digit more stops the
        // loop at once, long before the 64-bit value could overflow.
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    // After the sign is applied, only +2147483648 can still lie out of range.
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::u16string StepInteger(std::u16string_view text, int delta) {
    // The sum is taken in 64 bits and then clamped, so stepping "2147483647" by +1 stays at
    // 2147483647 instead of wrapping.
    const std::int64_t stepped = std::int64_t{ParseInt32OrZero(text)} + delta;
    return IntToText(std::clamp<std::int64_t>(stepped, INT32_MIN, INT32_MAX));
}

std::u16string IntToText(std::int64_t value) {
    return AsciiToU16(std::to_string(value));
}

std::u16string AsciiToU16(std::string_view ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

std::optional<std::u16string> DecodeUtf8(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    auto byteAt = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    while (i < n) {
        const unsigned char b0 = byteAt(i);
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        }
        int length = 0;
        char32_t cp = 0;
        char32_t minimum = 0;
        // The lead byte gives the sequence length, its payload bits and the smallest value that
        // length may carry. Continuation bytes and bytes F8 and above as a lead make the whole
        // input fail.
        if ((b0 & 0xE0) == 0xC0) {
            length = 2, cp = b0 & 0x1F, minimum = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            length = 3, cp = b0 & 0x0F, minimum = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            length = 4, cp = b0 & 0x07, minimum = 0x10000;
        } else {
            return std::nullopt;
        }
        if (i + static_cast<std::size_t>(length) > n)
            return std::nullopt;
        for (int k = 1; k < length; ++k) {
            const unsigned char b = byteAt(i + static_cast<std::size_t>(k));
            if ((b & 0xC0) != 0x80)
                return std::nullopt;
            cp = (cp << 6) | (b & 0x3F);
        }
        // Rejects overlong forms (C0 80 decodes to 0, below its minimum of 0x80), values past
        // U+10FFFF and encoded surrogates, so each character has exactly one accepted spelling.
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return std::nullopt;
        // Splits into a surrogate pair. For U+1F600, 0xF600 remains after the subtraction, giving
        // the pair D83D DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += static_cast<std::size_t>(length);
    }
    return out;
}

std::string EncodeUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        // Encodes 1 to 4 bytes by size: é (0xE9) becomes C3 A9.
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::u16string DecodeUtf16(std::string_view bytes, bool bigEndian) {
    std::u16string text;
    text.reserve(bytes.size() / 2);
    // Each pair of bytes is one unit, and the flag decides which byte of the pair is the high one.
    // A last odd byte is not read.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        text.push_back(
            static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first));
    }
    return text;
}

std::u16string DecodeUtf8Leniently(std::string_view bytes) {
    if (auto text = core::DecodeUtf8(bytes))
        return std::move(*text);
    std::u16string text;
    text.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // Only when strict decoding fails: each sequence is decoded on its own, so one bad byte
        // spoils only itself.
        const std::size_t length = lead < 0x80             ? 1
                                   : (lead & 0xE0) == 0xC0 ? 2
                                   : (lead & 0xF0) == 0xE0 ? 3
                                   : (lead & 0xF8) == 0xF0 ? 4
                                                           : 0;
        if (length != 0 && i + length <= bytes.size()) {
            if (auto one = core::DecodeUtf8(bytes.substr(i, length))) {
                text += *one;
                i += length;
                continue;
            }
        }
        // The byte is replaced and decoding resumes at the next byte, which may begin a valid
        // sequence.
        text += u'\xFFFD';
        ++i;
    }
    return text;
}

std::size_t LineBreakLength(std::u16string_view text, std::size_t pos) {
    if (pos >= text.size() || !IsLineBreak(text[pos]))
        return 0;
    // CR LF is one break of two units; a lone CR or any other break is one unit.
    return text[pos] == u'\r' && pos + 1 < text.size() && text[pos + 1] == u'\n' ? 2 : 1;
}

std::vector<std::u16string> SplitLines(std::u16string_view text) {
    std::vector<std::u16string> lines;
    for (std::u16string_view line : Lines(text))
        lines.emplace_back(line);
    return lines;
}

char16_t FoldCase(char16_t c) {
    if (c >= u'a' && c <= u'z')
        return static_cast<char16_t>(c - u'a' + u'A');
    // Latin-1 letters, except the multiplication and division signs and the sharp s.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<char16_t>(c - 0x20);
    // 0xFF is outside the folded range, so it stays as it is along with every non-letter.
    return c;
}

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i]))
            return false;
    return true;
}

// Orders by the folded units, and a proper prefix comes first. It agrees with EqualsIgnoringCase,
// which ByName in the INI store relies on when it sorts names.
bool LessIgnoringCase(std::u16string_view a, std::u16string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const char16_t x = FoldCase(a[i]);
        const char16_t y = FoldCase(b[i]);
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

std::u16string FillIn(std::u16string_view pattern,
                      std::initializer_list<std::u16string_view> values) {
    std::u16string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char16_t c = pattern[i];
        // "%%" gives "%", and %1 to %9 give the matching value. A '%' before anything else, or one
        // with no value behind it, is copied as it is. FillIn(u"%1 of %2, 100%%", {u"3", u"7"})
        // gives "3 of 7, 100%".
        if (c != u'%' || i + 1 == pattern.size()) {
            out += c;
            continue;
        }
        const char16_t next = pattern[i + 1];
        if (next == u'%') {
            out += u'%';
            ++i;
        } else if (next >= u'1' && next <= u'9' &&
                   static_cast<std::size_t>(next - u'1') < values.size()) {
            out += *(values.begin() + (next - u'1'));
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

// Characters that change how a line reads without being printed: the C0 and C1 controls,
// line and paragraph separators, and the bidirectional controls.
bool IsLayoutControl(char16_t c) {
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029 ||
           (c >= 0x200e && c <= 0x200f) || (c >= 0x202a && c <= 0x202e) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0x061c;
}

} // namespace

std::u16string OneLine(std::u16string_view text, std::size_t maxLength) {
    std::u16string out;
    out.reserve(std::min(text.size(), maxLength + 1));
    for (char16_t c : text) {
        if (IsLayoutControl(c))
            c = u' ';
        // Controls become spaces, and runs of spaces collapse to one, with none kept at the start.
        if (c == u' ' && (out.empty() || out.back() == u' '))
            continue;
        out += c;
        // Collecting stops one unit past the limit; that is enough to tell the text must be cut.
        if (out.size() > maxLength)
            break;
    }
    while (!out.empty() && out.back() == u' ')
        out.pop_back();
    if (out.size() <= maxLength)
        return out;
    constexpr std::u16string_view kEllipsis = u"...";
    // The ellipsis counts toward maxLength. For maxLength 5 and "abcdefgh", out holds "abcdef",
    // keep is 2, and the result is "ab...". When maxLength is 3 or less, only the first maxLength
    // dots are returned.
    std::size_t keep = maxLength > kEllipsis.size() ? maxLength - kEllipsis.size() : 0;
    // Never cut a surrogate pair in half.
    if (keep > 0 && out[keep - 1] >= 0xd800 && out[keep - 1] <= 0xdbff)
        --keep;
    out.resize(keep);
    return out + std::u16string(kEllipsis.substr(0, maxLength - keep));
}

} // namespace core
