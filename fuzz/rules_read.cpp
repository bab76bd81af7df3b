// The rules reader on any file, and the title pattern against a plain reference matcher: a
// pattern and a title first (each ended by 0xEF), then the file.
#include "fuzz_input.h"
#include "core/fold_case.h"
#include "layout/rules.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The set of pattern positions reached, one title character at a time, each kept as a whole
// vector: slow and plain, with none of the word tricks of the real matcher.
bool ReferenceMatches(std::u16string_view pattern, std::u16string_view title) {
    const std::size_t m = pattern.size();
    const auto close = [&](std::vector<bool>& reached) {
        for (std::size_t j = 0; j < m; ++j)
            if (reached[j] && pattern[j] == u'*')
                reached[j + 1] = true;
    };
    std::vector<bool> reached(m + 1, false);
    reached[0] = true;
    close(reached);
    for (const char16_t c : title) {
        std::vector<bool> next(m + 1, false);
        for (std::size_t j = 0; j < m; ++j) {
            if (!reached[j])
                continue;
            const char16_t p = pattern[j];
            if (p == u'*')
                next[j] = true;
            else if (p == u'?' || core::FoldCase(p) == core::FoldCase(c))
                next[j + 1] = true;
        }
        close(next);
        reached = std::move(next);
    }
    return reached[m];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    // Longer than one machine word of positions, so that the carries between words are tried.
    const std::u16string pattern = fuzz::ConsumeText(input, 150);
    const std::u16string title = fuzz::ConsumeText(input, 200);
    fuzz::Check(layout::TitlePattern(pattern).Matches(title) == ReferenceMatches(pattern, title),
                "the pattern matches as the reference does");

    const std::string file = input.ConsumeRemainingBytesAsString();
    const layout::RulesFile rules = layout::ParseRules(file, &fuzz::Latin1);
    fuzz::Check(rules.rules.size() <= layout::kMaxRules, "no more rules than the bound");
    std::size_t lastLine = 0;
    for (const layout::Rule& rule : rules.rules) {
        fuzz::Check(!rule.titlePattern.empty() || !rule.exe.empty(), "a rule names a window");
        fuzz::Check(rule.titlePattern.size() <= layout::kMaxPatternLength, "a pattern's bound");
        fuzz::Check(rule.left || rule.top || rule.width || rule.height, "a rule places");
        fuzz::Check(rule.line > lastLine, "rules in the order of their lines");
        lastLine = rule.line;
    }
    return 0;
}
