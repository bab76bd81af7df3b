// What happens to top-level windows, told as it happens, so that a consumer keeps its picture of
// the desktop current without listing every window again. The Win32 adapter
// (window_events_win32) listens to the system; tests raise the events on the fake desktop.
#pragma once

#include "inventory/desktop.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace inventory {

enum class WindowEvent { Shown, Hidden, Destroyed, MovedOrSized, Foreground, Minimized, Restored };

class WindowEventSink {
public:
    virtual ~WindowEventSink() = default;
    // Called on the thread that owns the hub. A sink may add or remove sinks (itself too) and
    // may move windows meanwhile, which can raise further events inside this call.
    virtual void OnWindowEvent(WindowEvent event, WindowHandle window) = 0;
};

// Hands every event to each of its sinks in the order they were added. The hub does not own the
// sinks; a sink removes itself before it goes.
class WindowEventHub {
public:
    virtual ~WindowEventHub() = default;
    WindowEventHub() = default;
    WindowEventHub(const WindowEventHub&) = delete;
    WindowEventHub& operator=(const WindowEventHub&) = delete;

    void AddSink(WindowEventSink& sink);
    void RemoveSink(WindowEventSink& sink);
    std::size_t sinkCount() const;
    // Tells every sink; sinks added meanwhile hear from the next event on, removed ones at once
    // no more.
    void Raise(WindowEvent event, WindowHandle window);

protected:
    // The first sink came or the last one went: an adapter listens to the system only while
    // someone hears it, so an idle program is not woken for nothing.
    virtual void ListeningChanged(bool /*listening*/) {}

private:
    std::vector<WindowEventSink*> sinks_; // null where a sink left during a dispatch
    int dispatching_ = 0;
};

// Some systems tell when a top-level window is created but not when it is shown: Wine 8 raises
// only the creation to a hook in another process (measured: no show, hide, foreground, name,
// minimise or destroy event, and no shell-hook messages). Such a system's first show of a window
// is found by following that one window from its creation: its visibility is asked at short
// intervals until it shows, goes, or its deadline passes. Nothing else is asked; the desktop is
// never listed. The moment the system tells one show itself it is known to tell them all, and
// the following stops for good, so a system that tells shows pays nothing after its first one.
class FirstShowFollower {
public:
    enum class State { Gone, Hidden, Visible };
    using AskState = std::function<State(WindowHandle)>;

    // Asked every kFastMs while the window is young (most programs show their window within a
    // few frames of creating it), then at an eighth of its age up to kSlowMs, so that a late show
    // is seen within an eighth of the time it took, and dropped after kDeadlineMs: a window
    // created hidden that shows later than that is not seen to open. A window that never shows
    // costs about 75 checks in all.
    static constexpr std::int64_t kFastMs = 10;
    static constexpr std::int64_t kFastForMs = 500;
    static constexpr std::int64_t kSlowMs = 1000;
    static constexpr std::int64_t kDeadlineMs = 10000;
    // The wait before the next check of a window that is `ageMs` old.
    static constexpr std::int64_t IntervalMs(std::int64_t ageMs) {
        if (ageMs < kFastForMs)
            return kFastMs;
        return ageMs / 8 < kSlowMs ? ageMs / 8 : kSlowMs;
    }
    // Windows created hidden that never show (helpers, input-method windows) are followed only
    // up to their deadline; this many at most, the oldest giving way, so that a program that
    // creates windows without end costs a bounded amount per check.
    static constexpr std::size_t kMaxFollowed = 256;

    // A top-level window was created. Ignored once the system has told a show.
    void Created(WindowHandle window, std::int64_t nowMs);
    // The system told a show itself.
    void ShowTold();
    bool showsTold() const { return showsTold_; }
    // Asks each followed window whose turn it is; returns those that showed, in the order they
    // were created, and stops following them, those gone and those past their deadline.
    std::vector<WindowHandle> Check(std::int64_t nowMs, const AskState& ask);
    // How long until the next Check is due; -1 while nothing is followed.
    std::int64_t NextCheckInMs(std::int64_t nowMs) const;
    std::size_t followedCount() const { return followed_.size(); }

private:
    struct Followed {
        WindowHandle window;
        std::int64_t createdMs;
        std::int64_t nextMs;
    };
    std::vector<Followed> followed_; // in the order of creation
    bool showsTold_ = false;
};

} // namespace inventory
