#include "i18n/translate.h"

#include <gtest/gtest.h>

namespace {

using i18n::LanguageState;
using i18n::Translate;

LanguageState Loaded(std::initializer_list<std::u16string> lines) {
    return LanguageState{u"C:\\Languages\\Test.lang.txt", i18n::LanguageText(lines)};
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

// A file of millions of lines is held as its text and one small entry per keyed line, and a
// text that no line translates is found missing by a search, not a pass over every line.
TEST(Translate, ALargeFileIsReadOnceAndLookedUpBySearch) {
    std::u16string text(8u << 20, u'\n');
    text += u"{Yes}Evet\n{a}b}c\n";
    for (int i = 0; i < 100000; ++i)
        text += u"{Key " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) + u"}x\n";
    LanguageState language{u"C:\\Languages\\Big.lang.txt", i18n::LanguageText(std::move(text))};
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(Translate(language, u"Not in the file"), u"Not in the file");
    EXPECT_EQ(Translate(language, u"Yes"), u"Evet");
    EXPECT_EQ(Translate(language, u"a}b"), u"b}c");
    EXPECT_EQ(Translate(language, u"Key C"), u"x");
}

} // namespace
