/*
 * Checks two things against fakes. First, how titles are scored for likeness. Second, how a layout
 * load matches its lines to windows: by exact title first, then by the most alike window of the
 * same program, and otherwise by starting the program and watching for its window. The Load
 * fixture joins a fake desktop, the window list built over it, and settings with program starting
 * switched on. It runs the load and then calls Tick once per kTickMs of fake waiting, for as long
 * as Watching holds, so time advances only through the desktop's waitedMs. Results are read from
 * the per-line reports, the fake's placement and start logs, and whether each window ended at
 * kSaved.
 */
#include "app/layout_settings.h"
#include "layout/layout_load.h"
#include "layout/title_likeness.h"
#include "core/text.h"
#include "fake/fake_desktop.h"
#include "fake/fake_window_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

namespace {

using fake::FakeDesktop;
using fake::FakeWindowSource;
using inventory::Rect;
using inventory::WindowHandle;
using layout::LayoutRecord;
using layout::LineOutcome;
using layout::LineReport;

// Each expected value is twice the number of characters the two titles share in order, over their
// summed lengths. For example, "Report 1 - Editor" and "Report 2 - Editor" share 16 of their 17
// characters, giving 32/34. "Settings" and "Report 1 - Editor" share only three, giving 6/(8+17).
// Two empty titles count as fully alike.
TEST(TitleLikeness, MeasuresCharactersInOrderLetterCaseIgnored) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        double expected;
    };
    const Case cases[] = {
        {u"Report 1 - Editor", u"Report 2 - Editor", 32.0 / 34},
        {u"notes.txt - Notepad", u"Untitled - Notepad", 26.0 / 37},
        {u"INBOX - Mail", u"inbox - mail", 1.0},
        {u"abc", u"xyz", 0.0},
        {u"", u"abc", 0.0},
        {u"", u"", 1.0},
        {u"Settings", u"Report 1 - Editor", 6.0 / 25},
    };
    for (const Case& c : cases) {
        // Each pair is also scored in reverse order, because the score must not depend on which
        // title comes first.
        EXPECT_DOUBLE_EQ(layout::TitleLikeness(c.a, c.b), c.expected) << core::EncodeUtf8(c.a);
        EXPECT_DOUBLE_EQ(layout::TitleLikeness(c.b, c.a), c.expected) << "symmetric";
    }
    // Only the first characters count: titles that differ beyond them are alike.
    const std::u16string head(layout::kLikenessChars, u'x');
    // The shared head is kLikenessChars long, so the different tails fall past the compared
    // prefix.
    EXPECT_DOUBLE_EQ(layout::TitleLikeness(head + u"aaaa", head + u"bbbbbbbb"), 1.0);
}

// Line() writes left 10, top 20, width 300 and height 200. A Rect holds left, top, right and
// bottom, so the window's place is 10+300 = 310 by 20+200 = 220.
constexpr Rect kSaved{10, 20, 310, 220}; // where every line of these layouts puts its window
// Every window starts here, so IsPlaced tells windows that were moved apart from windows left
// alone.
constexpr Rect kElsewhere{500, 400, 600, 480};
constexpr char16_t kEd[] = u"C:\\Apps\\ed.exe";

LayoutRecord Line(std::u16string title, std::u16string exe) {
    return {std::move(title), std::move(exe), u"10", u"20", u"300", u"200"};
}

// A desktop, a layout and the load, with the watch driven as the window's timer drives it.
struct Load {
    // The window source wraps the desktop so that a test can mark windows as refused, and the
    // window list reads through it.
    FakeDesktop desktop;
    FakeWindowSource source{desktop};
    inventory::ListedWindows windows{source};
    inventory::WindowGeometry current;
    // Starts from the defaults that an empty settings input gives. Tests then change single fields
    // before calling Run.
    layout::LoadSettings settings = app::LoadSettingsFrom({});
    std::map<std::u16string, WindowHandle> named;
    std::vector<int> placedAtMs; // waited time of each placement, in order

    // Without this switch, lines with no window would not start their program, and the watch cases
    // would have nothing to wait for.
    Load() { settings.apply.runMissingApplication = true; }

