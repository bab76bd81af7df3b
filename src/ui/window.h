// The base of every window of ours: binds the C++ object to its HWND at WM_NCCREATE, unbinds it
// at WM_NCDESTROY, and keeps exceptions from crossing the window procedure.
#pragma once

#include <windows.h>

namespace ui {

class Window {
public:
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    virtual ~Window();

    HWND hwnd() const { return hwnd_; }

protected:
    // Registers the class once per process; later calls do nothing.
    static void registerClass(const wchar_t* className, HICON icon, HICON smallIcon,
                              HBRUSH background = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    HWND create(const wchar_t* className, const wchar_t* title, DWORD style, DWORD exStyle, int x,
                int y, int width, int height, HWND parent, HMENU menu = nullptr);

    virtual LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT defaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
        return ::DefWindowProcW(hwnd_, message, wParam, lParam);
    }
    // Called after the window is gone; the object may delete itself here.
    virtual void onDestroyed() {}
    // Destroys the window now. Derived classes call it from their destructors, so that the
    // window's last messages still find their members whole.
    void destroyWindow();

private:
    static LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
    HWND hwnd_ = nullptr;
};

// Keeps the control that had the keyboard when a window lost activation and gives it back when
// the window is activated again, as a dialog does.
class FocusMemory {
public:
    // For WM_ACTIVATE; true when the focus was given back (the message is then handled).
    // `fallback` gets the focus when no control had it yet; it may be nullptr.
    bool onActivate(HWND window, WPARAM wParam, HWND fallback);

private:
    HWND last_ = nullptr;
};

// Shows the message of an exception caught at a system-callback boundary.
void ShowException(HWND owner) noexcept;

} // namespace ui
