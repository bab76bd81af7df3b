/*
 * Tests that a MoveHistory, opened with Begin() before ApplyDimensions or SizeWindowInFront is
 * handed it, records each window's state before the placement, and that Undo puts each window back
 * once and returns how many it restored. The fake desktop stands in for the real windows. It also
 * lets each case set a window's state before the action and change it afterwards. Rects hold left,
 * top, right and bottom: dimensions "1", "2", "3", "4" give Rect{1, 2, 4, 6}.
 */
#include "fake/fake_desktop.h"
#include "placement/apply.h"
#include "placement/foreground.h"
#include "placement/undo.h"

#include <gtest/gtest.h>

namespace {

using fake::FakeDesktop;
using inventory::Rect;
using inventory::WindowGeometry;
using inventory::WindowHandle;

// An 800 by 600 window whose top left corner is at (100, 50).
constexpr Rect kStart{100, 50, 900, 650};
constexpr Rect kArea{0, 0, 1600, 860};

// What an action did to the window before the undo, and what the undo should leave.
struct UndoCase {
    const char* name;
    // Runs on the fresh window before Begin(), so its effect is the state the undo must bring
    // back.
    std::function<void(FakeDesktop&, WindowHandle)> before; // the state before the action
    // Runs after the placement, as a user would, to check that the undo still restores the
    // recorded state.
    std::function<void(FakeDesktop&, WindowHandle)> after;  // the action (beyond a placement)
    // The rect, minimised flag and maximised flag that the window must show after one Undo.
    Rect expected;
    bool minimized;
    bool maximized;
};

TEST(MoveHistory, PutsEachWindowBackInTheStateItHadBeforeTheAction) {
    const auto nothing = [](FakeDesktop&, WindowHandle) {};
    const UndoCase cases[] = {
        {"placed", nothing, nothing, kStart, false, false},
        {"placed, then minimised by its user", nothing,
         [](FakeDesktop& d, WindowHandle w) { d.Minimize(w); }, kStart, false, false},
        {"was maximised", [](FakeDesktop& d, WindowHandle w) { d.Maximize(w, kArea); }, nothing,
         kArea, false, true},
        {"was minimised", [](FakeDesktop& d, WindowHandle w) { d.Minimize(w); }, nothing,
         Rect{-32000, -32000, -31840, -31972}, true, false},
        {"has a minimum size larger than where it was",
         [](FakeDesktop& d, WindowHandle w) { d.Get(w).minWidth = 1200; }, nothing, kStart, false,
         false},
    };
    for (const UndoCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDesktop desktop;
        desktop.workArea = kArea;
        const WindowHandle w = desktop.Add(u"Notepad", kStart);
        c.before(desktop, w);
        placement::MoveHistory history;
        history.Begin();
        WindowGeometry current;
        // Asks for 1920 by 1080, which is larger than the 1600 by 860 work area, so the window may
        // be placed twice. The history must still hold one note for it.
        placement::ApplyDimensions(
            desktop, current, {true, false}, {{w, u"Notepad", u""}}, {u"5", u"6", u"1920", u"1080"},
            [] {}, &history);
        c.after(desktop, w);
        ASSERT_EQ(history.places().size(), 1u) << "one note per window, though placed twice";
        EXPECT_EQ(history.Undo(desktop), 1);
        EXPECT_EQ(desktop.Get(w).rect, c.expected);
        EXPECT_EQ(desktop.Get(w).iconic, c.minimized);
        EXPECT_EQ(desktop.Get(w).maximized, c.maximized);
        EXPECT_TRUE(history.empty());
        // A second Undo must not place any window, so the fake's count of placements stays the
        // same.
        const auto placedBefore = desktop.placements().size();
        EXPECT_EQ(history.Undo(desktop), 0) << "an undo puts windows back once";
        EXPECT_EQ(desktop.placements().size(), placedBefore);
    }
}

// The second Begin drops the note for a, so only b can be restored. c closes before the undo, and
// the row with handle 0 has no window, so Undo returns 1.
TEST(MoveHistory, KeepsOnlyTheLastActionAndSkipsWindowsThatClosed) {
    FakeDesktop desktop;
    const WindowHandle a = desktop.Add(u"A", {0, 0, 100, 100});
    const WindowHandle b = desktop.Add(u"B", {10, 10, 110, 110});
    const WindowHandle c = desktop.Add(u"C", {20, 20, 120, 120});
    placement::MoveHistory history;
    WindowGeometry current;
    history.Begin();
    placement::ApplyDimensions(
        desktop, current, {}, {{a, u"A", u""}}, {u"1", u"2", u"3", u"4"}, [] {}, &history);
    history.Begin();
    placement::ApplyDimensions(
        desktop, current, {}, {{b, u"B", u""}, {c, u"C", u""}, {0, u"Gone", u""}},
        {u"300", u"300", u"50", u"50"}, [] {}, &history);
    desktop.Close(c);
    EXPECT_EQ(history.Undo(desktop), 1);
    EXPECT_EQ(desktop.Get(a).rect, (Rect{1, 2, 4, 6})) << "the earlier action stays done";
    EXPECT_EQ(desktop.Get(b).rect, (Rect{10, 10, 110, 110}));
}

TEST(MoveHistory, APresetHotkeyIsUndoneAndWhatItMayNotSizeIsNotKept) {
    FakeDesktop desktop;
    desktop.workArea = kArea;
    const WindowHandle w = desktop.Add(u"Front", kStart);
    placement::MoveHistory history;
    WindowGeometry current;
    history.Begin();
    // This request is refused, so nothing is kept in the history. The next request with the same
    // window is placed and can be undone.
    EXPECT_EQ(placement::SizeWindowInFront(desktop, current, {}, {w, u"Front", true, false, true},
                                           {1920, 1080}, &history),
              placement::InFrontOutcome::Refused);
    EXPECT_TRUE(history.empty());
    EXPECT_EQ(placement::SizeWindowInFront(desktop, current, {}, {w, u"Front", true}, {1920, 1080},
                                           &history),
              placement::InFrontOutcome::Placed);
    EXPECT_NE(desktop.Get(w).rect, kStart);
    EXPECT_EQ(history.Undo(desktop), 1);
    EXPECT_EQ(desktop.Get(w).rect, kStart);
}

TEST(ApplyDimensions, CountsThePlacedWindowsAndTheRowsFoundNowhere) {
    struct Case {
        const char* name;
        bool runMissing;
        // The first count is the windows placed and the second is the rows found nowhere. Starting
        // c.exe turns {2, 1} into {3, 0}.
        placement::ApplySummary expected;
    };
    const Case cases[] = {
        {"missing program left alone", false, {2, 1}},
        {"missing program started", true, {3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDesktop desktop;
        const auto a = desktop.Add(u"A", {0, 0, 100, 100});
        const auto b = desktop.Add(u"B", {0, 0, 100, 100});
        desktop.RegisterProgram(u"c.exe", u"C", {0, 0, 100, 100});
        WindowGeometry current;
        placement::ApplySettings settings;
        settings.runMissingApplication = c.runMissing;
        EXPECT_EQ(placement::ApplyDimensions(desktop, current, settings,
                                             {{a, u"A", u""}, {0, u"C", u"c.exe"}, {b, u"B", u""}},
                                             {u"5", u"6", u"70", u"80"}, [] {}),
                  c.expected);
    }
}

} // namespace
