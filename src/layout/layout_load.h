// Loading a layout: each line of the file finds its window and puts it where the line says.
// The main window's "Load from File...", its memory slot and the command line all load
// through here.
//
// How a line finds its window, in file order:
// 1. The window that bears the line's title (the system's lookup by title, letter case
//    ignored), as always; when an earlier line placed that one, another listed window that
//    bears the title, if any.
// 2. With "Find Windows by Program", when no window bears the title: among the listed windows
//    of the line's executable (the same full path, letter case ignored, or the same file name
//    when the line holds only a file name) the one whose title is most like the line's
//    (TitleLikeness, at least kMinLikeness; the first listed wins a tie). A window that an
//    earlier line of the load placed, or that a line of the file finds by its title, is left
//    to that line.
// 3. When neither finds one and "Run Missing Application" allows it, the line's program is
//    started, once. Without "Find Windows by Program" the load waits 500 ms and looks for the
//    title once, as SimdiResizeEt does. With it, the line is watched: every kTickMs the load
//    looks again among the listed (visible) windows, by title (letter case ignored) and by 2,
//    until the window appears, which is then placed twice as "Apply"
//    does (programs that restore their own position after showing undo the first), or until
//    the watch time has passed. Watching never holds up the later lines.
#pragma once

#include "core/clock.h"
#include "inventory/desktop.h"
#include "inventory/geometry.h"
#include "inventory/listed_windows.h"
#include "layout/layout_csv.h"
#include "placement/apply.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace layout {

enum class LineOutcome {
    Skipped,            // the line has no title
    PlacedByTitle,      // a window bears the line's title
    PlacedByProgram,    // a window of the line's program with a title like the line's
    PlacedAfterWaiting, // its program was started and its window placed once it appeared
    Watching,           // its program was started; the load is still looking for its window
    Started,            // its program was started; the line has no geometry to place
    StartedNoWindow,    // its program was started but showed no window in time
    NotStarted,         // its program could not be started (no such file, say)
    NoGeometry,         // the window is there, but the line's numbers are not whole numbers
    NotFound,           // no window, and its program was not started
    Refused,            // the system does not let us move the window (higher rights)
};

// Whether a window's executable is the one named: letter case ignored, and by file name alone
// when `wanted` holds no folder.
bool SameExecutable(std::u16string_view exePath, std::u16string_view wanted);

// The words the command line reports an outcome with.
std::u16string OutcomeText(LineOutcome outcome);
bool IsPlaced(LineOutcome outcome);

struct LineReport {
    std::size_t line = 0; // 1-based line of the file
    std::u16string title; // the line's title
    LineOutcome outcome = LineOutcome::Skipped;
    std::u16string found; // the title of the window placed, when it is not the line's
    friend bool operator==(const LineReport&, const LineReport&) = default;
};

// What a load takes from the settings; the program fills it from its settings (the model's
// defaults where the file says nothing).
struct LoadSettings {
    placement::ApplySettings apply;
    bool findByProgram; // "Find Windows by Program"
    int watchMs;        // how long a started program's window is waited for
};

class LayoutLoad {
public:
    // How often watched lines look for their windows.
    static constexpr int kTickMs = 250;

    // `current` is the program-wide record of the last measurement; `nowMs` a steady clock.
    LayoutLoad(inventory::Desktop& desktop, inventory::ListedWindows& windows,
               inventory::WindowGeometry& current, LoadSettings settings,
               core::MonotonicClock nowMs);

    // Handles every line once, in file order. False when the program began closing during a
    // wait: the lines after the last report are left.
    bool Run(const std::vector<layout::LayoutRecord>& records);
    // Looks once for the watched lines' windows, places those that appeared and ends the
    // watches whose time has passed. False when the program is closing.
    bool Tick();
    bool Watching() const { return !watches_.empty(); }
    // Ends every watch now (a second load, or the program's end): those lines stay
    // "started but no window", and nothing more is placed.
    void End();

    const std::vector<LineReport>& Lines() const { return lines_; }

private:
    struct Watch {
        std::size_t index; // into records_ and lines_
        std::int64_t deadlineMs;
    };
    // The line's window by the program rule, or 0.
    inventory::WindowHandle findByProgram(const layout::LayoutRecord& record,
                                          const std::vector<inventory::ListedWindow>& listed);
    // The first listed window of the title that no line has placed yet, or 0.
    inventory::WindowHandle unclaimedWithTitle(const std::vector<inventory::ListedWindow>& listed,
                                               std::u16string_view title) const;
    // Whether a line of the file finds the window by its title (the system's lookup), as of
    // the listing. Only the lines whose titles can match the window's are looked up, each
    // once per listing.
    bool foundByTitle(const inventory::ListedWindow& window);
    const std::vector<inventory::ListedWindow>& listing();
    bool place(inventory::WindowHandle window, const layout::LayoutRecord& record, bool twice);

    inventory::Desktop& desktop_;
    inventory::ListedWindows& windows_;
    inventory::WindowGeometry& current_;
    LoadSettings settings_;
    core::MonotonicClock nowMs_;

    std::vector<layout::LayoutRecord> records_;
    std::vector<LineReport> lines_;
    std::vector<Watch> watches_;
    std::set<inventory::WindowHandle> claimed_; // placed by a line of this load
    // The system's lookup of a line's title, as of the listing.
    std::unordered_map<std::u16string, inventory::WindowHandle> byTitle_;
    std::vector<inventory::ListedWindow> listed_;
    bool listedValid_ = false;
    bool ended_ = false;
};

// The whole load with nothing watched beyond it: Run, then ticks with the desktop's waits until
// every watch has ended. For the command line, which reports when all is done.
std::vector<LineReport>
LoadLayoutAndWait(inventory::Desktop& desktop, inventory::ListedWindows& windows,
                  inventory::WindowGeometry& current, const LoadSettings& settings,
                  const std::vector<layout::LayoutRecord>& records,
                  const core::MonotonicClock& nowMs, bool* closing = nullptr);

} // namespace layout
