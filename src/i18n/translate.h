// Translation lookup: the English user-interface text is the key into the loaded language.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace i18n {

struct LanguageState {
    std::u16string CurrentLanguageFile; // empty while no language file is loaded
    std::vector<std::u16string> LanguageLines;
    // The folder "Languages" beside the executable, without a trailing separator.
    std::u16string LanguagesFolder{};
    // Names of the language files found there, in the file system's order.
    std::vector<std::u16string> LanguageFiles{};
    // The loaded file's name before ".lang.txt"; empty while none is loaded.
    std::u16string CurrentLanguageName{};
};

// The program's language, written once at start before any other thread exists and only read
// afterwards, so lookups need no lock.
LanguageState& CurrentLanguage();

// The first line that begins with "{" + english + "}" gives what follows its first "}"; an
// empty remainder, no match or no loaded language give the English text.
std::u16string Translate(const LanguageState& language, std::u16string_view english);
std::u16string Translate(std::u16string_view english);

} // namespace i18n
