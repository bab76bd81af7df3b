/*
 * Turns form fields into a urlencoded request body, picks a Windows code page from a Content-Type
 * charset parameter, and inflates gzip answers under a size limit. The three entry points share no
 * state. EncodeFormBody splits each field and passes both halves to AppendEncoded, which runs the
 * text through ToScalarValues, UTF-8 encoding and percent-escaping. AnswerCodePage lowers and
 * splits the header with AsciiLowerNarrow and TrimAscii before matching names. Gunzip drives one
 * zlib inflate stream a chunk at a time.
 */
#include "services/http_body.h"

#include "core/text.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <utility>

namespace services {
namespace {

// Bytes copied without escaping; '~' is not among them, so it becomes %7E.
bool KeptAsIs(unsigned char b) {
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '*' ||
           b == '-' || b == '.' || b == '_';
}

// Lone surrogates cannot be sent as UTF-8; the form serializer replaces them.
std::u16string ToScalarValues(std::u16string_view text) {
    std::u16string out(text);
    // A high surrogate followed by a low one is a pair, and both are skipped; any other surrogate
    // unit, lone high or lone low, becomes U+FFFD, e.g. D800 0061 gives FFFD 0061, so the length
    // never changes.
    for (std::size_t i = 0; i < out.size(); ++i) {
        const char16_t c = out[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < out.size() && out[i + 1] >= 0xDC00 &&
            out[i + 1] <= 0xDFFF) {
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            out[i] = 0xFFFD;
        }
    }
    return out;
}

void AppendEncoded(std::string& out, std::u16string_view text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // Each UTF-8 byte is handled on its own: 'é' (C3 A9) becomes "%C3%A9", a space becomes "+",
    // and "a*b" stays as it is.
    for (char ch : core::EncodeUtf8(ToScalarValues(text))) {
        const auto b = static_cast<unsigned char>(ch);
        if (b == ' ') {
            out.push_back('+');
        } else if (KeptAsIs(b)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            // High nibble then low, in upper case: byte 0x3D ('=') gives "%3D".
            out.push_back(kDigits[b >> 4]);
            out.push_back(kDigits[b & 0x0F]);
        }
    }
}

// Any code unit above 0x7F makes the whole result empty, so a Content-Type holding non-ASCII text
// falls back to UTF-8 in AnswerCodePage.
std::string AsciiLowerNarrow(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        if (c > 0x7F)
            return {};
        out.push_back(static_cast<char>(c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c));
    }
    return out;
}

// Double quotes are stripped as well, so charset="UTF-8" yields utf-8 once lowered.
std::string_view TrimAscii(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '"'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '"'))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::string EncodeFormBody(const std::vector<std::u16string>& fields) {
    std::string out;
    for (const std::u16string& field : fields) {
        if (!out.empty())
            out.push_back('&');
        // Only the first '=' splits: "a=b=c" gives "a=b%3Dc". A field without one gives "name=",
        // because substr with npos takes the whole line.
        const std::size_t equals = field.find(u'=');
        const std::u16string_view line(field);
        AppendEncoded(out, line.substr(0, equals));
        out.push_back('=');
        if (equals != std::u16string_view::npos)
            AppendEncoded(out, line.substr(equals + 1));
    }
    return out;
}

