/*
 * Scores two titles by the length of their longest common subsequence, found with two rolling rows
 * of the dynamic-programming table.
 */
#include "layout/title_likeness.h"

#include <algorithm>
#include <vector>

namespace layout {

namespace {

// Only ASCII A to Z are folded; other letters compare exactly.
char16_t Fold(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

} // namespace

double TitleLikeness(std::u16string_view a, std::u16string_view b) {
    a = a.substr(0, std::min(a.size(), kLikenessChars));
    b = b.substr(0, std::min(b.size(), kLikenessChars));
    // Two empty titles count as equal, which also avoids dividing by zero. One empty title gives
    // 0.
    if (a.empty() && b.empty())
        return 1.0;
    // One row of the longest-common-subsequence table at a time.
    std::vector<unsigned> previous(b.size() + 1, 0), row(b.size() + 1, 0);
    for (char16_t ca : a) {
        const char16_t fa = Fold(ca);
        for (std::size_t j = 1; j <= b.size(); ++j)
            row[j] = fa == Fold(b[j - 1]) ? previous[j - 1] + 1 : std::max(previous[j], row[j - 1]);
        std::swap(previous, row);
    }
    return 2.0 * previous[b.size()] / static_cast<double>(a.size() + b.size());
}

} // namespace layout
