/*
 * Tests the i18n language-file layer against FakeLanguageSystem, an in-memory i18n::LanguageSystem
 * whose files live under one fixed folder path. InitLanguage receives a LanguageState, the system
 * and the file name chosen in the settings. The tests then check the folder, file, name and file
 * list it stores, and what Translate returns afterwards. Table-driven cases cover how
 * LanguageCodes.csv maps the display-language identifier to a file, the encodings the table may
 * use, and how a chosen name is matched or refused. Further tests call DecodeLanguageLines,
 * FindLanguageCodeFile, LanguageNameOf and MatchLanguageFile directly, and a seeded random test
 * feeds arbitrary bytes to both files.
 */
#include "i18n/language_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>

namespace {

using i18n::InitLanguage;
using i18n::LanguageState;

// Ends in a backslash; kFolder is its Languages subfolder with no trailing separator, and
// DirectoryExists accepts exactly that string.
constexpr char16_t kExeFolder[] = u"C:\\Apps\\Panewright\\";
constexpr char16_t kFolder[] = u"C:\\Apps\\Panewright\\Languages";

// The fake stores and compares full paths in this form, so InitLanguage must join folder and name
// with one backslash to find a file.
std::u16string InFolder(std::u16string_view name) {
    return std::u16string(kFolder) + u"\\" + std::u16string(name);
}

// A "Languages" folder in memory. Files are listed in insertion order, as a file system lists
// them in its own order; names in `unreadable` exist but fail to read.
class FakeLanguageSystem final : public i18n::LanguageSystem {
public:
    // When false, DirectoryExists fails for every path, including kFolder.
    bool folderExists = true;
    // ListFiles returns matching names in this insertion order.
    std::vector<std::pair<std::u16string, std::string>> files; // name, bytes
    std::vector<std::u16string> unreadable;
    // 1031 is the identifier most table rows below use.
    std::uint16_t uiLanguage = 1031;
    // Filled by ReportFailure; every test expects it empty except the one with an unreadable
    // language file.
    std::vector<std::u16string> failures;

    void Add(std::u16string name, std::string bytes) {
        files.emplace_back(std::move(name), std::move(bytes));
    }

