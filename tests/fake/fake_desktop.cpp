/*
 * Keeps a desktop in memory: windows in a map ordered by handle, with a separate stacking list top
 * first, processes with rising start times, programs that open a window after some waited time,
 * and an icon list that reuses freed indexes. Every change that raises an event on `events` does
 * so after the state is updated, so sinks read the new state. Port calls answer from that state
 * and record what tests check: placements, started paths, restores and lookup counts. Time passes
 * only through Wait, which shows windows that are due and then runs the actions queued by
 * DuringNextWait.
 */
#include "fake/fake_desktop.h"

#include <algorithm>

namespace fake {

namespace {

// Folds only ASCII a to z, so titles that differ in case outside that range, such as accented
// letters, never match.
char16_t Fold(char16_t c) {
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

bool EqualIgnoringCase(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char16_t x, char16_t y) { return Fold(x) == Fold(y); });
}

// Where a minimised window is parked; Minimize puts a 160 by 28 rectangle there.
constexpr int kMinimizedPosition = -32000;

} // namespace

WindowHandle FakeDesktop::Add(std::u16string title, Rect rect, Borders borders) {
    const WindowHandle handle = addQuietly(std::move(title), rect, borders);
    events.Raise(inventory::WindowEvent::Shown, handle);
    return handle;
}

WindowHandle FakeDesktop::addQuietly(std::u16string title, Rect rect, Borders borders) {
    // Handles start at 0x10010 and step by 0x10, so each window gets a handle never used before, a
    // reopened one included. A new window goes to the top of the stacking order.
    const WindowHandle handle = next_;
    next_ += 0x10;
    FakeWindow window;
    window.title = std::move(title);
    window.rect = rect;
    window.restoredRect = rect;
    window.borders = borders;
    windows_.emplace(handle, window);
    order_.insert(order_.begin(), handle);
    return handle;
}

WindowHandle FakeDesktop::AddOf(ProcessId process, std::u16string title, Rect rect) {
    const WindowHandle handle = addQuietly(std::move(title), rect, {});
    // The process is set before Shown is raised, so a sink that looks the window up already sees
    // it.
    windows_.at(handle).process = process;
    events.Raise(inventory::WindowEvent::Shown, handle);
    return handle;
}

void FakeDesktop::Close(WindowHandle window) {
    // An unknown or already closed window raises no Destroyed, so a second close of the same
    // window does nothing.
    if (windows_.erase(window) == 0)
        return;
    std::erase(order_, window);
    events.Raise(inventory::WindowEvent::Destroyed, window);
}

void FakeDesktop::Raise(WindowHandle window) {
    // Erasing first keeps the window in the list only once; it then sits at the front, where
    // EnumerateWindows starts.
    std::erase(order_, window);
    order_.insert(order_.begin(), window);
    events.Raise(inventory::WindowEvent::Foreground, window);
}

void FakeDesktop::Move(WindowHandle window, Rect rect) {
    windows_.at(window).rect = rect;
    events.Raise(inventory::WindowEvent::MovedOrSized, window);
}

ProcessId FakeDesktop::StartProcess(std::u16string exePath, ProcessId id) {
    if (id == 0)
        id = nextProcess_++;
    // The clock is raised before use, so the first start gets 1001 and each later one a larger
    // time. Giving an id again overwrites the earlier process.
    processes_[id] = FakeProcess{++clock_, std::move(exePath), true};
    return id;
}

void FakeDesktop::EndProcess(ProcessId id) {
    processes_.erase(id);
    // Handles are gathered first because Close erases from windows_, which would break a loop over
    // it.
    std::vector<WindowHandle> gone;
    for (const auto& [handle, window] : windows_)
        if (window.process == id)
            gone.push_back(handle);
    for (WindowHandle handle : gone)
        Close(handle);
}

std::vector<inventory::EnumeratedWindow> FakeDesktop::EnumerateWindows() {
    std::vector<inventory::EnumeratedWindow> windows;
    for (WindowHandle handle : order_) {
        const FakeWindow& w = windows_.at(handle);
        windows.push_back({handle, w.title, w.process});
    }
    return windows;
}

std::optional<std::uint64_t> FakeDesktop::ProcessStartTime(ProcessId process) {
    const auto found = processes_.find(process);
    if (found == processes_.end() || !found->second.queryable)
        return std::nullopt;
    return found->second.startTime;
}

