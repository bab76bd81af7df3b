// The real desktop behind the Desktop port.
#pragma once

#include "inventory/desktop.h"

#include <windows.h>

#include <functional>

namespace inventory {

inline HWND ToHwnd(WindowHandle handle) {
    return reinterpret_cast<HWND>(static_cast<INT_PTR>(handle));
}

inline WindowHandle ToHandle(HWND hwnd) {
    return static_cast<WindowHandle>(reinterpret_cast<INT_PTR>(hwnd));
}

class Win32Desktop final : public Desktop {
public:
    // How the desktop waits with the message loop running; each returns false once the
    // program is closing.
    struct Waits {
        std::function<bool(int milliseconds)> wait;
        std::function<bool()> processMessages;
        // Until the next message, at most `milliseconds`, handling what has come.
        std::function<bool(int milliseconds)> waitForMessage;
    };
    // `owner` owns the shell's windows when a program is started; once it is gone, every wait
    // reports that the program is closing.
    Win32Desktop(HWND owner, Waits waits) : owner_(owner), waits_(std::move(waits)) {}

    bool IsWindow(WindowHandle window) override;
    WindowHandle FindWindowByTitle(std::u16string_view title) override;
    std::optional<Rect> GetWindowRect(WindowHandle window) override;
    bool CompositionEnabled() override;
    std::optional<Rect> GetVisibleFrame(WindowHandle window) override;
    bool IsIconic(WindowHandle window) override;
    void Restore(WindowHandle window) override;
    bool SetWindowPos(WindowHandle window, int left, int top, int width, int height,
                      PlaceOptions options) override;
    std::optional<FrameMargins> GetFrameMargins(WindowHandle window) override;
    std::optional<Size> GetClientSize(WindowHandle window) override;
    bool IsMaximized(WindowHandle window) override;
    void ShowMinimized(WindowHandle window) override;
    void ShowMaximized(WindowHandle window) override;
    std::optional<Rect> GetWorkArea(WindowHandle window) override;
    bool StartProgram(std::u16string_view path) override;
    bool Wait(int milliseconds) override;
    bool ProcessMessages() override;

private:
    HWND owner_;
    Waits waits_;
};

} // namespace inventory