    std::u16string ExecutableFolder() override { return kExeFolder; }
    bool DirectoryExists(const std::u16string& path) override {
        return folderExists && path == kFolder;
    }
    // Existence is a lookup in files alone, so a name listed in unreadable still exists.
    bool FileExists(const std::u16string& path) override { return find(path) != nullptr; }
    std::vector<std::u16string> ListFiles(const std::u16string& folder,
                                          const std::u16string& pattern) override {
        // These expectations fail the test if InitLanguage lists another folder or uses another
        // pattern.
        EXPECT_EQ(folder, kFolder);
        EXPECT_EQ(pattern, u"*lang.txt");
        std::vector<std::u16string> names;
        for (const auto& [name, bytes] : files) {
            // Drops LanguageCodes.csv and readme.txt, as a directory search with the same pattern
            // would.
            if (MatchesLangTxt(name))
                names.push_back(name);
        }
        return names;
    }
    std::string ReadFile(const std::u16string& path) override {
        // The unreadable list is checked before the lookup, so an existing file can still throw on
        // reading.
        for (const std::u16string& name : unreadable) {
            if (path == InFolder(name))
                throw std::runtime_error("sharing violation");
        }
        const std::string* bytes = find(path);
        if (!bytes)
            throw std::runtime_error("file not found");
        return *bytes;
    }
    std::uint16_t UserDefaultUILanguage() override { return uiLanguage; }
    // Windows-1252 for the bytes used here: é is E9.
    std::u16string DecodeAnsi(std::string_view bytes) override {
        // Each byte becomes the code unit of the same value, which for E9 and E7 agrees with
        // Windows-1252.
        std::u16string text;
        for (char c : bytes)
            text += static_cast<char16_t>(static_cast<unsigned char>(c));
        return text;
    }
    void ReportFailure(const std::exception& error) override {
        // Widens the ASCII what() text byte by byte, so a test can compare it with a char16_t
        // string.
        failures.push_back(std::u16string(u"reported: ") +
                           std::u16string(error.what(), error.what() + std::strlen(error.what())));
    }

private:
    // The directory search matches case-insensitively.
    static bool MatchesLangTxt(const std::u16string& name) {
        constexpr std::u16string_view tail = u"lang.txt";
        // Names shorter than the eight characters of the suffix cannot match.
        if (name.size() < tail.size())
            return false;
        for (std::size_t i = 0; i < tail.size(); ++i) {
            // Compares the last eight characters after folding A to Z only; no dot is needed
            // before the suffix, so Xlang.txt matches.
            char16_t c = name[name.size() - tail.size() + i];
            if (c >= u'A' && c <= u'Z')
                c = static_cast<char16_t>(c - u'A' + u'a');
            if (c != tail[i])
                return false;
        }
        return true;
    }
    const std::string* find(const std::u16string& path) const {
        for (const auto& [name, bytes] : files) {
            // Joins each stored name to the folder, so a name such as "..\\Evil.lang.txt" is found
            // only at that literal joined path.
            if (path == InFolder(name))
                return &bytes;
        }
        return nullptr;
    }
};

// German text with CRLF line ends; Yes translates to Ja.
const std::string kGerman = "{OK}Gut\r\n{Yes}Ja\r\n";

struct InitCase {
    const char* name;
    std::function<void(FakeLanguageSystem&)> setUp;
    std::u16string chosen;
    // When empty, CurrentLanguageFile must be empty too, and translationOfYes is then the English
    // "Yes", since Translate falls back to the key.
    std::u16string expectedFile; // inside the folder; empty: nothing loaded
    std::u16string expectedName;
    std::u16string translationOfYes;
};

TEST(InitLanguage, ChoosesTheFileByTheDisplayLanguage) {
    const InitCase cases[] = {
        {"no Languages folder", [](FakeLanguageSystem& s) { s.folderExists = false; }, u"", u"",
         u"", u"Yes"},
        {"no LanguageCodes.csv", [](FakeLanguageSystem& s) { s.Add(u"German.lang.txt", kGerman); },
         u"", u"", u"", u"Yes"},
        {"a row in other letter case finds the file as spelled on disk",
         [](FakeLanguageSystem& s) {
             s.Add(u"German.lang.txt", kGerman);
             // The row's lower-case "german.lang.txt" must resolve to the spelling the listing
             // returns.
             s.Add(u"LanguageCodes.csv", "1033,English.lang.txt\r\n1031,german.lang.txt\r\n");
         },
         u"", u"German.lang.txt", u"German", u"Ja"},
        {"spaces and tabs around the fields",
         [](FakeLanguageSystem& s) {
             s.Add(u"German.lang.txt", kGerman);
             // Blanks around both fields are trimmed before the identifier is compared and the
             // file is looked up.
             s.Add(u"LanguageCodes.csv", " 1031 \t, German.lang.txt \t\n");
         },
         u"", u"German.lang.txt", u"German", u"Ja"},
        {"a row naming a missing file loads nothing",
         [](FakeLanguageSystem& s) {
             s.Add(u"German.lang.txt", kGerman);
             s.Add(u"LanguageCodes.csv", "1031,Deutsch.lang.txt\n");
         },
         u"", u"", u"", u"Yes"},
        {"the first of two rows for one identifier",
         [](FakeLanguageSystem& s) {
             s.Add(u"German.lang.txt", kGerman);
             s.Add(u"Bavarian.lang.txt", "{Yes}Jo\n");
             // Two rows for 1031: the first one wins, even though German would also load.
             s.Add(u"LanguageCodes.csv", "1031,Bavarian.lang.txt\n1031,German.lang.txt\n");
         },
         u"", u"Bavarian.lang.txt", u"Bavarian", u"Jo"},
        {"the identifier must match exactly",
         [](FakeLanguageSystem& s) {
             s.Add(u"German.lang.txt", kGerman);
             // "01031" and "10310" both differ from "1031" as text, so neither row matches.
             s.Add(u"LanguageCodes.csv", "01031,German.lang.txt\n10310,German.lang.txt\n");
         },
         u"", u"", u"", u"Yes"},
        {"a header line and lines without a comma are skipped",
         [](FakeLanguageSystem& s) {
             s.Add(u"German.lang.txt", kGerman);
             // The header and the bare "1031" have no comma and are passed over; the last row
             // needs no line break.
             s.Add(u"LanguageCodes.csv", "LANGID,File\n1031\n\n1031,German.lang.txt");
         },
         u"", u"German.lang.txt", u"German", u"Ja"},
        {"a file name with commas",
         [](FakeLanguageSystem& s) {
             s.Add(u"A,B.lang.txt", "{Yes}AB\n");
             // Only the first comma splits the row; the rest, comma included, is the file name.
             s.Add(u"LanguageCodes.csv", "1031,A,B.lang.txt\n");
         },
         u"", u"A,B.lang.txt", u"A,B", u"AB"},
        {"Xlang.txt is listed and loads with an empty name",
         [](FakeLanguageSystem& s) {
             s.Add(u"Xlang.txt", "{Yes}X\n");
             // Xlang.txt lacks ".lang.txt", so LanguageNameOf yields an empty name although the
             // file loads.
             s.Add(u"LanguageCodes.csv", "1031,Xlang.txt\n");
         },
         u"", u"Xlang.txt", u"", u"X"},
        {"a byte-order mark does not hide the first line",
         [](FakeLanguageSystem& s) {
             // The byte-order mark is stripped before the first line is read, so {Yes} still
             // begins that line.
             s.Add(u"German.lang.txt", "\xEF\xBB\xBF{Yes}Ja\n");
             s.Add(u"LanguageCodes.csv", "1031,German.lang.txt\n");
         },
         u"", u"German.lang.txt", u"German", u"Ja"},
        {"LanguageCodes.csv in UTF-16 LE",
         [](FakeLanguageSystem& s) {
             s.Add(u"Français.lang.txt", "{Yes}Oui\n");
             std::string bytes = "\xFF\xFE";
             // Writes each code unit low byte first after the FF FE mark; ç survives only if the
             // table is read as UTF-16 LE.
             for (char16_t c : std::u16string(u"1036,Français.lang.txt\r\n")) {
                 bytes += static_cast<char>(c & 0xFF);
                 bytes += static_cast<char>(c >> 8);
             }
             s.Add(u"LanguageCodes.csv", bytes);
             s.uiLanguage = 1036;
         },
         u"", u"Français.lang.txt", u"Français", u"Oui"},
        {"LanguageCodes.csv in UTF-16 BE",
         [](FakeLanguageSystem& s) {
             s.Add(u"German.lang.txt", kGerman);
             // Big-endian puts the zero byte first; the row has no line end.
             std::string bytes = "\xFE\xFF";
             for (char c : std::string("1031,German.lang.txt")) {
                 bytes += '\0';
                 bytes += c;
             }
             s.Add(u"LanguageCodes.csv", bytes);
         },
         u"", u"German.lang.txt", u"German", u"Ja"},
        {"LanguageCodes.csv in the ANSI code page",
         [](FakeLanguageSystem& s) {
             s.Add(u"Français.lang.txt", "{Yes}Oui\n");
             // No byte-order mark here, so the table goes through DecodeAnsi, which turns E7 into
             // ç.
             s.Add(u"LanguageCodes.csv", "1036,Fran\xE7"
                                         "ais.lang.txt\n");
             s.uiLanguage = 1036;
         },
         u"", u"Français.lang.txt", u"Français", u"Oui"},
        {"LanguageCodes.csv in UTF-8 with a byte-order mark",
         [](FakeLanguageSystem& s) {
             s.Add(u"Français.lang.txt", "{Yes}Oui\n");
             s.Add(u"LanguageCodes.csv", "\xEF\xBB\xBF"
                                         "1036,Fran\xC3\xA7"
                                         "ais.lang.txt\n");
             s.uiLanguage = 1036;
         },
         u"", u"Français.lang.txt", u"Français", u"Oui"},
        {"the display language's identifier is unsigned",
         [](FakeLanguageSystem& s) {
             s.Add(u"High.lang.txt", "{Yes}High\n");
             // With the display identifier at 0xFFFF, only an unsigned rendering, "65535", matches
             // a row; Low.lang.txt does not exist at all.
             s.Add(u"LanguageCodes.csv", "-1,Low.lang.txt\n65535,High.lang.txt\n");
             s.uiLanguage = 0xFFFF;
         },
         u"", u"High.lang.txt", u"High", u"High"},
        {"an unreadable table chooses nothing and says nothing",
         [](FakeLanguageSystem& s) {
             s.Add(u"German.lang.txt", kGerman);
             s.Add(u"LanguageCodes.csv", "1031,German.lang.txt\n");
             // Reading the table throws, yet the expected failures list stays empty.
             s.unreadable.push_back(u"LanguageCodes.csv");
         },
         u"", u"", u"", u"Yes"},
        {"a chosen name skips the table",
         [](FakeLanguageSystem& s) {
             s.Add(u"German.lang.txt", kGerman);
             s.Add(u"Turkish.lang.txt", "{Yes}Evet\n");
             // The table points at German, but the chosen name wins once its surrounding blanks
             // are trimmed.
             s.Add(u"LanguageCodes.csv", "1031,German.lang.txt\n");
         },
         u" Turkish.lang.txt\t", u"Turkish.lang.txt", u"Turkish", u"Evet"},
        {"a chosen name that is not there loads nothing, whatever the table says",
         [](FakeLanguageSystem& s) {
             s.Add(u"German.lang.txt", kGerman);
             // The chosen English file does not exist, and German from the table is not used
             // instead.
             s.Add(u"LanguageCodes.csv", "1031,German.lang.txt\n");
         },
         u"English.lang.txt", u"", u"", u"Yes"},
        // The chooser selects the item spelled as the loaded name: the listing's spelling.
        {"a chosen name in other letter case loads the file as listed",
         [](FakeLanguageSystem& s) {
             s.Add(u"German.lang.txt", kGerman);
             s.Add(u"Turkish.lang.txt", "{Yes}Evet\n");
         },
         u"tURKISH.LANG.TXT", u"Turkish.lang.txt", u"Turkish", u"Evet"},
        // The settings file is anyone's to edit: a path there must not pick a file elsewhere.
        {"a chosen path counts as not set",
         [](FakeLanguageSystem& s) {
             s.Add(u"German.lang.txt", kGerman);
             // The fake has a file at the joined path, so only a refusal of the path makes the
             // table's German load.
             s.Add(u"..\\Evil.lang.txt", "{Yes}Evil\n");
             s.Add(u"LanguageCodes.csv", "1031,German.lang.txt\n");
         },
         u"..\\Evil.lang.txt", u"German.lang.txt", u"German", u"Ja"},
        {"a chosen name with a drive or a stream counts as not set",
         [](FakeLanguageSystem& s) {
             s.Add(u"German.lang.txt", kGerman);
             // A drive-relative name is refused like a path, and the table decides.
             s.Add(u"C:Evil.lang.txt", "{Yes}Evil\n");
             s.Add(u"LanguageCodes.csv", "1031,German.lang.txt\n");
         },
         u"C:Evil.lang.txt", u"German.lang.txt", u"German", u"Ja"},
        {"a chosen file that is no language file loads nothing",
         [](FakeLanguageSystem& s) {
             s.Add(u"German.lang.txt", kGerman);
             // LanguageCodes.csv exists and holds a line in language-file form, but it is not
             // among the *lang.txt files, so choosing it loads nothing.
             s.Add(u"LanguageCodes.csv", "{Yes}Codes\n");
         },
         u"LanguageCodes.csv", u"", u"", u"Yes"},
    };
    for (const InitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fake and state for each case, so nothing carries over between cases.
        FakeLanguageSystem system;
        c.setUp(system);
        LanguageState state;
        InitLanguage(state, system, c.chosen);
        // The folder path is stored even when the folder does not exist.
        EXPECT_EQ(state.LanguagesFolder, kFolder);
        EXPECT_EQ(state.CurrentLanguageFile,
                  c.expectedFile.empty() ? u"" : InFolder(c.expectedFile));
        EXPECT_EQ(state.CurrentLanguageName, c.expectedName);
        EXPECT_EQ(i18n::Translate(state, u"Yes"), c.translationOfYes);
        // No case reports a failure, not even the one with an unreadable table.
        EXPECT_TRUE(system.failures.empty());
    }
}

TEST(InitLanguage, ListsTheLanguageFilesInTheFileSystemsOrder) {
    FakeLanguageSystem system;
    system.Add(u"Turkish.lang.txt", "");
    system.Add(u"readme.txt", "");
    // An upper-case suffix is listed, spelled as stored.
    system.Add(u"German.LANG.TXT", "");
    system.Add(u"Xlang.txt", "");
    system.Add(u"LanguageCodes.csv", "");
    LanguageState state;
    // No chosen name and an empty table, so nothing is loaded.
    InitLanguage(state, system, u"");
    EXPECT_EQ(state.LanguageFiles,
              (std::vector<std::u16string>{u"Turkish.lang.txt", u"German.LANG.TXT", u"Xlang.txt"}));
    EXPECT_TRUE(state.CurrentLanguageFile.empty());

    FakeLanguageSystem none;
    none.folderExists = false;
    LanguageState empty;
    // A stale list must be cleared even when the folder is missing.
    empty.LanguageFiles = {u"stale"};
    InitLanguage(empty, none, u"");
    EXPECT_TRUE(empty.LanguageFiles.empty());
}

TEST(InitLanguage, AnUnreadableLanguageFileIsReportedOnceAndLeavesEnglish) {
    FakeLanguageSystem system;
    system.Add(u"German.lang.txt", kGerman);
    system.Add(u"LanguageCodes.csv", "1031,German.lang.txt\n");
    system.unreadable.push_back(u"German.lang.txt");
    LanguageState state;
    ASSERT_NO_THROW(InitLanguage(state, system, u""));
    // The file is recorded as current even though reading it failed.
    EXPECT_EQ(state.CurrentLanguageFile, InFolder(u"German.lang.txt"));
    EXPECT_TRUE(state.LanguageLines.empty());
    EXPECT_EQ(i18n::Translate(state, u"Yes"), u"Yes");
    // The exception reaches ReportFailure once, and InitLanguage does not throw.
    EXPECT_EQ(system.failures, std::vector<std::u16string>{u"reported: sharing violation"});
}

TEST(LanguageFiles, LinesAreTakenAsTheyStand) {
    // Each case pairs raw file bytes with keys to look up; nullopt means the key must not be
    // found.
    const struct {
        std::string bytes;
        std::vector<std::pair<std::u16string, std::optional<std::u16string>>> lookups;
    } cases[] = {
        {"", {{u"OK", std::nullopt}}},
        {"\xEF\xBB\xBF", {{u"OK", std::nullopt}}},
        {"\xEF\xBB\xBF{OK}Tamam", {{u"OK", u"Tamam"}}},
        {"{a}1\r\n{b}2\n{c}3\r{d}4", {{u"a", u"1"}, {u"b", u"2"}, {u"c", u"3"}, {u"d", u"4"}}},
        {"{a}\r\n\r\n{b}\n", {{u"a", u""}, {u"b", u""}}},
        {"\xEF\xBB\xBF {OK} Tamam \t\r\n", {{u"OK", std::nullopt}}},
        {"{OK} Tamam \t\r\n", {{u"OK", u" Tamam \t"}}},
        {"{Yes}Ja\xC3\xA4", {{u"Yes", u"Ja\u00e4"}}},
        // A stray byte does not cost the rest of the file.
        {"{Yes}J\xE4\n{No}Nein", {{u"Yes", u"J\xFFFD"}, {u"No", u"Nein"}}},
        // No line holds a line break, and no key is cut from a longer one.
        {"{a\n}x\n{ab}y", {{u"a\n", std::nullopt}, {u"a", std::nullopt}, {u"ab", u"y"}}},
    };
    for (const auto& c : cases) {
        const i18n::LanguageText lines = i18n::DecodeLanguageLines(c.bytes);
        for (const auto& [key, expected] : c.lookups) {
            // Find returns a view into the decoded text, or nothing for an absent key.
            const std::optional<std::u16string_view> found = lines.Find(key);
            EXPECT_EQ(found.has_value(), expected.has_value()) << c.bytes;
            if (found && expected) {
                EXPECT_EQ(*found, *expected) << c.bytes;
            }
        }
    }
}

TEST(LanguageFiles, TheCodesTableIsReadLineByLine) {
    const std::u16string codes =
        u"1031,German.lang.txt\r\n 3084 , French.lang.txt \rno comma\n1031,Second.lang.txt\n"
        u"1055,Turkish.lang.txt";
    // Two rows carry 1031; the first one answers.
    EXPECT_EQ(i18n::FindLanguageCodeFile(codes, u"1031"), u"German.lang.txt");
    // Blanks around both fields are trimmed, and the lone CR ends the row, so "no comma" stands on
    // a line of its own.
    EXPECT_EQ(i18n::FindLanguageCodeFile(codes, u"3084"), u"French.lang.txt");
    EXPECT_EQ(i18n::FindLanguageCodeFile(codes, u"1055"), u"Turkish.lang.txt");
    EXPECT_EQ(i18n::FindLanguageCodeFile(codes, u"1033"), u"");
    EXPECT_EQ(i18n::FindLanguageCodeFile(u"", u"1033"), u"");
    // Millions of empty lines are passed over, not held.
    EXPECT_EQ(i18n::FindLanguageCodeFile(std::u16string(1u << 20, u'\n') + u"1,A.lang.txt", u"1"),
              u"A.lang.txt");
}

TEST(LanguageFiles, NamesAndMatches) {
    EXPECT_EQ(i18n::LanguageNameOf(u"German.lang.txt"), u"German");
    // Yields the text before ".lang.txt", here A rather than A.lang.txt.
    EXPECT_EQ(i18n::LanguageNameOf(u"A.lang.txt.lang.txt"), u"A");
    // The suffix must be lower case for a name to be derived.
    EXPECT_EQ(i18n::LanguageNameOf(u"German.LANG.TXT"), u"");
    EXPECT_EQ(i18n::LanguageNameOf(u"Xlang.txt"), u"");
    const std::vector<std::u16string> files = {u"Türkçe.lang.txt", u"GERMAN.lang.txt",
                                               u"German.lang.txt"};
    // Folding makes both German spellings match; the first in list order, GERMAN.lang.txt, is
    // returned.
    EXPECT_EQ(i18n::MatchLanguageFile(files, u"german.LANG.txt"), u"GERMAN.lang.txt");
    // Only ASCII letters fold: Ü and ü differ.
    EXPECT_EQ(i18n::MatchLanguageFile(files, u"TÜRKçE.lang.txt"), u"");
    EXPECT_EQ(i18n::MatchLanguageFile(files, u"TüRKçE.lang.txt"), u"Türkçe.lang.txt");
    // An empty name matches nothing.
    EXPECT_EQ(i18n::MatchLanguageFile(files, u""), u"");
}

} // namespace

