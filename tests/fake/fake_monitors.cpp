/*
 * Adds monitors, window show states, a byte store and a timer to the fake desktop for tests of the
 * profiles code. FakeWindowStates reads and changes the desktop's windows directly, finding a
 * window's monitor with the profiles code's own nearest-monitor rule, so maximising fills that
 * monitor's work area and a window set to rescale follows a DPI change. MemoryStore keeps bytes
 * per key with a use counter for oldest-first order, and FakeTimer fires the keeper's timer only
 * as a test advances time.
 */
#include "fake/fake_monitors.h"

#include <algorithm>
#include <cstdint>

namespace fake {

namespace {

const profiles::Monitor* MonitorOf(const std::vector<profiles::Monitor>& monitors,
                                   const Rect& rect) {
    // NearestMonitor gives an index into the configuration, so the equal entry in `monitors` is
    // found to return a pointer into the caller's vector; null when there is no such entry.
    const auto config = profiles::MakeConfiguration(monitors);
    const auto i = profiles::NearestMonitor(config, rect);
    if (!i)
        return nullptr;
    for (const auto& m : monitors)
        if (m == config.monitors[*i])
            return &m;
    return nullptr;
}

} // namespace

profiles::Monitor MakeMonitor(std::u16string device, Rect rect, int dpi, bool primary,
                              int taskbar) {
    // The taskbar is cut from the bottom only: a 1080-high monitor with a taskbar of 40 has a work
    // area ending 40 higher.
    return profiles::Monitor{std::move(device), rect,
                             Rect{rect.left, rect.top, rect.right, rect.bottom - taskbar}, dpi,
                             primary};
}

std::optional<profiles::WindowState> FakeWindowStates::Read(WindowHandle window) {
    if (!desktop_.Exists(window))
        return std::nullopt;
    const FakeWindow& w = desktop_.Get(window);
    if (w.iconic)
        return profiles::WindowState{profiles::ShowState::Minimized, w.restoredRect, w.maximized};
    if (w.maximized)
        return profiles::WindowState{profiles::ShowState::Maximized,
                                     maximizedReadsWindowRect ? w.rect : w.restoredRect, false};
    return profiles::WindowState{profiles::ShowState::Normal, w.rect, false};
}

void FakeWindowStates::Maximize(WindowHandle window) {
    FakeWindow& w = desktop_.Get(window);
    // An already maximised window keeps its restore rectangle. The work area comes from the
    // monitor nearest that rectangle; with none, rect stays as it is.
    if (!w.maximized)
        w.restoredRect = w.rect;
    w.maximized = true;
    if (const auto* m = MonitorOf(monitors_.monitors, w.restoredRect))
        w.rect = m->work;
    desktop_.events.Raise(inventory::WindowEvent::MovedOrSized, window);
}

bool FakeWindowStates::Write(WindowHandle window, const profiles::WindowState& state) {
    // Counted even for writes that fail on a missing or hung window.
    ++writes;
    if (!desktop_.Exists(window) || desktop_.Get(window).hung)
        return false;
    FakeWindow& w = desktop_.Get(window);
    const Rect before = w.rect;
    switch (state.state) {
    case profiles::ShowState::Normal: {
        w.iconic = false;
        w.maximized = false;
        Rect r = state.normal;
        // The system hands a per-monitor aware window the size it had in its old DPI's scale,
        // which the window takes.
        const auto* from = MonitorOf(monitors_.monitors, before);
        const auto* to = MonitorOf(monitors_.monitors, r);
        // Example: an 800-wide rectangle moving from a 96 to a 144 DPI monitor becomes 800*144/96
        // = 1200 wide.
        if (w.rescalesOnDpi && from && to && from->dpi != to->dpi) {
            r.right = static_cast<std::int32_t>(r.left + r.wideWidth() * to->dpi / from->dpi);
            r.bottom = static_cast<std::int32_t>(r.top + r.wideHeight() * to->dpi / from->dpi);
        }
        w.rect = r;
        w.restoredRect = r;
        break;
    }
    case profiles::ShowState::Maximized:
        w.iconic = false;
        // Clearing maximized and setting rect first makes Maximize save the normal rectangle for
        // restore and pick its monitor from it; Maximize raises the event itself, hence the early
        // return.
        w.maximized = false;
        w.rect = state.normal;
        Maximize(window);
        return true;
    case profiles::ShowState::Minimized:
        w.restoredRect = state.normal;
        w.maximized = state.restoreToMaximized;
        // An already minimised window stays parked; only its restore data change.
        if (!w.iconic) {
            w.iconic = true;
            w.rect = Rect{-32000, -32000, -32000 + 160, -32000 + 28};
        }
        break;
    }
    desktop_.events.Raise(inventory::WindowEvent::MovedOrSized, window);
    return true;
}

std::optional<std::string> MemoryStore::Read(std::u16string_view key) {
    const auto found = files.find(std::u16string(key));
    if (found == files.end())
        return std::nullopt;
    return found->second;
}

bool MemoryStore::Write(std::u16string_view key, std::string_view bytes) {
    if (failWrites)
        return false;
    ++writes;
    files[std::u16string(key)] = std::string(bytes);
    // Each write or MarkUsed takes the next value of `uses`, so a larger value means more recent
    // use.
    used[std::u16string(key)] = ++uses;
    return true;
}

void MemoryStore::MarkUsed(std::u16string_view key) {
    if (files.count(std::u16string(key)) != 0)
        used[std::u16string(key)] = ++uses;
}

std::vector<std::u16string> MemoryStore::KeysByUse() {
    std::vector<std::u16string> keys = Keys();
    // Keys never used sort as 0, before every used one; stable_sort keeps ties in Keys() order,
    // which is the map's key order.
    const auto when = [this](const std::u16string& key) {
        const auto found = used.find(key);
        return found == used.end() ? std::int64_t{0} : found->second;
    };
    std::stable_sort(
        keys.begin(), keys.end(),
        [&](const std::u16string& a, const std::u16string& b) { return when(a) < when(b); });
    return keys;
}

bool MemoryStore::Remove(std::u16string_view key) {
    // Counted and reported as done even when the key was absent.
    ++removes;
    used.erase(std::u16string(key));
    files.erase(std::u16string(key)); // gone already is gone
    return true;
}

std::vector<std::u16string> MemoryStore::Keys() {
    std::vector<std::u16string> keys;
    for (const auto& entry : files)
        keys.push_back(entry.first);
    return keys;
}

int FakeTimer::Advance(std::int64_t ms, profiles::ProfileKeeper& keeper) {
    // Example: with now 0 and wakeAt 500, Advance(1200) fires at 500; if that tick sets wakeAt to
    // 1000 it fires again, and a wake time of 1500 ends the loop, leaving now at 1200 and
    // returning 2.
    const std::int64_t end = now + ms;
    int ticks = 0;
    while (wakeAt >= 0 && wakeAt <= end) {
        // now moves to the wake time first, so the keeper sees the tick's time, and never moves
        // back for a wake time already past.
        now = std::max(now, wakeAt);
        wakeAt = -1;
        keeper.OnTimer();
        ++ticks;
    }
    now = end;
    return ticks;
}

} // namespace fake
