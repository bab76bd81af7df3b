#include "inventory/window_events.h"

#include <algorithm>

namespace inventory {

void WindowEventHub::AddSink(WindowEventSink& sink) {
    if (std::find(sinks_.begin(), sinks_.end(), &sink) != sinks_.end())
        return;
    const bool first = sinkCount() == 0;
    sinks_.push_back(&sink);
    if (first)
        ListeningChanged(true);
}

void WindowEventHub::RemoveSink(WindowEventSink& sink) {
    const auto found = std::find(sinks_.begin(), sinks_.end(), &sink);
    if (found == sinks_.end())
        return;
    // Inside a dispatch the slot is only emptied: the loop walking the list keeps its indexes.
    if (dispatching_ > 0)
        *found = nullptr;
    else
        sinks_.erase(found);
    if (sinkCount() == 0)
        ListeningChanged(false);
}

std::size_t WindowEventHub::sinkCount() const {
    return static_cast<std::size_t>(
        std::count_if(sinks_.begin(), sinks_.end(), [](const WindowEventSink* s) { return s; }));
}

void WindowEventHub::Raise(WindowEvent event, WindowHandle window) {
    ++dispatching_;
    const std::size_t count = sinks_.size();
    for (std::size_t i = 0; i < count && i < sinks_.size(); ++i)
        if (WindowEventSink* sink = sinks_[i])
            sink->OnWindowEvent(event, window);
    if (--dispatching_ == 0)
        std::erase(sinks_, nullptr);
}

} // namespace inventory
