// The black backdrop: a borderless black window over the whole monitor, behind one chosen
// window, until it is activated again.
#pragma once

#include "ui/dialog.h"

#include <windows.h>

namespace tools {

class TFormBlack final : public ui::Dialog {
public:
    static constexpr wchar_t kClassName[] = L"TFormBlack";

    // Opens a backdrop owned by `owner` (the main window) over the owner's monitor, sends the
    // owner to the bottom of the window stack and raises and activates `window` in front of the
    // backdrop. The backdrop frees itself when it closes.
    static TFormBlack* ShowBlackBackdrop(HWND owner, HWND window);

    // Closes the backdrop: any activation after it has been shown.
    void FormActivate();

protected:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    friend class ui::Dialog;
    explicit TFormBlack(HWND owner) : owner_(owner) {}
    void build();
    void onActivateApp(bool active);
    void placeBehind(HWND window);
    void lower();

    HWND owner_;
    // Off while the backdrop is being shown: the activation that comes with showing it must
    // not close it.
    bool activateAttached_ = false;
    HWND raised_ = nullptr; // the window set in front of the backdrop
};

} // namespace tools
