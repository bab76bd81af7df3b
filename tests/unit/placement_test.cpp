/*
 * Checks the placement layer against a fake desktop. Typed geometry text is parsed and applied to
 * windows through SimdiResizeEt and ApplyDimensions, held by a lock tick, applied by hotkey to the
 * window in front, and summed up in one-line reports. Each test builds a FakeDesktop, adds windows
 * with rectangles and invisible borders, and passes a WindowGeometry that carries measured deltas
 * from call to call. It then reads back the fake's rectangles, recorded placements, restores,
 * starts and waits. DuringNextWait and Close let a test act inside a wait, as a timer or an exit
 * would.
 */
#include "app/settings_model.h"
#include "core/dialog_buttons.h"
#include "core/text.h"
#include "fake/fake_desktop.h"
#include "placement/apply.h"
#include "placement/foreground.h"
#include "placement/lock.h"
#include "placement/presets.h"
#include "placement/report_text.h"

#include <gtest/gtest.h>

namespace {

using fake::Borders;
using fake::FakeDesktop;
using inventory::Rect;
using inventory::WindowGeometry;
using placement::ApplySettings;
using placement::GeometryText;

// Borders are given as left, top, right, bottom: 7 px at the sides and bottom and none on top, so
// a frame grows by 14 px in width and 7 px in height.
constexpr Borders kDwm{7, 0, 7, 7};

// Puts noMove and the executable last so tests can leave them out; the underlying call takes the
// executable before the geometry text, which is moved in.
void Apply(FakeDesktop& desktop, WindowGeometry& current, const ApplySettings& settings,
           inventory::WindowHandle handle, const std::u16string& title, GeometryText geometry,
           bool noMove = false, const std::u16string& exe = u"") {
    placement::SimdiResizeEt(desktop, current, settings, handle, title, exe, std::move(geometry),
                             noMove);
}

TEST(SimdiResizeEt, PlacesTheVisibleFrameAtTheRequestedGeometry) {
    struct Case {
        const char* name;
        Rect start;
        Borders borders;
        bool composition;
        GeometryText geometry;
        bool noMove;
        Rect expected;
    };
    // The first three cases read a window's own size back. With 7 px borders the 816 px frame
    // shows 802 px visible; without borders, or with composition off, the whole 816 x 607 is asked
    // for. Each case leaves the rectangle as it was.
    const Case cases[] = {
        {"read values, borders",
         {100, 50, 916, 657},
         kDwm,
         true,
         {u"100", u"50", u"802", u"600"},
         false,
         {100, 50, 916, 657}},
        {"read values, no borders",
         {100, 50, 916, 657},
         {},
         true,
         {u"100", u"50", u"816", u"607"},
         false,
         {100, 50, 916, 657}},
        {"composition off",
         {100, 50, 916, 657},
         kDwm,
         false,
         {u"100", u"50", u"816", u"607"},
         false,
         {100, 50, 916, 657}},
        {"800 x 600 with 7 px borders",
         {0, 0, 300, 200},
         kDwm,
         true,
         {u"10", u"20", u"800", u"600"},
         false,
         {10, 20, 824, 627}},
        {"uneven borders",
         {0, 0, 300, 200},
         {2, 1, 9, 5},
         true,
         {u"0", u"0", u"800", u"600"},
         false,
         {0, 0, 811, 606}},
        {"no move",
         {40, 30, 340, 230},
         kDwm,
         true,
         {u"999", u"999", u"800", u"600"},
         true,
         {40, 30, 854, 637}},
        {"negative position",
         {0, 0, 300, 200},
         {},
         true,
         {u"-1920", u"-8", u"640", u"480"},
         false,
         {-1920, -8, -1280, 472}},
    };
    // Each case gets a fresh desktop so the placement count starts at zero. Exactly one placement
    // must be made, always with noSendChanging and with noMove as the case asks.
    for (const Case& c : cases) {
        FakeDesktop desktop;
        desktop.composition = c.composition;
        const auto window = desktop.Add(u"Target", c.start, c.borders);
        WindowGeometry current;
        Apply(desktop, current, {}, window, u"Target", c.geometry, c.noMove);
        // For the 800 x 600 case the width is 800 + 7 + 7 = 814 and the height 600 + 0 + 7 = 607
        // from the left and top 10, 20, giving right 824 and bottom 627. The borders grow the
        // size; the requested position stays the rectangle's left and top.
        EXPECT_EQ(desktop.Get(window).rect, c.expected) << c.name;
        ASSERT_EQ(desktop.placements().size(), 1u) << c.name;
        EXPECT_TRUE(desktop.placements()[0].options.noSendChanging) << c.name;
        EXPECT_EQ(desktop.placements()[0].options.noMove, c.noMove) << c.name;
    }
}

TEST(SimdiResizeEt, TheForcibleOptionDecidesWhetherTheMinimumSizeHolds) {
    // The first ApplySettings value is the forcible option. With it the 400 x 300 minimum gives
    // way to the requested 200 x 100; without it the window stops at its minimum.
    for (bool forcibly : {true, false}) {
        FakeDesktop desktop;
        const auto window = desktop.Add(u"Min", {0, 0, 500, 400});
        desktop.Get(window).minWidth = 400;
        desktop.Get(window).minHeight = 300;
        WindowGeometry current;
        Apply(desktop, current, {forcibly, false}, window, u"Min", {u"0", u"0", u"200", u"100"});
        EXPECT_EQ(desktop.Get(window).rect,
                  forcibly ? (Rect{0, 0, 200, 100}) : (Rect{0, 0, 400, 300}));
    }
}

TEST(SimdiResizeEt, RestoresAMinimisedWindowAndKeepsItsPositionForMinus32000) {
    FakeDesktop desktop;
    const auto window = desktop.Add(u"Mini", {300, 200, 814, 607}, kDwm);
    desktop.Minimize(window);
    WindowGeometry current;
    // The window is restored once and measured only after a wait of exactly kSettleMs. The -32000
    // position leaves it at 300, 200, and the 640 x 480 gains the 14 and 7 px deltas.
    Apply(desktop, current, {}, window, u"Mini", {u"-32000", u"-32000", u"640", u"480"});
    EXPECT_FALSE(desktop.Get(window).iconic);
    EXPECT_EQ(desktop.restores(), 1);
    EXPECT_EQ(desktop.waitedMs(), placement::kSettleMs);
    // Deltas from the measurement after the restore: 640 x 480 visible.
    EXPECT_EQ(desktop.Get(window).rect, (Rect{300, 200, 954, 687}));
}

TEST(SimdiResizeEt, StartsAMissingProgramAndPlacesItsWindowWithoutDeltas) {
    FakeDesktop desktop;
    desktop.RegisterProgram(u"C:\\Apps\\app.exe", u"App", {0, 0, 300, 200}, 100, kDwm);
    // current starts with nonzero deltas. The expected 800 x 600 frame shows that neither these
    // nor the program's 7 px borders are added to a window just started.
    WindowGeometry current{5, 5, 5, 5, -3, -3};
    // Handle 0 means no window is known. With both options set and an executable given, the
    // program is started once and its window is found by title.
    Apply(desktop, current, {true, true}, 0, u"App", {u"10", u"10", u"800", u"600"}, false,
          u"C:\\Apps\\app.exe");
    ASSERT_EQ(desktop.started().size(), 1u);
    const auto window = desktop.FindWindowByTitle(u"App");
    ASSERT_NE(window, 0);
    // The first measurement found nothing, so the size is the rectangle's.
    EXPECT_EQ(desktop.Get(window).rect, (Rect{10, 10, 810, 610}));

    // Without the option, or without an executable, nothing is started.
    for (auto [run, exe] : {std::pair{false, u"C:\\Apps\\app.exe"}, std::pair{true, u""}}) {
        // Each pair gets a fresh desktop: with the start option off, or no executable, the program
        // is neither started nor waited for.
        FakeDesktop other;
        other.RegisterProgram(u"C:\\Apps\\app.exe", u"App", {0, 0, 300, 200});
        WindowGeometry g;
        Apply(other, g, {true, run}, 0, u"App", {u"10", u"10", u"800", u"600"}, false, exe);
        EXPECT_TRUE(other.started().empty());
        EXPECT_EQ(other.waitedMs(), 0);
    }
}

TEST(SimdiResizeEt, TextThatIsNotAnIntegerPlacesNothingAfterTheRestoreAndTheStart) {
    // Three texts that do not parse: a letter, an empty width, and a height one past the largest
    // 32-bit signed value.
    for (const GeometryText& bad :
         {GeometryText{u"x", u"0", u"1", u"1"}, GeometryText{u"0", u"0", u"", u"1"},
          GeometryText{u"0", u"0", u"1", u"2147483648"}}) {
        FakeDesktop desktop;
        const auto window = desktop.Add(u"W", {1, 2, 301, 202});
        desktop.Minimize(window);
        desktop.RegisterProgram(u"app.exe", u"Missing", {0, 0, 10, 10});
        WindowGeometry current;
        // The restore of the minimised window and the start of the missing program still happen.
        // Only the placement is skipped on each call.
        Apply(desktop, current, {true, true}, window, u"W", bad);
        Apply(desktop, current, {true, true}, 0, u"Missing", bad, false, u"app.exe");
        EXPECT_FALSE(desktop.Get(window).iconic);
        EXPECT_EQ(desktop.started().size(), 1u);
        EXPECT_TRUE(desktop.placements().empty());
    }
}

TEST(SimdiResizeEt, ATickNestedInTheWaitLeavesThisCallsDeltasAlone) {
    FakeDesktop desktop;
    const auto target = desktop.Add(u"Target", {0, 0, 400, 300}, kDwm);
    const auto other = desktop.Add(u"Other", {0, 0, 400, 300}, {20, 0, 20, 20});
    desktop.Minimize(target);
    WindowGeometry current;
    // A timer that measures another window while this call waits for the restore.
    desktop.DuringNextWait(
        [&] { inventory::PozisyonHesaplaV2(desktop, current, other, u"Other"); });
    // The nested measurement writes DeltaWidth -(20 + 20) = -40 into the shared current. The
    // target is still sized with its own 7 px borders to 814 x 607, so the call uses the deltas it
    // measured, not those the nested tick wrote.
    Apply(desktop, current, {}, target, u"Target", {u"0", u"0", u"800", u"600"});
    EXPECT_EQ(current.DeltaWidth, -40) << "the nested measurement did happen";
    EXPECT_EQ(desktop.Get(target).rect, (Rect{0, 0, 814, 607}));
}

TEST(ApplyDimensions, PlacesEachRowTwiceUnlessItWasMinimisedAndNeverStartsTwice) {
    FakeDesktop desktop;
    const auto a = desktop.Add(u"A", {0, 0, 100, 100});
    const auto b = desktop.Add(u"B", {0, 0, 100, 100});
    desktop.Minimize(b);
    desktop.RegisterProgram(u"c.exe", u"C", {0, 0, 100, 100});
    WindowGeometry current;
    int afterEach = 0;
    // A window row is placed twice; a row whose window was minimised is placed once. The row for
    // c.exe, which has no window, starts the program once and then places it like the others. Each
    // 70 x 80 frame at 5, 6 ends at 75, 86, since none of these windows has borders.
    placement::ApplyDimensions(desktop, current, {true, true},
                               {{a, u"A", u"a.exe"}, {b, u"B", u"b.exe"}, {0, u"C", u"c.exe"}},
                               {u"5", u"6", u"70", u"80"}, [&] { ++afterEach; });
    EXPECT_EQ(afterEach, 5); // twice, once (minimised), twice
    EXPECT_EQ(desktop.started(), std::vector<std::u16string>{u"c.exe"});
    for (auto window : {a, b, desktop.FindWindowByTitle(u"C")})
        EXPECT_EQ(desktop.Get(window).rect, (Rect{5, 6, 75, 86}));
}

TEST(ApplyDimensions, StopsPlacingWhenTheProgramClosesDuringAWait) {
    FakeDesktop desktop;
    const auto a = desktop.Add(u"A", {0, 0, 100, 100});
    const auto b = desktop.Add(u"B", {0, 0, 100, 100});
    // Closing during the restore wait of the first row ends the whole run: no row is placed,
    // afterEach never runs, and b keeps its rectangle.
    desktop.Minimize(a);
    // "Exit" is chosen while the first window's restore is being waited for.
    desktop.DuringNextWait([&] { desktop.Close(); });
    WindowGeometry current;
    int afterEach = 0;
    placement::ApplyDimensions(desktop, current, {true, false}, {{a, u"A", u""}, {b, u"B", u""}},
                               {u"5", u"6", u"70", u"80"}, [&] { ++afterEach; });
    EXPECT_EQ(afterEach, 0);
    EXPECT_TRUE(desktop.placements().empty());
    EXPECT_EQ(desktop.Get(b).rect, (Rect{0, 0, 100, 100}));
}

TEST(ApplyDimensions, StopsWhenTheProgramClosesWhileThePlacementsMessagesRun) {
    FakeDesktop desktop;
    const auto a = desktop.Add(u"A", {0, 0, 100, 100});
    const auto b = desktop.Add(u"B", {0, 0, 100, 100});
    // "Exit" is chosen in the messages that run right after the first placement.
    desktop.DuringNextWait([&] { desktop.Close(); });
    WindowGeometry current;
    int afterEach = 0;
    // With nothing minimised, the first wait comes after the first placement. So one placement is
    // recorded, yet afterEach is not called even for it, and b is left alone.
    placement::ApplyDimensions(desktop, current, {true, false}, {{a, u"A", u""}, {b, u"B", u""}},
                               {u"5", u"6", u"70", u"80"}, [&] { ++afterEach; });
    EXPECT_EQ(afterEach, 0);
    EXPECT_EQ(desktop.placements().size(), 1u);
    EXPECT_EQ(desktop.Get(b).rect, (Rect{0, 0, 100, 100}));
}

TEST(SimdiResizeEt, AWindowStillMinimisedAfterItsRestoreKeepsItsPlaceForMinus32000) {
    FakeDesktop desktop;
    const auto w = desktop.Add(u"Busy", {10, 20, 310, 220});
    desktop.Minimize(w);
    // Because the window is hung it is still minimised after its restore. The single placement
    // then keeps the position with noMove and takes 400 x 300 as given, with no borders to add.
    desktop.Get(w).hung = true; // its application answers only later: the restore waits
    WindowGeometry current;
    Apply(desktop, current, {true, false}, w, u"Busy", {u"-32000", u"-32000", u"400", u"300"});
    ASSERT_EQ(desktop.placements().size(), 1u);
    EXPECT_TRUE(desktop.placements()[0].options.noMove);
    EXPECT_EQ(desktop.placements()[0].width, 400);
    EXPECT_EQ(desktop.placements()[0].height, 300);
}

// Default settings with only clientArea set, so the requested size is the client area rather than
// the frame.
ApplySettings ClientAreaSettings() {
    ApplySettings settings;
    settings.clientArea = true;
    return settings;
}

TEST(ClientArea, GivesTheExactClientAreaAtEveryScaleWithAndWithoutAMenu) {
    struct Case {
        int dpi;
        bool menu;
        int windowWidth, windowHeight; // the frame at that scale around 1280 x 720
    };
    // At 96 DPI a 1280 x 720 client needs a 1296 x 759 frame, 16 px wider and 39 px taller, and
    // the menu adds 20 px. At 192 DPI that becomes 32 px, 78 px and 39 px more for the menu.
    const Case cases[] = {
        {96, false, 1296, 759},  {96, true, 1296, 779},   {120, false, 1300, 769},
        {120, true, 1300, 794},  {144, false, 1304, 779}, {144, true, 1304, 809},
        {192, false, 1312, 798}, {192, true, 1312, 837},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dpi << " DPI, menu " << c.menu);
        FakeDesktop desktop;
        // Invisible borders belong to the frame here: the visible frame's deltas play no part.
        const auto w = desktop.Add(u"Canvas", {50, 60, 850, 660}, kDwm);
        desktop.Get(w).dpi = c.dpi;
        desktop.Get(w).hasMenu = c.menu;
        WindowGeometry current;
        Apply(desktop, current, ClientAreaSettings(), w, u"Canvas",
              {u"10", u"20", u"1280", u"720"});
        EXPECT_EQ(desktop.GetClientSize(w), (inventory::Size{1280, 720}));
        // The requested left and top 10, 20 stay; only the frame size depends on the scale.
        EXPECT_EQ(desktop.Get(w).rect, (Rect{10, 20, 10 + c.windowWidth, 20 + c.windowHeight}));
        EXPECT_EQ(desktop.placements().size(), 1u); // the frame was right: nothing to correct
    }
}

