// The language files that ship in "Languages": each one translates every text that the program
// passes to Translate, and "LanguageCodes.csv" reaches each of them.
#include "i18n/language_files.h"

#include "core/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Every text that passes through Translate, in the program's windows and message boxes alike.
// A new call to Translate adds its text here and to every shipped language.
const std::u16string_view kTranslatedTexts[] = {
    // Restart questions, warnings and messages of the main window.
    u"Restart Application?",
    u"The program cannot restart itself. Please start it again yourself.",
    u"Yes",
    u"No",
    u"Confirmation",
    u"No item selected!",
    u"These hotkeys are held by another program:",
    u"WARNING",
    u"Application is not running!",
    u"Application is responding.",
    u"Application is not responding!",
    u"INFORMATION",
    u"The file is not a layout file.",
    u"The file is too large.",
    // The window tools.
    u"The window could not be captured.",
    // A new rules file's comments.
    u"Rules act on windows that open while Panewright runs; windows open already are left alone.",
    u"Title pattern (* and ? allowed; letter case ignored),Executable (full path or file name),"
    u"Left,Top,Width,Height (empty keeps the window's own)",
    u"Examples: every Notepad window on the left half of a 1920 x 1080 screen, and a terminal at "
    u"1280 x 720 where it opens.",
    // What the status line and the tray say after an action.
    u"Applied to 1 window",
    u"Applied to %1 windows",
    u"%1 refused: it runs with higher rights",
    u"%1 windows refused: they run with higher rights",
    u"1 window not found",
    u"%1 windows not found",
    u"Preset %1 applied to %2",
    u"Nothing to undo",
    u"Undid the last move: 1 window put back",
    u"Undid the last move: %1 windows put back",
    u"Rules file %1: %2",
    u"Rules file %1: %2 (and %3 more)",
    // The language chooser.
    u"Language",
    u"User Interface Language:",
    u"Translated by:",
    u"OK",
    u"Contribute to Translation",
    u"Copy",
    u"Select All",
    // The update check and its notice.
    u"IMPORTANT",
    u"UPDATE AVAILABLE",
    u"Click to download",
    // The feedback window.
    u"feedback",
    u"We would really appreciate your feedback.",
    u"What did you like or dislike?",
    u"Include my e-mail:",
    u"Send",
    u"I like it!",
    u"I dislike it!",
    u"Invalid e-mail address!",
    u"Failure",
    u"Your feedback is received.",
    u"Thank you!",
    u"Success",
    u"Something went wrong. Your feedback could not be delivered.",
    u"Please try again later.",
    // The about box.
    u"About %s",
    u"Info",
    u"Acknowledgements...",
    u"How to uninstall...",
    u"License...",
    u"File not found!",
    u"License",
};

const fs::path kSourceDir = PANEWRIGHT_SOURCE_DIR;

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::u16string U16(const std::string& utf8) {
    return core::DecodeUtf8(utf8).value_or(u"<not UTF-8>");
}

std::string Narrow(std::u16string_view text) {
    return core::EncodeUtf8(text);
}

