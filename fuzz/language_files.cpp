// Language files and "LanguageCodes.csv" as they come from disk: any bytes decode without a
// fault, and whatever they hold can be looked up.
#include "fuzz_input.h"
#include "i18n/language_files.h"
#include "i18n/translate.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    i18n::LanguageState language;
    language.CurrentLanguageFile = u"Fuzz.lang.txt";
    language.LanguageLines = i18n::DecodeLanguageLines(bytes);
    for (const std::u16string& line : language.LanguageLines)
        fuzz::Check(line.find_first_of(u"\r\n") == std::u16string::npos, "no line break in a line");
    // A key taken from the file finds a translation (or itself); one that is not there gives the
    // English text back.
    if (!language.LanguageLines.empty()) {
        const std::u16string& first = language.LanguageLines.front();
        const auto close = first.find(u'}');
        if (!first.empty() && first.front() == u'{' && close != std::u16string::npos)
            i18n::Translate(language, std::u16string_view(first).substr(1, close - 1));
    }
    fuzz::Check(i18n::Translate(language, u"\x01 not a key") == u"\x01 not a key",
                "an unknown text stays English");

    const std::u16string codes = i18n::DecodeLanguageCodesText(
        bytes, [](std::string_view ansi) { return std::u16string(ansi.begin(), ansi.end()); });
    std::vector<std::u16string> split;
    std::u16string line;
    for (char16_t c : codes) {
        if (c == u'\n' || c == u'\r') {
            split.push_back(line);
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    split.push_back(line);
    const std::u16string file = i18n::FindLanguageCodeFile(split, u"1031");
    i18n::MatchLanguageFile(split, file);
    i18n::LanguageNameOf(file);
    return 0;
}