TEST(ClientArea, CorrectsOnceWhatAWrappedMenuBarTookAndLeavesABusyWindowAlone) {
    FakeDesktop desktop;
    const auto wraps = desktop.Add(u"Wraps", {0, 0, 900, 700});
    desktop.Get(wraps).hasMenu = true;
    desktop.Get(wraps).dpi = 144;
    desktop.Get(wraps).menuWrapsBelowWidth = 1000; // one more menu row at 640 wide
    const auto busy = desktop.Add(u"Busy", {0, 0, 900, 700});
    desktop.Get(busy).hung = true;
    const auto unknown = desktop.Add(u"Unknown", {0, 0, 900, 700}, kDwm);
    desktop.Get(unknown).frameKnown = false;
    WindowGeometry current;

    // The first frame leaves the wrapped menu taking a row off the client height. A second
    // placement with noMove adds that shortfall, and the left edge 5 stays.
    Apply(desktop, current, ClientAreaSettings(), wraps, u"Wraps", {u"5", u"6", u"640", u"480"});
    EXPECT_EQ(desktop.GetClientSize(wraps), (inventory::Size{640, 480}));
    ASSERT_EQ(desktop.placements().size(), 2u);
    EXPECT_TRUE(desktop.placements()[1].options.noMove);
    EXPECT_EQ(desktop.Get(wraps).rect.left, 5);

    // A window that has not taken the first placement is not grown by its old client area.
    Apply(desktop, current, ClientAreaSettings(), busy, u"Busy", {u"5", u"6", u"640", u"480"});
    // Only one placement for the hung window: 640 + 16 = 656 wide, the frame at the default scale,
    // with no correction from the client area it still had.
    EXPECT_EQ(desktop.placements().size(), 3u);
    EXPECT_EQ(desktop.placements()[2].width, 656);

    // A frame that cannot be told: the sizes are the visible frame's, as without the setting.
    Apply(desktop, current, ClientAreaSettings(), unknown, u"Unknown",
          {u"5", u"6", u"640", u"480"});
    // 654 x 487 is 640 + 14 by 480 + 7, the kDwm deltas, just as in a placement without
    // clientArea.
    EXPECT_EQ(desktop.Get(unknown).rect, (Rect{5, 6, 5 + 654, 6 + 487}));
}

