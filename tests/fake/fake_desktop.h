// A desktop in memory for the window algorithms' tests. It shows what Wine cannot: invisible
// borders (even uneven ones), composition switched off, windows that enforce a minimum size,
// minimised windows at -32000, windows that close, reopen or change title, programs whose
// window appears some time after they start, and ticks that fire inside a wait. It also lists
// its windows in a stacking order with their processes, as a refresh of the window list reads
// them, and processes can end and have their ids given to new ones. What happens to its windows
// is told to the sinks of `events`, as the system's window events would tell it.
#pragma once

#include "inventory/desktop.h"
#include "inventory/window_events.h"
#include "inventory/window_source.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fake {

using inventory::ProcessId;
using inventory::Rect;
using inventory::WindowHandle;

// Invisible borders: how far the window rectangle reaches beyond the visible frame.
struct Borders {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct FakeWindow {
    std::u16string title;
    Rect rect;         // the window rectangle (at -32000 while minimised)
    Rect restoredRect; // where a restore puts it
    Borders borders;
    int minWidth = 0; // enforced unless placed with noSendChanging
    int minHeight = 0;
    bool iconic = false;
    bool frameReadable = true;
    bool hung = false;          // placements and restores never take effect: it does not answer
    bool rescalesOnDpi = false; // resizes itself by the DPI ratio when it lands on another DPI
    ProcessId process = 0;
    std::u16string exe; // the executable of its process (a started program's path)
    // The frame around the client area, as a Windows 10 window with a sizing border and a
    // caption has it at this DPI, with a menu bar when `hasMenu`. A menu bar that wraps below
    // `menuWrapsBelowWidth` takes one more row of the client area than its frame says.
    int dpi = 96;
    bool hasMenu = false;
    int menuWrapsBelowWidth = 0;
    bool frameKnown = true; // false: the frame cannot be told
    bool maximized = false; // rect is its monitor's work area; a restore puts it at restoredRect
};

// What AdjustWindowRectExForDpi gives for such a window.
inventory::FrameMargins FrameAtDpi(int dpi, bool hasMenu);

struct FakeProcess {
    std::uint64_t startTime = 0;
    std::u16string exePath;
    bool queryable = true; // false: even limited query rights are denied
};

struct Placement {
    WindowHandle window;
    int left, top, width, height;
    inventory::PlaceOptions options;
};

class FakeDesktop final : public inventory::Desktop, public inventory::WindowSource {
public:
    bool composition = true;
    std::set<std::u16string> unstartable; // paths whose start fails
    bool closesWhilePlacing = false;      // the program begins closing during a placement
    // Hears Shown (Add, a program's window appearing), Destroyed (Close, EndProcess, Reopen),
    // MovedOrSized (SetWindowPos, Move), Minimized, Restored and Foreground (Raise). Tests raise
    // any other event themselves.
    inventory::WindowEventHub events;
    std::optional<Rect> workArea; // of the one monitor; none: it cannot be told
    int largestSide = 0;          // a placement's width and height are cut to it; 0: no limit

    WindowHandle Add(std::u16string title, Rect rect, Borders borders = {});
    FakeWindow& Get(WindowHandle window) { return windows_.at(window); }
    bool Exists(WindowHandle window) const { return windows_.count(window) != 0; }
    void Close(WindowHandle window);
    // Every window, in handle order.
    std::vector<WindowHandle> Handles() const;
    // The same window again under a new handle (an application restarted).
    WindowHandle Reopen(WindowHandle window);
    void Minimize(WindowHandle window);
    // Moves the window as the system or the user would (no placement is recorded).
    void Move(WindowHandle window, Rect rect);
    // Maximises the window onto `area` (its restore rectangle is where it was).
    void Maximize(WindowHandle window, Rect area);
    // Brings the window to the top of the stacking order, where the enumeration starts.
    void Raise(WindowHandle window);
    // The stacking order, top first: the order in which windows are enumerated.
    const std::vector<WindowHandle>& order() const { return order_; }

    // Starts a process (under `id` when it is not 0, as the system may give an ended process's
    // id to a new one); each start has a later start time.
    ProcessId StartProcess(std::u16string exePath, ProcessId id = 0);
    // Ends the process and closes its windows.
    void EndProcess(ProcessId id);
    FakeProcess& GetProcess(ProcessId id) { return processes_.at(id); }
    // A window of a process (Add gives windows no process).
    WindowHandle AddOf(ProcessId process, std::u16string title, Rect rect);

