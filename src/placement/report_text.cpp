/*
 * Builds the one-line status reports. Each phrase is translated whole, its %1 and %2 places are
 * filled with counts or titles, and ReportTitle cuts titles to kReportTitleLength on one line.
 */
#include "placement/report_text.h"

#include "core/text.h"
#include "i18n/translate.h"

namespace placement {

namespace {

// A text per count: languages differ in how a count of one reads, so each is its own line of
// the language files.
std::u16string Counted(int count, std::u16string_view one, std::u16string_view many) {
    // The singular text holds no number, so nothing is filled into it.
    if (count == 1)
        return i18n::Translate(one);
    return core::FillIn(i18n::Translate(many), {core::IntToText(count)});
}

} // namespace

std::u16string ReportTitle(std::u16string_view title) {
    return core::OneLine(title, kReportTitleLength);
}

std::u16string RefusedText(const std::vector<std::u16string>& refusedTitles) {
    // Only a single refusal names its window. An empty list would read as 0 windows, but
    // AppliedText never passes one.
    if (refusedTitles.size() == 1)
        return core::FillIn(i18n::Translate(u"%1 refused: it runs with higher rights"),
                            {ReportTitle(refusedTitles.front())});
    return core::FillIn(i18n::Translate(u"%1 windows refused: they run with higher rights"),
                        {core::IntToText(static_cast<std::int64_t>(refusedTitles.size()))});
}

std::u16string AppliedText(const ApplySummary& summary,
                           const std::vector<std::u16string>& refusedTitles) {
    std::vector<std::u16string> parts;
    // A pass that only met refusals says so alone: "Applied to 0 windows" tells nothing more.
    if (summary.placed > 0 || refusedTitles.empty())
        parts.push_back(Counted(summary.placed, u"Applied to 1 window", u"Applied to %1 windows"));
    if (!refusedTitles.empty())
        parts.push_back(RefusedText(refusedTitles));
    if (summary.notFound > 0)
        parts.push_back(Counted(summary.notFound, u"1 window not found", u"%1 windows not found"));
    std::u16string line;
    for (const std::u16string& part : parts)
        line += (line.empty() ? u"" : u"; ") + part;
    return line;
}

std::u16string PresetAppliedText(int preset, std::u16string_view title) {
    return core::FillIn(i18n::Translate(u"Preset %1 applied to %2"),
                        {core::IntToText(preset), ReportTitle(title)});
}

std::u16string UndoneText(int putBack, bool anythingKept) {
    // With something kept but none put back, the report reads "0 windows put back".
    if (!anythingKept)
        return i18n::Translate(u"Nothing to undo");
    return Counted(putBack, u"Undid the last move: 1 window put back",
                   u"Undid the last move: %1 windows put back");
}

} // namespace placement
