#include "layout/layout_load.h"

#include "layout/title_likeness.h"
#include "core/text.h"

namespace layout {

namespace {

bool HasGeometry(const layout::LayoutRecord& r) {
    return core::ParseInt32(r.left) && core::ParseInt32(r.top) && core::ParseInt32(r.width) &&
           core::ParseInt32(r.height);
}

// As the system's lookup by title compares.
std::u16string FoldedTitle(std::u16string_view title) {
    std::u16string folded(title);
    for (char16_t& c : folded)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    return folded;
}

bool SameTitle(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && FoldedTitle(a) == FoldedTitle(b);
}

// False only where the system's lookup by title cannot match the two: another length, or ASCII
// characters that differ in more than letter case. (Beyond ASCII the system's case rules differ
// from ours, so such characters may match.)
bool MayBeSameTitle(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char16_t x = a[i];
        const char16_t y = b[i];
        if (x < 0x80 && y < 0x80 && x != y && FoldedTitle({&x, 1}) != FoldedTitle({&y, 1}))
            return false;
    }
    return true;
}

std::u16string_view FileNameOf(std::u16string_view path) {
    const auto slash = path.find_last_of(u"\\/");
    return slash == path.npos ? path : path.substr(slash + 1);
}

placement::GeometryText GeometryOf(const layout::LayoutRecord& r) {
    return {r.left, r.top, r.width, r.height};
}

} // namespace

bool SameExecutable(std::u16string_view exePath, std::u16string_view wanted) {
    if (wanted.empty())
        return false;
    if (wanted.find_first_of(u"\\/") == wanted.npos)
        return core::EqualsIgnoringCase(FileNameOf(exePath), wanted);
    return core::EqualsIgnoringCase(exePath, wanted);
}

std::u16string OutcomeText(LineOutcome outcome) {
    switch (outcome) {
    case LineOutcome::Skipped:
        return u"skipped (no title)";
    case LineOutcome::PlacedByTitle:
        return u"placed by title";
    case LineOutcome::PlacedByProgram:
        return u"placed by program";
    case LineOutcome::PlacedAfterWaiting:
        return u"placed after waiting";
    case LineOutcome::Watching:
        return u"waiting for its window";
    case LineOutcome::Started:
        return u"started (no geometry to place)";
    case LineOutcome::StartedNoWindow:
        return u"started but no window";
    case LineOutcome::NotStarted:
        return u"could not be started";
    case LineOutcome::NoGeometry:
        return u"not placed (no geometry)";
    case LineOutcome::NotFound:
        return u"not found";
    case LineOutcome::Refused:
        return u"refused (runs with higher rights)";
    }
    return {};
}

bool IsPlaced(LineOutcome outcome) {
    return outcome == LineOutcome::PlacedByTitle || outcome == LineOutcome::PlacedByProgram ||
           outcome == LineOutcome::PlacedAfterWaiting;
}

LayoutLoad::LayoutLoad(inventory::Desktop& desktop, inventory::ListedWindows& windows,
                       inventory::WindowGeometry& current, LoadSettings settings,
                       core::MonotonicClock nowMs)
    : desktop_(desktop), windows_(windows), current_(current), settings_(settings),
      nowMs_(std::move(nowMs)) {}

const std::vector<inventory::ListedWindow>& LayoutLoad::listing() {
    if (!listedValid_) {
        listed_ = windows_.List();
        listedValid_ = true;
        byTitle_.clear();
    }
    return listed_;
}

bool LayoutLoad::foundByTitle(const inventory::ListedWindow& window) {
    // The window a line finds by its exact title is that line's, also before its turn. Only
    // that one: another window that bears the same title is free for a line of its program.
    for (const layout::LayoutRecord& r : records_) {
        if (r.title.empty() || !MayBeSameTitle(r.title, window.title))
            continue;
        auto known = byTitle_.find(r.title);
        if (known == byTitle_.end())
            known = byTitle_.emplace(r.title, desktop_.FindWindowByTitle(r.title)).first;
        if (known->second == window.handle)
            return true;
    }
    return false;
}