TEST(ClientArea, SizesNearTheLimitsStayWithin32Bits) {
    // WindowSizeForClient adds the frame's 8 + 8 and 31 + 8 without leaving int32: the width stops
    // at INT32_MAX, and INT32_MIN + 39 is exact.
    EXPECT_EQ(placement::WindowSizeForClient({INT32_MAX, INT32_MIN}, {8, 31, 8, 8}),
              (inventory::Size{INT32_MAX, INT32_MIN + 39}));
    // CorrectedWindowSize adds to the window what the client fell short: 720 - 690 = 30 turns 779
    // into 809. A shortfall of INT32_MAX - INT32_MIN, too large to add, leaves INT32_MAX as it is.
    EXPECT_EQ(placement::CorrectedWindowSize({1296, 779}, {1280, 720}, {1280, 690}),
              (inventory::Size{1296, 809}));
    EXPECT_EQ(placement::CorrectedWindowSize({INT32_MAX, 0}, {INT32_MAX, 0}, {INT32_MIN, 0}),
              (inventory::Size{INT32_MAX, 0}));
}

TEST(Lock, ComparesAsTextAndHoldsPositionsOnlyWhenAsked) {
    placement::LockedWindow lock;
    lock.handle = 1;
    lock.geometry = {u"100", u"50", u"800", u"600"};
    // With dimensionsOnly an x of 101 no longer counts, but a height of 601 or a width of 799
    // still does.
    const struct {
        WindowGeometry measured;
        bool dimensionsOnly;
        bool differs;
    } cases[] = {
        {{100, 50, 800, 600}, false, false}, {{101, 50, 800, 600}, false, true},
        {{101, 50, 800, 600}, true, false},  {{100, 50, 800, 601}, true, true},
        {{100, 51, 799, 600}, true, true},
    };
    for (const auto& c : cases) {
        lock.dimensionsOnly = c.dimensionsOnly;
        EXPECT_EQ(placement::DiffersFromLock(lock, c.measured), c.differs);
    }
    lock.geometry.width = u"0800"; // the text of an edit field would never look like this
    // The measured 800 reads as text 800, not 0800, so the comparison is of text and reports a
    // difference.
    EXPECT_TRUE(placement::DiffersFromLock(lock, {100, 50, 800, 600}));
}