    // Records each window under its title for IsPlaced. A second window with the same title
    // replaces the first in named, so tests with shared titles keep the handles themselves.
    WindowHandle Add(std::u16string title, std::u16string exe = kEd) {
        const auto handle = desktop.Add(title, kElsewhere);
        desktop.Get(handle).exe = std::move(exe);
        named[title] = handle;
        return handle;
    }
    bool IsPlaced(const std::u16string& title) {
        return desktop.Get(named.at(title)).rect == kSaved;
    }
    std::vector<LineReport> Run(const std::vector<LayoutRecord>& records,
                                layout::LayoutLoad** keep = nullptr) {
        // The load's clock is the fake desktop's waited time, so a watch deadline passes only when
        // the test calls Wait.
        layout::LayoutLoad load(desktop, windows, current, settings,
                                [this] { return static_cast<std::int64_t>(desktop.waitedMs()); });
        if (keep)
            *keep = &load;
        // Run places what it can at once. If it leaves windows to watch for, the loop ticks until
        // the watch is over, either because every window was found or because the watch time ran
        // out.
        EXPECT_TRUE(load.Run(records));
        while (load.Watching()) {
            desktop.Wait(layout::LayoutLoad::kTickMs);
            EXPECT_TRUE(load.Tick());
        }
        return load.Lines();
    }
};

std::vector<LineOutcome> Outcomes(const std::vector<LineReport>& lines) {
    std::vector<LineOutcome> outcomes;
    for (const LineReport& l : lines)
        outcomes.push_back(l.outcome);
    return outcomes;
}

TEST(LayoutLoad, FindsWindowsByTitleThenByProgram) {
    struct Case {
        const char* name;
        bool findByProgram;
        // A title written as "other: X" adds window X owned by other.exe. Every other title is
        // owned by kEd.
        std::vector<std::u16string> windows; // all of ed.exe unless named "other:"
        std::vector<LayoutRecord> lines;
        std::vector<LineOutcome> outcomes;
        std::vector<std::u16string> found;  // per line
        std::vector<std::u16string> placed; // windows at the saved place afterwards
    };
    using enum LineOutcome;
    // The found field is empty for lines placed by exact title, and it names the matched window
    // only when the window was found by program or after waiting.
    const Case cases[] = {
        {"exact title present",
         true,
         {u"Report 1 - Ed"},
         {Line(u"Report 1 - Ed", kEd)},
         {PlacedByTitle},
         {u""},
         {u"Report 1 - Ed"}},
        {"title changed, one window of that program",
         true,
         {u"Report 2 - Ed"},
         {Line(u"Report 1 - Ed", kEd)},
         {PlacedByProgram},
         {u"Report 2 - Ed"},
         {u"Report 2 - Ed"}},
        {"the bare file name in the line",
         true,
         {u"Report 2 - Ed"},
         {Line(u"Report 1 - Ed", u"ED.EXE")},
         {PlacedByProgram},
         {u"Report 2 - Ed"},
         {u"Report 2 - Ed"}},
        {"two windows, two lines: each its likelier own",
         true,
         {u"Notes B2 - Ed", u"Report A2 - Ed"},
         {Line(u"Report A - Ed", kEd), Line(u"Notes B - Ed", kEd)},
         {PlacedByProgram, PlacedByProgram},
         {u"Report A2 - Ed", u"Notes B2 - Ed"},
         {u"Notes B2 - Ed", u"Report A2 - Ed"}},
        {"the first line claims first",
         true,
         {u"Report 9 - Ed"},
         {Line(u"Report 1 - Ed", kEd), Line(u"Report 2 - Ed", kEd)},
         {PlacedByProgram, StartedNoWindow},
         {u"Report 9 - Ed", u""},
         {u"Report 9 - Ed"}},
        {"a line whose program has no window",
         true,
         {u"other: Report 2 - Ed"},
         {Line(u"Report 1 - Ed", u"C:\\Apps\\gone.exe")},
         {StartedNoWindow},
         {u""},
         {}},
        {"too unlike: the program is started instead",
         true,
         {u"Settings"},
         {Line(u"Report 1 - Ed", kEd)},
         {StartedNoWindow},
         {u""},
         {}},
        {"exact title and a same-program window: the exact one wins",
         true,
         {u"Report 2 - Ed", u"Report 1 - Ed"},
         {Line(u"Report 1 - Ed", kEd)},
         {PlacedByTitle},
         {u""},
         {u"Report 1 - Ed"}},
        {"a window another line finds by title is left to it",
         true,
         {u"Report 2 - Ed", u"Report 3 - Ed"},
         {Line(u"Report 1 - Ed", kEd), Line(u"Report 2 - Ed", kEd)},
         {PlacedByProgram, PlacedByTitle},
         {u"Report 3 - Ed", u""},
         {u"Report 2 - Ed", u"Report 3 - Ed"}},
        {"the switch off: the program is started, as before",
         false,
         {u"Report 2 - Ed"},
         {Line(u"Report 1 - Ed", kEd)},
         {StartedNoWindow},
         {u""},
         {}},
    };
    // Each case gets a fresh fixture, so no window or placement carries over from one case to the
    // next.
    for (const Case& c : cases) {
        Load load;
        load.settings.findByProgram = c.findByProgram;
        for (const std::u16string& w : c.windows) {
            // The prefix "other: " is seven characters long, which is why the title is taken from
            // substr(7).
            if (w.starts_with(u"other: "))
                load.Add(w.substr(7), u"C:\\Apps\\other.exe");
            else
                load.Add(w);
        }
        const std::vector<LineReport> lines = load.Run(c.lines);
        EXPECT_EQ(Outcomes(lines), c.outcomes) << c.name;
        for (std::size_t i = 0; i < lines.size() && i < c.found.size(); ++i)
            EXPECT_EQ(lines[i].found, c.found[i]) << c.name << " line " << i + 1;
        // Checks every window the case added, both ways: the listed windows must be at kSaved and
        // all others must stay at kElsewhere.
        for (const auto& [title, handle] : load.named) {
            const bool expected =
                std::find(c.placed.begin(), c.placed.end(), title) != c.placed.end();
            EXPECT_EQ(load.IsPlaced(title), expected) << c.name << ": " << core::EncodeUtf8(title);
        }
    }
}

