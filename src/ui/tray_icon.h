// The notification-area icon of a window.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>

namespace ui {

class TrayIcon {
public:
    // `callbackMessage` reaches `owner` for mouse events on the icon.
    void attach(HWND owner, UINT id, UINT callbackMessage, HICON icon);
    ~TrayIcon() { hide(); }

    void setHint(const std::wstring& hint) { hint_ = hint; }
    const std::wstring& hint() const { return hint_; }
    void show();
    void hide();
    bool visible() const { return visible_; }
    // A short notification from the icon, which must be shown: quiet (no sound, held back while
    // the user does not want to be disturbed), and it takes neither the keyboard nor the
    // foreground. False when the notification area refused it.
    bool notify(const std::wstring& title, const std::wstring& text);
    // The last notification the notification area took.
    const std::wstring& lastNotice() const { return lastNotice_; }
    // Called when the taskbar was created anew (explorer restarted): the icon must be added again.
    void onTaskbarCreated();

private:
    NOTIFYICONDATAW data() const;
    HWND owner_ = nullptr;
    UINT id_ = 0;
    UINT callbackMessage_ = 0;
    HICON icon_ = nullptr;
    std::wstring hint_;
    bool visible_ = false;
    std::wstring lastNotice_;
};

} // namespace ui
