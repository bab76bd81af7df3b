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
};

} // namespace ui
