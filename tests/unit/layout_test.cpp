/*
 * Tests reading and writing layout files. The writer emits a UTF-8 byte-order mark and ends every
 * line with CRLF. It quotes any value that contains a comma, a quote or a line break, doubling any
 * quote inside. The reader accepts what the writer writes, plus older or looser files: LF or
 * lone-CR endings, UTF-16 with a byte-order mark, and text that is not UTF-8, which is decoded by
 * the function it is passed. A record may carry optional extra columns after the first six, in
 * groups that the reader drops one at a time when damaged. Records per file are capped, and binary
 * input must not throw.
 */
#include "layout/layout_csv.h"

#include "core/text.h"

#include <gtest/gtest.h>

namespace {

using layout::LayoutRecord;

// Windows-1252, as the ANSI code page of a Western machine.
std::u16string DecodeWindows1252(std::string_view bytes) {
    // Gives the characters for bytes 0x80 to 0x9F, the only range in which this code page differs
    // from a direct byte-to-code-unit copy.
    static const char16_t k80to9F[32] = {
        0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    std::u16string text;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes below 0x80 or from 0xA0 up become the code unit of the same value. Only the 32
        // bytes in between go through the table.
        text.push_back(b >= 0x80 && b < 0xA0 ? k80to9F[b - 0x80] : static_cast<char16_t>(b));
    }
    return text;
}

// A failed read leaves the optional empty, so value() throws and fails the test that called it.
std::vector<LayoutRecord> Read(const std::string& bytes) {
    return layout::ReadLayout(bytes, &DecodeWindows1252).value();
}

// Produces UTF-16 bytes with the matching byte-order mark, high byte first for big-endian and low
// byte first otherwise.
std::string Utf16(const std::u16string& text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t c : text) {
        const char high = static_cast<char>(c >> 8);
        const char low = static_cast<char>(c & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

// The comma in the title forces the writer to quote the title.
const LayoutRecord kReport{u"Report, 2024", u"C:\\Apps\\rep.exe", u"10", u"20", u"800", u"600"};

// Every file starts with the three bytes EF BB BF, and every record ends with CRLF, including the
// last one.
TEST(LayoutWriter, QuotesCommasQuotesAndLineBreaksAndEndsEveryLineWithCrLf) {
    EXPECT_EQ(layout::WriteLayout({kReport}),
              "\xEF\xBB\xBF\"Report, 2024\",C:\\Apps\\rep.exe,10,20,800,600\r\n");
    // Shows quotes doubled inside a quoted value, empty fields written as nothing between commas,
    // and each of LF, CR and CRLF inside a title kept as is within quotes.
    EXPECT_EQ(layout::WriteLayout({{u"Say \"hi\"", u"", u"", u"", u"", u""},
                                   {u"two\nlines", u"x.exe", u"-1", u"0", u"1", u"2"},
                                   {u"a\rb\r\nc", u"y.exe", u"", u"", u"", u""}}),
              "\xEF\xBB\xBF\"Say \"\"hi\"\"\",,,,,\r\n"
              "\"two\nlines\",x.exe,-1,0,1,2\r\n"
              "\"a\rb\r\nc\",y.exe,,,,\r\n");
    // An empty layout writes only the byte-order mark.
    EXPECT_EQ(layout::WriteLayout({}), "\xEF\xBB\xBF");
}

// Any program may title its window with line breaks; such a title must never add a record of
// its own choosing (a program to start, say) to a layout we write.
TEST(LayoutReader, ATitleWithLineBreaksStaysOneRecordAndReadsBackExactly) {
    // The first title holds a line break followed by text shaped like a whole record. Reading it
    // back as part of one title shows the break did not split the record.
    const std::vector<LayoutRecord> records = {
        {u"Report\nInjected,C:\\x\\marker.exe,0,0,100,100", u"C:\\a.exe", u"1", u"2", u"3", u"4"},
        {u"cr\ronly", u"", u"5", u"6", u"7", u"8"},
        {u"\r\n", u"\n\"quoted\"\r", u"", u"", u"", u""},
        {u"ends with a break\n", u"b.exe", u"9", u"9", u"9", u"9"},
        {u"\nstarts with one", u"", u"", u"", u"", u""},
        {u"blank\n\nline inside", u"c.exe", u"1", u"1", u"1", u"1"},
    };
    // Reading back the writer's own output must give the same records, field for field.
    EXPECT_EQ(Read(layout::WriteLayout(records)), records);
}

TEST(LayoutReader, RefusesMoreRecordsThanADesktopHasWindows) {
    // The second argument is the record limit: three lines are one too many for a limit of two.
    EXPECT_FALSE(layout::ParseLayoutText(u"a\nb\nc\n", 2).has_value());
    EXPECT_EQ(layout::ParseLayoutText(u"a\nb\n", 2).value().size(), 2u);
    // Every newline ends a record, so kMaxLayoutRecords + 1 empty lines are one more record than
    // ReadLayout allows.
    EXPECT_FALSE(
        layout::ReadLayout(std::string(layout::kMaxLayoutRecords + 1, '\n'), &DecodeWindows1252)
            .has_value());
}

TEST(LayoutReader, ReadsWhatTheWriterWrites) {
    // The mix covers quotes at either end, non-Latin text, a character outside the Basic
    // Multilingual Plane written as a surrogate pair, a trailing space and large negative
    // coordinates.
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
    // The first three bytes are the byte-order mark, and the rest must still decode as UTF-8 even
    // though one title holds a lone surrogate.
    EXPECT_TRUE(core::DecodeUtf8(std::string_view(bytes).substr(3)).has_value());
    std::vector<LayoutRecord> expected = written;
    // The lone surrogate is written as U+FFFD, so that is what comes back.
    expected[1].title = u"Broken \uFFFD title";
    EXPECT_EQ(Read(bytes), expected);
}

// Each case gives raw bytes and the records expected from them. Records with fewer than six fields
// are filled with empty strings, and an empty line gives a record with every field empty.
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
    // Every case goes through Read, so bytes that are not UTF-8 fall back to DecodeWindows1252.
    for (const auto& c : cases)
        EXPECT_EQ(Read(c.bytes), c.expected) << c.name;
}

// The place fields hold millionths, written with six decimals: 250000 is written as 0.250000. The
// monitor rectangle is left, top, right and bottom, so this one is 1920 wide.
layout::LayoutExtras FullExtras() {
    layout::LayoutExtras x;
    x.state = inventory::ShowState::Maximized;
    x.stackRank = 2;
    x.arguments = u"--open \"C:\\My Files\\a, b.txt\" -n";
    x.folder = u"C:\\My Files";
    x.monitor = layout::SavedMonitor{u"\\\\.\\DISPLAY2", 1, {1920, 0, 3840, 1080}};
    x.place = {250000, 0, 500000, 962963};
    x.desktopId = u"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}";
    return x;
}

// Covers each group of extra columns on its own, a zero rank, negative and edge fractions, and
// arguments with line breaks, quotes and commas. The last record has no extras at all.
TEST(LayoutExtraColumns, ReadBackWhatTheWriterWrites) {
    const layout::LayoutExtras full = FullExtras();
    layout::LayoutExtras stateOnly;
    stateOnly.state = inventory::ShowState::Minimized;
    layout::LayoutExtras rankZero;
    rankZero.stackRank = 0;
    rankZero.state = inventory::ShowState::Normal;
    // -125000 millionths is written as -0.125000 and must read back with its sign.
    layout::LayoutExtras offMonitor; // a window partly left of and below its monitor
    offMonitor.monitor = layout::SavedMonitor{u"M", 0, {-1280, -200, 0, 824}};
    offMonitor.place = {-125000, 999999, 1, 1000000};
    layout::LayoutExtras breaks; // arguments a program chose, line breaks included
    breaks.arguments = u"a\r\nb,c \"d\"";
    breaks.folder = u"\n";
    const LayoutRecord plain = kReport;
    std::vector<LayoutRecord> records;
    for (const layout::LayoutExtras& x : {full, stateOnly, rankZero, offMonitor, breaks}) {
        LayoutRecord r = kReport;
        r.extras = x;
        records.push_back(r);
    }
    // The record with no extras must come back without any, even though it follows records that
    // have them.
    records.push_back(plain);
    EXPECT_EQ(Read(layout::WriteLayout(records)), records);
}

TEST(LayoutExtraColumns, FollowTheSixColumnsSoAnOlderReaderFindsThemUnchanged) {
    LayoutRecord withExtras = kReport;
    withExtras.extras = FullExtras();
    const std::string six = layout::WriteLayout({kReport});
    const std::string all = layout::WriteLayout({withExtras});
    // The six columns and a comma, then the rest.
    ASSERT_GT(all.size(), six.size());
    // Where the six-column file has its carriage return, the longer file has a comma. Apart from
    // that, both files start with the same bytes.
    EXPECT_EQ(all.substr(0, six.size() - 2) + ",", all.substr(0, six.size() - 1));
    EXPECT_EQ(all,
              "\xEF\xBB\xBF\"Report, 2024\",C:\\Apps\\rep.exe,10,20,800,600,maximized,2,"
              "\"--open \"\"C:\\My Files\\a, b.txt\"\" -n\",C:\\My Files,\\\\.\\DISPLAY2,1,1920,0,"
              "3840,1080,0.250000,0.000000,0.500000,0.962963,"
              "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}\r\n");
    // A record with nothing more is written as it always was.
    EXPECT_EQ(six, "\xEF\xBB\xBF\"Report, 2024\",C:\\Apps\\rep.exe,10,20,800,600\r\n");
}

TEST(LayoutExtraColumns, ADamagedGroupIsLeftOutOfItsLineAlone) {
    // A tail of extras that reads cleanly: the 15 columns after the sixth, beginning with its own
    // comma.
    const std::string good = ",maximized,2,args,C:\\w,\\\\.\\DISPLAY2,1,1920,0,3840,1080,"
                             "0.25,0,0.5,1.0,{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}";
    layout::LayoutExtras expected;
    expected.state = inventory::ShowState::Maximized;
    expected.stackRank = 2;
    expected.arguments = u"args";
    expected.folder = u"C:\\w";
    expected.monitor = layout::SavedMonitor{u"\\\\.\\DISPLAY2", 1, {1920, 0, 3840, 1080}};
    // The place column "1.0" reads as 1000000, and a bare "0" reads as zero, so short decimals are
    // accepted.
    expected.place = {250000, 0, 500000, 1000000};
    expected.desktopId = u"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}";
    // Each case replaces one column of the good line (the column's index, 0-based).
    const struct {
        const char* name;
        std::size_t column;
        std::string value;
        // Clears the group that the damaged column belongs to. Device, position, monitor rectangle
        // and place fall together as one group, and so do arguments and folder.
        void (*drop)(layout::LayoutExtras&);
    } cases[] = {
        {"a state word we do not know", layout::kStateColumn, "fullscreen",
         [](layout::LayoutExtras& x) { x.state.reset(); }},
        {"a negative stack rank", layout::kStackColumn, "-1",
         [](layout::LayoutExtras& x) { x.stackRank.reset(); }},
        {"a stack rank beyond 32 bits", layout::kStackColumn, "4294967296",
         [](layout::LayoutExtras& x) { x.stackRank.reset(); }},
        {"no device name", layout::kDeviceColumn, "",
         [](layout::LayoutExtras& x) { x.monitor.reset(), x.place = {}; }},
        {"a position that is not a number", layout::kPositionColumn, "second",
         [](layout::LayoutExtras& x) { x.monitor.reset(), x.place = {}; }},
        {"a monitor with no width", layout::kMonitorRightColumn, "1920",
         [](layout::LayoutExtras& x) { x.monitor.reset(), x.place = {}; }},
        {"a fraction with a decimal comma", layout::kPlaceLeftColumn, "\"0,25\"",
         [](layout::LayoutExtras& x) { x.monitor.reset(), x.place = {}; }},
        {"a fraction with seven places", layout::kPlaceTopColumn, "0.1234567",
         [](layout::LayoutExtras& x) { x.monitor.reset(), x.place = {}; }},
        {"a fraction beyond a thousand", layout::kPlaceTopColumn, "1000.0",
         [](layout::LayoutExtras& x) { x.monitor.reset(), x.place = {}; }},
        {"a fraction in exponent form", layout::kPlaceWidthColumn, "5e-1",
         [](layout::LayoutExtras& x) { x.monitor.reset(), x.place = {}; }},
        {"a window of no width", layout::kPlaceWidthColumn, "0.0",
         [](layout::LayoutExtras& x) { x.monitor.reset(), x.place = {}; }},
        {"a point with no digits after it", layout::kPlaceHeightColumn, "1.",
         [](layout::LayoutExtras& x) { x.monitor.reset(), x.place = {}; }},
        {"a desktop id without braces", layout::kDesktopColumn,
         "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0",
         [](layout::LayoutExtras& x) { x.desktopId.clear(); }},
        {"a desktop id with a letter beyond f", layout::kDesktopColumn,
         "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1FG}",
         [](layout::LayoutExtras& x) { x.desktopId.clear(); }},
        {"arguments holding a NUL", layout::kArgumentsColumn, std::string("a\0b", 3),
         [](layout::LayoutExtras& x) { x.arguments.clear(), x.folder.clear(); }},
    };
    for (const auto& c : cases) {
        std::vector<std::string> columns;
        std::string line = "A,a.exe,1,2,3,4" + good;
        // A plain split on commas is enough here, because no value in the good line contains a
        // comma.
        for (std::size_t start = 0;;) {
            const std::size_t comma = line.find(',', start);
            columns.push_back(line.substr(start, comma - start));
            if (comma == line.npos)
                break;
            start = comma + 1;
        }
        // The decimal-comma case puts a quoted value in place of one column, so the reader still
        // sees it as a single field.
        columns[c.column] = c.value;
        std::string damaged;
        for (const std::string& column : columns)
            damaged += (damaged.empty() ? "" : ",") + column;
        // The damaged line between two good ones: only its own group goes.
        const std::vector<LayoutRecord> read =
            Read("A,a.exe,1,2,3,4" + good + "\r\n" + damaged + "\r\nA,a.exe,1,2,3,4" + good);
        // The damaged line must not swallow or split its neighbours: there are still three
        // records.
        ASSERT_EQ(read.size(), 3u) << c.name;
        layout::LayoutExtras dropped = expected;
        c.drop(dropped);
        EXPECT_EQ(read[0].extras, expected) << c.name;
        EXPECT_EQ(read[1].extras, dropped) << c.name;
        EXPECT_EQ(read[2].extras, expected) << c.name;
        // The first six fields of the damaged line still read in full. Only the extras group with
        // the bad column is dropped.
        EXPECT_EQ((LayoutRecord{read[1].title, read[1].filename, read[1].left, read[1].top,
                                read[1].width, read[1].height}),
                  (LayoutRecord{u"A", u"a.exe", u"1", u"2", u"3", u"4"}))
            << c.name;
    }
}

TEST(LayoutExtraColumns, AShortOrOddTailLeavesTheRestAbsent) {
    const struct {
        const char* name;
        std::string line;
        layout::LayoutExtras expected;
    } cases[] = {
        {"six columns", "A,a,1,2,3,4", {}},
        {"only a state, written in capitals",
         "A,a,1,2,3,4,MINIMIZED",
         {inventory::ShowState::Minimized, std::nullopt, u"", u"", std::nullopt, {}, u""}},
        {"a state and a rank",
         "A,a,1,2,3,4,normal,7",
         {inventory::ShowState::Normal, 7, u"", u"", std::nullopt, {}, u""}},
        {"a monitor cut short", "A,a,1,2,3,4,,,,,M,0,0,0,100,100,0.1,0.1", {}},
        {"columns beyond the last are ignored",
         "A,a,1,2,3,4,,3,,,,,,,,,,,,,{00000000-0000-0000-0000-000000000000},more",
         {std::nullopt, 3, u"", u"", std::nullopt, {}, u"{00000000-0000-0000-0000-000000000000}"}},
    };
    // Expected values are listed in the order state, rank, arguments, folder, monitor, place and
    // desktop id. A monitor group that is cut short leaves every extra absent.
    for (const auto& c : cases) {
        const std::vector<LayoutRecord> read = Read(c.line + "\r\n");
        ASSERT_EQ(read.size(), 1u) << c.name;
        EXPECT_EQ(read[0].extras, c.expected) << c.name;
    }
}

TEST(LayoutReader, HonoursUtf16ByteOrderMarks) {
    const std::u16string text =
        u"\"Report, 2024\",C:\\Apps\\rep.exe,10,20,800,600\r\nZ\u00fcrich \u4e2d,,1,2,3,4";
    // The same text is written with each byte order, and both must give identical records,
    // including a last line with no terminator.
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
    // The bytes follow a fixed pattern covering every byte value. The second input is a
    // little-endian byte-order mark followed by one stray byte, which leaves a half code unit at
    // the end.
    EXPECT_NO_THROW(Read(binary));
    EXPECT_NO_THROW(Read(std::string("\xFF\xFE\x01", 3))); // odd UTF-16 length
}

} // namespace