TEST(Lock, AClientAreaLockHoldsTheClientAreaAndLeavesItAloneOnceItIsRight) {
    FakeDesktop desktop;
    const auto window = desktop.Add(u"Canvas", {100, 50, 500, 400}, kDwm);
    desktop.Get(window).hasMenu = true;
    // Fields in order: handle, title, executable, geometry text, dimensionsOnly; clientArea is set
    // separately.
    placement::LockedWindow lock{window, u"Canvas", u"", {u"100", u"50", u"800", u"600"}, false};
    lock.clientArea = true;
    WindowGeometry current;
    int refreshes = 0;
    // LockTick returns whether it placed. It must place here, because the 400 x 350 frame is
    // smaller than the locked 800 x 600 client area.
    EXPECT_TRUE(placement::LockTick(desktop, current, {}, lock, [&] { ++refreshes; }));
    EXPECT_EQ(desktop.GetClientSize(window), (inventory::Size{800, 600}));
    // Right now: its frame is larger than 800 x 600, and the lock leaves it there.
    const std::size_t placed = desktop.placements().size();
    EXPECT_FALSE(placement::LockTick(desktop, current, {}, lock, [&] { ++refreshes; }));
    EXPECT_EQ(desktop.placements().size(), placed);
    // The one refresh came from the placing tick; the tick that found the client area right
    // refreshed nothing.
    EXPECT_EQ(refreshes, 1);
}

