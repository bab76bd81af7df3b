/*
 * Applies layout records through SimdiResizeEt in file order and classifies each line as a
 * LineOutcome, looking the window up by title before the call and, after a start, again
 * afterwards. OutcomeText and IsPlaced give the command line words and a placed test for those
 * outcomes.
 */
#include "cli/layout_load.h"

#include "core/text.h"

namespace cli {

namespace {

// True only when all four fields parse as 32-bit whole numbers; any field that does not parse
// makes the line count as having no geometry.
bool HasGeometry(const layout::LayoutRecord& r) {
    return core::ParseInt32(r.left) && core::ParseInt32(r.top) && core::ParseInt32(r.width) &&
           core::ParseInt32(r.height);
}

} // namespace

std::u16string OutcomeText(LineOutcome outcome) {
    switch (outcome) {
    case LineOutcome::Skipped:
        return u"skipped (no title)";
    case LineOutcome::PlacedByTitle:
        return u"placed by title";
    case LineOutcome::PlacedAfterWaiting:
        return u"placed after waiting";
    case LineOutcome::Started:
        return u"started (no geometry to place)";
    case LineOutcome::StartedNoWindow:
        return u"started but no window";
    case LineOutcome::NoGeometry:
        return u"not placed (no geometry)";
    case LineOutcome::NotFound:
        return u"not found";
    case LineOutcome::Refused:
        return u"refused (runs with higher rights)";
    }
    // Reached only for a value outside the enumerators, which gets an empty text.
    return {};
}

bool IsPlaced(LineOutcome outcome) {
    return outcome == LineOutcome::PlacedByTitle || outcome == LineOutcome::PlacedAfterWaiting;
}

LoadResult LoadLayout(inventory::Desktop& desktop, WindowSource& windows,
                      inventory::WindowGeometry& current, const placement::ApplySettings& settings,
                      const std::vector<layout::LayoutRecord>& records) {
    LoadResult result;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const layout::LayoutRecord& record = records[i];
        LineReport report{i + 1, record.title, LineOutcome::Skipped};
        // No listed window has an empty title: such a line would move whatever untitled
        // window the system found first.
        if (record.title.empty()) {
            result.lines.push_back(report);
            continue;
        }
        const inventory::WindowHandle before = desktop.FindWindowByTitle(record.title);
        // Whether a start is expected: no window had the title before, the line names a file, and
        // the settings allow starting; this only chooses the outcome below.
        const bool starts =
            before == 0 && !record.filename.empty() && settings.runMissingApplication;
        // A refusing window is reported without calling SimdiResizeEt at all.
        if (before != 0 && windows.RefusesPlacement(before)) {
            report.outcome = LineOutcome::Refused;
            result.lines.push_back(report);
            continue;
        }
        // A false return stops the whole load with closing set; neither this line nor any after it
        // gets a report.
        if (!placement::SimdiResizeEt(desktop, current, settings, 0, record.title, record.filename,
                                      {record.left, record.top, record.width, record.height},
                                      false)) {
            result.closing = true;
            return result;
        }
        if (before != 0) {
            report.outcome =
                HasGeometry(record) ? LineOutcome::PlacedByTitle : LineOutcome::NoGeometry;
        } else if (!starts) {
            report.outcome = LineOutcome::NotFound;
        } else if (!HasGeometry(record)) {
            report.outcome = LineOutcome::Started;
        } else {
            // After a start with geometry, a second title lookup decides between placed after
            // waiting and started but no window.
            report.outcome = desktop.FindWindowByTitle(record.title) != 0
                                 ? LineOutcome::PlacedAfterWaiting
                                 : LineOutcome::StartedNoWindow;
        }
        result.lines.push_back(report);
    }
    return result;
}

} // namespace cli