// Several windows that bear one title: each is placed once, by a line of its title or, when
// the system names only one of them, by a line of its program.
TEST(LayoutLoad, WindowsThatShareATitleAreEachPlacedOnce) {
    // Both windows are titled "Untitled - Ed". The fake desktop's title lookup returns only one of
    // them, so the second window can be reached only by program.
    struct Case {
        const char* name;
        std::vector<LayoutRecord> lines;
        std::vector<LineOutcome> outcomes;
    };
    using enum LineOutcome;
    const Case cases[] = {
        {"two lines of that title",
         {Line(u"Untitled - Ed", kEd), Line(u"Untitled - Ed", kEd)},
         {PlacedByTitle, PlacedByTitle}},
        {"a line of an older title before the line of that title",
         {Line(u"notes.txt - Ed", kEd), Line(u"Untitled - Ed", kEd)},
         {PlacedByProgram, PlacedByTitle}},
    };
    for (const Case& c : cases) {
        Load load;
        load.settings.findByProgram = true;
        // Their handles are kept apart from named, because the second Add overwrites the map entry
        // of the first.
        const WindowHandle a = load.Add(u"Untitled - Ed");
        const WindowHandle b = load.Add(u"Untitled - Ed");
        const std::vector<LineReport> lines = load.Run(c.lines);
        EXPECT_EQ(Outcomes(lines), c.outcomes) << c.name;
        EXPECT_EQ(load.desktop.Get(a).rect, kSaved) << c.name;
        EXPECT_EQ(load.desktop.Get(b).rect, kSaved) << c.name;
    }

    // Without the lookup by program both lines act on the window the system names, the last
    // line winning, and the other keeps its place.
    Load load;
    // Turning the switch off isolates the title lookup: both lines can reach only the window that
    // the desktop names.
    load.settings.findByProgram = false;
    const WindowHandle a = load.Add(u"Untitled - Ed");
    const WindowHandle b = load.Add(u"Untitled - Ed");
    // The last line moves the left edge to 50, which shows which line's placement came last.
    LayoutRecord last = Line(u"Untitled - Ed", kEd);
    last.left = u"50";
    const std::vector<LineReport> lines = load.Run({Line(u"Untitled - Ed", kEd), last});
    EXPECT_EQ(Outcomes(lines),
              (std::vector<LineOutcome>{LineOutcome::PlacedByTitle, LineOutcome::PlacedByTitle}));
    const WindowHandle named = load.desktop.FindWindowByTitle(u"Untitled - Ed");
    const WindowHandle other = named == a ? b : a;
    EXPECT_EQ(load.desktop.Get(named).rect.left, 50);
    EXPECT_EQ(load.desktop.Get(other).rect, kElsewhere);
}

