// What happens to top-level windows, told as it happens, so that a consumer keeps its picture of
// the desktop current without listing every window again. The Win32 adapter
// (window_events_win32) listens to the system; tests raise the events on the fake desktop.
#pragma once

#include "inventory/desktop.h"

#include <cstddef>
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

} // namespace inventory
