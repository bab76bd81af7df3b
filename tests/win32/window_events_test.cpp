// The system's window events under Wine, heard through the adapter from a fixture program's
// window: only top-level windows count, and the hooks are there only while a sink listens.
#include "inventory/desktop_win32.h"
#include "inventory/window_events_win32.h"
#include "support/harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using inventory::ToHandle;
using inventory::WindowEvent;
using inventory::WindowHandle;
using testing_support::FixtureAt;
using testing_support::FixtureOptions;
using testing_support::FixtureProcess;
using testing_support::WaitUntil;

// Collects every event a sink is handed, in arrival order, so a test can ask whether a given event
// reached it for a given window.
class Recorder final : public inventory::WindowEventSink {
public:
    std::vector<std::pair<WindowEvent, WindowHandle>> heard;
    void OnWindowEvent(WindowEvent event, WindowHandle window) override {
        heard.emplace_back(event, window);
    }
    // Linear search over all recorded pairs; repeats of the same event are not told apart.
    bool Heard(WindowEvent event, WindowHandle window) const {
        return std::find(heard.begin(), heard.end(), std::pair{event, window}) != heard.end();
    }
};

// Translate is called directly, with no hooks installed, to check which raw system events become
// window events.
TEST(WindowEvents, TranslatesOnlyTopLevelWindowsThemselves) {
    FixtureProcess fixture(FixtureAt(L"PW events table", 40, 40, 300, 200));
    const HWND top = fixture.window();
    ASSERT_NE(top, nullptr);
    // A popup created without a parent is itself top-level, so its moves count; inner is its child
    // and must be ignored.
    HWND child = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   nullptr, nullptr);
    HWND inner = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 5, 5, child, nullptr, nullptr,
                                   nullptr);
    ASSERT_NE(inner, nullptr);
    struct Case {
        DWORD systemEvent;
        HWND hwnd;
        LONG object;
        bool counts;
        WindowEvent event;
    };
    // The handle 0x7ff0 names no window the test made, yet destroy and hide are expected to count
    // for it, while events on inner, cursor and caret moves, name changes and a null handle do
    // not.
    const Case cases[] = {
        {EVENT_OBJECT_SHOW, top, OBJID_WINDOW, true, WindowEvent::Shown},
        {EVENT_OBJECT_HIDE, top, OBJID_WINDOW, true, WindowEvent::Hidden},
        {EVENT_OBJECT_LOCATIONCHANGE, top, OBJID_WINDOW, true, WindowEvent::MovedOrSized},
        {EVENT_SYSTEM_FOREGROUND, top, OBJID_WINDOW, true, WindowEvent::Foreground},
        {EVENT_SYSTEM_MINIMIZESTART, top, OBJID_WINDOW, true, WindowEvent::Minimized},
        {EVENT_SYSTEM_MINIMIZEEND, top, OBJID_WINDOW, true, WindowEvent::Restored},
        {EVENT_OBJECT_DESTROY, reinterpret_cast<HWND>(0x7ff0), OBJID_WINDOW, true,
         WindowEvent::Destroyed},
        {EVENT_OBJECT_HIDE, reinterpret_cast<HWND>(0x7ff0), OBJID_WINDOW, true,
         WindowEvent::Hidden},
        {EVENT_OBJECT_LOCATIONCHANGE, child, OBJID_WINDOW, true, WindowEvent::MovedOrSized},
        {EVENT_OBJECT_LOCATIONCHANGE, inner, OBJID_WINDOW, false, {}},
        {EVENT_OBJECT_SHOW, inner, OBJID_WINDOW, false, {}},
        {EVENT_OBJECT_LOCATIONCHANGE, top, OBJID_CURSOR, false, {}},
        {EVENT_OBJECT_LOCATIONCHANGE, top, OBJID_CARET, false, {}},
        {EVENT_OBJECT_NAMECHANGE, top, OBJID_WINDOW, false, {}},
        {EVENT_OBJECT_SHOW, nullptr, OBJID_WINDOW, false, {}},
    };
    for (const Case& c : cases) {
        WindowEvent event{};
        const bool counts = inventory::Win32WindowEvents::Translate(c.systemEvent, c.hwnd, c.object,
                                                                    CHILDID_SELF, event);
        EXPECT_EQ(counts, c.counts) << std::hex << c.systemEvent << " " << c.hwnd;
        // The event is compared only where both the code and the case say it counts, so a wrong
        // verdict is reported once rather than twice.
        if (counts && c.counts) {
            EXPECT_EQ(event, c.event) << std::hex << c.systemEvent;
        }
    }
    WindowEvent event{};
    // Same event and window as the first case, differing only in the child id, which alone makes
    // it not count.
    EXPECT_FALSE(
        inventory::Win32WindowEvents::Translate(EVENT_OBJECT_SHOW, top, OBJID_WINDOW, 3, event))
        << "a part of the window is not the window";
    ::DestroyWindow(child);
}