std::uint32_t AnswerCodePage(std::u16string_view contentType) {
    constexpr std::uint32_t kUtf8 = 65001;
    const std::string lowered = AsciiLowerNarrow(contentType);
    std::string_view rest(lowered);
    std::string charset;
    // Walks the ';'-separated parts until one names the charset; e.g. text/html;
    // charset="Shift_JIS" yields shift_jis.
    while (!rest.empty()) {
        const std::size_t semicolon = rest.find(';');
        const std::string_view part = TrimAscii(rest.substr(0, std::min(semicolon, rest.size())));
        if (part.starts_with("charset=") || part.starts_with("charset =")) {
            charset = std::string(TrimAscii(part.substr(part.find('=') + 1)));
            break;
        }
        if (semicolon == std::string_view::npos)
            break;
        rest.remove_prefix(semicolon + 1);
    }
    static constexpr std::array<std::pair<std::string_view, std::uint32_t>, 14> kNames{{
        {"utf-8", kUtf8},
        {"utf8", kUtf8},
        {"us-ascii", 20127},
        {"ascii", 20127},
        // Browsers read Latin-1 as windows-1252, and so do we.
        {"iso-8859-1", 1252},
        {"latin1", 1252},
        {"koi8-r", 20866},
        {"shift_jis", 932},
        {"gb2312", 936},
        {"gbk", 936},
        {"big5", 950},
        {"euc-kr", 949},
        {"euc-jp", 20932},
        {"iso-8859-15", 28605},
    }};
    // Exact names are tried first; the numbered families below only see what this table misses.
    for (const auto& [name, codePage] : kNames)
        if (charset == name)
            return codePage;
    // Maps prefix+N to first+(N-lowest) when N lies in [lowest, highest] and the suffix starts
    // with a digit, so "windows-+1251" is rejected. Otherwise it returns 0, which no accepted name
    // produces. E.g. "iso-8859-5" gives 28592+3 = 28595, and "windows-1251" gives 1251.
    auto numbered = [&](std::string_view prefix, std::uint32_t first, int lowest,
                        int highest) -> std::uint32_t {
        if (!charset.starts_with(prefix))
            return 0;
        const auto n = core::ParseInt32(core::AsciiToU16(charset.substr(prefix.size())));
        if (!n || *n < lowest || *n > highest || charset.size() == prefix.size() ||
            charset[prefix.size()] < '0' || charset[prefix.size()] > '9')
            return 0;
        return first + static_cast<std::uint32_t>(*n - lowest);
    };
    if (const auto cp = numbered("windows-", 1250, 1250, 1258))
        return cp;
    if (const auto cp = numbered("iso-8859-", 28592, 2, 9))
        return cp;
    // An absent or unknown charset, e.g. iso-8859-10 or windows-874, falls back to UTF-8.
    return kUtf8;
}

GunzipResult Gunzip(std::string_view compressed, std::size_t limitSize) {
    GunzipResult result;
    z_stream stream{};
    // 16 + MAX_WBITS: a gzip wrapper, not zlib's own.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return result;
    // zlib only reads through next_in; the cast satisfies its non-const field.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    std::array<char, 16384> chunk{};
    // Stays Corrupt unless the loop reaches a clean stream end, so an inflate error, a failed init
    // or a stalled stream all report Corrupt.
    GunzipStatus status = GunzipStatus::Corrupt;
    for (;;) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
        stream.avail_out = static_cast<uInt>(chunk.size());
        const int rc = inflate(&stream, Z_NO_FLUSH);
        const std::size_t produced = chunk.size() - stream.avail_out;
        // Checked before appending, so bytes never exceed limitSize; a single byte over turns the
        // result into TooLarge with nothing kept.
        if (result.bytes.size() + produced > limitSize) {
            status = GunzipStatus::TooLarge;
            break;
        }
        result.bytes.append(chunk.data(), produced);
        if (rc == Z_STREAM_END) {
            // Another member may follow; anything that is not one is ignored, as gzip does.
            if (stream.avail_in >= 2 && stream.next_in[0] == 0x1F && stream.next_in[1] == 0x8B) {
                // inflateReset keeps the gzip mode set by inflateInit2 and goes on with the
                // remaining input as a new member.
                inflateReset(&stream);
                continue;
            }
            status = GunzipStatus::Ok;
            break;
        }
        if (rc != Z_OK)
            break;
        // Input used up, nothing produced and no stream end means the data stopped mid-member.
        if (stream.avail_in == 0 && produced == 0)
            break; // truncated
    }
    // Runs on every exit after a successful init, whatever the status.
    inflateEnd(&stream);
    result.status = status;
    // Only Ok returns bytes; callers never see partial output.
    if (status != GunzipStatus::Ok)
        result.bytes.clear();
    return result;
}

} // namespace services
