/*
 * Hands window events to registered sinks, and finds the first show of newly created windows by
 * polling them. The hub walks its sink list by index. A sink that is removed during a dispatch is
 * only set to null, and the outermost Raise compacts the list afterwards. The follower keeps its
 * windows in creation order, and each Check drops every window that showed, went, or reached its
 * deadline.
 */
#include "inventory/window_events.h"

#include <algorithm>
#include <utility>

namespace inventory {

void WindowEventHub::AddSink(WindowEventSink& sink) {
    if (std::find(sinks_.begin(), sinks_.end(), &sink) != sinks_.end())
        return;
    // Taken before the push, so ListeningChanged(true) fires only when the count of live sinks
    // goes from zero to one.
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
    // sinkCount skips nulled slots, so the last removal still reports zero inside a dispatch.
    if (sinkCount() == 0)
        ListeningChanged(false);
}

std::size_t WindowEventHub::sinkCount() const {
    return static_cast<std::size_t>(
        std::count_if(sinks_.begin(), sinks_.end(), [](const WindowEventSink* s) { return s; }));
}

void WindowEventHub::Raise(WindowEvent event, WindowHandle window) {
    ++dispatching_;
    // Fixing the bound first keeps sinks added during this event from hearing it.
    const std::size_t count = sinks_.size();
    for (std::size_t i = 0; i < count && i < sinks_.size(); ++i)
        if (WindowEventSink* sink = sinks_[i])
            sink->OnWindowEvent(event, window);
    // Only the outermost Raise compacts, since nested ones share the indexes of the loops above
    // them.
    if (--dispatching_ == 0)
        std::erase(sinks_, nullptr);
}

void FirstShowFollower::Created(WindowHandle window, std::int64_t nowMs) {
    if (showsTold_ || window == 0)
        return;
    // A handle the system gives again belongs to a new window: it starts over.
    std::erase_if(followed_, [window](const Followed& f) { return f.window == window; });
    // The front is the oldest, because windows are appended in creation order.
    if (followed_.size() >= kMaxFollowed)
        followed_.erase(followed_.begin());
    // Asked at once on the next check: a window is often shown in the same breath it is made.
    followed_.push_back({window, nowMs, nowMs});
}

void FirstShowFollower::ShowTold() {
    showsTold_ = true;
    followed_.clear();
}

std::vector<WindowHandle> FirstShowFollower::Check(std::int64_t nowMs, const AskState& ask) {
    std::vector<WindowHandle> shown;
    std::vector<Followed> kept;
    kept.reserve(followed_.size());
    for (Followed f : followed_) {
        if (nowMs < f.nextMs) {
            kept.push_back(f);
            continue;
        }
        const State state = ask(f.window);
        if (state == State::Visible)
            shown.push_back(f.window);
        const std::int64_t age = nowMs - f.createdMs;
        if (state != State::Hidden || age >= kDeadlineMs)
            continue;
        // For example, at age 2000 the next check comes 250 ms later; at age 300 it comes 10 ms
        // later.
        f.nextMs = nowMs + IntervalMs(age);
        kept.push_back(f);
    }
    followed_ = std::move(kept);
    return shown;
}

std::int64_t FirstShowFollower::NextCheckInMs(std::int64_t nowMs) const {
    if (followed_.empty())
        return -1;
    std::int64_t next = followed_.front().nextMs;
    for (const Followed& f : followed_)
        next = std::min(next, f.nextMs);
    // Clamped to 0 when a check is already overdue.
    return std::max<std::int64_t>(0, next - nowMs);
}

} // namespace inventory
