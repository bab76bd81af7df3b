// Language files and "LanguageCodes.csv" as they come from disk: any bytes decode without a
// fault, and whatever they hold can be looked up.
#include "core/text.h"
#include "fuzz_input.h"
#include "i18n/language_files.h"
#include "i18n/translate.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    i18n::LanguageState language;
    language.CurrentLanguageFile = u"Fuzz.lang.txt";
    language.LanguageLines = i18n::DecodeLanguageLines(bytes);
    // A key taken from the file's first line finds what follows its first brace (or the key
    // itself when that is empty); one that is not there gives the English text back.
    std::string_view body = bytes;
    if (body.substr(0, 3) == "\xEF\xBB\xBF")
        body.remove_prefix(3);
    const std::u16string text = core::DecodeUtf8Leniently(body);
    const std::u16string first = text.substr(0, text.find_first_of(u"\r\n"));
    const auto close = first.find(u'}');
    if (!first.empty() && first.front() == u'{' && close != std::u16string::npos) {
        const std::u16string key = first.substr(1, close - 1);
        const std::u16string rest = first.substr(close + 1);
        fuzz::Check(i18n::Translate(language, key) == (rest.empty() ? key : rest),
                    "the first line translates its key");
    }
    fuzz::Check(i18n::Translate(language, u"\x01 not a key") == u"\x01 not a key",
                "an unknown text stays English");

    const std::u16string codes = i18n::DecodeLanguageCodesText(
        bytes, [](std::string_view ansi) { return std::u16string(ansi.begin(), ansi.end()); });
    const std::u16string file = i18n::FindLanguageCodeFile(codes, u"1031");
    i18n::MatchLanguageFile({file}, file);
    i18n::LanguageNameOf(file);
    return 0;
}
