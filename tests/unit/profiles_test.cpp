// Monitor profiles on the fake desktop: the configuration's key and name, the snapshot file,
// the restore's decisions, the rescue, the settling over a clock, and the keeper through a
// table of monitor changes with the events the system sends (or does not send).
#include "fake/fake_desktop.h"
#include "fake/fake_monitors.h"
#include "profiles/keeper.h"
#include "profiles/monitors.h"
#include "profiles/restore.h"
#include "profiles/settle.h"
#include "profiles/snapshot.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using fake::MakeMonitor;
using inventory::Rect;
using inventory::WindowHandle;
using profiles::Configuration;
using profiles::MakeConfiguration;
using profiles::Monitor;
using profiles::ShowState;
using profiles::Snapshot;
using profiles::WindowState;

// Makes a UTF-16 text printable in gtest output, turning each non-ASCII unit into ?. Both sides of
// a comparison pass through it, so the multiplication sign in names compares as ?.
std::string Narrow(const std::u16string& text) {
    std::string out;
    for (char16_t c : text)
        out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

// Four monitors: a primary 2560 x 1440 at 96 DPI, one to its right, one to its left that reaches
// 300 px higher at 144 DPI, and one above. The expected names call 144 DPI 150%.
const Monitor kWide = MakeMonitor(u"\\\\.\\DISPLAY1", Rect{0, 0, 2560, 1440}, 96, true);
const Monitor kRight = MakeMonitor(u"\\\\.\\DISPLAY2", Rect{2560, 0, 4480, 1080});
const Monitor kLeftHigh = MakeMonitor(u"\\\\.\\DISPLAY3", Rect{-1920, -300, 0, 780}, 144);
const Monitor kAbove = MakeMonitor(u"\\\\.\\DISPLAY4", Rect{0, -1080, 1920, 0});

TEST(MonitorConfiguration, KeyIsStableAndNameIsReadable) {
    const Configuration two = MakeConfiguration({kWide, kRight});
    // A key ignores the order monitors are listed in and their device names, but changes with
    // bounds, work area, DPI and primary, as the cases below check. Each key is 16 characters.
    EXPECT_EQ(profiles::ConfigurationKey(two),
              profiles::ConfigurationKey(MakeConfiguration({kRight, kWide})))
        << "the order the system lists them in does not matter";
    Monitor renamed = kRight;
    renamed.device = u"\\\\.\\DISPLAY7";
    EXPECT_EQ(profiles::ConfigurationKey(two),
              profiles::ConfigurationKey(MakeConfiguration({kWide, renamed})))
        << "a renumbered device is the same arrangement";
    EXPECT_EQ(profiles::ConfigurationKey(two).size(), 16u);

    // Everything that decides where windows belong makes another configuration.
    std::vector<std::function<void(Monitor&)>> changes = {
        [](Monitor& m) { m.rect.right += 1; }, [](Monitor& m) { m.work.bottom -= 1; },
        [](Monitor& m) { m.dpi = 120; },       [](Monitor& m) { m.primary = true; },
        [](Monitor& m) { m.rect.left -= 1; },
    };
    // Each lambda alters one field of a copy of the right monitor, and each change must give a key
    // unlike the original's.
    for (std::size_t i = 0; i < changes.size(); ++i) {
        Monitor changed = kRight;
        changes[i](changed);
        EXPECT_NE(profiles::ConfigurationKey(two),
                  profiles::ConfigurationKey(MakeConfiguration({kWide, changed})))
            << "change " << i;
    }

    struct Case {
        std::vector<Monitor> monitors;
        std::u16string name;
    };
    // A name counts the monitors and lists the primary first. Each other monitor follows with its
    // size, its scale where it is not 100%, and its side relative to the primary. The
    // three-monitor case expects left before right although its input lists right first.
    const Case cases[] = {
        {{kWide}, u"1 monitor: 2560\u00d71440 primary"},
        {{kWide, kRight}, u"2 monitors: 2560\u00d71440 primary, 1920\u00d71080 right"},
        {{kRight, kWide, kLeftHigh},
         u"3 monitors: 2560\u00d71440 primary, 1920\u00d71080 at 150% left, 1920\u00d71080 right"},
        {{kAbove, kWide}, u"2 monitors: 2560\u00d71440 primary, 1920\u00d71080 above"},
        {{}, u"0 monitors"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Narrow(profiles::ConfigurationName(MakeConfiguration(c.monitors))),
                  Narrow(c.name));
}

// Builds a snapshot whose windows stress the encoder: quotes, a comma in a path, a line break in a
// title, empty strings, non-Latin text, a negative handle, and a rectangle spanning all of int32.
// It also has a minimised window with its flag set. Two windows carry the wide monitor's rectangle
// and two carry none.
Snapshot SampleSnapshot() {
    const Configuration config = MakeConfiguration({kWide, kLeftHigh});
    Snapshot s{profiles::CanonicalText(config), profiles::ConfigurationName(config), {}};
    s.windows.push_back({0x10010,
                         u"Plain",
                         u"C:\\a\\plain.exe",
                         WindowState{ShowState::Normal, Rect{-1800, -200, -1000, 400}, false},
                         {}});
    s.windows.push_back(
        {-5, u"Quote \"me\", please\r\nand a line", u"C:\\Program Files\\x,y\\b.exe",
         WindowState{ShowState::Maximized, Rect{10, 20, 810, 620}, false}, kWide.rect});
    s.windows.push_back(
        {0x20020, u"", u"", WindowState{ShowState::Minimized, Rect{1, 2, 3, 4}, true}, kWide.rect});
    s.windows.push_back({7,
                         u"\u4e2d\u6587 \u00e9",
                         u"c.exe",
                         WindowState{ShowState::Normal, Rect{INT32_MIN, 0, INT32_MAX, 1}, false},
                         {}});
    return s;
}

TEST(SnapshotFile, RoundTripsAndTurnsDownAnythingElse) {
    const Snapshot snapshot = SampleSnapshot();
    // Encoding then decoding must give back a snapshot equal field for field.
    const std::string bytes = profiles::EncodeSnapshot(snapshot);
    const auto back = profiles::DecodeSnapshot(bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, snapshot);

    const std::string header = "Panewright window snapshot 1\r\n";
    const std::string config = "configuration,x\r\n";
    const std::string window = "window,1,normal,0,0,10,10,0,0,0,0,0,a.exe,A\r\n";
    // The smallest file accepted has the header line, one configuration record, and a window
    // record of 14 comma-separated fields. These are the record name, handle, state, four
    // rectangle numbers, a 0-or-1 field, four more numbers, the executable and the title. A
    // trailing empty line is allowed.
    ASSERT_TRUE(profiles::DecodeSnapshot(header + config + window + "\r\n"));
    // Each of these must fail as a whole: another header version, a missing or doubled
    // configuration, an unknown record or state, a number that does not parse or passes int32, a
    // flag other than 0 or 1, a field too few or too many, broken quoting, bytes that are not
    // UTF-8, or a file over kMaxSnapshotBytes.
    const std::vector<std::pair<const char*, std::string>> bad = {
        {"empty", ""},
        {"no header", config + window},
        {"another header", "Panewright window snapshot 2\r\n" + config},
        {"no configuration", header + window},
        {"two configurations", header + config + config},
        {"unknown record", header + config + "door,1\r\n"},
        {"unknown state", header + config + "window,1,huge,0,0,10,10,0,0,0,0,0,a.exe,A\r\n"},
        {"not a number", header + config + "window,1,normal,0,x,10,10,0,0,0,0,0,a.exe,A\r\n"},
        {"beyond 32 bits",
         header + config + "window,1,normal,0,0,2147483648,10,0,0,0,0,0,a.exe,A\r\n"},
        {"flag", header + config + "window,1,normal,0,0,10,10,2,0,0,0,0,a.exe,A\r\n"},
        {"field short", header + config + "window,1,normal,0,0,10,10,0,0,0,0,0,a.exe\r\n"},
        {"field more", header + config + "window,1,normal,0,0,10,10,0,0,0,0,0,a.exe,A,B\r\n"},
        {"quote never closed", header + config + "window,1,normal,0,0,10,10,0,0,0,0,0,a,\"A\r\n"},
        {"text after a quote",
         header + config + "window,1,normal,0,0,10,10,0,0,0,0,0,a,\"A\"x\r\n"},
        {"not UTF-8", header + config + "name,\xff\r\n"},
        {"too large", header + config + std::string(profiles::kMaxSnapshotBytes, '\n')},
    };
    for (const auto& [what, text] : bad)
        EXPECT_FALSE(profiles::DecodeSnapshot(text).has_value()) << what;

    // Too many windows, and a hostile file of nothing but quotes or commas: turned down (or
    // read) in one pass.
    std::string many = header + config;
    // One window record past kMaxSavedWindows, which decoding rejects.
    for (std::size_t i = 0; i <= profiles::kMaxSavedWindows; ++i)
        many += window;
    EXPECT_FALSE(profiles::DecodeSnapshot(many).has_value());
    // An unclosed quoted name of three million quote characters, and a line of three million
    // commas, are both rejected.
    EXPECT_FALSE(profiles::DecodeSnapshot(header + config + "name,\"" + std::string(3'000'000, '"'))
                     .has_value());
    EXPECT_FALSE(
        profiles::DecodeSnapshot(header + config + std::string(3'000'000, ',')).has_value());
}

TEST(RestorePlan, FindsWindowsByHandleThenAsALayoutLineDoes) {
    const Configuration config = MakeConfiguration({kWide, kRight});
    Snapshot s{profiles::CanonicalText(config), u"", {}};
    // Appends a saved window with the given handle, title, executable, rectangle, show state and
    // monitor rectangle; the last two default to normal and none.
    auto saved = [&](WindowHandle h, std::u16string title, std::u16string exe, Rect r,
                     ShowState state = ShowState::Normal, Rect monitor = {}) {
        s.windows.push_back(
            {h, std::move(title), std::move(exe), WindowState{state, r, false}, monitor});
    };
    saved(1, u"Editor - a.txt", u"C:\\ed.exe", Rect{0, 0, 100, 100});        // by handle
    saved(2, u"Mail", u"C:\\mail.exe", Rect{10, 10, 110, 110});              // handle reused
    saved(3, u"Report 1 - Viewer", u"C:\\view.exe", Rect{20, 20, 120, 120}); // by likeness
    saved(4, u"Chat", u"C:\\chat.exe", Rect{30, 30, 130, 130});              // gone
    saved(5, u"Browser", u"C:\\b.exe", Rect{2600, 100, 3400, 700}, ShowState::Maximized,
          kRight.rect); // maximised
    saved(6, u"Browser", u"C:\\b.exe", Rect{2000, 100, 2700, 700}, ShowState::Maximized,
          kRight.rect); // its rectangle is mostly on the wide monitor: moved onto its own
    // Handle 2 now belongs to another program, and handle 1 still runs ed.exe under another title
    // and in other case. The viewer shows another number and a bare executable name, and Chat is
    // absent.
    const std::vector<profiles::ListedWindow> now = {
        {2, u"Something else", u"C:\\other.exe"}, {1, u"Editor - b.txt", u"C:\\ED.EXE"},
        {30, u"Report 2 - Viewer", u"view.exe"},  {20, u"MAIL", u"C:\\mail.exe"},
        {50, u"browser", u"C:\\b.exe"},           {60, u"Browser", u"C:\\b.exe"},
    };
    const auto steps = profiles::PlanRestore(s, now, config);
    std::vector<std::pair<WindowHandle, std::size_t>> got;
    for (const auto& step : steps)
        got.emplace_back(step.window, step.saved);
    // Steps pair a current handle with a saved index. Handle 1 keeps saved 0 though its title
    // changed, and 20 takes Mail because handle 2's program differs. 30 takes the viewer by
    // likeness, saved 3 gets nothing, and 50 and 60 take the two Browser entries, the first
    // despite its title's case.
    EXPECT_EQ(got, (std::vector<std::pair<WindowHandle, std::size_t>>{
                       {1, 0}, {20, 1}, {30, 2}, {50, 4}, {60, 5}}));
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps[3].target.normal, (Rect{2600, 100, 3400, 700}));
    // Saved 5 spans 2000 to 2700, 560 px on the wide monitor and 140 on the right one, while its
    // monitor is the right one. It therefore shifts right by 560 to start at 2560 and keeps its
    // 700 px width.
    EXPECT_EQ(steps[4].target.normal, (Rect{2560, 100, 3260, 700}))
        << "maximised on its own monitor again";
}

TEST(Rescue, BringsWindowsThatAreOffEveryScreenBack) {
    const Configuration config = MakeConfiguration({kWide, kLeftHigh});
    struct Case {
        const char* what;
        Rect window;
        std::optional<Rect> to;
    };
    // Against the wide monitor's work area, 1400 tall here, 100 px over the right edge stays but
    // 60 px do not. A window too far right is pulled so its right edge is at 2560 with its size
    // kept: 3500 - 1000 becomes 2560 - 1000 = 1560. A top above every screen comes down to that
    // monitor's top, 0 or -300, keeping the height. A window larger than the work area is cut to
    // it, and the 10 x 10 window near INT32_MAX lands in the bottom-right corner.
    const Case cases[] = {
        {"on screen", Rect{100, 100, 900, 700}, std::nullopt},
        {"title bar just on screen", Rect{2460, 100, 3460, 700}, std::nullopt},
        {"too little of it", Rect{2500, 100, 3500, 700}, Rect{1560, 100, 2560, 700}},
        {"on the removed right monitor", Rect{3000, 200, 3800, 800}, Rect{1760, 200, 2560, 800}},
        {"title bar above every screen", Rect{100, -1000, 900, 10}, Rect{100, 0, 900, 1010}},
        {"too big for the work area", Rect{5000, 0, 9000, 3000}, Rect{0, 0, 2560, 1400}},
        {"on the left monitor, high up", Rect{-1900, -290, -1000, 300}, std::nullopt},
        {"above the left monitor", Rect{-1900, -900, -1000, -400}, Rect{-1900, -300, -1000, 200}},
        {"at the edge of the range", Rect{INT32_MAX - 10, INT32_MAX - 10, INT32_MAX, INT32_MAX},
         Rect{2550, 1390, 2560, 1400}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(profiles::RescueRect(c.window, config, 30), c.to) << c.what;
    // With no monitors there is nowhere to bring a window, so nothing is returned.
    EXPECT_EQ(profiles::RescueRect(Rect{5000, 0, 5100, 100}, Configuration{}, 30), std::nullopt);
}

TEST(SettleWatch, RestoresOnceAfterTwoSteadySeconds) {
    using V = profiles::SettleWatch::Verdict;
    profiles::SettleWatch watch(u"A");
    // Looks every kSettleCheckMs from `from` to `to`: when it settled, or -1.
    auto look = [&](std::int64_t from, std::int64_t to, const std::u16string& key) {
        for (std::int64_t t = from; t <= to; t += profiles::kSettleCheckMs)
            if (watch.Observe(t, key) == V::Settled)
                return t;
        return std::int64_t{-1};
    };
    // A first look at the configuration the watch was built with is Steady.
    EXPECT_EQ(watch.Observe(0, u"A"), V::Steady);
    // A message, then flapping between configurations: settled 2 s after the last change.
    watch.SignOfChange(1000);
    EXPECT_FALSE(watch.steady());
    EXPECT_EQ(look(1250, 1500, u"B"), -1);
    EXPECT_EQ(look(1750, 2000, u"A"), -1);
    // Each change of key restarts the wait. B seen at 2250 after A settles at 2250 + 2000 = 4250,
    // and B becomes the key.
    EXPECT_EQ(look(2250, 10000, u"B"), 4250);
    EXPECT_EQ(watch.key(), u"B");
    EXPECT_EQ(watch.Observe(4500, u"B"), V::Steady);
    // A change no message told of, found by a slow look.
    EXPECT_EQ(watch.Observe(20000, u"C"), V::Unsettled);
    EXPECT_EQ(look(20250, 30000, u"C"), 22000);
    // A message with nothing changed (a resume): settled on the same configuration.
    watch.SignOfChange(30000);
    // After a message the wait counts from the first look after it: 30250 + 2000 = 32250, with the
    // key unchanged.
    EXPECT_EQ(look(30250, 40000, u"C"), 32250);
    // Asleep between two looks: the wait starts again on waking.
    watch.SignOfChange(40000);
    EXPECT_EQ(watch.Observe(40250, u"C"), V::Unsettled);
    // An hour between looks does not count as steady time. The wait restarts at the look at
    // 3,640,000 and ends at 3,642,000, not at 40250 + 2000.
    EXPECT_EQ(watch.Observe(3'640'000, u"C"), V::Unsettled);
    EXPECT_EQ(look(3'640'250, 3'650'000, u"C"), 3'642'000);
}

// The desktop, its monitors and the keeper, as the program wires them.
struct World {
    fake::FakeDesktop desktop;
    fake::FakeMonitors monitors;
    // C++ builds members in declaration order, and states, listed, ports and keeper are built from
    // members above them, so they must stay below those members.
    fake::FakeWindowStates states{desktop, monitors};
    fake::MemoryStore store;
    fake::FakeTimer timer;
    inventory::ListedWindows listed{desktop};
    profiles::KeeperPorts ports{monitors, listed, desktop, states, store};
    profiles::ProfileKeeper keeper{ports, timer, 30};
    // The keeper hears window events only while registered as a sink. The destructor's body runs
    // before the members are destroyed, so it is removed before the desktop it listens to goes.
    World() { desktop.events.AddSink(keeper); }
    ~World() { desktop.events.RemoveSink(keeper); }
    // Copies are deleted because the members were built from this World's own members.
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    WindowHandle Add(std::u16string title, Rect r) {
        // Each window gets its own process, whose executable path is made from the title.
        const auto process = desktop.StartProcess(u"C:\\apps\\" + title + u".exe");
        return desktop.AddOf(process, std::move(title), r);
    }
    std::optional<Snapshot> Saved(const std::vector<Monitor>& config) {
        // Reads the stored snapshot for a monitor list; it is empty when none is stored, as after
        // pruning.
        return profiles::LoadSnapshot(store, MakeConfiguration(config));
    }
    // Moves the fake clock ahead by ms, letting the timer fire the keeper for each wake that falls
    // due.
    void Run(std::int64_t ms) { timer.Advance(ms, keeper); }
};

// What the system does with windows when a monitor goes: those on it move onto the primary.
void MoveOffRemovedMonitor(World& w, const Monitor& removed, const Monitor& onto) {
    // Only the left edge is tested against the removed monitor's horizontal span, and moved
    // windows sit 50 px in from the target's top-left with their size kept.
    for (WindowHandle h : w.desktop.Handles()) {
        auto& win = w.desktop.Get(h);
        const Rect r = win.maximized ? win.restoredRect : win.rect;
        if (r.left >= removed.rect.left && r.left < removed.rect.right) {
            const Rect moved{onto.rect.left + 50, onto.rect.top + 50,
                             onto.rect.left + 50 + r.width(), onto.rect.top + 50 + r.height()};
            // A maximised window gets its restore rectangle moved and is spread over the target's
            // work area. Its fields are written directly, so the move event is raised by hand.
            if (win.maximized) {
                win.restoredRect = moved;
                win.rect = onto.work;
                w.desktop.events.Raise(inventory::WindowEvent::MovedOrSized, h);
            } else {
                w.desktop.Move(h, moved);
            }
        }
    }
}

// A window, the rectangle it must end with, and whether it must end maximised.
struct Expected {
    WindowHandle window;
    Rect rect;
    bool maximized = false;
};

TEST(ProfileKeeper, PutsWindowsBackWhenTheMonitorsComeBack) {
    const std::vector<Monitor> both = {kWide, kRight};
    const std::vector<Monitor> one = {kWide};
    struct Case {
        const char* what;
        std::function<void(World&, std::vector<WindowHandle>&)> act;
        // Windows and where they must be afterwards (indexes into the windows made below).
        std::function<std::vector<Expected>(World&, const std::vector<WindowHandle>&)> expect;
        int restores;
    };
    // Windows: 0 on the wide monitor, 1 on the right one, 2 maximised on the right one.
    const Rect r0{100, 100, 900, 700}, r1{2700, 100, 3500, 700}, r2{2600, 50, 3300, 650};
    // Where the windows began; the maximised one's rectangle is the right monitor's work area.
    auto original = [&](World&, const std::vector<WindowHandle>& h) {
        return std::vector<Expected>{{h[0], r0}, {h[1], r1}, {h[2], kRight.work, true}};
    };
    // Runs 5 s, past the two settle seconds, so the one-monitor configuration settles and is
    // saved.
    auto removeRight = [&](World& w, bool tell) {
        w.monitors.monitors = one;
        MoveOffRemovedMonitor(w, kRight, kWide);
        if (tell)
            w.keeper.SignOfChange();
        w.Run(5000);
    };
    // Without a message the return is noticed only at the slow re-check, so kRecheckMs more is
    // run.
    auto addRight = [&](World& w, bool tell) {
        w.monitors.monitors = both;
        if (tell)
            w.keeper.SignOfChange();
        w.Run(tell ? 3000 : profiles::kRecheckMs + 3000);
    };
    const Case cases[] = {
        {"a secondary monitor goes and comes back",
         [&](World& w, std::vector<WindowHandle>&) {
             removeRight(w, true);
             EXPECT_EQ(w.keeper.restores(), 0) << "a configuration seen first is only saved";
             EXPECT_TRUE(w.Saved(one).has_value());
             addRight(w, true);
         },
         original, 1},
        {"the primary changes and changes back",
         [&](World& w, std::vector<WindowHandle>& h) {
             // The right monitor becomes the primary: coordinates are counted from it.
             Monitor wide = kWide, right = kRight;
             wide.primary = false;
             right.primary = true;
             // -2560 shifts every coordinate so that the right monitor's left edge, 2560, becomes
             // 0.
             const int dx = -2560;
             for (Monitor* m : {&wide, &right}) {
                 m->rect.left += dx, m->rect.right += dx;
                 m->work.left += dx, m->work.right += dx;
             }
             w.monitors.monitors = {wide, right};
             w.desktop.Move(h[0], Rect{r0.left + dx, r0.top, r0.right + dx, r0.bottom});
             w.desktop.Move(h[1], Rect{r1.left + dx, r1.top, r1.right + dx, r1.bottom});
             w.desktop.Get(h[2]).restoredRect.left += dx;
             w.desktop.Get(h[2]).restoredRect.right += dx;
             w.desktop.Get(h[2]).rect = right.work;
             w.keeper.SignOfChange();
             w.Run(3000);
             // Meanwhile the system piles them up on one monitor, and the primary comes back.
             w.desktop.Move(h[1], Rect{0 + dx, 0, 800 + dx, 600});
             // Runs long enough for a delayed save of the piled-up layout under the shifted
             // configuration.
             w.Run(profiles::kSaveDelayMs + 100);
             w.monitors.monitors = both;
             // A move made just before the return, which the single restore must undo along with
             // the rest.
             w.desktop.Move(h[0], Rect{5, 5, 805, 605});
             w.keeper.SignOfChange();
             w.Run(3000);
         },
         original, 1},
        {"a DPI differs per monitor: the physical rectangle is kept",
         [&](World& w, std::vector<WindowHandle>& h) {
             // Window 1 is set to rescale on a DPI change, and it must still end at its original
             // rectangle.
             w.desktop.Get(h[1]).rescalesOnDpi = true;
             removeRight(w, true);
             addRight(w, true);
         },
         original, 1},
        {"a resume from sleep with nothing changed",
         [&](World& w, std::vector<WindowHandle>& h) {
             w.keeper.SignOfChange(); // going to sleep
             // These moves, made as sleep begins, are what the single restore after waking must
             // undo, though the monitors never changed.
             w.desktop.Move(h[0], Rect{0, 0, 800, 600});
             w.desktop.Move(h[1], Rect{10, 10, 810, 610});
             w.timer.now += 3'600'000; // asleep: no timer runs
             w.Run(100);               // the timer due before the sleep fires on waking
             EXPECT_EQ(w.keeper.restores(), 0) << "an hour asleep is not two steady seconds";
             w.keeper.SignOfChange(); // back
             w.Run(3000);
         },
         original, 1},
        {"a change no message tells of, found by the re-check",
         [&](World& w, std::vector<WindowHandle>&) {
             // With no messages the removal is seen only at the re-check. By then the two-monitor
             // snapshot holds all three windows, so the later return can put them back.
             removeRight(w, false);
             w.Run(profiles::kRecheckMs + 3000);
             EXPECT_EQ(w.Saved(both)->windows.size(), 3u);
             addRight(w, false);
         },
         original, 1},
        {"flapping within the settle time: one restore at the end, nothing saved meanwhile",
         [&](World& w, std::vector<WindowHandle>& h) {
             const int writes = w.store.writes;
             w.keeper.SignOfChange();
             // Eight flips 400 ms apart, 3.2 s in all, never give two steady seconds. i = 7 leaves
             // both monitors, and the final 3 s restore that configuration once.
             for (int i = 0; i < 8; ++i) {
                 w.monitors.monitors = i % 2 == 0 ? one : both;
                 w.desktop.Move(h[1], Rect{i * 10, 0, i * 10 + 800, 600});
                 w.Run(400);
             }
             EXPECT_EQ(w.store.writes, writes) << "the mess is never saved";
             EXPECT_EQ(w.keeper.restores(), 0);
             w.Run(3000);
         },
         original, 1},
        {"a window closed and one opened meanwhile",
         [&](World& w, std::vector<WindowHandle>& h) {
             removeRight(w, true);
             w.monitors.monitors = both;
             w.keeper.SignOfChange();
             w.Run(500);
             // Window 1 closes while the return is settling. The new window shares its title but
             // has a new handle and process, and it stays where it opened.
             w.desktop.Close(h[1]);
             // Opened meanwhile with a title the snapshot knows: left alone.
             h.push_back(w.Add(u"Window 1", Rect{300, 300, 700, 700}));
             w.Run(3000);
         },
         [&](World&, const std::vector<WindowHandle>& h) {
             return std::vector<Expected>{
                 {h[0], r0}, {h[2], kRight.work, true}, {h[3], Rect{300, 300, 700, 700}}};
         },
         1},
        {"a configuration never seen before: a snapshot, no restore",
         [&](World& w, std::vector<WindowHandle>& h) {
             // kWide with kAbove was never seen before, so its layout is saved and nothing is
             // moved back.
             w.monitors.monitors = {kWide, kAbove};
             w.desktop.Move(h[1], Rect{10, 10, 810, 610});
             w.keeper.SignOfChange();
             w.Run(3000);
             EXPECT_TRUE(w.Saved({kWide, kAbove}).has_value());
         },
         [&](World&, const std::vector<WindowHandle>& h) {
             return std::vector<Expected>{{h[1], Rect{10, 10, 810, 610}}};
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        w.monitors.monitors = both;
        std::vector<WindowHandle> h = {w.Add(u"Window 0", r0), w.Add(u"Window 1", r1),
                                       w.Add(u"Window 2", r2)};
        w.states.Maximize(h[2]);
        w.keeper.SetEnabled(true);
        // Each case starts from a fresh World: three windows on two monitors, window 2 maximised,
        // and one snapshot written as the keeper is enabled.
        ASSERT_EQ(w.store.writes, 1) << "the first configuration is saved at once";
        c.act(w, h);
        EXPECT_EQ(w.keeper.restores(), c.restores);
        // Only the listed windows are checked, so a closed window can be left out of the
        // expectations.
        for (const Expected& e : c.expect(w, h)) {
            ASSERT_TRUE(w.desktop.Exists(e.window));
            EXPECT_EQ(w.desktop.Get(e.window).rect, e.rect) << "window " << e.window;
            EXPECT_EQ(w.desktop.Get(e.window).maximized, e.maximized) << "window " << e.window;
        }
    }
}

// Where the system reads a maximised window's restore rectangle as its window rectangle, the
// keeper keeps the one it saw while the window was normal: after the monitor comes back, the
// window is maximised there again and restoring it gives its own size. A window maximised since
// before the keeper started has only what the system gives.
TEST(ProfileKeeper, AMaximisedWindowKeepsTheRestoreRectangleItWasLastSeenNormalAt) {
    const struct {
        const char* what;
        bool seenNormal;
        Rect restored; // after the return, where a restore puts it
    } cases[] = {
        {"seen normal first", true, Rect{2700, 100, 3300, 500}},
        {"maximised before the start", false, kRight.work},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        w.states.maximizedReadsWindowRect = true;
        w.monitors.monitors = {kWide, kRight};
        const WindowHandle h = w.Add(u"Max", Rect{2700, 100, 3300, 500});
        if (!c.seenNormal)
            w.states.Maximize(h);
        w.keeper.SetEnabled(true);
        if (c.seenNormal) {
            w.states.Maximize(h);
            // kSaveDelayMs + 100 lets the maximised state be saved after the keeper has seen the
            // window normal.
            w.Run(profiles::kSaveDelayMs + 100);
        }
        // Both cases save the window as maximised; they differ only in the restore rectangle kept
        // for it.
        ASSERT_EQ(w.Saved({kWide, kRight})->windows.at(0).state.state,
                  profiles::ShowState::Maximized);
        w.monitors.monitors = {kWide};
        MoveOffRemovedMonitor(w, kRight, kWide);
        w.keeper.SignOfChange();
        w.Run(3000);
        w.monitors.monitors = {kWide, kRight};
        w.keeper.SignOfChange();
        w.Run(3000);
        ASSERT_EQ(w.keeper.restores(), 1);
        EXPECT_TRUE(w.desktop.Get(h).maximized);
        EXPECT_EQ(w.desktop.Get(h).rect, kRight.work);
        EXPECT_EQ(w.desktop.Get(h).restoredRect, c.restored);
    }
}

TEST(ProfileKeeper, MinimisedWindowsStayMinimisedWithTheirRestoreRectangle) {
    World w;
    w.monitors.monitors = {kWide, kRight};
    const WindowHandle h = w.Add(u"Min", Rect{2700, 100, 3300, 500});
    w.desktop.Minimize(h);
    w.keeper.SetEnabled(true);
    w.monitors.monitors = {kWide};
    // While the right monitor is gone, the system's move is mimicked by writing the restore
    // rectangle directly. The return must put back 2700, 100 and leave the window minimised.
    w.desktop.Get(h).restoredRect = Rect{50, 50, 650, 450}; // the system moved it
    w.keeper.SignOfChange();
    w.Run(3000);
    w.monitors.monitors = {kWide, kRight};
    w.keeper.SignOfChange();
    w.Run(3000);
    EXPECT_TRUE(w.desktop.Get(h).iconic);
    EXPECT_EQ(w.desktop.Get(h).restoredRect, (Rect{2700, 100, 3300, 500}));
}

TEST(ProfileKeeper, CostsNothingWhenNothingMovesAndNothingWhenOff) {
    World w;
    w.monitors.monitors = {kWide};
    const WindowHandle h = w.Add(u"A", Rect{0, 0, 500, 500});
    w.keeper.SetEnabled(true);
    const int writes = w.store.writes;
    // A minute of nothing: only the slow look at the monitors wakes it.
    const int reads = w.monitors.reads;
    // With nothing happening, the only wakes in a minute are the re-checks, and each reads the
    // monitors once.
    EXPECT_EQ(w.timer.Advance(60000, w.keeper), 60000 / profiles::kRecheckMs);
    EXPECT_EQ(w.monitors.reads - reads, 60000 / profiles::kRecheckMs);
    // Events that change nothing write nothing; many moves write once, a few seconds later.
    w.desktop.Raise(h);
    // Raising the window and moving it onto its own rectangle change nothing saved, so ten seconds
    // write nothing.
    w.desktop.Move(h, Rect{0, 0, 500, 500});
    w.Run(10000);
    EXPECT_EQ(w.store.writes, writes);
    // Fifty moves at one instant give one write, kSaveDelayMs later, holding the last rectangle
    // 50, 0, 550, 500.
    for (int i = 1; i <= 50; ++i)
        w.desktop.Move(h, Rect{i, 0, 500 + i, 500});
    w.Run(profiles::kSaveDelayMs - 1);
    EXPECT_EQ(w.store.writes, writes);
    w.Run(1);
    EXPECT_EQ(w.store.writes, writes + 1);
    EXPECT_EQ(w.Saved({kWide})->windows.at(0).state.normal, (Rect{50, 0, 550, 500}));

    // Off: nothing kept, nothing restored, no timer.
    w.keeper.SetEnabled(false);
    // Disabling leaves no wake pending, which the fake timer shows as -1.
    EXPECT_EQ(w.timer.wakeAt, -1);
    w.desktop.Move(h, Rect{1, 1, 2, 2});
    w.keeper.SignOfChange();
    w.Run(60000);
    EXPECT_EQ(w.store.writes, writes + 1);
    EXPECT_EQ(w.keeper.restores(), 0);
    EXPECT_EQ(w.desktop.Get(h).rect, (Rect{1, 1, 2, 2}));
}

TEST(ProfileKeeper, ADamagedOrForeignSnapshotIsNoSnapshot) {
    for (const std::string& bytes :
         {std::string("garbage\r\n"), std::string("Panewright window snapshot 1\r\n"
                                                  "configuration,another\r\n")}) {
        World w;
        w.monitors.monitors = {kWide, kRight};
        const WindowHandle h = w.Add(u"A", Rect{2700, 0, 3000, 300});
        w.keeper.SetEnabled(true);
        w.monitors.monitors = {kWide};
        w.desktop.Move(h, Rect{0, 0, 300, 300});
        w.keeper.SignOfChange();
        w.Run(3000);
        // The store's files are keyed by ConfigurationKey, so this overwrites the two-monitor
        // snapshot with a file that is not one, or whose configuration text is another's.
        w.store.files[profiles::ConfigurationKey(MakeConfiguration({kWide, kRight}))] = bytes;
        w.monitors.monitors = {kWide, kRight};
        w.keeper.SignOfChange();
        w.Run(3000);
        // The overwritten file counts as no snapshot: nothing is restored and the window stays at
        // 0, 0.
        EXPECT_EQ(w.keeper.restores(), 0);
        EXPECT_EQ(w.desktop.Get(h).rect, (Rect{0, 0, 300, 300}));
        EXPECT_TRUE(w.Saved({kWide, kRight}).has_value()) << "replaced by a sound one";
    }
}

// Beyond kKeptSnapshots configurations, a new one's snapshot takes the place of the one whose
// configuration was current longest ago; a configuration that came back since stays.
TEST(ProfileKeeper, KeepsTheSnapshotsOfTheConfigurationsCurrentLast) {
    World w;
    const std::vector<Monitor> docked = {kWide, kRight};
    // A remote session's screen at another size each time.
    const auto remote = [](int i) {
        // Each i gives a distinct one-monitor configuration through its width, 1000 + i.
        return std::vector<Monitor>{
            MakeMonitor(u"\\\\.\\DISPLAY1", Rect{0, 0, 1000 + i, 800}, 96, true)};
    };
    const auto change = [&](const std::vector<Monitor>& monitors) {
        w.monitors.monitors = monitors;
        w.keeper.SignOfChange();
        w.Run(3000);
    };
    w.monitors.monitors = docked;
    const WindowHandle h = w.Add(u"A", Rect{2700, 100, 3000, 400});
    w.keeper.SetEnabled(true);
    const int kept = static_cast<int>(profiles::kKeptSnapshots);
    // kept - 1 remote configurations plus the docked one fill the store exactly. Docked is current
    // again after remote(1), so its last use is newer than that of remote(0) and remote(1).
    for (int i = 0; i + 1 < kept; ++i) {
        change(remote(i));
        if (i == 1)
            change(docked); // back at the desk early on: in use again
    }
    EXPECT_EQ(w.store.files.size(), profiles::kKeptSnapshots);
    EXPECT_EQ(w.store.removes, 0) << "nothing goes while there is room";

    // One configuration over the limit: remote(0), current longest ago, is removed. The next new
    // configuration removes remote(1), while docked stays.
    change(remote(kept));
    EXPECT_EQ(w.store.files.size(), profiles::kKeptSnapshots);
    EXPECT_FALSE(w.Saved(remote(0)).has_value()) << "current longest ago";
    EXPECT_TRUE(w.Saved(remote(1)).has_value());
    EXPECT_TRUE(w.Saved(remote(kept)).has_value());
    EXPECT_TRUE(w.Saved(docked).has_value()) << "in use since";
    change(remote(kept + 1));
    EXPECT_FALSE(w.Saved(remote(1)).has_value());
    EXPECT_TRUE(w.Saved(docked).has_value());

    // The docked configuration still puts its window back.
    w.desktop.Move(h, Rect{0, 0, 300, 300});
    const int restores = w.keeper.restores();
    change(docked);
    EXPECT_EQ(w.keeper.restores(), restores + 1);
    EXPECT_EQ(w.desktop.Get(h).rect, (Rect{2700, 100, 3000, 400}));
}

TEST(ProfileKeeper, PruningNeverRemovesTheCurrentSnapshot) {
    fake::MemoryStore store;
    for (const char16_t* key : {u"current", u"a", u"b", u"c"})
        store.Write(key, "x");
    store.MarkUsed(u"a");
    // Oldest first: current, b, c, a.
    EXPECT_EQ(profiles::PruneSnapshots(store, u"current", 2), 2);
    EXPECT_EQ(store.Keys(), (std::vector<std::u16string>{u"a", u"current"}));
    EXPECT_EQ(profiles::PruneSnapshots(store, u"current", 2), 0);
    EXPECT_EQ(profiles::PruneSnapshots(store, u"current", 0), 1);
    EXPECT_EQ(store.Keys(), (std::vector<std::u16string>{u"current"}));
}

} // namespace