// Wine 8 raises none of these events itself for windows that show, move, minimise or close
// (measured: only object creation), so the system's side is played by NotifyWinEvent, which
// reaches the hooks as the system's own events do.
TEST(WindowEvents, HearsTheSystemsEventsOnlyWhileASinkListens) {
    FixtureProcess fixture(FixtureAt(L"PW events", 60, 60, 320, 200));
    const HWND hwnd = fixture.window();
    ASSERT_NE(hwnd, nullptr);
    // ToHandle turns the raw HWND into the handle type the sink receives, so recorded pairs can be
    // matched.
    const WindowHandle handle = ToHandle(hwnd);

    inventory::Win32WindowEvents events;
    Recorder sink;
    // The hooks appear with the first added sink, not when the adapter is made.
    EXPECT_FALSE(events.hooked()) << "nobody listens yet";
    events.AddSink(sink);
    ASSERT_TRUE(events.hooked());

    const std::pair<DWORD, WindowEvent> raised[] = {
        {EVENT_OBJECT_SHOW, WindowEvent::Shown},
        {EVENT_OBJECT_LOCATIONCHANGE, WindowEvent::MovedOrSized},
        {EVENT_SYSTEM_MINIMIZESTART, WindowEvent::Minimized},
        {EVENT_SYSTEM_MINIMIZEEND, WindowEvent::Restored},
        {EVENT_SYSTEM_FOREGROUND, WindowEvent::Foreground},
        {EVENT_OBJECT_HIDE, WindowEvent::Hidden},
        {EVENT_OBJECT_DESTROY, WindowEvent::Destroyed},
    };
    for (const auto& [systemEvent, event] : raised) {
        ::NotifyWinEvent(systemEvent, hwnd, OBJID_WINDOW, CHILDID_SELF);
        // Each event is awaited before the next is raised; the init-capture copies the structured
        // binding into the lambda.
        EXPECT_TRUE(WaitUntil([&, event = event] { return sink.Heard(event, handle); }))
            << std::hex << systemEvent;
    }
    // Outside the hooked ranges, or not the window itself: not heard.
    const std::size_t before = sink.heard.size();
    ::NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, hwnd, OBJID_WINDOW, CHILDID_SELF);
    ::NotifyWinEvent(EVENT_OBJECT_LOCATIONCHANGE, hwnd, OBJID_CURSOR, CHILDID_SELF);
    ::NotifyWinEvent(EVENT_OBJECT_SHOW, hwnd, OBJID_WINDOW, 2);
    // A marker raised last: once it is heard, everything raised before it has been handed on.
    ::NotifyWinEvent(EVENT_OBJECT_SHOW, hwnd, OBJID_WINDOW, CHILDID_SELF);
    ASSERT_TRUE(WaitUntil([&] { return sink.heard.size() > before; }));
    // Three filtered notifications and the marker were raised, so growth by exactly one means only
    // the marker was handed on.
    EXPECT_EQ(sink.heard.size(), before + 1);

    events.RemoveSink(sink);
    EXPECT_FALSE(events.hooked()) << "the hooks go with the last sink";
    ::NotifyWinEvent(EVENT_OBJECT_SHOW, hwnd, OBJID_WINDOW, CHILDID_SELF);
    WaitUntil([] { return true; });
    // With the hooks gone, the show raised after removal must not reach the recorder, so the count
    // stays where the marker left it.
    EXPECT_EQ(sink.heard.size(), before + 1);
}

// Nothing plays the system here: the fixture is another program, and the adapter hears of its
// window from whatever the system tells (Wine 8: only the creation, followed to the show).
TEST(WindowEvents, TellsTheFirstShowOfAnotherProgramsNewWindow) {
    // Windows of a separate fixture process are watched with nothing raised by the test, covering
    // a window shown as made, one shown 400 ms later and one shown minimised.
    inventory::Win32WindowEvents events;
    Recorder sink;
    events.AddSink(sink);
    ASSERT_TRUE(events.hooked());
    struct Case {
        int showAfterMs; // 0: shown as it is made
        bool minimized;
    };
    for (const Case c : {Case{0, false}, Case{400, false}, Case{0, true}}) {
        // Each case gets its own window title, built from its delay and whether it starts
        // minimised.
        FixtureOptions options = FixtureAt(L"PW events new " + std::to_wstring(c.showAfterMs) +
                                               (c.minimized ? L" min" : L""),
                                           80, 80, 300, 200);
        options.showAfterMs = c.showAfterMs;
        options.minimized = c.minimized;
        FixtureProcess fixture(options);
        ASSERT_NE(fixture.window(), nullptr);
        const WindowHandle handle = ToHandle(fixture.window());
        // Only the Shown event for this case's handle is awaited; other events the adapter reports
        // are not checked.
        EXPECT_TRUE(WaitUntil([&] { return sink.Heard(WindowEvent::Shown, handle); }))
            << c.showAfterMs << (c.minimized ? " minimised" : "");
    }
    events.RemoveSink(sink);
}

TEST(WindowEvents, StopsFollowingCreationOnceTheSystemTellsAShow) {
    // Here the test raises a show itself, as a system that reports shows would.
    FixtureProcess fixture(FixtureAt(L"PW events told", 60, 60, 320, 200));
    const HWND hwnd = fixture.window();
    ASSERT_NE(hwnd, nullptr);
    inventory::Win32WindowEvents events;
    Recorder sink;
    events.AddSink(sink);
    ::NotifyWinEvent(EVENT_OBJECT_SHOW, hwnd, OBJID_WINDOW, CHILDID_SELF);
    ASSERT_TRUE(WaitUntil([&] { return sink.Heard(WindowEvent::Shown, ToHandle(hwnd)); }));
    EXPECT_FALSE(events.followsCreation()) << "a system that tells one show tells them all";
    events.RemoveSink(sink);
    // Removing the last sink and adding it again reinstalls the hooks.
    events.AddSink(sink);
    EXPECT_TRUE(events.hooked());
    EXPECT_FALSE(events.followsCreation()) << "what the system was seen to do stays known";
    events.RemoveSink(sink);
}

} // namespace
