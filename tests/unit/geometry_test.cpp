/*
 * Tests PozisyonHesaplaV2 and Rect against a FakeDesktop. Each case builds a window from an outer
 * rectangle and frame borders, measures it into a WindowGeometry seeded with kPrevious, and
 * compares all six fields. The cases fix how borders shrink the size and when they are ignored,
 * how a window is found by handle or by title, and how sizes past the 32-bit range are clamped.
 */
#include "fake/fake_desktop.h"
#include "inventory/geometry.h"

#include <gtest/gtest.h>

namespace {

using fake::Borders;
using fake::FakeDesktop;
using inventory::PozisyonHesaplaV2;
using inventory::Rect;
using inventory::WindowGeometry;

// Distinct non-zero values, so a test can tell which fields a call overwrote, kept or zeroed.
constexpr WindowGeometry kPrevious{1, 2, 3, 4, -5, -6};

TEST(PozisyonHesaplaV2, MeasuresTheRectangleAndTheVisibleFrame) {
    struct Case {
        const char* name;
        Rect rect;
        Borders borders;
        bool composition;
        bool frameReadable;
        WindowGeometry expected;
    };
    // In the first case the rectangle is 816 by 607. The first and third border values (7+7) come
    // off the width and the second and fourth (0+7) off the height, giving 802 by 600 and deltas
    // of -14 and -7. The position stays at the rectangle's corner. With composition off or the
    // frame unreadable, the full size is kept and both deltas are zero. In the last case the
    // borders come off the true width of INT32_MAX+2 before clamping, leaving INT32_MAX-12.
    const Case cases[] = {
        {"worked example",
         {100, 50, 916, 657},
         {7, 0, 7, 7},
         true,
         true,
         {100, 50, 802, 600, -14, -7}},
        {"uneven borders",
         {0, 0, 820, 611},
         {3, 1, 11, 10},
         true,
         true,
         {0, 0, 806, 600, -14, -11}},
        {"no borders", {10, 20, 410, 320}, {}, true, true, {10, 20, 400, 300, 0, 0}},
        {"composition off",
         {100, 50, 916, 657},
         {7, 0, 7, 7},
         false,
         true,
         {100, 50, 816, 607, 0, 0}},
        {"frame unreadable",
         {100, 50, 916, 657},
         {7, 0, 7, 7},
         true,
         false,
         {100, 50, 816, 607, 0, 0}},
        {"negative position",
         {-1920, -8, -1100, 600},
         {7, 0, 7, 7},
         true,
         true,
         {-1920, -8, 806, 601, -14, -7}},
        {"wider and taller than the 32-bit range, composition off",
         {-2, -2, INT32_MAX, INT32_MAX},
         {7, 0, 7, 7},
         false,
         true,
         {-2, -2, INT32_MAX, INT32_MAX, 0, 0}},
        {"wider and taller than the 32-bit range, with borders",
         {-2, -2, INT32_MAX, INT32_MAX},
         {7, 0, 7, 7},
         true,
         true,
         {-2, -2, INT32_MAX - 12, INT32_MAX - 5, -14, -7}},
    };
    for (const Case& c : cases) {
        FakeDesktop desktop;
        desktop.composition = c.composition;
        const auto window = desktop.Add(u"Target", c.rect, c.borders);
        desktop.Get(window).frameReadable = c.frameReadable;
        WindowGeometry current = kPrevious;
        EXPECT_TRUE(PozisyonHesaplaV2(desktop, current, window, u"Target")) << c.name;
        EXPECT_EQ(current, c.expected) << c.name;
    }
}

// Sizes that overflow are saturated: -2 to INT32_MAX clamps to INT32_MAX, and INT32_MAX down to
// INT32_MIN clamps to INT32_MIN. -1-INT32_MAX is exactly INT32_MIN and needs no clamping.
TEST(Rect, SizesBeyondThe32BitRangeAreClampedNotWrapped) {
    const struct {
        Rect rect;
        std::int32_t width, height;
    } cases[] = {
        {{100, 50, 916, 657}, 816, 607},
        {{-2, -2, INT32_MAX, INT32_MAX}, INT32_MAX, INT32_MAX},
        {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, INT32_MAX, INT32_MAX},
        {{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}, INT32_MIN, INT32_MIN},
        {{INT32_MAX, 0, -1, 1}, INT32_MIN, 1},
        {{5, 5, 5, 5}, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.rect.width(), c.width) << c.rect.left << ".." << c.rect.right;
        EXPECT_EQ(c.rect.height(), c.height) << c.rect.top << ".." << c.rect.bottom;
    }
}

// With the handle closed, the search falls back to the title and ignores case. The new window
// measures 300-14 by 200-7.
TEST(PozisyonHesaplaV2, FindsAStaleHandlesWindowByTitleIgnoringCase) {
    FakeDesktop desktop;
    const auto old = desktop.Add(u"Report, 2024", {0, 0, 100, 100});
    desktop.Close(old);
    desktop.Add(u"REPORT, 2024", {30, 40, 330, 240}, {7, 0, 7, 7});
    WindowGeometry current = kPrevious;
    EXPECT_TRUE(PozisyonHesaplaV2(desktop, current, old, u"Report, 2024"));
    EXPECT_EQ(current, (WindowGeometry{30, 40, 286, 193, -14, -7}));
}

// Given a closed handle or 0, and no title match, the call fails, keeps the position and size, and
// zeroes only the deltas.
TEST(PozisyonHesaplaV2, WithoutAWindowKeepsTheLastValuesAndClearsTheDeltas) {
    FakeDesktop desktop;
    const auto old = desktop.Add(u"Gone", {0, 0, 100, 100});
    desktop.Close(old);
    for (inventory::WindowHandle handle : {old, 0}) {
        WindowGeometry current = kPrevious;
        EXPECT_FALSE(PozisyonHesaplaV2(desktop, current, handle, u"Unknown title"));
        EXPECT_EQ(current, (WindowGeometry{1, 2, 3, 4, 0, 0}));
    }
}

// Both windows share the title, so Left 200 shows that the live handle wins.
TEST(PozisyonHesaplaV2, PrefersTheHandleOverTheTitle) {
    FakeDesktop desktop;
    desktop.Add(u"Same", {0, 0, 100, 100});
    const auto second = desktop.Add(u"Same", {200, 200, 500, 400});
    WindowGeometry current;
    ASSERT_TRUE(PozisyonHesaplaV2(desktop, current, second, u"Same"));
    EXPECT_EQ(current.Left, 200);
}

// The reported position of a minimised window, -32000, is used rather than where it would be
// restored.
TEST(PozisyonHesaplaV2, MeasuresAMinimisedWindowWhereTheSystemKeepsIt) {
    FakeDesktop desktop;
    const auto window = desktop.Add(u"Small", {100, 100, 500, 400}, {7, 0, 7, 7});
    desktop.Minimize(window);
    WindowGeometry current;
    ASSERT_TRUE(PozisyonHesaplaV2(desktop, current, window, u"Small"));
    EXPECT_EQ(current.Left, -32000);
    EXPECT_EQ(current.Top, -32000);
}

} // namespace
