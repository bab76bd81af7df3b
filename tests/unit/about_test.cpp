#include "about/button_menu.h"
#include "about/egg.h"
#include "about/rain.h"
#include "core/drag_move.h"

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

namespace {

using about::RainCell;
using about::RainColor;
using about::RainDrop;
using Kind = about::RainCell::Kind;

// Hands out the scripted numbers in order, then the fallback; records the bounds asked for.
class ScriptedRandom final : public about::RainRandom {
public:
    explicit ScriptedRandom(std::deque<int> script = {}, int fallback = 0)
        : script_(std::move(script)), fallback_(fallback) {}
    void Load(std::deque<int> script) { script_ = std::move(script); }
    int Next(int bound) override {
        bounds.push_back(bound);
        int value = fallback_;
        if (!script_.empty()) {
            value = script_.front();
            script_.pop_front();
        }
        if (bound <= 0)
            return 0;
        if (value < 0 || value >= bound)
            throw std::logic_error("scripted value out of bounds");
        return value;
    }
    std::vector<int> bounds;

private:
    std::deque<int> script_;
    int fallback_;
};

TEST(RainModel, GridAndDropsFollowTheOuterSizeAtTheStart) {
    struct Case {
        int width, height;
        int columns, rows, drops;
    };
    const Case cases[] = {
        {462, 413, 57, 34, 114}, // the about box's usual outer size
        {8, 12, 1, 1, 2},
        {7, 500, 0, 41, 0}, // narrower than a cell: no drops at all
        {0, 0, 0, 0, 0},
        {-5, -5, 0, 0, 0},
        {20000, 100, 2500, 8, 5000}, // exactly the table
        {40000, 100, 5000, 8, 5000}, // more columns than the table holds
    };
    for (const Case& c : cases) {
        ScriptedRandom random;
        about::RainModel rain(random);
        rain.StartRain(c.width, c.height);
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        EXPECT_EQ(rain.matrixWidth(), c.columns);
        EXPECT_EQ(rain.matrixHeight(), c.rows);
        EXPECT_EQ(rain.charWidth(), 8);
        EXPECT_EQ(rain.charHeight(), 12);
        EXPECT_EQ(rain.dropCount(), c.drops);
    }
}

TEST(RainModel, EveryColumnGetsTwoDropsWithRandomRowSpeedAndBrightness) {
    // Three columns, four rows: row, speed - 1 and brightness for each of the six drops.
    ScriptedRandom random({0, 0, 0, 3, 2, 99, 1, 1, 50, 2, 0, 7, 3, 2, 1, 1, 1, 1});
    about::RainModel rain(random);
    rain.StartRain(24, 48);
    ASSERT_EQ(rain.dropCount(), 6);
    const std::vector<RainDrop> expected = {
        {0, 0, 1, 0}, {1, 3, 3, 99}, {2, 1, 2, 50}, {0, 2, 1, 7}, {1, 3, 3, 1}, {2, 1, 2, 1},
    };
    EXPECT_EQ(std::vector<RainDrop>(rain.drops().begin(), rain.drops().end()), expected);
    // Rows below the grid's height, speeds 1 to 3, brightness 0 to 99.
    for (std::size_t i = 0; i < random.bounds.size(); i += 3) {
        EXPECT_EQ(random.bounds[i], 4);
        EXPECT_EQ(random.bounds[i + 1], 3);
        EXPECT_EQ(random.bounds[i + 2], 100);
    }
}

TEST(RainModel, AddDropStopsAtTheTableSize) {
    ScriptedRandom random;
    about::RainModel rain(random);
    rain.StartRain(8 * 2499, 120); // 4998 drops
    ASSERT_EQ(rain.dropCount(), 4998);
    rain.AddDrop();
    rain.AddDrop();
    EXPECT_EQ(rain.dropCount(), about::kRainDropCapacity);
    rain.AddDrop();
    EXPECT_EQ(rain.dropCount(), about::kRainDropCapacity);
    // The next free record goes to the column after the last one, wrapping round.
    EXPECT_EQ(rain.drops()[4998].column, 4998 % 2499);
}

TEST(RainModel, ColoursUseIntegerArithmetic) {
    struct Case {
        int brightness;
        RainColor head, trail;
    };
    const Case cases[] = {
        {99, {148, 252, 98}, {49, 84, 32}},
        {0, {0, 0, 0}, {0, 0, 0}},
        {1, {1, 2, 0}, {0, 0, 0}},
        {50, {74, 127, 49}, {24, 42, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.brightness);
        EXPECT_EQ(about::RainHeadColor(c.brightness), c.head);
        EXPECT_EQ(about::RainTrailColor(c.brightness), c.trail);
    }
}

TEST(RainModel, DrawDropCutsTheTrailFortyRowsUpWithWrapAround) {
    struct Case {
        const char* name;
        int height; // outer height; rows = height / 12
        RainDrop drop;
        std::vector<RainCell> cells;
    };
    const RainColor head = about::RainHeadColor(99);
    const RainColor trail = about::RainTrailColor(99);
    const Case cases[] = {
        {"tall window: the cut is 40 rows up",
         12 * 60,
         {2, 45, 1, 99},
         {{Kind::Erase, 16, 5 * 12, {}, u' '},
          {Kind::Trail, 16, 44 * 12, trail, u'z'},
          {Kind::Head, 16, 45 * 12, head, u'z'}}},
        {"head near the top wraps over rows + 1",
         12 * 60,
         {0, 3, 1, 99},
         {{Kind::Erase, 0, 24 * 12, {}, u' '}, // 3 - 40 + 61
          {Kind::Trail, 0, 2 * 12, trail, u'z'},
          {Kind::Head, 0, 3 * 12, head, u'z'}}},
        {"head on row 0 draws no trail cell",
         12 * 60,
         {1, 0, 1, 99},
         {{Kind::Erase, 8, 21 * 12, {}, u' '}, {Kind::Head, 8, 0, head, u'z'}}},
        {"fewer than 40 rows: the cut comes 40 mod (rows + 1) rows up",
         12 * 30, // 31 rows counted, 40 mod 31 = 9
         {0, 20, 1, 99},
         {{Kind::Erase, 0, 11 * 12, {}, u' '},
          {Kind::Trail, 0, 19 * 12, trail, u'z'},
          {Kind::Head, 0, 20 * 12, head, u'z'}}},
        {"cut wraps several times in a tiny window",
         12 * 2, // 3 rows counted, -40 + 42 = 2
         {0, 0, 1, 99},
         {{Kind::Erase, 0, 2 * 12, {}, u' '}, {Kind::Head, 0, 0, head, u'z'}}},
        {"a one-row window",
         11, // no full row: every cut lands on row 0
         {0, 1, 1, 0},
         {{Kind::Erase, 0, 0, {}, u' '},
          {Kind::Trail, 0, 0, {}, u'z'},
          {Kind::Head, 0, 12, {}, u'z'}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedRandom random;
        about::RainModel rain(random);
        rain.StartRain(800, c.height);
        std::vector<RainCell> cells;
        rain.DrawDrop(c.drop, u'z', cells);
        EXPECT_EQ(cells, c.cells);
    }
}

TEST(RainModel, StepMovesHeadsBySpeedAndRestartsPastTheBottom) {
    // One column (8 pixels), ten rows: two drops.
    ScriptedRandom random({/* drop 0 */ 0, 0, 40, /* drop 1 */ 9, 2, 60});
    about::RainModel rain(random);
    rain.StartRain(8, 120);
    ASSERT_EQ(rain.dropCount(), 2);
    auto drops = rain.drops();
    drops[1].row = rain.matrixHeight() + 1; // on the extra row below the grid
    drops[1].speed = 1;

    std::vector<RainCell> cells;
    // Tick 0 is a multiple of every speed: both move. The second starts over with a new
    // speed (1 + 1) and brightness (77); the characters are picked before each drop draws.
    random.Load({/* char */ 1, /* char */ 2, /* new speed */ 1, /* brightness */ 77});
    rain.RainStep(cells);
    EXPECT_EQ(rain.tick(), 1u);
    EXPECT_EQ(drops[0], (RainDrop{0, 1, 1, 40}));
    EXPECT_EQ(drops[1], (RainDrop{0, 0, 2, 77}));
    // Drop 0 on row 0: cut and head; drop 1 drew on its old row before starting over.
    const RainColor head1 = about::RainHeadColor(60);
    const std::vector<RainCell> expected = {
        {Kind::Erase, 0, 4 * 12, {}, u' '}, // 0 - 40 + 4 * 11
        {Kind::Head, 0, 0, about::RainHeadColor(40), u'e'},
        {Kind::Erase, 0, 4 * 12, {}, u' '}, // 11 - 40 + 3 * 11
        {Kind::Trail, 0, 10 * 12, about::RainTrailColor(60), u'l'},
        {Kind::Head, 0, 11 * 12, head1, u'l'},
    };
    EXPECT_EQ(cells, expected);

    // Tick 1: the speed-2 drop keeps its row but still changes its character.
    random.Load({0, 0});
    rain.RainStep(cells);
    EXPECT_EQ(drops[0].row, 2);
    EXPECT_EQ(drops[1].row, 0);
    random.Load({0, 0});
    rain.RainStep(cells); // tick 2
    EXPECT_EQ(drops[0].row, 3);
    EXPECT_EQ(drops[1].row, 1);
}

TEST(RainModel, AResizeRebuildsTheDropsOnTheGridOfTheStart) {
    ScriptedRandom random({}, 0);
    about::RainModel rain(random);
    rain.StartRain(80, 120);
    std::vector<RainCell> cells;
    rain.RainStep(cells);
    rain.RainStep(cells);
    ASSERT_EQ(rain.tick(), 2u);
    rain.SetupRain();
    EXPECT_EQ(rain.matrixWidth(), 10);
    EXPECT_EQ(rain.dropCount(), 20);
    EXPECT_EQ(rain.tick(), 2u); // only a new start resets the counter
    rain.StartRain(80, 120);
    EXPECT_EQ(rain.tick(), 0u);
}

TEST(ButtonMenu, AClickThatClosedTheMenuDoesNotReopenIt) {
    struct Case {
        const char* name;
        std::uintptr_t button, menu;
        std::uint32_t closed, now;
        bool show;
    };
    const Case cases[] = {
        {"same button soon after", 1, 2, 1000, 1099, false},
        {"same button at 100 ms", 1, 2, 1000, 1100, true},
        {"same button at once", 1, 2, 1000, 1000, false},
        {"another button", 3, 2, 1000, 1010, true},
        {"another menu", 1, 4, 1000, 1010, true},
        {"counter wrapped in between", 1, 2, 0xFFFFFFF0u, 0x00000010u, false}, // 32 ms
        {"counter wrapped long ago", 1, 2, 0xFFFFFFF0u, 0x00000100u, true},
        {"clock earlier than the close", 1, 2, 1000, 999, true}, // a huge unsigned difference
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        about::ButtonMenuMemory memory;
        about::RememberButtonMenu(memory, 1, 2, c.closed);
        EXPECT_EQ(about::ShouldShowButtonMenu(memory, c.button, c.menu, c.now), c.show);
        if (!c.show) {
            // Forgotten: the next click opens the menu even within the 100 ms.
            EXPECT_TRUE(about::ShouldShowButtonMenu(memory, c.button, c.menu, c.now));
        }
    }
    about::ButtonMenuMemory fresh;
    EXPECT_TRUE(about::ShouldShowButtonMenu(fresh, 1, 2, 0));
}

TEST(EggSlide, IconSlidesThePanelOutAndThePictureBringsItBack) {
    about::EggSlide egg(350, 446);
    EXPECT_EQ(egg.state(), about::EggState::Normal);
    EXPECT_EQ(egg.panelLeft(), 48);

    EXPECT_TRUE(egg.Image1DblClick());
    EXPECT_EQ(egg.state(), about::EggState::Sliding);
    EXPECT_TRUE(egg.eggVisible());
    // Double-clicks while sliding are ignored, on either picture.
    EXPECT_FALSE(egg.Image1DblClick());
    EXPECT_FALSE(egg.ImageEggDblClick());
    EXPECT_TRUE(egg.eggVisible());

    int ticks = 0;
    while (egg.state() == about::EggState::Sliding) {
        const int before = egg.panelLeft();
        egg.TimerEggTimer();
        EXPECT_EQ(egg.panelLeft(), before + 5);
        ++ticks;
    }
    // Stops at the first left edge past the client width: 48 + 5 * 80 = 448 > 446.
    EXPECT_EQ(ticks, 80);
    EXPECT_EQ(egg.panelLeft(), 448);
    EXPECT_EQ(egg.state(), about::EggState::Uncovered);
    EXPECT_FALSE(egg.TimerEggTimer());

    EXPECT_TRUE(egg.ImageEggDblClick());
    EXPECT_EQ(egg.state(), about::EggState::Normal);
    EXPECT_FALSE(egg.eggVisible());
    EXPECT_EQ(egg.panelLeft(), 48);
}

TEST(EggSlide, EdgeExactlyAtTheClientWidthKeepsSliding) {
    about::EggSlide egg(100, 200); // left 50; 50 + 5 * 30 = 200 is not past 200
    egg.Image1DblClick();
    for (int i = 0; i < 30; ++i)
        egg.TimerEggTimer();
    EXPECT_EQ(egg.panelLeft(), 200);
    EXPECT_EQ(egg.state(), about::EggState::Sliding);
    egg.TimerEggTimer();
    EXPECT_EQ(egg.state(), about::EggState::Uncovered);
}

TEST(EggSlide, ADpiChangeKeepsTheState) {
    about::EggSlide egg(350, 446);
    egg.Rescale(700, 892);
    EXPECT_EQ(egg.panelLeft(), 96);
    egg.Image1DblClick();
    while (egg.timerRunning())
        egg.TimerEggTimer();
    egg.Rescale(350, 446);
    EXPECT_EQ(egg.state(), about::EggState::Uncovered);
    EXPECT_GT(egg.panelLeft(), 446);
}

TEST(DragMove, TheWindowMovesByExactlyTheMousesMovement) {
    core::DragMove drag;
    EXPECT_EQ(drag.MouseMove({100, 100}, {5, 5}), std::nullopt);

    drag.MouseDown(core::MouseButton::Right, {10, 10});
    EXPECT_FALSE(drag.dragging);
    EXPECT_EQ(drag.MouseMove({100, 100}, {50, 50}), std::nullopt);

    drag.MouseDown(core::MouseButton::Middle, {300, 200});
    EXPECT_TRUE(drag.dragging);
    EXPECT_EQ(drag.MouseMove({100, 100}, {310, 195}), (core::ScreenPoint{110, 95}));
    EXPECT_EQ(drag.MouseMove({110, 95}, {290, 215}), (core::ScreenPoint{90, 115}));
    // Negative coordinates on a monitor left of the primary one.
    EXPECT_EQ(drag.MouseMove({90, 115}, {-10, 215}), (core::ScreenPoint{-210, 115}));
    drag.MouseUp();
    EXPECT_EQ(drag.MouseMove({-210, 115}, {0, 0}), std::nullopt);

    for (auto button : {core::MouseButton::Left, core::MouseButton::X1, core::MouseButton::X2}) {
        core::DragMove d;
        d.MouseDown(button, {1, 2});
        EXPECT_TRUE(d.dragging);
        EXPECT_EQ(d.dx, 1);
        EXPECT_EQ(d.dy, 2);
    }
}

} // namespace
