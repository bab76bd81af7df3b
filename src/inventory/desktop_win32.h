// The real desktop behind the Desktop port.
#pragma once

#include "inventory/desktop.h"

#include <windows.h>

namespace inventory {

inline HWND ToHwnd(WindowHandle handle) {
    return reinterpret_cast<HWND>(static_cast<INT_PTR>(handle));
}

inline WindowHandle ToHandle(HWND hwnd) {
    return static_cast<WindowHandle>(reinterpret_cast<INT_PTR>(hwnd));
}

// Whether the window's thread answers within `timeoutMs`; false at once for a window the
// system already knows to be hung. It blocks this thread meanwhile, so placing never uses it.
bool Responds(HWND hwnd, UINT timeoutMs);

class Win32Desktop final : public Desktop {
public:
    // `owner` owns the shell's windows when a program is started.
    explicit Win32Desktop(HWND owner) : owner_(owner) {}

    bool IsWindow(WindowHandle window) override;
    WindowHandle FindWindowByTitle(std::u16string_view title) override;
    std::optional<Rect> GetWindowRect(WindowHandle window) override;
    bool CompositionEnabled() override;
    std::optional<Rect> GetVisibleFrame(WindowHandle window) override;
    bool IsIconic(WindowHandle window) override;
    void Restore(WindowHandle window) override;
    void SetWindowPos(WindowHandle window, int left, int top, int width, int height,
                      PlaceOptions options) override;
    void StartProgram(std::u16string_view path) override;
    void Wait(int milliseconds) override;
    void ProcessMessages() override;

private:
    HWND owner_;
};

} // namespace inventory
