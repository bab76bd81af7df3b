/*
 * Reads tagged values and scrambles download addresses reversibly. ScrambleText encodes the text
 * as UTF-8, keeping lone surrogates. It XORs each byte with the high byte of a 16-bit key and
 * writes two hex digits per byte. The key then advances from the scrambled byte. UnscrambleText
 * reads the pairs, steps the key the same way and decodes the bytes, so both sides depend on the
 * same seed and step.
 */
#include "services/service_text.h"

#include "core/text.h"

#include <cstdint>
#include <optional>

namespace services {
namespace {

// Values scrambled in one run are read back in later ones, so these never change.
constexpr std::uint16_t kScrambleSeed = 0xB52E;
constexpr std::uint16_t kScrambleMultiplier = 0x8D45;
constexpr std::uint16_t kScrambleIncrement = 0x2F6B;

// A linear step on the key plus the scrambled byte, kept to 16 bits. Because it uses the output
// byte, the reader can advance the key from the digits alone.
std::uint16_t NextKey(std::uint16_t key, unsigned char scrambled) {
    const std::uint32_t next =
        (static_cast<std::uint32_t>(key) + scrambled) * kScrambleMultiplier + kScrambleIncrement;
    return static_cast<std::uint16_t>(next & 0xFFFF);
}

// Accepts upper-case digits only, so callers upper-case first; -1 marks a character that is no
// hexadecimal digit.
int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Scrambled text is read back only by this program, so an unpaired surrogate keeps its
// three-byte form (where core::EncodeUtf8 writes U+FFFD) and every text round-trips exactly.
std::string EncodeUtf8KeepingSurrogates(std::u16string_view text) {
    std::string bytes;
    std::size_t start = 0;
    // Runs one past the end so that the last run of well-formed text is flushed.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        // A code unit is lone when it is a high surrogate not followed by a low one, or a low
        // surrogate not preceded by a high one. A high surrogate followed by 'b' is lone; a valid
        // pair is not.
        const bool lone =
            i < text.size() && text[i] >= 0xD800 && text[i] <= 0xDFFF &&
            !(text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
              text[i + 1] <= 0xDFFF) &&
            !(text[i] >= 0xDC00 && i > 0 && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF);
        if (i == text.size() || lone) {
            bytes += core::EncodeUtf8(text.substr(start, i - start));
            if (lone) {
                const char16_t c = text[i];
                // Writes the code unit in the three-byte pattern 1110xxxx 10xxxxxx 10xxxxxx;
                // 0xD800 gives ED A0 80.
                bytes.push_back(static_cast<char>(0xE0 | (c >> 12)));
                bytes.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
                bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
            }
            start = i + 1;
        }
    }
    return bytes;
}

// The inverse of EncodeUtf8KeepingSurrogates; empty for bytes that are not such text.
std::optional<std::u16string> DecodeUtf8KeepingSurrogates(std::string_view bytes) {
    // Text the strict decoder accepts is returned as is; only rejected input is walked sequence by
    // sequence.
    if (auto strict = core::DecodeUtf8(bytes))
        return strict;
    std::u16string out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        // A well-formed three-byte sequence whose value lies in D800–DFFF is taken back as a lone
        // surrogate.
        if ((b0 & 0xF0) == 0xE0 && i + 2 < bytes.size()) {
            const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
            const auto b2 = static_cast<unsigned char>(bytes[i + 2]);
            const char32_t cp = ((b0 & 0x0Fu) << 12) | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
            if ((b1 & 0xC0) == 0x80 && (b2 & 0xC0) == 0x80 && cp >= 0xD800 && cp <= 0xDFFF) {
                out.push_back(static_cast<char16_t>(cp));
                i += 3;
                continue;
            }
        }
        // Everything else goes through the strict decoder one sequence at a time.
        std::size_t length = 1;
        // The length comes from the lead byte; a stray continuation byte gets length 1 and fails
        // the strict decoder below.
        if ((b0 & 0xE0) == 0xC0)
            length = 2;
        else if ((b0 & 0xF0) == 0xE0)
            length = 3;
        else if ((b0 & 0xF8) == 0xF0)
            length = 4;
        // A sequence cut off at the end rejects the whole input.
        if (i + length > bytes.size())
            return std::nullopt;
        auto piece = core::DecodeUtf8(bytes.substr(i, length));
        if (!piece)
            return std::nullopt;
        out += *piece;
        i += length;
    }
    return out;
}

} // namespace

std::u16string ReadTag(std::u16string_view line, std::u16string_view name) {
    if (line.empty() || name.empty())
        return {};
    std::u16string lowered;
    for (char16_t c : name)
        lowered.push_back(core::AsciiLower(c));
    const std::u16string open = u"<" + lowered + u">";
    const std::u16string close = u"</" + lowered + u">";
    // Both tags must match exactly and sit at the very ends. ReadTag("<url>x</url>", "URL") gives
    // "x", but "<URL>x</URL>" gives the empty string.
    if (line.size() < open.size() + close.size() || !line.starts_with(open) ||
        !line.ends_with(close))
        return {};
    return std::u16string(line.substr(open.size(), line.size() - open.size() - close.size()));
}

std::u16string ScrambleText(std::u16string_view text) {
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    const std::string bytes = EncodeUtf8KeepingSurrogates(text);
    std::u16string out;
    // Two digits per byte.
    out.reserve(bytes.size() * 2);
    std::uint16_t key = kScrambleSeed;
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        const auto c = static_cast<unsigned char>(b ^ (key >> 8));
        key = NextKey(key, c);
        out.push_back(kDigits[c >> 4]);
        out.push_back(kDigits[c & 0x0F]);
    }
    return out;
}

std::u16string UnscrambleText(std::u16string_view digits) {
    std::string bytes;
    std::uint16_t key = kScrambleSeed;
    // The condition i + 1 < size skips a final odd digit.
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
        const int high = HexValue(core::AsciiUpper(digits[i]));
        const int low = HexValue(core::AsciiUpper(digits[i + 1]));
        if (high < 0 || low < 0)
            return {};
        const auto c = static_cast<unsigned char>(high * 16 + low);
        // The key advances from the scrambled byte, as in ScrambleText, so both sides stay in
        // step.
        bytes.push_back(static_cast<char>(c ^ (key >> 8)));
        key = NextKey(key, c);
    }
    // Bytes that do not decode give the empty string, as a bad digit pair does.
    return DecodeUtf8KeepingSurrogates(bytes).value_or(std::u16string{});
}

} // namespace services