TEST(LayoutLoad, AProgramThatCannotBeStartedIsSaidSoAndNotWaitedFor) {
    Load load;
    load.settings.findByProgram = true;
    // Starting gone.exe fails in the fake, so its line ends as NotStarted rather than being added
    // to the watch.
    load.desktop.unstartable.insert(u"C:\\Apps\\gone.exe");
    load.Add(u"Here");
    const std::vector<LineReport> lines =
        load.Run({Line(u"Gone", u"C:\\Apps\\gone.exe"), Line(u"Here", kEd)});
    EXPECT_EQ(Outcomes(lines),
              (std::vector<LineOutcome>{LineOutcome::NotStarted, LineOutcome::PlacedByTitle}));
    EXPECT_EQ(layout::OutcomeText(lines[0].outcome), u"could not be started");
    // With nothing left to watch for, the loop in Run never ticks, so waited time stays below the
    // watch time.
    EXPECT_LT(load.desktop.waitedMs(), load.settings.watchMs) << "no watch for it";
}

TEST(LayoutLoad, PlacesALateWindowTwiceWhenItAppears) {
    Load load;
    // late.exe opens its "Late" window 3000 ms after it is started, so the window appears only
    // while the watch is running.
    load.desktop.RegisterProgram(u"C:\\Apps\\late.exe", u"Late", kElsewhere, 3000);
    load.Add(u"Here");
    const std::vector<LineReport> lines =
        load.Run({Line(u"Late", u"C:\\Apps\\late.exe"), Line(u"Here", kEd)});
    EXPECT_EQ(Outcomes(lines), (std::vector<LineOutcome>{LineOutcome::PlacedAfterWaiting,
                                                         LineOutcome::PlacedByTitle}));
    EXPECT_EQ(load.desktop.started(), std::vector<std::u16string>{u"C:\\Apps\\late.exe"});
    const WindowHandle late = load.desktop.FindWindowByTitle(u"Late");
    ASSERT_NE(late, 0);
    EXPECT_EQ(load.desktop.Get(late).rect, kSaved);
    // The later line did not wait: it was placed first; the late window twice, once it was
    // there (after 3 s, within one tick).
    const auto& placements = load.desktop.placements();
    // The first placement is the window that was already open. The second and third are the late
    // window, placed once when it appears and once more within the next tick.
    ASSERT_EQ(placements.size(), 3u);
    EXPECT_EQ(placements[0].window, load.named.at(u"Here"));
    EXPECT_EQ(placements[1].window, late);
    EXPECT_EQ(placements[2].window, late);
    // The window appears at 3000 ms and is noticed within one tick, then placed a second time at
    // most one tick later. That bounds the wait below 3000 plus two ticks.
    EXPECT_GE(load.desktop.waitedMs(), 3000);
    EXPECT_LT(load.desktop.waitedMs(), 3000 + 2 * layout::LayoutLoad::kTickMs);
}

// Two lines of one program and title start it twice, and each takes one of the two windows.
TEST(LayoutLoad, TwoLateWindowsOfOneTitleAreEachPlacedByTheirLine) {
    Load load;
    // Each start of late.exe opens its own "Late" window 1000 ms later, so the two lines see two
    // windows with the same title.
    load.desktop.RegisterProgram(u"C:\\Apps\\late.exe", u"Late", kElsewhere, 1000);
    LayoutRecord second = Line(u"Late", u"C:\\Apps\\late.exe");
    second.left = u"50";
    const std::vector<LineReport> lines = load.Run({Line(u"Late", u"C:\\Apps\\late.exe"), second});
    EXPECT_EQ(Outcomes(lines), (std::vector<LineOutcome>{LineOutcome::PlacedAfterWaiting,
                                                         LineOutcome::PlacedAfterWaiting}));
    // Collects the distinct left edges of the windows that were placed. If one window had taken
    // both placements, only one of 10 and 50 would appear.
    std::vector<int> lefts;
    for (const auto& placement : load.desktop.placements())
        if (std::find(lefts.begin(), lefts.end(), load.desktop.Get(placement.window).rect.left) ==
            lefts.end())
            lefts.push_back(load.desktop.Get(placement.window).rect.left);
    std::sort(lefts.begin(), lefts.end());
    EXPECT_EQ(lefts, (std::vector<int>{10, 50})) << "each window where its own line puts it";
}

