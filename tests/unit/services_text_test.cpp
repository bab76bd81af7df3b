/*
 * Unit tests for the text helpers behind the service exchange: reading tagged answer lines, the
 * reversible hex scrambling of stored text, form-body encoding, charset to code-page mapping, gzip
 * decoding under a size limit, and OS descriptions built from version facts. DecodeForm and Gzip
 * play the other side of an exchange, reading a body as a server would and packing data as a
 * server might. Tests then check round trips as well as fixed strings.
 */
#include "services/http_body.h"
#include "services/os_description.h"
#include "services/service_text.h"

#include "core/text.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

using namespace services;

// The content comes back only when the line is exactly the opening tag of the lower-cased name,
// the content, then the matching closing tag. Any other line gives empty text, which cannot be
// told apart from an empty tag.
TEST(ReadTag, ReadsOnlyAnExactlyTaggedLine) {
    const struct {
        std::u16string line;
        std::u16string name;
        std::u16string expected;
    } cases[] = {
        {u"<version>2.1</version>", u"version", u"2.1"},
        {u"<version></version>", u"version", u""},
        {u" <version>2.1</version>", u"version", u""},       // not trimmed
        {u"<version>2.1</version> ", u"version", u""},       // nothing after the closing tag
        {u"<Version>2.1</Version>", u"version", u""},        // tags compare case-sensitively
        {u"<url>x</url>", u"URL", u"x"},                     // the name is lower-cased
        {u"<url> a &amp; b </url>", u"url", u" a &amp; b "}, // neither trimmed nor unescaped
        {u"<url>x</url>", u"version", u""},
        {u"<url>x</version>", u"url", u""},
        {u"<url>", u"url", u""}, // shorter than both tags
        {u"", u"url", u""},
        {u"<>x</>", u"", u""},
        {u"<important>Ünïcödé <b></important>", u"important", u"Ünïcödé <b>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadTag(c.line, c.name), c.expected) << core::EncodeUtf8(c.line);
}

// Each UTF-8 byte becomes two upper-case hex digits, so the output is twice the UTF-8 size; ü is
// two UTF-8 bytes and so four digits. Every text, a lone surrogate included, must survive the
// round trip.
TEST(Scrambling, RoundTripsEveryText) {
    const std::u16string texts[] = {
        u"",
        u"https://www.panewright.example/download/panewright-3.4.zip",
        u"ü",
        u"Grüße aus Köln, İstanbul ve Ağrı",
        u"\U0001F600 emoji",
        std::u16string(1, char16_t{0xD800}) + u"lone surrogate",
        std::u16string(300, u'x'),
    };
    for (const auto& text : texts) {
        const std::u16string digits = ScrambleText(text);
        EXPECT_EQ(digits.size(), core::EncodeUtf8(text).size() * 2);
        for (char16_t c : digits)
            EXPECT_TRUE((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'));
        EXPECT_EQ(UnscrambleText(digits), text) << core::EncodeUtf8(text);
    }
    EXPECT_EQ(ScrambleText(u"ü").size(), 4u);
    // Scrambling hides the text: a repeated letter does not give repeated digits.
    const std::u16string same = ScrambleText(u"aaaa");
    // The four equal bytes must not give four equal digit pairs, so a pair depends on more than
    // its byte.
    EXPECT_NE(same.substr(0, 2), same.substr(2, 2));
}

// The lower string is the scrambled AB with A to F turned into a to f, to show that digit case
// does not matter.
TEST(Scrambling, ReadsMalformedDigitsAsDocumented) {
    const std::u16string scrambled = ScrambleText(u"AB");
    std::u16string lower;
    for (char16_t c : scrambled)
        lower.push_back(c >= u'A' && c <= u'F' ? static_cast<char16_t>(c - u'A' + u'a') : c);
    const std::u16string oneByte = ScrambleText(u"A");
    const struct {
        std::u16string digits;
        std::u16string expected;
    } cases[] = {
        {u"", u""},
        {u"0G", u""},           // G is no hexadecimal digit
        {oneByte + u"A", u"A"}, // a final odd digit is ignored
        {lower, u"AB"},         // lower-case digits read like upper-case ones
        {oneByte + u"ZZ", u""}, // a bad pair later on empties the whole result
        {u"4", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnscrambleText(c.digits), c.expected) << core::EncodeUtf8(c.digits);
    // Some byte of the 256 descrambles to a lone continuation byte, which is no UTF-8.
    int rejected = 0;
    // Each b from 0 to 255 becomes a two-digit upper-case hex pair, so the loop tries every
    // single-byte scrambled text.
    for (int b = 0; b < 256; ++b) {
        static constexpr char16_t kHex[] = u"0123456789ABCDEF";
        const std::u16string digits{kHex[b >> 4], kHex[b & 15]};
        if (UnscrambleText(digits).empty())
            ++rejected;
    }
    EXPECT_EQ(rejected, 128); // the 128 bytes at or above 0x80 are no text on their own
}

// Reads a form body back the way a server does, to prove that nothing is lost on the way.
std::vector<std::pair<std::string, std::string>> DecodeForm(const std::string& body) {
    // Turns a plus into a space and a percent with two hex digits into that byte.
    auto unescape = [](std::string_view s) {
        std::string out;
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '+')
                out.push_back(' ');
            else if (s[i] == '%' && i + 2 < s.size() + 0) {
                out.push_back(
                    static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16)));
                i += 2;
            } else
                out.push_back(s[i]);
        }
        return out;
    };
    std::vector<std::pair<std::string, std::string>> pairs;
    std::size_t start = 0;
    // Using <= makes an empty body still yield one pair of empty name and value.
    while (start <= body.size()) {
        // find returns npos after the last ampersand, and min clamps it to the body end so the
        // final pair is read.
        const std::size_t end = std::min(body.find('&', start), body.size());
        const std::string_view pair(body.data() + start, end - start);
        const std::size_t eq = pair.find('=');
        pairs.emplace_back(unescape(pair.substr(0, eq)), unescape(pair.substr(eq + 1)));
        start = end + 1;
    }
    return pairs;
}

// Each field is split at its first equals sign, and a field with none gets an empty value. The
// text is converted to UTF-8, with a lone surrogate becoming the replacement character. A space
// becomes a plus; letters, digits and *-._ stay as they are; every other byte, tilde included,
// becomes a percent with upper-case hex.
TEST(EncodeFormBody, SerialisesAsTheHtmlStandardDoes) {
    const struct {
        std::vector<std::u16string> fields;
        std::string expected;
    } cases[] = {
        {{u"cmd=check", u"version=3.3"}, "cmd=check&version=3.3"},
        {{u"feedback=a&b=c+d e"}, "feedback=a%26b%3Dc%2Bd+e"},
        {{u"feedback=I like it!\rNice"}, "feedback=I+like+it%21%0DNice"},
        {{u"os=Windows 10 (Version 10.0, Build 19045, 64-bit Edition)"},
         "os=Windows+10+%28Version+10.0%2C+Build+19045%2C+64-bit+Edition%29"},
        {{u"local=tr-TR", u"feedback=Ağ ü"}, "local=tr-TR&feedback=A%C4%9F+%C3%BC"},
        {{u"keep=*-._~"}, "keep=*-._%7E"},
        {{u"empty="}, "empty="},
        {{u"noequals"}, "noequals="},
        {{u"a==b"}, "a=%3Db"},
        {{u"lone=" + std::u16string(1, char16_t{0xDC00})}, "lone=%EF%BF%BD"},
        {{}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeFormBody(c.fields), c.expected);

    // The values hold every character the encoding must escape, so decoding them back unchanged
    // shows none was confused with a separator.
    const std::vector<std::u16string> tricky{u"feedback=1 & 2 = 3 + 4%20", u"email=a+b@c.de"};
    const auto decoded = DecodeForm(EncodeFormBody(tricky));
    ASSERT_EQ(decoded.size(), 2u);
    EXPECT_EQ(decoded[0].second, "1 & 2 = 3 + 4%20");
    EXPECT_EQ(decoded[1].second, "a+b@c.de");
}

// The charset parameter is found anywhere among the parameters, in any case and with or without
// quotes. A missing or unknown charset falls back to 65001, the UTF-8 code page, and ISO-8859-1
// maps to 1252.
TEST(AnswerCodePage, HonoursTheDeclaredCharset) {
    const struct {
        std::u16string contentType;
        std::uint32_t expected;
    } cases[] = {
        {u"", 65001},
        {u"text/plain", 65001},
        {u"text/plain; charset=utf-8", 65001},
        {u"text/plain;charset=UTF-8", 65001},
        {u"text/html; charset=\"windows-1254\"", 1254},
        {u"text/plain; charset=ISO-8859-1", 1252},
        {u"text/plain; charset=iso-8859-9", 28599},
        {u"text/plain; charset=windows-1259", 65001}, // no such code page
        {u"text/plain; charset=koi8-r; format=flowed", 20866},
        {u"text/plain; charset=nonsense", 65001},
        {u"text/plain; format=flowed; charset=us-ascii", 20127},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AnswerCodePage(c.contentType), c.expected) << core::EncodeUtf8(c.contentType);
}

// Packs text as one gzip member: window bits of 16 + MAX_WBITS select the gzip wrapper in zlib.
// The buffer is deflateBound plus slack, so a single Z_FINISH call completes, and it is then cut
// to total_out.
std::string Gzip(std::string_view text) {
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8,
                           Z_DEFAULT_STRATEGY),
              Z_OK);
    std::string out(deflateBound(&stream, static_cast<uLong>(text.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Concatenated members decode in sequence. Truncated, non-gzip or empty input gives Corrupt, and
// output of kAnswerLimitSize + 1 bytes gives TooLarge, both with no bytes returned; exactly
// kAnswerLimitSize bytes are accepted.
TEST(Gunzip, DecodesWithinTheLimitAndRejectsTheRest) {
    const std::string answer = "<version>3.4</version>\r\n<url></url>\r\n\r\n<result>1</result>";
    const std::string packed = Gzip(answer);
    const std::string atLimit(kAnswerLimitSize, 'a');
    const std::string overLimit(kAnswerLimitSize + 1, 'a');
    const struct {
        const char* name;
        std::string input;
        GunzipStatus status;
        std::string expected;
    } cases[] = {
        {"one member", packed, GunzipStatus::Ok, answer},
        {"two members", Gzip("ab") + Gzip("cd"), GunzipStatus::Ok, "abcd"},
        {"empty text", Gzip(""), GunzipStatus::Ok, ""},
        {"truncated", packed.substr(0, packed.size() - 6), GunzipStatus::Corrupt, ""},
        {"not gzip", answer, GunzipStatus::Corrupt, ""},
        {"no bytes", "", GunzipStatus::Corrupt, ""},
        {"exactly the limit", Gzip(atLimit), GunzipStatus::Ok, atLimit},
        {"one byte over the limit", Gzip(overLimit), GunzipStatus::TooLarge, ""},
    };
    for (const auto& c : cases) {
        const GunzipResult result = Gunzip(c.input);
        EXPECT_EQ(result.status, c.status) << c.name;
        EXPECT_EQ(result.bytes, c.expected) << c.name;
    }
    std::string corrupt = packed;
    // Flips bits in one byte in the middle of the packed stream, where a damaged byte may still
    // inflate to some output.
    corrupt[corrupt.size() / 2] = static_cast<char>(corrupt[corrupt.size() / 2] ^ 0x55);
    EXPECT_NE(Gunzip(corrupt).status, GunzipStatus::Ok); // the CRC catches what inflate misses
}

// The name comes from major.minor and the workstation flag. 10.0 is always Windows 10 or Server
// 2016 whatever the build, server 6.1 is always 2008 R2, and 5.2 is XP only for 64-bit
// workstations. R2 on 5.2 follows the r2 flag, a nonzero sp adds Service Pack N, and unknown pairs
// give plain Windows.
TEST(OsDescription, NamesEveryReleaseOfTheTable) {
    struct Case {
        OsVersionFacts facts;
        std::u16string expected;
    };
    // The defaults are 64-bit, build 1, no service pack and no R2; the arguments are reordered
    // into OsVersionFacts' own field order.
    auto facts = [](std::uint32_t major, std::uint32_t minor, bool workstation, bool x64 = true,
                    std::uint32_t build = 1, std::uint32_t sp = 0, bool r2 = false) {
        return OsVersionFacts{major, minor, build, sp, workstation, r2, x64};
    };
    const Case cases[] = {
        {facts(10, 0, true, true, 19045),
         u"Windows 10 (Version 10.0, Build 19045, 64-bit Edition)"},
        {facts(10, 0, true, true, 22631),
         u"Windows 10 (Version 10.0, Build 22631, 64-bit Edition)"},
        {facts(10, 0, false, true, 20348),
         u"Windows Server 2016 (Version 10.0, Build 20348, 64-bit Edition)"},
        {facts(6, 1, true, false, 7601, 1),
         u"Windows 7 Service Pack 1 (Version 6.1, Build 7601, 32-bit Edition)"},
        {facts(6, 1, false, true, 7601, 1),
         u"Windows Server 2008 R2 Service Pack 1 (Version 6.1, Build 7601, 64-bit Edition)"},
        {facts(6, 0, true), u"Windows Vista (Version 6.0, Build 1, 64-bit Edition)"},
        {facts(6, 0, false), u"Windows Server 2008 (Version 6.0, Build 1, 64-bit Edition)"},
        {facts(6, 2, true), u"Windows 8 (Version 6.2, Build 1, 64-bit Edition)"},
        {facts(6, 2, false), u"Windows Server 2012 (Version 6.2, Build 1, 64-bit Edition)"},
        {facts(6, 3, true), u"Windows 8.1 (Version 6.3, Build 1, 64-bit Edition)"},
        {facts(6, 3, false), u"Windows Server 2012 R2 (Version 6.3, Build 1, 64-bit Edition)"},
        {facts(5, 0, false), u"Windows 2000 (Version 5.0, Build 1, 64-bit Edition)"},
        {facts(5, 1, true, false), u"Windows XP (Version 5.1, Build 1, 32-bit Edition)"},
        {facts(5, 2, true, true), u"Windows XP (Version 5.2, Build 1, 64-bit Edition)"},
        {facts(5, 2, true, false), u"Windows Server 2003 (Version 5.2, Build 1, 32-bit Edition)"},
        {facts(5, 2, false, false, 3790, 2, true),
         u"Windows Server 2003 R2 Service Pack 2 (Version 5.2, Build 3790, 32-bit Edition)"},
        {facts(6, 4, true), u"Windows (Version 6.4, Build 1, 64-bit Edition)"},
        {facts(11, 0, true), u"Windows (Version 11.0, Build 1, 64-bit Edition)"},
        {facts(4, 0, false), u"Windows (Version 4.0, Build 1, 64-bit Edition)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OsDescription(c.facts), c.expected) << core::EncodeUtf8(c.expected);
}

} // namespace
