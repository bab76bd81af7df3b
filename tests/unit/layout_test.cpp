#include "layout/layout_csv.h"

#include "core/text.h"

#include <gtest/gtest.h>

namespace {

using layout::LayoutRecord;

// Windows-1252, as the ANSI code page of a Western machine.
std::u16string DecodeWindows1252(std::string_view bytes) {
    static const char16_t k80to9F[32] = {
        0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    std::u16string text;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text.push_back(b >= 0x80 && b < 0xA0 ? k80to9F[b - 0x80] : static_cast<char16_t>(b));
    }
    return text;
}

std::vector<LayoutRecord> Read(const std::string& bytes) {
    return layout::ReadLayout(bytes, &DecodeWindows1252).value();
}

std::string Utf16(const std::u16string& text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t c : text) {
        const char high = static_cast<char>(c >> 8);
        const char low = static_cast<char>(c & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

const LayoutRecord kReport{u"Report, 2024", u"C:\\Apps\\rep.exe", u"10", u"20", u"800", u"600"};

TEST(LayoutWriter, QuotesCommasQuotesAndLineBreaksAndEndsEveryLineWithCrLf) {
    EXPECT_EQ(layout::WriteLayout({kReport}),
              "\xEF\xBB\xBF\"Report, 2024\",C:\\Apps\\rep.exe,10,20,800,600\r\n");
    EXPECT_EQ(layout::WriteLayout({{u"Say \"hi\"", u"", u"", u"", u"", u""},
                                   {u"two\nlines", u"x.exe", u"-1", u"0", u"1", u"2"},
                                   {u"a\rb\r\nc", u"y.exe", u"", u"", u"", u""}}),
              "\xEF\xBB\xBF\"Say \"\"hi\"\"\",,,,,\r\n"
              "\"two\nlines\",x.exe,-1,0,1,2\r\n"
              "\"a\rb\r\nc\",y.exe,,,,\r\n");
    EXPECT_EQ(layout::WriteLayout({}), "\xEF\xBB\xBF");
}

// Any program may title its window with line breaks; such a title must never add a record of
// its own choosing (a program to start, say) to a layout we write.
TEST(LayoutReader, ATitleWithLineBreaksStaysOneRecordAndReadsBackExactly) {
    const std::vector<LayoutRecord> records = {
        {u"Report\nInjected,C:\\x\\marker.exe,0,0,100,100", u"C:\\a.exe", u"1", u"2", u"3", u"4"},
        {u"cr\ronly", u"", u"5", u"6", u"7", u"8"},
        {u"\r\n", u"\n\"quoted\"\r", u"", u"", u"", u""},
        {u"ends with a break\n", u"b.exe", u"9", u"9", u"9", u"9"},
        {u"\nstarts with one", u"", u"", u"", u"", u""},
        {u"blank\n\nline inside", u"c.exe", u"1", u"1", u"1", u"1"},
    };
    EXPECT_EQ(Read(layout::WriteLayout(records)), records);
}

TEST(LayoutReader, RefusesMoreRecordsThanADesktopHasWindows) {
    EXPECT_FALSE(layout::ParseLayoutText(u"a\nb\nc\n", 2).has_value());
    EXPECT_EQ(layout::ParseLayoutText(u"a\nb\n", 2).value().size(), 2u);
    EXPECT_FALSE(
        layout::ReadLayout(std::string(layout::kMaxLayoutRecords + 1, '\n'), &DecodeWindows1252)
            .has_value());
}

TEST(LayoutReader, ReadsWhatTheWriterWrites) {
    const std::vector<LayoutRecord> records = {
        kReport,
        {u"Say \"hi\" now", u"C:\\a.exe", u"1", u"2", u"3", u"4"},
        {u"Ünïcödé 漢字 \U0001F600", u"C:\\Program Files\\b.exe", u"-32000", u"-32000", u"5", u"6"},
        {u"trailing space ", u"", u"", u"", u"", u""},
        // Quotes at either end survive: the writer encloses such values in quotes.
        {u"Report, 2024 \"Q3\"", u"C:\\Apps\\rep.exe", u"10", u"20", u"800", u"600"},
        {u"\"Q3\" report", u"\"C:\\x.exe\"", u"1", u"2", u"3", u"4"},
        {u"\"", u"\"\"", u"", u"", u"", u""},
    };
    EXPECT_EQ(Read(layout::WriteLayout(records)), records);
    EXPECT_TRUE(Read(layout::WriteLayout({})).empty());
}

TEST(LayoutReader, AnUnpairedSurrogateKeepsTheFileUtf8) {
    const std::vector<LayoutRecord> written = {
        {u"Caf\u00e9 window", u"C:\\caf\u00e9.exe", u"1", u"2", u"3", u"4"},
        {u"Broken \xD83D title", u"", u"5", u"6", u"7", u"8"},
        {u"Z\u00fcrich", u"", u"9", u"9", u"9", u"9"},
    };
    const std::string bytes = layout::WriteLayout(written);
    EXPECT_TRUE(core::DecodeUtf8(std::string_view(bytes).substr(3)).has_value());
    std::vector<LayoutRecord> expected = written;
    expected[1].title = u"Broken \uFFFD title";
    EXPECT_EQ(Read(bytes), expected);
}

TEST(LayoutReader, FollowsTheSplittingRules) {
    const struct {
        const char* name;
        std::string bytes;
        std::vector<LayoutRecord> expected;
    } cases[] = {
        {"LF only, no byte-order mark",
         "A,a.exe,1,2,3,4\nB,b.exe,5,6,7,8\n",
         {{u"A", u"a.exe", u"1", u"2", u"3", u"4"}, {u"B", u"b.exe", u"5", u"6", u"7", u"8"}}},
        {"lone CR",
         "A,,1,2,3,4\rB",
         {{u"A", u"", u"1", u"2", u"3", u"4"}, {u"B", u"", u"", u"", u"", u""}}},
        {"a quoted title keeps a quote at either end",
         "\"\"\"Quoted\",\"x\"\"\",1,2,3,4\r\n",
         {{u"\"Quoted", u"x\"", u"1", u"2", u"3", u"4"}}},
        {"an unquoted value loses a trailing quote, as it always did",
         "Say \"hi\",x\",1,2,3,4\"\r\n",
         {{u"Say \"hi", u"x", u"1", u"2", u"3", u"4"}}},
        {"a quote inside an unquoted value is kept",
         "a\"b,x,1,2,3,4\r\n",
         {{u"a\"b", u"x", u"1", u"2", u"3", u"4"}}},
        {"text after the closing quote is part of the quoted value",
         "\"Q3\" report\",x,1,2,3,4\r\n",
         {{u"Q3 report\"", u"x", u"1", u"2", u"3", u"4"}}},
        {"a header line is a record",
         "Title,Filename,Left,Top,Width,Height\r\n",
         {{u"Title", u"Filename", u"Left", u"Top", u"Width", u"Height"}}},
        {"only title and executable",
         "Editor,C:\\e.exe\r\n",
         {{u"Editor", u"C:\\e.exe", u"", u"", u"", u""}}},
        {"fields beyond the sixth",
         "A,b,1,2,3,4,extra,more\r\n",
         {{u"A", u"b", u"1", u"2", u"3", u"4"}}},
        {"trailing comma, spaces kept",
         " A , b ,1,2,3,\r\n",
         {{u" A ", u" b ", u"1", u"2", u"3", u""}}},
        {"unclosed quote runs to the end",
         "\"A,b,1,2\r\n",
         {{u"A,b,1,2", u"", u"", u"", u"", u""}}},
        {"empty line", "\r\nA\r\n", {{}, {u"A", u"", u"", u"", u"", u""}}},
        // Files written before line breaks were quoted read as they always did.
        {"an unquoted line break in a title cuts it",
         "\xEF\xBB\xBFtwo\nlines,x,1,2,3,4\r\n",
         {{u"two", u"", u"", u"", u"", u""}, {u"lines", u"x", u"1", u"2", u"3", u"4"}}},
        {"a quote closed on a later line holds the line breaks",
         "\"a,b\r\nc\rd\ne\",x,1,2,3,4\r\nB,y\r\n",
         {{u"a,b\r\nc\rd\ne", u"x", u"1", u"2", u"3", u"4"}, {u"B", u"y", u"", u"", u"", u""}}},
        {"a quote never closed ends with its line",
         "\"A,b,1\r\n\"\"B,c\nC,d\n",
         {{u"A,b,1", u"", u"", u"", u"", u""},
          {u"B", u"c", u"", u"", u"", u""},
          {u"C", u"d", u"", u"", u"", u""}}},
        {"text after a closing quote stops at the line end",
         "\"a\nb\"c\nD\n",
         {{u"a\nbc", u"", u"", u"", u"", u""}, {u"D", u"", u"", u"", u"", u""}}},
        {"a comma ends the file", "A,", {{u"A", u"", u"", u"", u"", u""}}},
        {"ANSI when not UTF-8",
         "Caf\xE9 \x80,x.exe,1,2,3,4\r\n",
         {{u"Caf\u00e9 \u20ac", u"x.exe", u"1", u"2", u"3", u"4"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Read(c.bytes), c.expected) << c.name;
}

TEST(LayoutReader, HonoursUtf16ByteOrderMarks) {
    const std::u16string text =
        u"\"Report, 2024\",C:\\Apps\\rep.exe,10,20,800,600\r\nZ\u00fcrich \u4e2d,,1,2,3,4";
    for (bool bigEndian : {false, true}) {
        const auto records = Read(Utf16(text, bigEndian));
        ASSERT_EQ(records.size(), 2u) << bigEndian;
        EXPECT_EQ(records[0], kReport);
        EXPECT_EQ(records[1].title, u"Z\u00fcrich \u4e2d");
    }
}

TEST(LayoutReader, SurvivesBinaryInput) {
    std::string binary;
    for (int i = 0; i < 4096; ++i)
        binary.push_back(static_cast<char>((i * 7919) & 0xFF));
    EXPECT_NO_THROW(Read(binary));
    EXPECT_NO_THROW(Read(std::string("\xFF\xFE\x01", 3))); // odd UTF-16 length
}

} // namespace