TEST(Lock, ATickRestoresADriftedWindowAndRefreshesOnlyThen) {
    FakeDesktop desktop;
    // 914 - 100 - 14 = 800 and 657 - 50 - 7 = 600, so the visible frame already matches the lock,
    // and the first tick neither places nor refreshes.
    const auto window = desktop.Add(u"Held", {100, 50, 914, 657}, kDwm);
    placement::LockedWindow lock{
        window, u"Held", u"held.exe", {u"100", u"50", u"800", u"600"}, false};
    WindowGeometry current;
    int refreshes = 0;
    EXPECT_FALSE(placement::LockTick(desktop, current, {}, lock, [&] { ++refreshes; }));
    EXPECT_EQ(refreshes, 0);

    desktop.Get(window).rect = {300, 300, 500, 500};
    EXPECT_TRUE(placement::LockTick(desktop, current, {}, lock, [&] { ++refreshes; }));
    EXPECT_EQ(desktop.Get(window).rect, (Rect{100, 50, 914, 657}));
    EXPECT_EQ(refreshes, 1);
    // Two placements for one drift: a tick places an unminimised window twice.
    EXPECT_EQ(desktop.placements().size(), 2u);

    // Dimensions only: a move stays, a resize does not.
    lock.dimensionsOnly = true;
    // 1114 - 300 = 814 and 907 - 300 = 607: the locked 800 x 600 visible size at a new place,
    // which dimensionsOnly accepts.
    desktop.Get(window).rect = {300, 300, 1114, 907};
    EXPECT_FALSE(placement::LockTick(desktop, current, {}, lock, [&] { ++refreshes; }));
    desktop.Get(window).rect = {300, 300, 500, 500};
    EXPECT_TRUE(placement::LockTick(desktop, current, {}, lock, [&] { ++refreshes; }));
    // The resize is undone at the moved position 300, 300, which the lock does not hold in this
    // mode.
    EXPECT_EQ(desktop.Get(window).rect, (Rect{300, 300, 1114, 907}));

    // Gone: every tick tries again (and refreshes), starting nothing unless asked.
    desktop.Close(window);
    EXPECT_TRUE(placement::LockTick(desktop, current, {true, false}, lock, [&] { ++refreshes; }));
    EXPECT_TRUE(placement::LockTick(desktop, current, {true, false}, lock, [&] { ++refreshes; }));
    // Refreshes 1 and 2 came from the two drift ticks, and each tick on the closed window adds
    // one. The {true, false} settings leave the program unstarted.
    EXPECT_EQ(refreshes, 4);
    EXPECT_TRUE(desktop.started().empty());

    // Exit while a placement waits: the tick stops there, placing and refreshing no more.
    FakeDesktop closing;
    // closesWhilePlacing ends the tick inside its first placement, so neither a second placement
    // nor a refresh follows.
    closing.closesWhilePlacing = true;
    lock.handle = closing.Add(u"Held", {300, 300, 500, 500}, kDwm);
    lock.dimensionsOnly = false;
    placement::LockTick(closing, current, {}, lock, [&] { ++refreshes; });
    EXPECT_EQ(closing.placements().size(), 1u);
    EXPECT_EQ(refreshes, 4);
}