std::vector<fs::path> ShippedLanguageFiles() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(kSourceDir / "Languages")) {
        if (entry.path().filename().string().ends_with(".lang.txt"))
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::size_t CountOf(std::u16string_view text, std::u16string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != text.npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(LanguagePack, ShipsTheFourLanguages) {
    std::set<std::string> names;
    for (const fs::path& file : ShippedLanguageFiles())
        names.insert(file.filename().string());
    for (const char* name :
         {"German.lang.txt", "French.lang.txt", "Spanish.lang.txt", "Turkish.lang.txt"})
        EXPECT_TRUE(names.count(name)) << name;
}

TEST(LanguagePack, EveryLanguageTranslatesEveryText) {
    const std::set<std::u16string_view> known(std::begin(kTranslatedTexts),
                                              std::end(kTranslatedTexts));
    for (const fs::path& file : ShippedLanguageFiles()) {
        SCOPED_TRACE(file.filename().string());
        const std::string bytes = ReadBytes(file);
        ASSERT_TRUE(core::DecodeUtf8(bytes).has_value()) << "not UTF-8";
        i18n::LanguageState language;
        language.CurrentLanguageFile = u"loaded";
        language.LanguageLines = i18n::DecodeLanguageLines(bytes);

        std::map<std::u16string, int> keyCount;
        const std::string_view body =
            std::string_view(bytes).substr(bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0);
        for (const std::u16string& line : core::SplitLines(*core::DecodeUtf8(body))) {
            if (line.empty() || line.front() != u'{')
                continue;
            const std::u16string key = line.substr(1, line.find(u'}') - 1);
            ++keyCount[key];
            // A misspelt key would never be asked for.
            if (key != u"INFO:Translated By") {
                EXPECT_TRUE(known.count(key)) << "unknown key " << Narrow(key);
            }
        }
        for (const auto& [key, count] : keyCount)
            EXPECT_EQ(count, 1) << "the later lines of " << Narrow(key) << " are never read";

        for (std::u16string_view english : kTranslatedTexts) {
            SCOPED_TRACE(Narrow(english));
            EXPECT_EQ(keyCount.count(std::u16string(english)), 1u) << "missing";
            const std::u16string translated = i18n::Translate(language, english);
            EXPECT_EQ(translated, core::Trim(translated)) << "stray blanks";
            EXPECT_EQ(CountOf(translated, u"%s"), CountOf(english, u"%s"));
            EXPECT_EQ(CountOf(translated, u"%"), CountOf(english, u"%"));
        }
        EXPECT_EQ(keyCount.count(u"INFO:Translated By"), 1u) << "no credit line";
    }
}

TEST(LanguagePack, LanguageCodesReachEveryShippedLanguage) {
    const std::string bytes = ReadBytes(kSourceDir / "Languages" / "LanguageCodes.csv");
    ASSERT_FALSE(bytes.empty());
    // ASCII only, so that every ANSI code page reads it alike.
    for (char c : bytes)
        ASSERT_TRUE(static_cast<unsigned char>(c) < 0x80);
    std::set<std::string> shipped;
    for (const fs::path& file : ShippedLanguageFiles())
        shipped.insert(file.filename().string());

    std::set<std::string> reached;
    std::set<std::u16string> identifiers;
    const std::regex row("([1-9][0-9]*),([^,]+\\.lang\\.txt)");
    std::istringstream lines(bytes);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, row)) << line;
        EXPECT_LE(std::stoul(m[1]), 0xFFFFu) << line;
        EXPECT_TRUE(identifiers.insert(U16(m[1])).second) << "a second row is never read: " << line;
        EXPECT_TRUE(shipped.count(m[2])) << "names a file that is not shipped: " << line;
        reached.insert(m[2]);
    }
    EXPECT_EQ(reached, shipped);

    // German (Germany), French (Canada), Spanish (Mexico) and Turkish (Turkey) on the way in.
    const std::u16string table(bytes.begin(), bytes.end()); // ASCII, as checked above
    EXPECT_EQ(i18n::FindLanguageCodeFile(table, u"1031"), u"German.lang.txt");
    EXPECT_EQ(i18n::FindLanguageCodeFile(table, u"3084"), u"French.lang.txt");
    EXPECT_EQ(i18n::FindLanguageCodeFile(table, u"2058"), u"Spanish.lang.txt");
    EXPECT_EQ(i18n::FindLanguageCodeFile(table, u"1055"), u"Turkish.lang.txt");
    EXPECT_EQ(i18n::FindLanguageCodeFile(table, u"1033"), u"");
}

// The list above is only worth its name if no text that reaches Translate escapes it: calls of
// Translate and of the windows' short wrappers T and Tr, and the texts and captions the tools
// show through ShowTranslated, written out or as a named constant.
TEST(LanguagePack, EveryTextThatTheProgramTranslatesIsListed) {
    const std::set<std::u16string_view> known(std::begin(kTranslatedTexts),
                                              std::end(kTranslatedTexts));
    const std::string literal = R"re(u"((?:[^"\\]|\\.)*)")re";
    const std::string text = "(?:" + literal + R"(|(k\w+)))";
    // A constant's text may be written as several literals one after the other.
    const std::regex constant(R"(\b(k\w+)(?:\[\])?\s*=\s*((?:)" + literal + R"(\s*)+))");
    const std::regex piece(literal);
    const std::regex call(R"(\b(?:Translate|T|Tr)\(\s*)" + text);
    const std::regex shown(R"(\bShowTranslated\(\s*\w+,\s*)" + text + R"(,\s*)" + text);

    std::map<std::string, std::string> sources;
    for (const auto& entry : fs::recursive_directory_iterator(kSourceDir / "src")) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".cpp" || extension == ".h")
            sources[entry.path().filename().string()] = ReadBytes(entry.path());
    }
    ASSERT_FALSE(sources.empty()) << "the sources were not found";
    std::map<std::string, std::string> constants;
    for (const auto& [name, source] : sources)
        for (std::sregex_iterator it(source.begin(), source.end(), constant), end; it != end;
             ++it) {
            const std::string pieces = (*it)[2].str();
            std::string joined;
            for (std::sregex_iterator p(pieces.begin(), pieces.end(), piece), last; p != last; ++p)
                joined += (*p)[1].str();
            constants[(*it)[1].str()] = joined;
        }

    std::set<std::string> seen;
    const auto expectListed = [&](const std::string& where, const std::ssub_match& written,
                                  const std::ssub_match& named) {
        std::string english = written.str();
        if (named.matched) {
            const auto it = constants.find(named.str());
            ASSERT_NE(it, constants.end()) << where << ": the text of " << named.str();
            english = it->second;
        }
        EXPECT_TRUE(known.count(U16(english))) << where << ": " << english;
        seen.insert(english);
    };
    for (const auto& [name, source] : sources) {
        for (std::sregex_iterator it(source.begin(), source.end(), call), end; it != end; ++it)
            expectListed(name, (*it)[1], (*it)[2]);
        for (std::sregex_iterator it(source.begin(), source.end(), shown), end; it != end; ++it) {
            expectListed(name, (*it)[1], (*it)[2]);
            expectListed(name, (*it)[3], (*it)[4]);
        }
    }
    // Texts that reach Translate only through a wrapper or a constant are among those seen.
    for (const char* english :
         {"Acknowledgements...", "I dislike it!", "Send", "Application is not responding!"})
        EXPECT_TRUE(seen.count(english)) << english;
}

} // namespace