inventory::WindowHandle
LayoutLoad::unclaimedWithTitle(const std::vector<inventory::ListedWindow>& listed,
                               std::u16string_view title) const {
    for (const inventory::ListedWindow& w : listed)
        if (!claimed_.count(w.handle) && SameTitle(w.title, title))
            return w.handle;
    return 0;
}

inventory::WindowHandle
LayoutLoad::findByProgram(const layout::LayoutRecord& record,
                          const std::vector<inventory::ListedWindow>& listed) {
    if (record.filename.empty())
        return 0;
    inventory::WindowHandle best = 0;
    double bestLikeness = kMinLikeness;
    for (const inventory::ListedWindow& w : listed) {
        if (claimed_.count(w.handle) || !SameExecutable(w.exePath, record.filename))
            continue;
        const double likeness = TitleLikeness(w.title, record.title);
        // A window that a line finds by its title is not a candidate; asked last, as it may
        // ask the system.
        if ((likeness > bestLikeness || (best == 0 && likeness >= bestLikeness)) &&
            !foundByTitle(w)) {
            best = w.handle;
            bestLikeness = likeness;
        }
    }
    return best;
}

bool LayoutLoad::place(inventory::WindowHandle window, const layout::LayoutRecord& record,
                       bool twice) {
    claimed_.insert(window);
    if (!twice)
        return placement::SimdiResizeEt(desktop_, current_, settings_.apply, window, record.title,
                                        u"", GeometryOf(record), false);
    bool going = true;
    placement::ApplySettings settings = settings_.apply;
    settings.runMissingApplication = false;
    placement::ApplyDimensions(desktop_, current_, settings, {{window, record.title, u""}},
                               GeometryOf(record), [&] { going = !ended_; });
    // ApplyDimensions stops by itself when the program is closing.
    return going && desktop_.ProcessMessages();
}

bool LayoutLoad::Run(const std::vector<layout::LayoutRecord>& records) {
    records_ = records;
    lines_.clear();

    for (std::size_t i = 0; i < records_.size(); ++i) {
        const layout::LayoutRecord& record = records_[i];
        lines_.push_back({i + 1, record.title, LineOutcome::Skipped, u""});
        LineReport& report = lines_.back();
        // No listed window has an empty title: such a line would move whatever untitled
        // window the system found first.
        if (record.title.empty())
            continue;

        inventory::WindowHandle exact = desktop_.FindWindowByTitle(record.title);
        // Where several windows bear the title and an earlier line placed the one the system
        // names, this line takes another of them rather than moving that one again. Without the
        // lookup by program a line finds only what the system names, as it always did.
        inventory::WindowHandle handle = 0;
        if (exact != 0 && settings_.findByProgram && claimed_.count(exact)) {
            handle = unclaimedWithTitle(listing(), record.title);
            if (handle != 0)
                exact = handle;
        }
        if (exact != 0) {
            if (windows_.source().RefusesPlacement(exact)) {
                report.outcome = LineOutcome::Refused;
                continue;
            }
            claimed_.insert(exact);
            // By its handle: the window this line found, while it is one.
            if (!placement::SimdiResizeEt(desktop_, current_, settings_.apply, exact, record.title,
                                          record.filename, GeometryOf(record), false))
                return false;
            report.outcome =
                HasGeometry(record) ? LineOutcome::PlacedByTitle : LineOutcome::NoGeometry;
            continue;
        }

        if (settings_.findByProgram) {
            if (const auto window = findByProgram(record, listing())) {
                for (const inventory::ListedWindow& w : listed_)
                    if (w.handle == window)
                        report.found = w.title;
                if (windows_.source().RefusesPlacement(window)) {
                    report.outcome = LineOutcome::Refused;
                    continue;
                }
                if (!place(window, record, false))
                    return false;
                report.outcome =
                    HasGeometry(record) ? LineOutcome::PlacedByProgram : LineOutcome::NoGeometry;
                continue;
            }
        }

        const bool starts = !record.filename.empty() && settings_.apply.runMissingApplication;
        if (!starts) {
            report.outcome = LineOutcome::NotFound;
            continue;
        }
        if (!settings_.findByProgram) {
            // The one look after 500 ms of SimdiResizeEt.
            if (!placement::SimdiResizeEt(desktop_, current_, settings_.apply, 0, record.title,
                                          record.filename, GeometryOf(record), false))
                return false;
            if (!HasGeometry(record))
                report.outcome = LineOutcome::Started;
            else
                report.outcome = desktop_.FindWindowByTitle(record.title) != 0
                                     ? LineOutcome::PlacedAfterWaiting
                                     : LineOutcome::StartedNoWindow;
            continue;
        }
        if (!desktop_.StartProgram(record.filename)) {
            report.outcome = LineOutcome::NotStarted; // nothing to wait for
            continue;
        }
        if (!HasGeometry(record) || ended_) {
            report.outcome = ended_ ? LineOutcome::StartedNoWindow : LineOutcome::Started;
            continue;
        }
        report.outcome = LineOutcome::Watching;
        watches_.push_back({i, nowMs_() + settings_.watchMs});
    }
    return true;
}