std::u16string FakeDesktop::ProcessExePath(ProcessId process) {
    // Counted before the lookup, so queries for ended processes count too.
    ++exePathQueries_;
    const auto found = processes_.find(process);
    return found == processes_.end() ? std::u16string() : found->second.exePath;
}

int FakeIcons::AddIcon(std::u16string_view path) {
    // Counted even for files in noIcon, which get -1 and take no index.
    ++added_;
    if (noIcon.count(std::u16string(path)) != 0)
        return -1;
    int image = next_;
    // The last freed index is given out first: after adding 0, 1 and 2 and removing 1 then 0, the
    // next two icons get 0 then 1.
    if (!free_.empty()) {
        image = free_.back();
        free_.pop_back();
    } else {
        ++next_;
    }
    live_.emplace(image, path);
    return image;
}

void FakeIcons::RemoveIcon(int image) {
    // Only a live index is freed, so removing an image twice cannot give its index to two icons.
    if (live_.erase(image) != 0)
        free_.push_back(image);
}

std::u16string FakeIcons::PathOf(int image) const {
    const auto found = live_.find(image);
    return found == live_.end() ? std::u16string() : found->second;
}

std::vector<WindowHandle> FakeDesktop::Handles() const {
    std::vector<WindowHandle> handles;
    for (const auto& entry : windows_)
        handles.push_back(entry.first);
    return handles;
}

WindowHandle FakeDesktop::Reopen(WindowHandle window) {
    // The whole record is copied, so process, state and sizes carry over. Close raises Destroyed
    // for the old handle, and the copy replaces the fresh record before Shown is raised for the
    // new one.
    FakeWindow copy = windows_.at(window);
    Close(window);
    const WindowHandle handle = addQuietly(copy.title, copy.rect, copy.borders);
    windows_.at(handle) = copy;
    events.Raise(inventory::WindowEvent::Shown, handle);
    return handle;
}

void FakeDesktop::Minimize(WindowHandle window) {
    FakeWindow& w = windows_.at(window);
    if (w.iconic)
        return;
    // A maximised window keeps its pre-maximise restoredRect, so a restore goes back to where it
    // was before maximising.
    if (!w.maximized)
        w.restoredRect = w.rect;
    w.iconic = true;
    w.rect = Rect{kMinimizedPosition, kMinimizedPosition, kMinimizedPosition + 160,
                  kMinimizedPosition + 28};
    events.Raise(inventory::WindowEvent::Minimized, window);
}

void FakeDesktop::Maximize(WindowHandle window, Rect area) {
    FakeWindow& w = windows_.at(window);
    w.restoredRect = w.rect;
    w.maximized = true;
    w.rect = area;
}

void FakeDesktop::RegisterProgram(std::u16string path, std::u16string title, Rect rect,
                                  int appearAfterMs, Borders borders) {
    programs_[std::move(path)] = Program{std::move(title), rect, appearAfterMs, borders};
}

WindowHandle FakeDesktop::FindWindowByTitle(std::u16string_view title) {
    ++titleLookups_;
    // Searched in handle order, so when several titles match the lowest handle wins; 0 means none.
    for (const auto& [handle, window] : windows_)
        if (EqualIgnoringCase(window.title, title))
            return handle;
    return 0;
}

std::optional<Rect> FakeDesktop::GetWindowRect(WindowHandle window) {
    if (!Exists(window))
        return std::nullopt;
    return windows_.at(window).rect;
}

std::optional<Rect> FakeDesktop::GetVisibleFrame(WindowHandle window) {
    if (!Exists(window) || !composition || !windows_.at(window).frameReadable)
        return std::nullopt;
    const FakeWindow& w = windows_.at(window);
    // Example: a rect of 0,0,800,600 with borders 7,0,7,7 gives a frame of 7,0,793,593.
    return Rect{w.rect.left + w.borders.left, w.rect.top + w.borders.top,
                w.rect.right - w.borders.right, w.rect.bottom - w.borders.bottom};
}

bool FakeDesktop::IsIconic(WindowHandle window) {
    return Exists(window) && windows_.at(window).iconic;
}

void FakeDesktop::Restore(WindowHandle window) {
    if (!Exists(window) || windows_.at(window).hung)
        return;
    // Counted even when the window is neither minimised nor maximised; Restored is raised only
    // when something changes.
    ++restores_;
    FakeWindow& w = windows_.at(window);
    if (w.iconic || w.maximized) {
        w.iconic = false;
        w.maximized = false;
        w.rect = w.restoredRect;
        events.Raise(inventory::WindowEvent::Restored, window);
    }
}

