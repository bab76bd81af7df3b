// The window-event hub: every sink hears every event in order, sinks may come and go inside a
// dispatch, and the fake desktop tells its sinks what happens to its windows.
#include "fake/fake_desktop.h"
#include "inventory/window_events.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace {

using inventory::Rect;
using inventory::WindowEvent;
using inventory::WindowHandle;

struct Heard {
    int sink;
    WindowEvent event;
    WindowHandle window;
    friend bool operator==(const Heard&, const Heard&) = default;
};

class Recorder final : public inventory::WindowEventSink {
public:
    Recorder(int id, std::vector<Heard>& log) : id_(id), log_(log) {}
    std::function<void()> onEvent;
    void OnWindowEvent(WindowEvent event, WindowHandle window) override {
        log_.push_back({id_, event, window});
        if (onEvent)
            onEvent();
    }

private:
    int id_;
    std::vector<Heard>& log_;
};

class CountingHub final : public inventory::WindowEventHub {
public:
    std::vector<bool> changes;

protected:
    void ListeningChanged(bool listening) override { changes.push_back(listening); }
};

TEST(WindowEventHub, SinksComeAndGoInsideADispatch) {
    std::vector<Heard> log;
    CountingHub hub;
    Recorder a(1, log), b(2, log), c(3, log);
    hub.AddSink(a);
    hub.AddSink(a); // once only
    hub.AddSink(b);
    EXPECT_EQ(hub.changes, std::vector<bool>{true}) << "listening starts with the first sink";

    // a removes b before b's turn and adds c, which hears from the next event on.
    a.onEvent = [&] {
        hub.RemoveSink(b);
        hub.AddSink(c);
        a.onEvent = nullptr;
    };
    hub.Raise(WindowEvent::Shown, 7);
    hub.Raise(WindowEvent::Hidden, 8);
    EXPECT_EQ(log, (std::vector<Heard>{{1, WindowEvent::Shown, 7},
                                       {1, WindowEvent::Hidden, 8},
                                       {3, WindowEvent::Hidden, 8}}));

    // An event raised inside a dispatch reaches every sink, and a sink removing itself inside
    // the nested one hears nothing of the outer one afterwards.
    log.clear();
    c.onEvent = [&] {
        c.onEvent = nullptr;
        hub.RemoveSink(c);
        hub.Raise(WindowEvent::Destroyed, 9);
    };
    hub.Raise(WindowEvent::MovedOrSized, 5);
    EXPECT_EQ(log, (std::vector<Heard>{{1, WindowEvent::MovedOrSized, 5},
                                       {3, WindowEvent::MovedOrSized, 5},
                                       {1, WindowEvent::Destroyed, 9}}));
    EXPECT_EQ(hub.sinkCount(), 1u);
    hub.RemoveSink(a);
    EXPECT_EQ(hub.changes, (std::vector<bool>{true, false})) << "and stops with the last";
    hub.Raise(WindowEvent::Shown, 1);
    EXPECT_EQ(log.size(), 3u);
}

TEST(WindowEventHub, TheFakeDesktopTellsWhatHappensToItsWindows) {
    fake::FakeDesktop desktop;
    std::vector<Heard> log;
    Recorder sink(1, log);
    desktop.events.AddSink(sink);
    // The sink sees the window as it is when it hears of it: with its process.
    const auto process = desktop.StartProcess(u"C:\\app.exe");
    inventory::ProcessId processHeard = 0;
    sink.onEvent = [&] {
        if (desktop.Exists(log.back().window))
            processHeard = desktop.Get(log.back().window).process;
        sink.onEvent = nullptr;
    };
    const WindowHandle w = desktop.AddOf(process, u"A", Rect{0, 0, 100, 100});
    EXPECT_EQ(processHeard, process);
    desktop.SetWindowPos(w, 10, 10, 50, 50, {});
    desktop.Move(w, Rect{1, 2, 3, 4});
    desktop.Minimize(w);
    desktop.Restore(w);
    desktop.Raise(w);
    const WindowHandle again = desktop.Reopen(w);
    desktop.RegisterProgram(u"C:\\late.exe", u"Late", Rect{0, 0, 10, 10}, 100);
    desktop.StartProgram(u"C:\\late.exe");
    desktop.Wait(100);
    const WindowHandle late = desktop.FindWindowByTitle(u"Late");
    desktop.EndProcess(process);
    using E = WindowEvent;
    EXPECT_EQ(log, (std::vector<Heard>{{1, E::Shown, w},
                                       {1, E::MovedOrSized, w},
                                       {1, E::MovedOrSized, w},
                                       {1, E::Minimized, w},
                                       {1, E::Restored, w},
                                       {1, E::Foreground, w},
                                       {1, E::Destroyed, w},
                                       {1, E::Shown, again},
                                       {1, E::Shown, late},
                                       {1, E::Destroyed, again}}));
    desktop.events.RemoveSink(sink);
}

// The follower runs as its timer would run it: each check when NextCheckInMs says, on a clock
// of its own, against windows whose show, end or neither is set by the case.
struct FollowedWindow {
    std::int64_t showsAtMs = -1; // -1: never
    std::int64_t goesAtMs = -1;  // -1: never
};

struct FollowRun {
    std::vector<std::pair<std::int64_t, WindowHandle>> told; // when each show was told
    std::vector<std::int64_t> checks;                        // when a check ran
};

