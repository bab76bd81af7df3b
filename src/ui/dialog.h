// The base of every window of ours after the main one: the font at the window's DPI, controls
// placed from rectangles given at 96 DPI and placed again when the DPI changes, the outer size
// from the client size, centring on the owner's work area, the keyboard of a dialog, and
// modeless windows that free themselves.
#pragma once

#include "ui/controls.h"
#include "ui/dpi.h"
#include "ui/window.h"
#include "win32/handle.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace ui {

// A control's place in the client area at 96 DPI.
struct Rect96 {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class Dialog : public Window {
public:
    // Makes a window of type T (a Dialog) that deletes itself when it is destroyed: T's
    // constructor takes `args`, and T::build() makes the window and its controls.
    template <typename T, typename... Args> static T* CreateModeless(Args&&... args) {
        std::unique_ptr<T> form(new T(std::forward<Args>(args)...));
        form->build();
        form->freeOnDestroy_ = true;
        return form.release();
    }

    UINT dpi() const { return dpi_; }
    int scale(int length96) const { return scaleForDpi(length96, dpi_); }
    HFONT font() const { return font_.get(); }
    // Closes the window; a modeless one frees itself here, so nothing may follow. A modal one
    // gives its owner back first.
    void close();

protected:
    Dialog() = default;
    ~Dialog() override;

    struct Frame {
        const wchar_t* className = nullptr;
        const wchar_t* title = L"";
        DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
        DWORD exStyle = 0;
        int clientWidth96 = 0;
        int clientHeight96 = 0;
        HWND owner = nullptr;
        HBRUSH background = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        // The top-left corner wanted (kept whole on that point's work area); centred on the
        // owner's work area when empty.
        std::optional<POINT> at;
        int fontPixels96 = 11; // Tahoma 8 pt
    };
    // Makes the window, hidden, at the DPI of the monitor it will show on.
    void createFrame(const Frame& frame);
    HWND addControl(const wchar_t* className, const wchar_t* text, DWORD style, DWORD exStyle,
                    int id, Rect96 rect);
    void addSpinEdit(SpinEdit& spin, int editId, int upDownId, Rect96 rect);
    // Shows the window and gives `focus` the keyboard; a field's text is selected for typing.
    void show(HWND focus, int showCommand = SW_SHOW);

    // Enter that no push button took (`focus` has it); false leaves the key to the control.
    virtual bool onEnter(HWND) { return false; }
    // Esc, and the close box: closes unless overridden.
    virtual void onCancel() { close(); }
    // After the controls were placed again at a new DPI.
    virtual void onDpiChanged() {}

    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void onDestroyed() override;

private:
    void placeControls();
    void rescale(UINT dpi, const RECT& suggested);
    // The program's icon in the title bar, at the window's DPI, for a window that shows one.
    void setProgramIcon();

    struct Placed {
        HWND hwnd;
        Rect96 rect;
        SpinEdit* spin; // the control is this spin field's edit
    };
    std::vector<Placed> controls_;
    UINT dpi_ = 96;
    int fontPixels96_ = 11;
    win32::UniqueFont font_;
    FocusMemory focusMemory_;
    bool freeOnDestroy_ = false;
    HWND modalOwner_ = nullptr; // disabled by RunModal, enabled again before the window goes
    friend void RunModal(Dialog& dialog, HWND owner);
    bool showsIcon_ = false;
    win32::UniqueIcon smallIcon_; // the title bar's, kept while the window shows them
    win32::UniqueIcon bigIcon_;
};

// The one modal loop of every window of ours: runs until `dialog`'s window (already shown) is
// gone, with `owner` (when it was enabled) disabled meanwhile, enabled again before the window
// goes and activated afterwards. The dialog may free itself when it closes: only its window
// handle is kept. When the program is ending, the window goes and the quit is left to the outer
// loop.
void RunModal(Dialog& dialog, HWND owner);

} // namespace ui
