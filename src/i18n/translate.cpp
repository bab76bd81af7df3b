/*
 * Indexes a language file's text so English interface strings can be looked up in it, and
 * translates through the program-wide language state. Each constructor stores the text and then
 * index() records the offset and key length of every line that begins with "{" and holds a "}",
 * sorted by key. Find binary-searches that index, and Translate falls back to the English text
 * whenever the lookup gives nothing usable.
 */
#include "i18n/translate.h"

#include "core/text.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace i18n {

LanguageText::LanguageText(std::u16string text) : text_(std::move(text)) {
    index();
}

LanguageText::LanguageText(std::initializer_list<std::u16string> lines) {
    for (const std::u16string& line : lines) {
        text_ += line;
        text_ += u'\n';
    }
    index();
}

void LanguageText::index() {
    // Offsets and key lengths are kept as 32-bit values, so text of 2^32 − 1 code units or more is
    // refused before anything is recorded.
    if (text_.size() >= std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("The language file is too large.");
    // Two passes: counting first keeps the index at its exact size.
    for (int pass = 0; pass < 2; ++pass) {
        std::size_t count = 0;
        for (const std::u16string_view line : core::Lines(text_)) {
            const std::size_t brace = line.find(u'}');
            // For "{OK}Bien" the brace is at 3, giving key length 2 ("OK"); lines such as "{OK" or
            // "x{OK}" are skipped.
            if (line.empty() || line.front() != u'{' || brace == std::u16string_view::npos)
                continue;
            if (pass == 1)
                byKey_.push_back({static_cast<std::uint32_t>(line.data() - text_.data()),
                                  static_cast<std::uint32_t>(brace - 1)});
            ++count;
        }
        if (pass == 0)
            byKey_.reserve(count);
    }
    // The tie on start keeps equal keys in file order, so Find meets the file's first such line
    // first.
    std::sort(byKey_.begin(), byKey_.end(), [this](const Keyed& a, const Keyed& b) {
        const int order = keyOf(a).compare(keyOf(b));
        return order != 0 ? order < 0 : a.start < b.start;
    });
}

std::u16string_view LanguageText::keyOf(const Keyed& line) const {
    return std::u16string_view(text_).substr(line.start + 1, line.keyLength);
}

std::u16string_view LanguageText::restOf(const Keyed& line) const {
    // Skips the "{", the key and its "}": for "{OK}Bien" at offset 0, from is 4 and the result is
    // "Bien", possibly empty.
    const std::size_t from = line.start + 1 + line.keyLength + 1;
    std::size_t end = from;
    while (end < text_.size() && !core::IsLineBreak(text_[end]))
        ++end;
    return std::u16string_view(text_).substr(from, end - from);
}

std::optional<std::u16string_view> LanguageText::Find(std::u16string_view key) const {
    // A line's key runs to its first "}": a key that holds one is found among the lines whose
    // key is its part before that brace.
    if (key.find_first_of(u"\r\n") != std::u16string_view::npos)
        return std::nullopt; // no line holds a line break
    const std::size_t brace = key.find(u'}');
    const std::u16string_view shortKey = key.substr(0, brace);
    auto it = std::lower_bound(
        byKey_.begin(), byKey_.end(), shortKey,
        [this](const Keyed& line, std::u16string_view wanted) { return keyOf(line) < wanted; });
    // For key "a}b" the search runs among lines keyed "a"; "{a}b}X" matches, while "{a}bc}" does
    // not, because no "}" follows "a}b".
    for (; it != byKey_.end() && keyOf(*it) == shortKey; ++it) {
        if (brace == std::u16string_view::npos)
            return restOf(*it);
        // The whole key and its closing brace must follow the "{".
        const std::u16string_view line = std::u16string_view(text_).substr(it->start + 1);
        if (line.size() > key.size() && line.substr(0, key.size()) == key &&
            line[key.size()] == u'}')
            return restOf(*it);
    }
    return std::nullopt;
}

LanguageState& CurrentLanguage() {
    static LanguageState state;
    return state;
}

std::u16string Translate(const LanguageState& language, std::u16string_view english) {
    if (language.CurrentLanguageFile.empty())
        return std::u16string(english);
    const std::optional<std::u16string_view> found = language.LanguageLines.Find(english);
    // An empty translation counts as none, so a line "{OK}" still shows "OK".
    return found && !found->empty() ? std::u16string(*found) : std::u16string(english);
}

std::u16string Translate(std::u16string_view english) {
    return Translate(CurrentLanguage(), english);
}

} // namespace i18n