FollowRun RunFollower(inventory::FirstShowFollower& follower,
                      const std::map<WindowHandle, FollowedWindow>& windows, std::int64_t untilMs) {
    using State = inventory::FirstShowFollower::State;
    FollowRun run;
    std::int64_t now = 0;
    for (const auto& [window, w] : windows)
        follower.Created(window, now);
    for (std::int64_t wait = follower.NextCheckInMs(now); wait >= 0 && now <= untilMs;
         wait = follower.NextCheckInMs(now)) {
        now += wait;
        run.checks.push_back(now);
        const auto shown = follower.Check(now, [&](WindowHandle window) {
            const FollowedWindow& w = windows.at(window);
            if (w.goesAtMs >= 0 && now >= w.goesAtMs)
                return State::Gone;
            return w.showsAtMs >= 0 && now >= w.showsAtMs ? State::Visible : State::Hidden;
        });
        for (WindowHandle window : shown)
            run.told.emplace_back(now, window);
    }
    return run;
}

TEST(FirstShowFollower, TellsEachFollowedWindowsFirstShowOnceAndDropsTheRest) {
    using F = inventory::FirstShowFollower;
    inventory::FirstShowFollower follower;
    const std::map<WindowHandle, FollowedWindow> windows = {
        {1, {0, -1}},                     // shown as it is made
        {2, {35, -1}},                    // shown a little later
        {3, {-1, 50}},                    // goes without showing
        {4, {-1, -1}},                    // never shows: dropped at the deadline
        {5, {F::kFastForMs + 250, -1}},   // shows once the checks have slowed down
        {6, {4000, -1}},                  // shows late
        {7, {F::kDeadlineMs + 500, -1}}}; // shows too late to be seen as opening
    const FollowRun run = RunFollower(follower, windows, 2 * F::kDeadlineMs);
    ASSERT_EQ(run.told.size(), 4u);
    const WindowHandle toldOrder[] = {1, 2, 5, 6};
    for (std::size_t i = 0; i < run.told.size(); ++i) {
        const auto [toldMs, window] = run.told[i];
        EXPECT_EQ(window, toldOrder[i]);
        const std::int64_t shownMs = windows.at(window).showsAtMs;
        // Seen at the first check after its show: within an interval at its age.
        EXPECT_GE(toldMs, shownMs) << window;
        EXPECT_LE(toldMs - shownMs, F::IntervalMs(shownMs)) << window;
    }
    EXPECT_EQ(run.told.front().first, 0) << "a window shown at once is seen at the first check";
    EXPECT_LE(run.told.back().first - 4000, 500) << "an eighth of its age at most";
    EXPECT_EQ(follower.followedCount(), 0u) << "each one ends: shown, gone or out of time";
    EXPECT_EQ(follower.NextCheckInMs(run.checks.back()), -1) << "and then nothing wakes it";
    ASSERT_FALSE(run.checks.empty());
    EXPECT_LE(run.checks.back(), F::kDeadlineMs + F::kSlowMs);
    // 50 fast checks, then about 25 as the intervals grow: a window that never shows is cheap.
    EXPECT_LE(run.checks.size(), 80u);
}

TEST(FirstShowFollower, WaitsLongerAsTheWindowAges) {
    using F = inventory::FirstShowFollower;
    const std::pair<std::int64_t, std::int64_t> cases[] = {{0, F::kFastMs},
                                                           {F::kFastForMs - 1, F::kFastMs},
                                                           {F::kFastForMs, 62},
                                                           {4000, 500},
                                                           {8000, F::kSlowMs},
                                                           {F::kDeadlineMs, F::kSlowMs},
                                                           {INT64_MAX / 2, F::kSlowMs}};
    for (const auto& [ageMs, intervalMs] : cases)
        EXPECT_EQ(F::IntervalMs(ageMs), intervalMs) << ageMs;
}

TEST(FirstShowFollower, StopsForGoodOnceTheSystemTellsAShow) {
    inventory::FirstShowFollower follower;
    follower.Created(1, 0);
    follower.Created(2, 0);
    follower.ShowTold();
    EXPECT_TRUE(follower.showsTold());
    EXPECT_EQ(follower.followedCount(), 0u);
    follower.Created(3, 5);
    EXPECT_EQ(follower.followedCount(), 0u) << "the system tells this one's show itself";
    EXPECT_EQ(follower.NextCheckInMs(5), -1);
}

TEST(FirstShowFollower, FollowsAHandleGivenAgainOnceAndAtMostItsBound) {
    using F = inventory::FirstShowFollower;
    inventory::FirstShowFollower follower;
    follower.Created(7, 0);
    follower.Created(7, 3); // closed unseen and its handle given to a new window
    EXPECT_EQ(follower.followedCount(), 1u);
    for (WindowHandle w = 100; w < 100 + static_cast<WindowHandle>(F::kMaxFollowed) + 10; ++w)
        follower.Created(w, 4);
    EXPECT_EQ(follower.followedCount(), F::kMaxFollowed);
    std::vector<WindowHandle> asked;
    follower.Check(4, [&](WindowHandle w) {
        asked.push_back(w);
        return F::State::Hidden;
    });
    ASSERT_EQ(asked.size(), F::kMaxFollowed);
    EXPECT_EQ(asked.front(), 110) << "the oldest gave way";
}

} // namespace
