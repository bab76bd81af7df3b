// The window-event hub: every sink hears every event in order, sinks may come and go inside a
// dispatch, and the fake desktop tells its sinks what happens to its windows.
#include "fake/fake_desktop.h"
#include "inventory/window_events.h"

#include <gtest/gtest.h>

#include <functional>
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

} // namespace
