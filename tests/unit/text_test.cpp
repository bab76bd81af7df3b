/*
 * Checks the text helpers in core. They cover splitting text into lines and measuring line ends,
 * trimming, strict 32-bit parsing and its use in StepInteger, UTF-8 encoding and decoding,
 * FillIn's numbered placeholders, and OneLine, which flattens outside text into one capped line.
 * Each test is a table of inputs and expected outputs, and failures print the input so the failing
 * case is known.
 */
#include "core/text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using core::ParseInt32;

TEST(Lines, EndAtEveryKindOfLineEndAndAFinalOneStartsNoFurtherLine) {
    using List = std::vector<std::u16string>;
    const struct {
        const char* name;
        std::u16string text;
        List lines;
    } cases[] = {
        {"empty text", u"", List{}},
        {"one line without an end", u"a", List{u"a"}},
        {"CR LF, LF and CR", u"a\r\nb\nc\rd", List{u"a", u"b", u"c", u"d"}},
        {"a final line end", u"a\r\n", List{u"a"}},
        {"a lone line end", u"\n", List{u""}},
        {"two empty lines", u"\n\n", List{u"", u""}},
        {"LF then CR LF", u"a\n\r\nb", List{u"a", u"", u"b"}},
        {"CR CR LF", u"a\r\r\nb", List{u"a", u"", u"b"}},
        {"LF CR is two ends", u"a\n\rb", List{u"a", u"", u"b"}},
        {"a final lone CR", u"a\r", List{u"a"}},
        {"blanks stay", u" a \r\n\t", List{u" a ", u"\t"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SplitLines returns copies while Lines yields views, and both must agree on every case.
        EXPECT_EQ(core::SplitLines(c.text), c.lines);
        // The views point into the text, in order and without their line ends.
        std::size_t next = 0;
        List walked;
        for (const std::u16string_view line : core::Lines(c.text)) {
            // Each view must start at or after the end of the previous one in the same buffer. So
            // the views keep their order, do not overlap and leave the line-end characters out.
            ASSERT_GE(static_cast<std::size_t>(line.data() - c.text.data()), next);
            next = static_cast<std::size_t>(line.data() - c.text.data()) + line.size();
            walked.emplace_back(line);
        }
        EXPECT_EQ(walked, c.lines);
    }
}

TEST(LineBreakLength, CountsCrLfAsOneLineEnd) {
    const struct {
        std::u16string text;
        std::size_t pos;
        std::size_t length;
    } cases[] = {
        {u"a\r\nb", 1, 2}, {u"a\nb", 1, 1}, {u"a\rb", 1, 1}, {u"a\r", 1, 1},  {u"a\n\r", 1, 1},
        {u"ab", 1, 0},     {u"a", 1, 0},    {u"", 0, 0},     {u"\r\n", 1, 1}, {u"a\r\n", 7, 0},
    };
    // Only the line end at pos counts. CR LF gives 2, a lone CR or LF gives 1, and any other
    // character gives 0, as does a position past the end, such as 7 in a three-unit text. In
    // "\r\n" at position 1 only the LF is left, so the result is 1.
    for (const auto& c : cases)
        EXPECT_EQ(core::LineBreakLength(c.text, c.pos), c.length)
            << core::EncodeUtf8(c.text) << " at " << c.pos;
}

TEST(Trim, RemovesBlanksAndControlCharactersAtBothEndsOnly) {
    const struct {
        std::u16string given;
        std::u16string expected;
    } cases[] = {
        {u"", u""},
        {u"   ", u""},
        {u"\t\r\n\x01 ", u""},
        {u"  a b  ", u"a b"},
        {u"\x1f"
         u"x\x7f",
         u"x\x7f"},                           // DEL is not a control character here
        {u"\u00a0x\u00a0", u"\u00a0x\u00a0"}, // no-break space is kept
    };
    // As the cases show, control characters below the space and the space itself are removed from
    // both ends. DEL and no-break space stay, and inner blanks are untouched.
    for (const auto& c : cases)
        EXPECT_EQ(core::Trim(c.given), c.expected);
}

TEST(ParseInt32, AcceptsSignedDecimalsInRangeAndRejectsEverythingElse) {
    EXPECT_EQ(ParseInt32(u"0"), 0);
    EXPECT_EQ(ParseInt32(u"-32000"), -32000);
    EXPECT_EQ(ParseInt32(u"+17"), 17);
    // Leading blanks are accepted but trailing ones are not: "  42" parses while "42 " fails.
    EXPECT_EQ(ParseInt32(u"  42"), 42);
    EXPECT_EQ(ParseInt32(u"2147483647"), 2147483647);
    // The minimum is spelled this way because the literal 2147483648 is not an int.
    EXPECT_EQ(ParseInt32(u"-2147483648"), -2147483647 - 1);
    // A sign alone, inner or trailing characters, hex, overflow in either direction and input
    // beyond ASCII all give no value.
    for (const char16_t* bad : {u"", u"-", u"+", u"12a", u"1 2", u"42 ", u"0x10", u"2147483648",
                                u"-2147483649", u"99999999999999999999", u"\uff11"})
        EXPECT_FALSE(ParseInt32(bad).has_value())
            << std::string(bad, bad + std::char_traits<char16_t>::length(bad));
    // ParseInt32OrZero maps every rejected text to 0.
    EXPECT_EQ(core::ParseInt32OrZero(u"abc"), 0);
}

TEST(Utf8, RoundTripsAndRejectsMalformedInput) {
    const std::u16string text = u"A\u00e9\u20ac\U0001F600";
    // The text mixes one-, two-, three- and four-byte sequences. The last comes from a character
    // beyond U+FFFF, which the UTF-16 string holds as a surrogate pair.
    const std::string bytes = core::EncodeUtf8(text);
    EXPECT_EQ(bytes, "A\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
    EXPECT_EQ(core::DecodeUtf8(bytes), text);
    // Each malformed sequence makes the whole decode fail, rather than being replaced.
    for (const char* bad :
         {"\xc3", "\xc0\x80", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xff", "a\x80"})
        EXPECT_FALSE(core::DecodeUtf8(bad).has_value()) << bad;
}

TEST(Utf8, WritesAnUnpairedSurrogateAsTheReplacementCharacter) {
    const struct {
        const char* name;
        std::u16string given;
        std::string expected;
    } cases[] = {
        {"lone high surrogate at the end", u"a\xD83D", "a\xEF\xBF\xBD"},
        {"lone low surrogate", u"\xDE00z", "\xEF\xBF\xBDz"},
        {"high surrogate before a non-surrogate", u"\xD83Dx", "\xEF\xBF\xBDx"},
        {"pair in the wrong order", u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"two high surrogates, then a low one", u"\xD83D\xD83D\xDE00",
         "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        {"pairs at the edges of the range are kept", u"\xD800\xDC00\xDBFF\xDFFF\xD7FF\xE000",
         "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF\xED\x9F\xBF\xEE\x80\x80"},
    };
    // Encoding never fails. Each surrogate without a partner becomes the replacement character,
    // and a well-formed pair still encodes as one four-byte sequence, even right after a lone high
    // surrogate. DecodeUtf8 must accept every result.
    for (const auto& c : cases) {
        const std::string bytes = core::EncodeUtf8(c.given);
        EXPECT_EQ(bytes, c.expected) << c.name;
        EXPECT_TRUE(core::DecodeUtf8(bytes).has_value()) << c.name;
    }
}

} // namespace

TEST(StepInteger, AddsTheStepToTheFieldsIntegerWithin32Bits) {
    struct Case {
        std::u16string_view text;
        int delta;
        std::u16string_view expected;
    };
    // Text that is no 32-bit integer counts as 0 before the step, so "abc" and "2147483648" give
    // 1. The sum stops at the 32-bit bounds instead of wrapping, so 2147483647 + 1 stays
    // 2147483647.
    const Case cases[] = {
        {u"5", 1, u"6"},
        {u"-1", 1, u"0"},
        {u"abc", 1, u"1"},
        {u"", -1, u"-1"},
        {u"0", -1, u"-1"},
        {u"2147483647", 1, u"2147483647"},
        {u"-2147483648", -1, u"-2147483648"},
        {u"2147483648", 1, u"1"}, // beyond 32 bits: not a number, so 0
        {u"1,000", 1, u"1"},
        {u" 41", 1, u"42"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::StepInteger(c.text, c.delta), c.expected)
            << std::string(c.text.begin(), c.text.end()) << " " << c.delta;
}

namespace {

TEST(FillIn, PutsTheValuesInPlaceInOnePass) {
    struct Case {
        std::u16string_view pattern;
        std::vector<std::u16string_view> values;
        std::u16string_view expected;
    };
    const Case cases[] = {
        {u"Applied to %1 windows", {u"3"}, u"Applied to 3 windows"},
        {u"%2 of %1", {u"6", u"5"}, u"5 of 6"},
        {u"%1 and %1", {u"x"}, u"x and x"},
        {u"a value that holds %2 stays: %1", {u"%2", u"no"}, u"a value that holds no stays: %2"},
        {u"100%% and %3 and % and %", {u"a"}, u"100% and %3 and % and %"},
        {u"", {u"a"}, u""},
    };
    // %n takes the nth value in one pass, so a value holding %2 is not expanded again. %% gives
    // one %, while %3 with no third value and a bare % stay as written.
    for (const Case& c : cases) {
        std::u16string got;
        // Values go in as a braced list, so the table's vector is spread by its size. Every case
        // has one or two values.
        switch (c.values.size()) {
        case 1:
            got = core::FillIn(c.pattern, {c.values[0]});
            break;
        case 2:
            got = core::FillIn(c.pattern, {c.values[0], c.values[1]});
            break;
        }
        EXPECT_EQ(got, c.expected) << core::EncodeUtf8(c.pattern);
    }
}

TEST(OneLine, ShowsOutsideTextAsOneCappedLineOfPlainText) {
    struct Case {
        std::u16string_view text;
        std::size_t maxLength;
        std::u16string_view expected;
    };
    const Case cases[] = {
        {u"Untitled - Notepad", 40, u"Untitled - Notepad"},
        {u"two\r\nlines\tand a tab", 40, u"two lines and a tab"},
        {u"  spaced   out  ", 40, u"spaced out"},
        {u"\u202eevil\u202c.exe", 40, u"evil .exe"},
        {u"\x1b[31mred", 40, u"[31mred"},
        {u"abcdefghij", 10, u"abcdefghij"},
        {u"abcdefghijk", 10, u"abcdefg..."},
        {u"abcdef\U0001F600xyz", 9, u"abcdef..."},
        {u"abcde\U0001F600xyz", 9, u"abcde..."},
        {u"abc", 2, u".."},
        {u"\r\n\t", 10, u""},
    };
    // As the cases show, line ends and tabs become blanks, runs of blanks shrink to one, and the
    // ends are trimmed. Text longer than maxLength is cut to maxLength - 3 and gets "...": 11
    // letters at 10 give seven letters plus the dots. A cut never splits a surrogate pair. At 9
    // the keep length is 6, which would end on the pair's first half when the pair starts at index
    // 5, so only five letters stay. At 2 the dots themselves are cut to two.
    for (const Case& c : cases)
        EXPECT_EQ(core::OneLine(c.text, c.maxLength), c.expected) << core::EncodeUtf8(c.text);
}

} // namespace
