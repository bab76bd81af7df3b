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

} // namespace

std::vector<std::u16string> DecodeLanguageLines(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    return core::SplitLines(core::DecodeUtf8Leniently(bytes));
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

std::u16string FindLanguageCodeFile(const std::vector<std::u16string>& lines,
                                    std::u16string_view identifier) {
    for (const std::u16string& line : lines) {
        const std::size_t comma = line.find(u',');
        if (comma == std::u16string::npos)
            continue;
        if (core::Trim(std::u16string_view(line).substr(0, comma)) == identifier)
            return core::Trim(std::u16string_view(line).substr(comma + 1));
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

        std::u16string chosen = core::Trim(chosenFile);
        if (chosen.empty()) {
            const std::u16string codesPath =
                state.LanguagesFolder + u"\\" + std::u16string(kLanguageCodesFile);
            if (system.FileExists(codesPath)) {
                const std::u16string identifier = core::IntToText(system.UserDefaultUILanguage());
                std::vector<std::u16string> lines;
                try {
                    const AnsiDecoder ansi = [&system](std::string_view bytes) {
                        return system.DecodeAnsi(bytes);
                    };
                    lines =
                        core::SplitLines(DecodeLanguageCodesText(system.ReadFile(codesPath), ansi));
                } catch (const std::exception&) {
                    // An unreadable table chooses nothing, quietly.
                }
                chosen =
                    MatchLanguageFile(state.LanguageFiles, FindLanguageCodeFile(lines, identifier));
            }
        }

        const std::u16string path = state.LanguagesFolder + u"\\" + chosen;
        if (chosen.empty() || !system.FileExists(path))
            return;
        state.CurrentLanguageName = LanguageNameOf(chosen);
        state.CurrentLanguageFile = path;
        state.LanguageLines.clear();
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
