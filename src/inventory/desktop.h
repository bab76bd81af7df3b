// The window manager as the window algorithms see it. The Win32 adapter talks to the real
// desktop; tests use a fake that can show what Wine cannot (invisible borders, composition).
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

namespace inventory {

// A window handle as the program carries it: a signed 32-bit value (window handles fit in 32
// bits and are sign-extended on 64-bit Windows). 0 is no window.
using WindowHandle = std::int32_t;

// The nearest 32-bit value: a rectangle may span more than the 32-bit range (left -2, right
// 2147483647), and its size is then the largest one we can carry rather than a wrapped one.
inline std::int32_t ClampToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    // Exact sizes, which never overflow in 64 bits.
    std::int64_t wideWidth() const { return std::int64_t{right} - left; }
    std::int64_t wideHeight() const { return std::int64_t{bottom} - top; }
    std::int32_t width() const { return ClampToInt32(wideWidth()); }
    std::int32_t height() const { return ClampToInt32(wideHeight()); }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// How far the window rectangle reaches beyond the client area on each side.
struct FrameMargins {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    friend bool operator==(const FrameMargins&, const FrameMargins&) = default;
};

struct Size {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// How a window is shown: as its restore rectangle says, filling its monitor, or as a button.
enum class ShowState { Normal, Maximized, Minimized };

struct PlaceOptions {
    bool noMove = false;         // keep the position, change the size only
    bool noSendChanging = false; // do not let the window veto the size (SWP_NOSENDCHANGING)
};

class Desktop {
public:
    virtual ~Desktop() = default;

    virtual bool IsWindow(WindowHandle window) = 0;
    // The top-level window with this title, letter case ignored; 0 when there is none.
    virtual WindowHandle FindWindowByTitle(std::u16string_view title) = 0;
    virtual std::optional<Rect> GetWindowRect(WindowHandle window) = 0;
    // Whether desktop composition is on now (asked anew each time).
    virtual bool CompositionEnabled() = 0;
    // The visible frame (the window rectangle without invisible borders), if it can be read.
    virtual std::optional<Rect> GetVisibleFrame(WindowHandle window) = 0;
    virtual bool IsIconic(WindowHandle window) = 0;
    // Asks a minimised window to restore itself. Never waits on another application's window:
    // a busy one restores when it answers again, a hung one never does.
    virtual void Restore(WindowHandle window) = 0;
    // Places the window on top at the given rectangle. Never waits on another application's
    // window, and never drops a placement because the window is busy: it takes effect when the
    // window answers again, so a re-read right after may still see the old geometry. Our own
    // thread's windows are placed before this returns. False when the program began closing
    // while this waited for the placement to take effect: nothing may follow then.
    virtual bool SetWindowPos(WindowHandle window, int left, int top, int width, int height,
                              PlaceOptions options) = 0;
    // The frame that the window's styles, menu bar and DPI give it around a client area (what
    // the system adds for a window of that kind), not measured from its present size: a menu
    // bar that wraps or a scroll bar takes client area beyond it. Empty when it cannot be told.
    virtual std::optional<FrameMargins> GetFrameMargins(WindowHandle) { return std::nullopt; }
    // The size of the window's client area now; empty when it cannot be read.
    virtual std::optional<Size> GetClientSize(WindowHandle) { return std::nullopt; }
    virtual bool IsMaximized(WindowHandle) { return false; }
    // Asks the window to minimise or maximise itself; never waits on another application's
    // window.
    virtual void ShowMinimized(WindowHandle) {}
    virtual void ShowMaximized(WindowHandle) {}
    // The work area of the monitor the window is on; empty when it cannot be told.
    virtual std::optional<Rect> GetWorkArea(WindowHandle) { return std::nullopt; }
    // Opens a program through the shell; true when the shell started it.
    virtual bool StartProgram(std::u16string_view path) = 0;
    // Waits while the message loop keeps running: timers and commands may run inside. False
    // when the program is closing: the caller stops what it was doing.
    virtual bool Wait(int milliseconds) = 0;
    // Lets pending messages run; false when the program is closing.
    virtual bool ProcessMessages() = 0;
};

} // namespace inventory
