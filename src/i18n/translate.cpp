#include "i18n/translate.h"

namespace i18n {

LanguageState& CurrentLanguage() {
    static LanguageState state;
    return state;
}

std::u16string Translate(const LanguageState& language, std::u16string_view english) {
    if (language.CurrentLanguageFile.empty())
        return std::u16string(english);
    std::u16string key;
    key.reserve(english.size() + 2);
    key += u'{';
    key += english;
    key += u'}';
    // Linear and in file order: the first line with the key wins, even when it is empty.
    for (const std::u16string& line : language.LanguageLines) {
        if (line.size() < key.size() || line.compare(0, key.size(), key) != 0)
            continue;
        const std::size_t brace = line.find(u'}');
        std::u16string rest = line.substr(brace + 1);
        return rest.empty() ? std::u16string(english) : rest;
    }
    return std::u16string(english);
}

std::u16string Translate(std::u16string_view english) {
    return Translate(CurrentLanguage(), english);
}

} // namespace i18n
