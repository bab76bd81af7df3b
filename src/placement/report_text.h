// The one-line reports of what the placements did, in the user's language. A window title in a
// report is another program's text: it is shown as one plain line of bounded length.
#pragma once

#include "placement/apply.h"

#include <string>
#include <string_view>
#include <vector>

namespace placement {

// The longest window title a report shows.
inline constexpr std::size_t kReportTitleLength = 60;

// A window title as a report shows it.
std::u16string ReportTitle(std::u16string_view title);

// "Applied to 3 windows", with the windows the system would not let us move ("Notepad refused:
// it runs with higher rights") and the rows whose window was found nowhere.
std::u16string AppliedText(const ApplySummary& summary,
                           const std::vector<std::u16string>& refusedTitles);

// "Notepad refused: it runs with higher rights"; several: "3 windows refused: ...".
std::u16string RefusedText(const std::vector<std::u16string>& refusedTitles);

// "Preset 2 applied to Untitled - Notepad".
std::u16string PresetAppliedText(int preset, std::u16string_view title);

// "Undid the last move: 2 windows put back"; "Nothing to undo" when nothing was kept.
std::u16string UndoneText(int putBack, bool anythingKept);

} // namespace placement