TEST(Presets, DefaultCaptionsAndKeys) {
    const char16_t* captions[] = {u"1920 x 1080", u"1440 x 900", u"1366 x 768",
                                  u"1280 x 720",  u"1024 x 768", u"800 x 600"};
    // Reading each preset from empty settings gives its default size.
    for (int i = 0; i < placement::kPresetCount; ++i)
        EXPECT_EQ(placement::PresetCaption(app::ReadSetting({}, app::setting::Presets[i])),
                  captions[i]);
    // PresetCaption formats any size it is given, a negative width included.
    EXPECT_EQ(placement::PresetCaption({-5, 480}), u"-5 x 480");
    // Keys number presets from 1, so index 5 is Size6 and index 0 is Size1.
    EXPECT_EQ(app::setting::Presets[5].width.key, u"Size6Width");
    EXPECT_EQ(app::setting::Presets[0].height.key, u"Size1Height");
}

TEST(DialogButtons, TakeTheCallersCaptionsInTheFixedOrder) {
    // Buttons come out Yes, No, Help whatever order the flags are or'ed in. The given captions go
    // to the buttons in that order, and Help, having none given, keeps Help.
    const auto layout = core::LayoutDialogButtons(
        core::kButtonNo | core::kButtonYes | core::kButtonHelp, {u"Evet", u"Hayır"});
    ASSERT_EQ(layout.size(), 3u);
    EXPECT_EQ(layout[0].result, core::kResultYes);
    EXPECT_EQ(layout[0].caption, u"Evet");
    EXPECT_EQ(layout[1].result, core::kResultNo);
    EXPECT_EQ(layout[1].caption, u"Hayır");
    EXPECT_EQ(layout[2].result, core::kResultHelp);
    EXPECT_EQ(layout[2].caption, u"Help");
}

} // namespace

