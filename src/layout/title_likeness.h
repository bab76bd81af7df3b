// How alike two window titles are, for finding a window whose title has changed since a layout
// was saved (a browser's tab, an editor's file name, a folder window's path).
#pragma once

#include <string_view>

namespace layout {

// 2 * L / (length of a + length of b), where L is the length of the longest common subsequence
// of the two titles with ASCII letters folded to one case: 1 for equal titles, 0 for titles
// without a character in common. "Report 1 - Editor" and "Report 2 - Editor" give 16/17 (0.94);
// "notes.txt - Notepad" and "Untitled - Notepad" give 26/37 (0.70). Only the first kLikenessChars
// characters of each title count, which bounds the cost of one comparison.
double TitleLikeness(std::u16string_view a, std::u16string_view b);

inline constexpr std::size_t kLikenessChars = 256;

// The least likeness that counts: at least half of the two titles' characters line up in
// order. Below it a window of the same program is taken for a different document.
inline constexpr double kMinLikeness = 0.5;

} // namespace layout
