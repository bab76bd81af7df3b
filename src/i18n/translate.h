// Translation lookup: the English user-interface text is the key into the loaded language.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace i18n {

// A language file's lines as the lookups read them: only lines that begin with "{" and hold a
// "}" can answer one. The text is kept once, with the place of each such line ordered by its
// key, so that a file of millions of lines costs a few times its size and a lookup that finds
// nothing costs a search, not a pass over the file.
class LanguageText {
public:
    LanguageText() = default;
    // Lines end at CR LF, CR or LF; nothing is trimmed or unescaped.
    explicit LanguageText(std::u16string text);
    LanguageText(std::initializer_list<std::u16string> lines);

    // No line can answer a lookup.
    bool empty() const { return byKey_.empty(); }

    // What follows the first "}" of the first line that begins with "{" + key + "}", even when
    // that is nothing; none when no line begins so.
    std::optional<std::u16string_view> Find(std::u16string_view key) const;

private:
    struct Keyed {
        std::uint32_t start;     // the "{"
        std::uint32_t keyLength; // up to the line's first "}"
    };
    std::u16string_view keyOf(const Keyed& line) const;
    std::u16string_view restOf(const Keyed& line) const;
    void index();

    std::u16string text_;
    std::vector<Keyed> byKey_; // by key, then in file order
};

struct LanguageState {
    std::u16string CurrentLanguageFile; // empty while no language file is loaded
    LanguageText LanguageLines;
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
