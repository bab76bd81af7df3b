// Translation lookup: the English user-interface text is the key into the loaded language.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace i18n {

struct LanguageState {
    std::u16string CurrentLanguageFile; // empty while no language file is loaded
    std::vector<std::u16string> LanguageLines;
};

// The program's language, written once at start before any other thread exists and only read
// afterwards, so lookups need no lock.
LanguageState& CurrentLanguage();

// The first line that begins with "{" + english + "}" gives what follows its first "}"; an
// empty remainder, no match or no loaded language give the English text.
std::u16string Translate(const LanguageState& language, std::u16string_view english);
std::u16string Translate(std::u16string_view english);

} // namespace i18n
