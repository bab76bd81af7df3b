/*
 * Tests the language chooser's helpers and the flag pictures. The helpers read an info line from a
 * language's text, split the translator credits, name the chooser's items and build the restart
 * batch file. The batch checks cover the wait line, the doubling of percent signs, and a path the
 * batch file's code page must hold exactly, using a Latin-1 encoder defined here. The picture
 * checks cover sample colours, sharp stripes, transparent space above and below the cloth, and a
 * distinct picture for each language the chooser lists.
 */
#include "i18n/chooser.h"
#include "i18n/pictures.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

namespace {

using i18n::CreditLines;
using i18n::ReadLanguageInfo;

// The match on the key is exact, including leading spaces and letter case, and the first line that
// matches wins even when its value is empty.
TEST(Chooser, ReadLanguageInfoTakesTheFirstLineEvenWhenEmpty) {
    const i18n::LanguageText lines = {
        u" {INFO:Translated By}leading space never matches",
        u"{info:translated by}lower case never matches",
        u"{INFO:Translated By}Ada, Linus",
        u"{INFO:Translated By}later line",
    };
    EXPECT_EQ(ReadLanguageInfo(u"INFO:Translated By", lines), u"Ada, Linus");
    // The first matching line has nothing after its brace, so the result is empty even though a
    // later line holds X.
    EXPECT_EQ(ReadLanguageInfo(u"INFO:Translated By",
                               {u"{INFO:Translated By}", u"{INFO:Translated By}X"}),
              u"");
    // Unlike Translate, a missing line shows the key itself.
    EXPECT_EQ(ReadLanguageInfo(u"INFO:Translated By", {u"{OK}Tamam"}), u"INFO:Translated By");
    EXPECT_EQ(ReadLanguageInfo(u"INFO:Translated By", {}), u"INFO:Translated By");
    // With a brace inside the key, the expected value starts after the line's first closing brace,
    // so "b}c" is kept whole.
    EXPECT_EQ(ReadLanguageInfo(u"a}b", {u"{a}b}c"}), u"b}c");
}

// Commas split and spaces or tabs around each part are trimmed. A doubled comma keeps an empty
// entry, blanks alone give one empty entry, and an empty credit gives no entries.
TEST(Chooser, CreditLinesAreSplitAtCommasAndTrimmed) {
    const struct {
        std::u16string credit;
        std::vector<std::u16string> lines;
    } cases[] = {
        {u"", {}},
        {u"Zeltana", {u"Zeltana"}},
        {u" Ada ,\tLinus , Grace Hopper ", {u"Ada", u"Linus", u"Grace Hopper"}},
        {u"Ada,,Linus", {u"Ada", u"", u"Linus"}},
        {u",", {u"", u""}},
        {u"   ", {u""}},
        {u"INFO:Translated By", {u"INFO:Translated By"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CreditLines(c.credit), c.lines);
}

TEST(Chooser, ItemsAreEnglishAndTheNamesBeforeTheSuffix) {
    // English always comes first. Each file keeps its place in the list, even one that yields an
    // empty name, so an index still lines up with the files.
    EXPECT_EQ(i18n::ChooserItems({}), std::vector<std::u16string>{u"English"});
    EXPECT_EQ(i18n::ChooserItems({u"Turkish.lang.txt", u"Xlang.txt", u"German.lang.txt"}),
              (std::vector<std::u16string>{u"English", u"Turkish", u"", u"German"}));
}

// The wait is the system's timeout by its full path: cmd would look for a bare "timeout" in the
// data folder first.
TEST(Chooser, StartBatchHasTheSystemsTimeoutFromWindowsVistaOn) {
    const std::u16string system = u"C:\\Windows\\system32";
    // The batch file waits one second with the system's timeout.exe, quoted, before it starts the
    // quoted program path again. Every line ends in CRLF.
    EXPECT_EQ(i18n::StartBatchText(u"C:\\Program Files\\Panewright\\panewright.exe", 10, system),
              u"@ECHO OFF\r\n"
              u"ECHO This file was created automatically to restart the program.\r\n"
              u"ECHO It is safe to delete this file.\r\n"
              u"\"C:\\Windows\\system32\\timeout.exe\" 1\r\n"
              u"\"C:\\Program Files\\Panewright\\panewright.exe\"\r\n");
    // A version of 6 still gets the same wait line, just before the program line.
    EXPECT_NE(i18n::StartBatchText(u"C:\\pw.exe", 6, system)
                  .find(u"\r\n\"C:\\Windows\\system32\\timeout.exe\" 1\r\n\"C:"),
              std::u16string::npos);
    // A version of 5 gets no wait line, so the program line follows the echo lines directly.
    EXPECT_EQ(i18n::StartBatchText(u"C:\\pw.exe", 5, system),
              u"@ECHO OFF\r\n"
              u"ECHO This file was created automatically to restart the program.\r\n"
              u"ECHO It is safe to delete this file.\r\n"
              u"\"C:\\pw.exe\"\r\n");
    // A batch file reads %...% as a variable, also between quotes.
    EXPECT_NE(i18n::StartBatchText(u"C:\\100%\\%PATH%\\pw.exe", 10, system)
                  .find(u"\r\n\"C:\\100%%\\%%PATH%%\\pw.exe\"\r\n"),
              std::u16string::npos);
    // The system folder's path is escaped the same way as the program path: "%dir%" becomes
    // "%%dir%%".
    EXPECT_NE(i18n::StartBatchText(u"C:\\pw.exe", 10, u"D:\\Win%dir%\\system32")
                  .find(u"\"D:\\Win%%dir%%\\system32\\timeout.exe\" 1\r\n"),
              std::u16string::npos);
}

// The system folder that every StartBatchBytes case below passes in.
constexpr char16_t kSystem[] = u"C:\\Windows\\system32";

// A code page of Latin-1 alone, with no best fit: anything above U+00FF has no exact form.
std::optional<std::string> Latin1Exactly(std::u16string_view text) {
    // Each UTF-16 unit up to 0xFF becomes the single byte of the same value. Any higher unit,
    // surrogates included, makes the whole text unencodable.
    std::string bytes;
    for (char16_t c : text) {
        if (c > 0xFF)
            return std::nullopt;
        bytes.push_back(static_cast<char>(c));
    }
    return bytes;
}

// A full-width quote or percent sign best-fits to the plain one, which would end the quoted
// path early or start a variable: only a path the code page holds exactly is ever written.
TEST(Chooser, StartBatchNamesTheProgramOnlyByAPathTheCodePageHoldsExactly) {
    // Each case pairs a long path with its short form. A missing lastLine means no batch bytes may
    // come out at all.
    const struct {
        const char* name;
        std::u16string exePath;
        std::u16string shortPath;
        std::optional<std::u16string> lastLine; // none: no batch file
    } cases[] = {
        {"a path the code page holds", u"C:\\Caf\u00e9\\pw.exe", u"C:\\CAF~1\\pw.exe",
         u"\"C:\\Caf\u00e9\\pw.exe\""},
        {"a full-width quote takes the short path", u"C:\\a\uFF02 & calc\\pw.exe",
         u"C:\\A_CALC~1\\pw.exe", u"\"C:\\A_CALC~1\\pw.exe\""},
        {"a full-width percent sign without a short path refuses", u"C:\\\uFF05PATH\uFF05\\pw.exe",
         u"", std::nullopt},
        {"a short path that is the long one refuses", u"C:\\\uFF02x\\pw.exe",
         u"C:\\\uFF02x\\pw.exe", std::nullopt},
        {"a short path the code page cannot hold either refuses", u"C:\\\u65E5\u672C\\pw.exe",
         u"C:\\\u65E5~1\\pw.exe", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> bytes =
            i18n::StartBatchBytes(c.exePath, c.shortPath, 10, kSystem, &Latin1Exactly);
        ASSERT_EQ(bytes.has_value(), c.lastLine.has_value());
        if (!bytes)
            continue;
        std::u16string text;
        // Each byte is widened through unsigned char so that é (0xE9) maps back to U+00E9; a plain
        // char could sign-extend to a different unit.
        for (char b : *bytes)
            text.push_back(static_cast<unsigned char>(b));
        EXPECT_TRUE(text.ends_with(u"timeout.exe\" 1\r\n" + *c.lastLine + u"\r\n")) << *bytes;
    }
}

// The lookup is case-sensitive: "german" falls back to "xx", like an unknown or empty name.
// English maps to "flag".
TEST(Pictures, LanguagesGetTheirFlags) {
    const struct {
        std::u16string item;
        std::u16string picture;
    } cases[] = {
        {u"English", u"flag"},        {u"German", u"de"},     {u"Turkish", u"tr"},
        {u"PortugueseBrazil", u"br"}, {u"Vietnamese", u"vi"}, {u"Slovak", u"sk"},
        {u"german", u"xx"},           {u"Klingon", u"xx"},    {u"", u"xx"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(i18n::PictureForLanguage(c.item), c.picture);
}

// Keeps the red, green and blue bytes and drops alpha, so colours compare as 0xRRGGBB.
std::uint32_t Rgb(std::uint32_t argb) {
    return argb & 0xFFFFFF;
}

// Flags whose shapes are all stripes and bars: every pixel is one of their colours, or the frame.
TEST(Pictures, StripesAreSharpAtEveryScale) {
    const struct {
        std::u16string name;
        std::set<std::uint32_t> colours;
    } flags[] = {
        {u"de", {0x000000, 0xDD0000, 0xFFCE00}}, {u"fr", {0x002395, 0xFFFFFF, 0xED2939}},
        {u"fi", {0xFFFFFF, 0x002F6C}},           {u"se", {0x006AA7, 0xFECC00}},
        {u"gr", {0x0D5EAF, 0xFFFFFF}},           {u"ua", {0x0057B7, 0xFFD700}},
    };
    // These sizes include ones that do not divide evenly into stripes. Any blended edge pixel
    // would show up as a colour outside the flag's set.
    for (int size : {16, 20, 24, 28, 32, 40, 48, 64}) {
        for (const auto& flag : flags) {
            const i18n::Picture picture = i18n::RenderPicture(flag.name, size);
            ASSERT_EQ(picture.pixels.size(), static_cast<std::size_t>(size * size));
            for (std::uint32_t pixel : picture.pixels) {
                // Zero is a fully transparent pixel, which fills the rows outside the cloth.
                if (pixel == 0)
                    continue; // above and below the cloth
                EXPECT_EQ(pixel >> 24, 0xFFu);
                // 0x6E6E6E is the frame colour. Every other opaque pixel must be exactly one of
                // the flag's own colours.
                EXPECT_TRUE(flag.colours.count(Rgb(pixel)) || Rgb(pixel) == 0x6E6E6E)
                    << "size " << size << " colour " << std::hex << pixel;
            }
        }
    }
}

TEST(Pictures, FlagsShowTheirCountryAtEverySize) {
    for (int size : {16, 24, 32, 48}) {
        SCOPED_TRACE(size);
        const int middle = size / 2;
        // Samples at a fraction of the size. At 16, (0.5, 0.27) reads pixel (8, 4), since 0.27 *
        // 16 = 4.32 truncates to 4.
        const auto colourAt = [size](std::u16string_view name, double fx, double fy) {
            const i18n::Picture p = i18n::RenderPicture(name, size);
            return Rgb(p.at(static_cast<int>(fx * size), static_cast<int>(fy * size)));
        };
        // Three horizontal bands of the cloth, which spans the middle two thirds.
        EXPECT_EQ(colourAt(u"de", 0.5, 0.27), 0x000000u);
        EXPECT_EQ(colourAt(u"de", 0.5, 0.5), 0xDD0000u);
        EXPECT_EQ(colourAt(u"de", 0.5, 0.73), 0xFFCE00u);
        EXPECT_EQ(colourAt(u"fr", 0.2, 0.5), 0x002395u);
        EXPECT_EQ(colourAt(u"fr", 0.5, 0.5), 0xFFFFFFu);
        EXPECT_EQ(colourAt(u"fr", 0.8, 0.5), 0xED2939u);
        EXPECT_EQ(colourAt(u"jp", 0.5, 0.5), 0xBC002Du);
        EXPECT_EQ(colourAt(u"jp", 0.12, 0.3), 0xFFFFFFu);
        EXPECT_EQ(colourAt(u"tr", 0.15, 0.3), 0xE30A17u);
        EXPECT_EQ(colourAt(u"es", 0.85, 0.5), 0xF1BF00u);
        EXPECT_EQ(colourAt(u"br", 0.5, 0.5), 0x002776u);
        // Nothing above the cloth.
        EXPECT_EQ(i18n::RenderPicture(u"de", size).at(middle, 0), 0u);
        EXPECT_NE(i18n::RenderPicture(u"de", size).at(middle, middle), 0u);
    }
}

TEST(Pictures, EveryPictureIsDistinctAndUnknownNamesGetXx) {
    // insert reports false for a pixel vector already seen, so two names sharing a picture fail
    // here.
    std::set<std::vector<std::uint32_t>> seen;
    for (std::u16string_view name : i18n::PictureNames())
        EXPECT_TRUE(seen.insert(i18n::RenderPicture(name, 16).pixels).second);
    // Every language of the chooser's table has a picture drawn for it, but English, which
    // shows the program's own.
    const std::set<std::u16string_view> names(i18n::PictureNames().begin(),
                                              i18n::PictureNames().end());
    // English shows the program's own picture, which is not one of the drawn names.
    EXPECT_FALSE(names.count(i18n::kEnglishPicture));
    for (std::u16string_view language : {u"German",
                                         u"French",
                                         u"Turkish",
                                         u"Albanian",
                                         u"Arabic",
                                         u"Bulgarian",
                                         u"ChineseSimplified",
                                         u"ChineseTraditional",
                                         u"Czech",
                                         u"Dutch",
                                         u"Finnish",
                                         u"Greek",
                                         u"Hebrew",
                                         u"Hungarian",
                                         u"Italian",
                                         u"Japanese",
                                         u"Korean",
                                         u"Persian",
                                         u"Polish",
                                         u"PortugueseBrazil",
                                         u"PortuguesePortugal",
                                         u"Russian",
                                         u"Slovenian",
                                         u"Spanish",
                                         u"Swedish",
                                         u"Ukrainian",
                                         u"Vietnamese",
                                         u"Slovak"}) {
        EXPECT_NE(i18n::PictureForLanguage(language), u"xx");
        EXPECT_TRUE(names.count(i18n::PictureForLanguage(language)));
    }
    EXPECT_TRUE(names.count(u"xx"));
    // An unknown name renders exactly like "xx".
    EXPECT_EQ(i18n::RenderPicture(u"zz", 16).pixels, i18n::RenderPicture(u"xx", 16).pixels);
    // A size of 0 still yields a picture of size 1.
    EXPECT_EQ(i18n::RenderPicture(u"de", 0).size, 1);
}

} // namespace