namespace {

// Whatever bytes lie in the folder, reading them stays inside its buffers (the sanitizers
// watch) and never raises.
TEST(LanguageFiles, AnyBytesAreReadWithoutHarm) {
    std::uint32_t seed = 12345;
    // A linear congruential generator with a fixed seed, so every run sees the same bytes; the top
    // eight bits are returned.
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 24;
    };
    // Mixes the characters the parsers react to, the byte-order-mark bytes of UTF-8 and UTF-16, a
    // lead and a continuation byte of UTF-8, and NUL.
    const char alphabet[] = {'{',    '}',    ',',    '\r',   '\n',   ' ',    '1',    '0', 'a',
                             '\xEF', '\xBB', '\xBF', '\xFF', '\xFE', '\xC3', '\x80', '\0'};
    for (int round = 0; round < 2000; ++round) {
        std::string bytes;
        const std::uint32_t length = next() % 40;
        for (std::uint32_t i = 0; i < length; ++i)
            bytes += next() % 2 ? alphabet[next() % sizeof(alphabet)] : static_cast<char>(next());
        FakeLanguageSystem system;
        system.Add(u"German.lang.txt", bytes);
        // The valid row after the random bytes lets the table name German unless the bytes change
        // how it decodes.
        system.Add(u"LanguageCodes.csv", bytes + "\n1031,German.lang.txt");
        LanguageState state;
        ASSERT_NO_THROW(InitLanguage(state, system, u""));
        // A byte-order mark among the random bytes may turn the table into UTF-16.
        EXPECT_TRUE(state.CurrentLanguageName == u"German" || state.CurrentLanguageFile.empty());
        EXPECT_NO_THROW(i18n::Translate(state, u"OK"));
        EXPECT_TRUE(system.failures.empty());
    }
}

} // namespace
