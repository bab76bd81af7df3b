// The text conversions at the file edge: UTF-8 both ways, trimming and decimal numbers.
#include "core/text.h"
#include "fuzz_input.h"

#include <charconv>
#include <cstdint>
#include <limits>

namespace {

// Well-formed UTF-8 by the table of valid byte sequences in the Unicode standard, written
// independently of the decoder so that the two check each other.
bool WellFormedUtf8(std::string_view bytes) {
    // Each lead byte fixes the sequence length and the allowed range of the second byte; the
    // remaining bytes must be 0x80 to 0xBF; `inRange` also fails past the end, so a truncated
    // sequence is rejected.
    std::size_t i = 0;
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    auto inRange = [&](std::size_t k, unsigned lo, unsigned hi) {
        return k < bytes.size() && at(k) >= lo && at(k) <= hi;
    };
    while (i < bytes.size()) {
        const unsigned b = at(i);
        if (b <= 0x7F) {
            i += 1;
        } else if (b >= 0xC2 && b <= 0xDF) {
            if (!inRange(i + 1, 0x80, 0xBF))
                return false;
            i += 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            // After 0xE0 the second byte must be at least 0xA0, which rules out overlong forms;
            // after 0xED it is at most 0x9F, which rules out the surrogates U+D800 to U+DFFF.
            const unsigned lo = b == 0xE0 ? 0xA0 : 0x80;
            const unsigned hi = b == 0xED ? 0x9F : 0xBF;
            if (!inRange(i + 1, lo, hi) || !inRange(i + 2, 0x80, 0xBF))
                return false;
            i += 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            // A second byte of at least 0x90 after 0xF0 rules out overlong forms; at most 0x8F
            // after 0xF4 keeps the code point at or below U+10FFFF.
            const unsigned lo = b == 0xF0 ? 0x90 : 0x80;
            const unsigned hi = b == 0xF4 ? 0x8F : 0xBF;
            if (!inRange(i + 1, lo, hi) || !inRange(i + 2, 0x80, 0xBF) ||
                !inRange(i + 3, 0x80, 0xBF))
                return false;
            i += 4;
        } else {
            // Lone continuation bytes (0x80 to 0xC1) and 0xF5 to 0xFF never start a sequence.
            return false;
        }
    }
    return true;
}

// Blanks, a sign and digits only, read with the standard library instead of by hand.
std::optional<std::int32_t> ReferenceInt32(std::u16string_view text) {
    // Blanks are skipped only at the front; a trailing blank is a non-digit and yields nullopt.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    std::string digits;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
        digits.push_back(static_cast<char>(text[i]));
    }
    if (digits.empty())
        return std::nullopt;
    // `from_chars` reports out of range for digit runs beyond 64 bits, and that also returns
    // nullopt.
    std::uint64_t magnitude = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    // "-2147483648" gives a magnitude of 2^31, which is allowed only with the minus sign and is
    // negated in 64 bits before it narrows to int32.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
    if (magnitude > limit)
        return std::nullopt;
    return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude)
                                              : static_cast<std::int64_t>(magnitude));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const std::optional<std::u16string> decoded = core::DecodeUtf8(bytes);
    fuzz::Check(decoded.has_value() == WellFormedUtf8(bytes), "UTF-8 validity");
    if (decoded) {
        fuzz::Check(!fuzz::HasUnpairedSurrogate(*decoded), "decoded text is valid UTF-16");
        fuzz::Check(core::EncodeUtf8(*decoded) == bytes, "UTF-8 round trip");
    }

    // The same bytes are read a second time, now as UTF-16 text drawn by the provider.
    FuzzedDataProvider input(data, size);
    const std::u16string text = fuzz::ConsumeText(input, 256);
    const std::string encoded = core::EncodeUtf8(text);
    // Text that is valid UTF-16 comes back exactly.
    if (!fuzz::HasUnpairedSurrogate(text)) {
        const std::optional<std::u16string> back = core::DecodeUtf8(encoded);
        fuzz::Check(back.has_value() && *back == text, "UTF-16 round trip");
    }

    const std::u16string trimmed = core::Trim(text);
    fuzz::Check(trimmed.empty() || (trimmed.front() > u' ' && trimmed.back() > u' '),
                "trim leaves no blank at either end");
    // Trimming removes characters only at the ends, so the trimmed text still appears inside the
    // original.
    fuzz::Check(text.find(trimmed) != std::u16string::npos, "trim keeps the middle");

    const std::optional<std::int32_t> number = core::ParseInt32(text);
    fuzz::Check(number == ReferenceInt32(text), "decimal numbers");
    if (number)
        fuzz::Check(core::ParseInt32(core::IntToText(*number)) == number, "number round trip");
    return 0;
}