namespace {

using placement::InFrontOutcome;
using placement::WindowInFront;

TEST(SizeWindowInFront, KeepsThePositionAndTheWorkAreaForEveryKindOfWindow) {
    struct Case {
        const char* name;
        Rect start;
        bool minimized, maximized;
        int width;     // the height is 600
        Rect expected; // with 7 px invisible borders left, right and bottom
    };
    const Rect area{0, 0, 1920, 1040};
    // The visible frame, the rectangle less its 7 px borders, must end inside the 1920 x 1040
    // area. An 814 px frame at 1500 would end at 2314, so it moves to 1927 - 814 = 1113; a 607 px
    // one at 900 moves up to 1047 - 607 = 440. A 2014 px frame is held at -7 so its visible left
    // is 0, and a window already left of the area is not pushed right.
    const Case cases[] = {
        {"fits where it is", {100, 50, 414, 257}, false, false, 800, {100, 50, 914, 657}},
        {"moves left as far as it needs",
         {1500, 50, 1814, 257},
         false,
         false,
         800,
         {1113, 50, 1927, 657}},
        {"moves up at the bottom", {100, 900, 414, 1107}, false, false, 800, {100, 440, 914, 1047}},
        {"never past the left edge when wider than the area",
         {300, 0, 614, 207},
         false,
         false,
         2000,
         {-7, 0, -7 + 2014, 607}},
        {"a window left of the area stays there",
         {-200, 10, 114, 217},
         false,
         false,
         800,
         {-200, 10, 614, 617}},
        {"maximised: restored, then sized where it was",
         {100, 50, 414, 257},
         false,
         true,
         800,
         {100, 50, 914, 657}},
        {"minimised: restored, then sized",
         {100, 50, 414, 257},
         true,
         false,
         800,
         {100, 50, 914, 657}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDesktop desktop;
        desktop.workArea = area;
        const auto w = desktop.Add(u"Front", c.start, kDwm);
        if (c.maximized)
            desktop.Maximize(w, {-7, 0, 1927, 1047});
        if (c.minimized)
            desktop.Minimize(w);
        WindowGeometry current;
        EXPECT_EQ(
            placement::SizeWindowInFront(desktop, current, {}, {w, u"Front", true}, {c.width, 600}),
            InFrontOutcome::Placed);
        EXPECT_EQ(desktop.Get(w).rect, c.expected);
        // Every case ends neither minimised nor maximised.
        EXPECT_FALSE(desktop.IsIconic(w) || desktop.IsMaximized(w));
    }
}

TEST(SizeWindowInFront, LeavesAloneWhatAHotkeyMustNotSize) {
    FakeDesktop desktop;
    const auto w = desktop.Add(u"Front", {0, 0, 100, 100});
    WindowGeometry current;
    const auto size = placement::PresetSize{800, 600};
    // An empty target is no window. The later calls change one flag at a time: the third cleared
    // gives NoWindow, the fourth set gives OwnWindow, the fifth set gives Refused, and none of
    // them places anything.
    EXPECT_EQ(placement::SizeWindowInFront(desktop, current, {}, {}, size),
              InFrontOutcome::NoWindow);
    EXPECT_EQ(placement::SizeWindowInFront(desktop, current, {}, {w, u"Front", false}, size),
              InFrontOutcome::NoWindow)
        << "the desktop or the taskbar";
    EXPECT_EQ(placement::SizeWindowInFront(desktop, current, {}, {w, u"Front", true, true}, size),
              InFrontOutcome::OwnWindow);
    EXPECT_EQ(
        placement::SizeWindowInFront(desktop, current, {}, {w, u"Front", true, false, true}, size),
        InFrontOutcome::Refused);
    EXPECT_TRUE(desktop.placements().empty());
}

TEST(SizeWindowInFront, AClientAreaSizeCountsItsFrameAgainstTheWorkArea) {
    FakeDesktop desktop;
    desktop.workArea = Rect{0, 0, 1920, 1040};
    const auto w = desktop.Add(u"Front", {1000, 100, 1400, 400});
    WindowGeometry current;
    ApplySettings settings;
    settings.clientArea = true;
    EXPECT_EQ(
        placement::SizeWindowInFront(desktop, current, settings, {w, u"Front", true}, {1280, 720}),
        InFrontOutcome::Placed);
    EXPECT_EQ(desktop.GetClientSize(w), (inventory::Size{1280, 720}));
    // A 1280 x 720 client needs a 1296 x 759 frame at the default scale. From 1000 it would end at
    // 2296, past 1920, so it moves left to 1920 - 1296 = 624 and keeps its top of 100.
    EXPECT_EQ(desktop.Get(w).rect, (Rect{1920 - 1296, 100, 1920, 100 + 759}));
}

} // namespace

namespace {

TEST(ReportText, SaysWhatAnApplyDidInOneLine) {
    struct Case {
        placement::ApplySummary summary;
        std::vector<std::u16string> refused;
        std::u16string_view expected;
    };
    // The summary holds applied and not-found counts, so {1, 1} gives one of each. One refused
    // window is named by its title, two are counted, and a count of one takes the singular.
    const Case cases[] = {
        {{3, 0}, {}, u"Applied to 3 windows"},
        {{1, 0}, {}, u"Applied to 1 window"},
        {{0, 0}, {}, u"Applied to 0 windows"},
        {{0, 0}, {u"Notepad"}, u"Notepad refused: it runs with higher rights"},
        {{2, 0},
         {u"A", u"B"},
         u"Applied to 2 windows; 2 windows refused: they run with higher rights"},
        {{1, 1}, {}, u"Applied to 1 window; 1 window not found"},
        {{0, 4}, {}, u"Applied to 0 windows; 4 windows not found"},
        {{0, 0}, {u"Evil\r\nTitle\u202e"}, u"Evil Title refused: it runs with higher rights"},
    };
    // A line break in a title becomes one space and the U+202E character is dropped, keeping the
    // report on one line. On failure the expected text is printed as UTF-8.
    for (const Case& c : cases)
        EXPECT_EQ(placement::AppliedText(c.summary, c.refused), c.expected)
            << core::EncodeUtf8(c.expected);
}

TEST(ReportText, NamesThePresetAndTheWindowAndCapsALongTitle) {
    EXPECT_EQ(placement::PresetAppliedText(2, u"Untitled - Notepad"),
              u"Preset 2 applied to Untitled - Notepad");
    const std::u16string longTitle(500, u'x');
    // A 500-character title is cut to 57 characters followed by three dots.
    const std::u16string shown = placement::PresetAppliedText(6, longTitle);
    EXPECT_EQ(shown, u"Preset 6 applied to " + std::u16string(57, u'x') + u"...");
    // With nothing to undo the text says so; otherwise it gives the count put back, with 0 and 1
    // worded as other counts are.
    EXPECT_EQ(placement::UndoneText(0, false), u"Nothing to undo");
    EXPECT_EQ(placement::UndoneText(1, true), u"Undid the last move: 1 window put back");
    EXPECT_EQ(placement::UndoneText(0, true), u"Undid the last move: 0 windows put back");
}

} // namespace
