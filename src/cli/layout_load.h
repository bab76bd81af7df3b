// Loading a layout: each line of the file finds its window and puts it where the line says.
// The main window's "Load from File...", its memory slot and the command line all load
// through here.
#pragma once

#include "cli/window_source.h"
#include "inventory/desktop.h"
#include "inventory/geometry.h"
#include "layout/layout_csv.h"
#include "placement/apply.h"

#include <cstddef>
#include <string>
#include <vector>

namespace cli {

enum class LineOutcome {
    Skipped,            // the line has no title
    PlacedByTitle,      // a window bears the line's title
    PlacedAfterWaiting, // its program was started and its window placed once it appeared
    Started,            // its program was started; the line has no geometry to place
    StartedNoWindow,    // its program was started but showed no window in time
    NoGeometry,         // the window is there, but the line's numbers are not whole numbers
    NotFound,           // no window, and its program was not started
    Refused,            // the system does not let us move the window (higher rights)
};

// The words the command line reports an outcome with.
std::u16string OutcomeText(LineOutcome outcome);
bool IsPlaced(LineOutcome outcome);

struct LineReport {
    std::size_t line = 0; // 1-based line of the file
    std::u16string title; // the line's title
    LineOutcome outcome = LineOutcome::Skipped;
    friend bool operator==(const LineReport&, const LineReport&) = default;
};

struct LoadResult {
    std::vector<LineReport> lines;
    bool closing = false; // the program began closing: the lines after the last report are left
};

// Applies the lines in file order, each once with its title, executable and four numbers, as
// SimdiResizeEt does for a window found by its title. `current` is the program-wide record of
// the last measurement.
LoadResult LoadLayout(inventory::Desktop& desktop, WindowSource& windows,
                      inventory::WindowGeometry& current, const placement::ApplySettings& settings,
                      const std::vector<layout::LayoutRecord>& records);

} // namespace cli
