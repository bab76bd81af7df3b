#include "i18n/language_files.h"

#include "core/text.h"

namespace i18n {

namespace {

char16_t AsciiLower(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    }
    return true;
}

// A name of a file in one folder: no separator, drive or stream, and not "." or "..".
bool IsBareFileName(std::u16string_view name) {
    return !name.empty() && name != u"." && name != u".." &&
           name.find_first_of(u"\\/:") == std::u16string_view::npos;
}

} // namespace

LanguageText DecodeLanguageLines(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    return LanguageText(core::DecodeUtf8Leniently(bytes));
}

std::u16string DecodeLanguageCodesText(std::string_view bytes, const AnsiDecoder& ansi) {
    if (bytes.substr(0, 2) == "\xFF\xFE")
        return core::DecodeUtf16(bytes.substr(2), false);
    if (bytes.substr(0, 2) == "\xFE\xFF")
        return core::DecodeUtf16(bytes.substr(2), true);
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        return core::DecodeUtf8Leniently(bytes.substr(3));
    return ansi(bytes);
}

std::u16string FindLanguageCodeFile(std::u16string_view codes, std::u16string_view identifier) {
    // Line by line in place: the table's lines are never all held at once.
    for (const std::u16string_view line : core::Lines(codes)) {
        const std::size_t comma = line.find(u',');
        if (comma != std::u16string_view::npos && core::Trim(line.substr(0, comma)) == identifier)
            return core::Trim(line.substr(comma + 1));
    }
    return {};
}

std::u16string MatchLanguageFile(const std::vector<std::u16string>& files,
                                 std::u16string_view wanted) {
    for (const std::u16string& file : files) {
        if (EqualsIgnoringAsciiCase(file, wanted))
            return file;
    }
    return {};
}

std::u16string LanguageNameOf(std::u16string_view fileName) {
    const std::size_t suffix = fileName.find(kLanguageFileSuffix);
    if (suffix == std::u16string_view::npos)
        return {};
    return std::u16string(fileName.substr(0, suffix));
}

void ScanLanguageFiles(LanguageState& state, LanguageSystem& system, const std::u16string& folder) {
    // No dot before "lang": "Xlang.txt" is listed too, as the directory search would list it.
    for (std::u16string& name : system.ListFiles(folder, u"*lang.txt"))
        state.LanguageFiles.push_back(std::move(name));
}

void InitLanguage(LanguageState& state, LanguageSystem& system, std::u16string_view chosenFile) {
    // A language is a nicety: nothing here may keep the program from starting.
    try {
        state.LanguagesFolder = system.ExecutableFolder() + kLanguagesFolderName;
        state.LanguageFiles.clear();
        if (!system.DirectoryExists(state.LanguagesFolder))
            return;
        ScanLanguageFiles(state, system, state.LanguagesFolder);

        // The chosen name comes from the settings file, which anyone may edit: it names a file
        // of the folder's listing only, never a path. A bare name takes the listed file's own
        // spelling, so that the chooser finds the loaded language among its items; one that
        // names no listed file loads nothing (the chooser's "English" is such a name).
        const std::u16string named = core::Trim(chosenFile);
        const bool set = IsBareFileName(named);
        std::u16string chosen = set ? MatchLanguageFile(state.LanguageFiles, named) : u"";
        if (!set) {
            const std::u16string codesPath =
                state.LanguagesFolder + u"\\" + std::u16string(kLanguageCodesFile);
            if (system.FileExists(codesPath)) {
                const std::u16string identifier = core::IntToText(system.UserDefaultUILanguage());
                std::u16string codes;
                try {
                    const AnsiDecoder ansi = [&system](std::string_view bytes) {
                        return system.DecodeAnsi(bytes);
                    };
                    codes = DecodeLanguageCodesText(system.ReadFile(codesPath), ansi);
                } catch (const std::exception&) {
                    // An unreadable table chooses nothing, quietly.
                }
                chosen =
                    MatchLanguageFile(state.LanguageFiles, FindLanguageCodeFile(codes, identifier));
            }
        }

        const std::u16string path = state.LanguagesFolder + u"\\" + chosen;
        if (chosen.empty() || !system.FileExists(path))
            return;
        state.CurrentLanguageName = LanguageNameOf(chosen);
        state.CurrentLanguageFile = path;
        state.LanguageLines = {};
        try {
            state.LanguageLines = DecodeLanguageLines(system.ReadFile(path));
        } catch (const std::exception& e) {
            // The file is there but unreadable: say so once, and stay in English.
            system.ReportFailure(e);
        }
    } catch (const std::exception& e) {
        system.ReportFailure(e);
    }
}

} // namespace i18n