TEST(LayoutLoad, AWindowThatNeverAppearsEndsTheWatchAtItsTime) {
    Load load;
    // never.exe opens its window after 1000000 ms, far past any watch, so only the end of the
    // watch stops the loop. soon.exe's window appears after 1000 ms.
    load.desktop.RegisterProgram(u"C:\\Apps\\never.exe", u"Never", kElsewhere, 1000000);
    load.desktop.RegisterProgram(u"C:\\Apps\\soon.exe", u"Soon", kElsewhere, 1000);
    load.Add(u"Here");
    const std::vector<LineReport> lines =
        load.Run({Line(u"Never", u"C:\\Apps\\never.exe"), Line(u"Soon", u"C:\\Apps\\soon.exe"),
                  Line(u"Here", kEd)});
    EXPECT_EQ(Outcomes(lines), (std::vector<LineOutcome>{LineOutcome::StartedNoWindow,
                                                         LineOutcome::PlacedAfterWaiting,
                                                         LineOutcome::PlacedByTitle}));
    // 15 s and not much more; each program started once.
    EXPECT_GE(load.desktop.waitedMs(), 15000);
    EXPECT_LE(load.desktop.waitedMs(), 15000 + layout::LayoutLoad::kTickMs);
    // Each line started its program once, and the ticks that followed did not start anything
    // again.
    EXPECT_EQ(load.desktop.started().size(), 2u);
    EXPECT_EQ(load.desktop.Get(load.desktop.FindWindowByTitle(u"Soon")).rect, kSaved);
}

// A tick of the watch costs what a steady refresh of the window list costs: one listing, with
// the executables the list's cache still holds, and no lookup by title for the file's lines.
TEST(LayoutLoad, AWatchTickListsTheWindowsOnceFromTheListsCache) {
    // Here the window list reads the desktop directly, without the fixture's window source, so
    // that its own path cache can be counted.
    FakeDesktop desktop;
    const inventory::ProcessId ed = desktop.StartProcess(kEd);
    std::vector<LayoutRecord> lines;
    // Fifty open windows each match their line by exact title, so only the late line keeps the
    // watch going.
    for (int i = 0; i < 50; ++i) {
        const std::u16string title = u"Report " + core::IntToText(i) + u" - Ed";
        desktop.AddOf(ed, title, kElsewhere);
        lines.push_back(Line(title, kEd));
    }
    desktop.RegisterProgram(u"C:\\Apps\\late.exe", u"Late", kElsewhere, 2000);
    lines.push_back(Line(u"Late", u"C:\\Apps\\late.exe"));
    inventory::ListedWindows windows{desktop};
    windows.List(); // the window list's last refresh
    inventory::WindowGeometry current;
    layout::LoadSettings settings = app::LoadSettingsFrom({});
    settings.apply.runMissingApplication = true;
    layout::LayoutLoad load(desktop, windows, current, settings,
                            [&] { return static_cast<std::int64_t>(desktop.waitedMs()); });
    ASSERT_TRUE(load.Run(lines));
    ASSERT_TRUE(load.Watching());

    // The counts are taken after Run, so only lookups made by Tick are compared below.
    const int titleLookups = desktop.titleLookups();
    const int pathLookups = windows.pathLookups();
    int ticks = 0;
    // The loop stops one tick short of 2000 ms, so the late window never appears in it and every
    // tick measured is a tick with nothing found.
    while (desktop.waitedMs() + layout::LayoutLoad::kTickMs < 2000) {
        desktop.Wait(layout::LayoutLoad::kTickMs);
        ASSERT_TRUE(load.Tick());
        ++ticks;
    }
    EXPECT_GE(ticks, 5);
    EXPECT_TRUE(load.Watching());
    // A tick must not look up any of the fifty titles again, and must not resolve an executable
    // path that the list has already cached.
    EXPECT_EQ(desktop.titleLookups(), titleLookups) << "over " << ticks << " ticks";
    EXPECT_EQ(windows.pathLookups(), pathLookups) << "over " << ticks << " ticks";

    // The window still counts once it appears.
    while (load.Watching()) {
        desktop.Wait(layout::LayoutLoad::kTickMs);
        ASSERT_TRUE(load.Tick());
    }
    // The quiet ticks changed nothing that the match depends on: the window that appears
    // afterwards is still matched and placed.
    EXPECT_EQ(load.Lines().back().outcome, LineOutcome::PlacedAfterWaiting);
    EXPECT_EQ(desktop.Get(desktop.FindWindowByTitle(u"Late")).rect, kSaved);
}

