#include "i18n/translate.h"

#include <gtest/gtest.h>

namespace {

using i18n::LanguageState;
using i18n::Translate;

LanguageState Loaded(std::vector<std::u16string> lines) {
    return LanguageState{u"C:\\Languages\\Test.lang.txt", std::move(lines)};
}

TEST(Translate, WithoutALanguageEveryTextComesBackUnchanged) {
    const LanguageState none{u"", {u"{OK}Tamam"}};
    EXPECT_EQ(Translate(none, u"OK"), u"OK");
    EXPECT_EQ(Translate(LanguageState{}, u"Cancel"), u"Cancel");
}

TEST(Translate, FollowsTheLineRules) {
    const LanguageState language = Loaded({
        u"; a comment line never matches",
        u" {Cancel}leading space never matches",
        u"{ok}lower case key",
        u"{OK}",
        u"{OK}later line is not consulted",
        u"{Yes} Evet",
        u"{Translated by:}Çeviren:",
        u"{a}b}c}",
        u"{Save %s?}%s kaydedilsin mi?",
        u"",
        u"{No}Hayır",
        u"{No}Yok",
    });
    const struct {
        std::u16string english;
        std::u16string expected;
    } cases[] = {
        {u"OK", u"OK"},             // first match is empty: the English text
        {u"ok", u"lower case key"}, // case-sensitive key
        {u"Yes", u" Evet"},         // the space after the brace is kept
        {u"Cancel", u"Cancel"},     // a line starting with a space never matches
        {u"Translated by:", u"Çeviren:"},
        {u"Translated by", u"Translated by"}, // a different key
        {u"a}b", u"b}c}"},                    // everything after the first "}" of the line
        {u"Save %s?", u"%s kaydedilsin mi?"},
        {u"No", u"Hayır"}, // the first of two lines with the same key
        {u"Missing", u"Missing"},
        {u"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Translate(language, c.english), c.expected);
}

} // namespace