    // StartProgram(path) opens this window `appearAfterMs` later (counted in waited time).
    void RegisterProgram(std::u16string path, std::u16string title, Rect rect,
                         int appearAfterMs = 0, Borders borders = {});
    // Runs inside the next Wait or ProcessMessages, as a timer tick would.
    void DuringNextWait(std::function<void()> action) { nested_.push_back(std::move(action)); }

    const std::vector<Placement>& placements() const { return placements_; }
    const std::vector<std::u16string>& started() const { return started_; }
    int waitedMs() const { return waitedMs_; }
    int restores() const { return restores_; }

    // The port.
    bool IsWindow(WindowHandle window) override { return Exists(window); }
    WindowHandle FindWindowByTitle(std::u16string_view title) override;
    std::optional<Rect> GetWindowRect(WindowHandle window) override;
    bool CompositionEnabled() override { return composition; }
    std::optional<Rect> GetVisibleFrame(WindowHandle window) override;
    bool IsIconic(WindowHandle window) override;
    void Restore(WindowHandle window) override;
    bool SetWindowPos(WindowHandle window, int left, int top, int width, int height,
                      inventory::PlaceOptions options) override;
    std::optional<inventory::FrameMargins> GetFrameMargins(WindowHandle window) override;
    std::optional<inventory::Size> GetClientSize(WindowHandle window) override;
    bool IsMaximized(WindowHandle window) override {
        return Exists(window) && windows_.at(window).maximized;
    }
    void ShowMinimized(WindowHandle window) override {
        if (Exists(window) && !windows_.at(window).hung)
            Minimize(window);
    }
    // Onto the work area, else where it is (a maximised window fills its monitor).
    void ShowMaximized(WindowHandle window) override {
        if (Exists(window) && !windows_.at(window).hung)
            Maximize(window, workArea.value_or(windows_.at(window).rect));
    }
    std::optional<Rect> GetWorkArea(WindowHandle window) override {
        return Exists(window) ? workArea : std::nullopt;
    }
    bool StartProgram(std::u16string_view path) override;
    bool Wait(int milliseconds) override;
    bool ProcessMessages() override;

    // The enumeration.
    std::vector<inventory::EnumeratedWindow> EnumerateWindows() override;
    std::optional<std::uint64_t> ProcessStartTime(ProcessId process) override;
    std::u16string ProcessExePath(ProcessId process) override;
    bool RefusesPlacement(WindowHandle) override { return false; }
    int exePathQueries() const { return exePathQueries_; }
    int titleLookups() const { return titleLookups_; }

    // From now on every wait reports that the program is closing.
    void Close() { closing_ = true; }

private:
    struct Program {
        std::u16string title;
        Rect rect;
        int appearAfterMs;
        Borders borders;
    };
    struct Pending {
        int dueMs;
        Program program;
        std::u16string path;
    };
    void runNested();
    WindowHandle addQuietly(std::u16string title, Rect rect, Borders borders);

    WindowHandle next_ = 0x10010;
    std::map<WindowHandle, FakeWindow> windows_; // ordered by handle: lookups are deterministic
    std::vector<WindowHandle> order_;
    std::map<ProcessId, FakeProcess> processes_;
    ProcessId nextProcess_ = 100;
    std::uint64_t clock_ = 1000;
    int exePathQueries_ = 0;
    int titleLookups_ = 0;
    std::map<std::u16string, Program> programs_;
    std::vector<Pending> pending_;
    std::vector<std::function<void()>> nested_;
    std::vector<Placement> placements_;
    std::vector<std::u16string> started_;
    int waitedMs_ = 0;
    int restores_ = 0;
    bool closing_ = false;
};

// The list's images: an index per icon added, and indexes of removed icons given out again.
class FakeIcons final : public inventory::IconSource {
public:
    int AddIcon(std::u16string_view path) override;
    void RemoveIcon(int image) override;
    // The file whose icon an image shows; empty for a free or unknown index.
    std::u16string PathOf(int image) const;
    int added() const { return added_; }
    int liveCount() const { return static_cast<int>(live_.size()); }
    // Files without an icon.
    std::set<std::u16string> noIcon;

private:
    std::map<int, std::u16string> live_;
    std::vector<int> free_;
    int next_ = 0;
    int added_ = 0;
};

} // namespace fake