TEST(LayoutLoad, TheWatchTimeIsASetting) {
    Load load;
    // The watch is cut to 2000 ms, before the window appears at 3000 ms, so the line ends with no
    // window.
    load.settings.watchMs = 2000;
    load.desktop.RegisterProgram(u"C:\\Apps\\late.exe", u"Late", kElsewhere, 3000);
    const auto lines = load.Run({Line(u"Late", u"C:\\Apps\\late.exe")});
    EXPECT_EQ(lines[0].outcome, LineOutcome::StartedNoWindow);
    // The wait stayed below 3000 ms, which shows the load stopped when the shorter watch ended.
    EXPECT_LT(load.desktop.waitedMs(), 3000);
}

TEST(LayoutLoad, AStartedProgramWithANewTitleIsFoundByProgram) {
    Load load;
    // The started program's window has a different title from the line, so only the lookup by
    // program can match it once it appears.
    load.desktop.RegisterProgram(kEd, u"Report 2 - Ed", kElsewhere, 1000);
    const auto lines = load.Run({Line(u"Report 1 - Ed", kEd)});
    EXPECT_EQ(lines[0].outcome, LineOutcome::PlacedAfterWaiting);
    EXPECT_EQ(lines[0].found, u"Report 2 - Ed");
}

TEST(LayoutLoad, EndingTheWatchPlacesNothingMore) {
    Load load;
    load.desktop.RegisterProgram(u"C:\\Apps\\late.exe", u"Late", kElsewhere, 3000);
    // The load is built directly rather than through Run, so the test can call End while the watch
    // is still running.
    layout::LayoutLoad first(load.desktop, load.windows, load.current, load.settings,
                             [&] { return static_cast<std::int64_t>(load.desktop.waitedMs()); });
    ASSERT_TRUE(first.Run({Line(u"Late", u"C:\\Apps\\late.exe")}));
    EXPECT_TRUE(first.Watching());
    EXPECT_EQ(first.Lines()[0].outcome, LineOutcome::Watching);
    load.desktop.Wait(1000);
    first.End(); // a second load, or Exit
    EXPECT_FALSE(first.Watching());
    load.desktop.Wait(5000);
    // A tick after End still succeeds, but it only settles the line as StartedNoWindow. The window
    // that appeared meanwhile is never placed.
    EXPECT_TRUE(first.Tick());
    EXPECT_EQ(first.Lines()[0].outcome, LineOutcome::StartedNoWindow);
    EXPECT_TRUE(load.desktop.placements().empty());
}

// The desktop declines to move either window. One of them was reached by title, the other by
// program.
TEST(LayoutLoad, SaysWhenTheSystemRefusesAWindow) {
    Load load;
    const auto byTitle = load.Add(u"Admin console", u"admin.exe");
    const auto byProgram = load.Add(u"Report 2 - Ed");
    // Both windows are marked as refused by the window source the list reads through.
    load.source.refused = {byTitle, byProgram};
    const auto lines = load.Run({Line(u"Admin console", u""), Line(u"Report 1 - Ed", kEd)});
    EXPECT_EQ(Outcomes(lines),
              (std::vector<LineOutcome>{LineOutcome::Refused, LineOutcome::Refused}));
    EXPECT_TRUE(load.desktop.placements().empty());
    // A refused window is reported as it is: its program is not started in its place.
    EXPECT_TRUE(load.desktop.started().empty());
}

TEST(LayoutLoad, StopsWhenTheProgramCloses) {
    Load load;
    load.Add(u"A");
    load.desktop.Get(load.named.at(u"A")).rect = kElsewhere;
    // Window A is minimized away from its saved place before the desktop closes.
    load.desktop.Minimize(load.named.at(u"A"));
    load.Add(u"B");
    // Closing the fake desktop makes the following Run fail. The clock always returns 0, so no
    // watch could run out in any case.
    load.desktop.Close();
    layout::LayoutLoad l(load.desktop, load.windows, load.current, load.settings, [] { return 0; });
    // Run returns false and stops without placing line B.
    EXPECT_FALSE(l.Run({Line(u"A", kEd), Line(u"B", kEd)}));
    EXPECT_FALSE(load.IsPlaced(u"B"));
}

} // namespace