bool FakeDesktop::SetWindowPos(WindowHandle window, int left, int top, int width, int height,
                               inventory::PlaceOptions options) {
    // Recorded before any check, so placements of closed or hung windows still appear in
    // placements().
    placements_.push_back({window, left, top, width, height, options});
    if (closesWhilePlacing)
        closing_ = true;
    // A missing or hung window is left as it is, yet the call reports success unless closing.
    if (!Exists(window) || windows_.at(window).hung)
        return !closing_;
    FakeWindow& w = windows_.at(window);
    // The minimum is applied before the cap, so the cap wins: with a minimum width of 500 and
    // largestSide 400, a width of 300 becomes 500, then 400.
    if (!options.noSendChanging) {
        width = std::max(width, w.minWidth);
        height = std::max(height, w.minHeight);
    }
    if (largestSide > 0) {
        width = std::min(width, largestSide);
        height = std::min(height, largestSide);
    }
    if (options.noMove) {
        left = w.rect.left;
        top = w.rect.top;
    }
    w.rect = Rect{left, top, left + width, top + height};
    events.Raise(inventory::WindowEvent::MovedOrSized, window);
    return !closing_;
}

inventory::FrameMargins FrameAtDpi(int dpi, bool hasMenu) {
    // The system's metrics at 96 DPI, scaled as it scales them: a sizing border of 4 with 4 of
    // padding, a caption of 23 and a menu bar of 20 (19 and its line).
    const auto scaled = [dpi](int value96) { return (value96 * dpi + 48) / 96; };
    const int border = scaled(4) + scaled(4);
    const int menu = hasMenu ? scaled(19) + 1 : 0;
    return {border, border + scaled(23) + menu, border, border};
}

std::optional<inventory::FrameMargins> FakeDesktop::GetFrameMargins(WindowHandle window) {
    if (!Exists(window) || !windows_.at(window).frameKnown)
        return std::nullopt;
    const FakeWindow& w = windows_.at(window);
    return FrameAtDpi(w.dpi, w.hasMenu);
}

std::optional<inventory::Size> FakeDesktop::GetClientSize(WindowHandle window) {
    if (!Exists(window))
        return std::nullopt;
    const FakeWindow& w = windows_.at(window);
    const inventory::FrameMargins frame = FrameAtDpi(w.dpi, w.hasMenu);
    // Unlike GetFrameMargins this ignores frameKnown. At 96 DPI with a menu, an 800 by 600 window
    // gives 784 by 541, or 521 high when the menu wraps and takes one more row of 20.
    int height = w.rect.height() - frame.top - frame.bottom;
    if (w.hasMenu && w.rect.width() < w.menuWrapsBelowWidth)
        height -= FrameAtDpi(w.dpi, true).top - FrameAtDpi(w.dpi, false).top;
    return inventory::Size{std::max(0, w.rect.width() - frame.left - frame.right),
                           std::max(0, height)};
}

bool FakeDesktop::StartProgram(std::u16string_view path) {
    if (unstartable.count(std::u16string(path)))
        return false;
    // Every successful start is recorded, even of an unregistered path, which opens no window.
    started_.emplace_back(path);
    const auto program = programs_.find(std::u16string(path));
    if (program == programs_.end())
        return true;
    pending_.push_back(
        {waitedMs_ + program->second.appearAfterMs, program->second, std::u16string(path)});
    // A program registered with 0 appears here without time passing; Wait(0) runs no queued
    // action.
    Wait(0);
    return true;
}

void FakeDesktop::runNested() {
    std::vector<std::function<void()>> actions;
    // Swapped out first, so an action that queues another leaves it for the following wait instead
    // of running it now.
    actions.swap(nested_);
    for (auto& action : actions)
        action();
}

bool FakeDesktop::Wait(int milliseconds) {
    waitedMs_ += std::max(0, milliseconds);
    // Taken out first: a sink that hears a window appear may start another program.
    std::vector<Pending> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->dueMs <= waitedMs_) {
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    for (const Pending& p : due) {
        // The window gets its program's path as exe, but no process.
        const WindowHandle handle = addQuietly(p.program.title, p.program.rect, p.program.borders);
        Get(handle).exe = p.path;
        events.Raise(inventory::WindowEvent::Shown, handle);
    }
    if (milliseconds > 0)
        runNested();
    return !closing_;
}

bool FakeDesktop::ProcessMessages() {
    runNested();
    return !closing_;
}

} // namespace fake