bool LayoutLoad::Tick() {
    if (watches_.empty() || ended_)
        return true;
    listedValid_ = false;
    const std::vector<inventory::ListedWindow> listed = listing();
    const std::int64_t now = nowMs_();
    // A copy: placing lets messages run, and a second load may end this one meanwhile.
    const std::vector<Watch> watches = watches_;
    for (const Watch& watch : watches) {
        if (ended_)
            return true;
        const layout::LayoutRecord& record = records_[watch.index];
        LineReport& report = lines_[watch.index];
        // A window has appeared once it is listed (visible): a program may create its window
        // hidden long before it shows it, and place it itself on showing.
        // A window an earlier line has placed is that line's, also when two started copies
        // of one program show windows of one title.
        inventory::WindowHandle window = unclaimedWithTitle(listed, record.title);
        if (window == 0)
            window = findByProgram(record, listed);
        if (window == 0) {
            if (now < watch.deadlineMs)
                continue;
            report.outcome = LineOutcome::StartedNoWindow;
        } else if (windows_.source().RefusesPlacement(window)) {
            report.outcome = LineOutcome::Refused;
        } else {
            report.outcome = LineOutcome::PlacedAfterWaiting;
            for (const inventory::ListedWindow& w : listed)
                if (w.handle == window && w.title != record.title)
                    report.found = w.title;
            std::erase_if(watches_, [&](const Watch& w) { return w.index == watch.index; });
            if (!place(window, record, true))
                return false;
            continue;
        }
        std::erase_if(watches_, [&](const Watch& w) { return w.index == watch.index; });
    }
    return true;
}

void LayoutLoad::End() {
    ended_ = true;
    for (const Watch& watch : watches_)
        lines_[watch.index].outcome = LineOutcome::StartedNoWindow;
    watches_.clear();
}

std::vector<LineReport> LoadLayoutAndWait(inventory::Desktop& desktop,
                                          inventory::ListedWindows& windows,
                                          inventory::WindowGeometry& current,
                                          const LoadSettings& settings,
                                          const std::vector<layout::LayoutRecord>& records,
                                          const core::MonotonicClock& nowMs, bool* closing) {
    LayoutLoad load(desktop, windows, current, settings, nowMs);
    bool going = load.Run(records);
    while (going && load.Watching())
        going = desktop.Wait(LayoutLoad::kTickMs) && load.Tick();
    if (closing)
        *closing = !going;
    load.End();
    return load.Lines();
}

} // namespace layout
