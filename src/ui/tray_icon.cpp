/*
 * Keeps one notification-area icon of an owner window in step with the shell: data() fills the
 * fields every call shares, show() adds or updates, hide() removes, and onTaskbarCreated adds it
 * again.
 */
#include "ui/tray_icon.h"

namespace ui {

void TrayIcon::attach(HWND owner, UINT id, UINT callbackMessage, HICON icon) {
    owner_ = owner;
    id_ = id;
    callbackMessage_ = callbackMessage;
    icon_ = icon;
}

NOTIFYICONDATAW TrayIcon::data() const {
    NOTIFYICONDATAW nid{};
    nid.cbSize = sizeof(nid);
    nid.hWnd = owner_;
    nid.uID = id_;
    nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
    nid.uCallbackMessage = callbackMessage_;
    nid.hIcon = icon_;
    // The hint is cut to fit szTip.
    lstrcpynW(nid.szTip, hint_.c_str(), static_cast<int>(std::size(nid.szTip)));
    return nid;
}

void TrayIcon::show() {
    if (owner_ == nullptr)
        return;
    NOTIFYICONDATAW nid = data();
    if (visible_) {
        ::Shell_NotifyIconW(NIM_MODIFY, &nid);
        return;
    }
    ::Shell_NotifyIconW(NIM_ADD, &nid);
    // Set after adding, since the version applies to an icon the shell already has.
    nid.uVersion = NOTIFYICON_VERSION_4;
    ::Shell_NotifyIconW(NIM_SETVERSION, &nid);
    visible_ = true;
}

void TrayIcon::hide() {
    if (!visible_)
        return;
    NOTIFYICONDATAW nid = data();
    ::Shell_NotifyIconW(NIM_DELETE, &nid);
    visible_ = false;
}

bool TrayIcon::notify(const std::wstring& title, const std::wstring& text) {
    if (!visible_)
        return false;
    NOTIFYICONDATAW nid = data();
    // NIF_INFO alone, so this modify shows the balloon and leaves icon, tip and message as they
    // are.
    nid.uFlags = NIF_INFO;
    lstrcpynW(nid.szInfoTitle, title.c_str(), static_cast<int>(std::size(nid.szInfoTitle)));
    lstrcpynW(nid.szInfo, text.c_str(), static_cast<int>(std::size(nid.szInfo)));
    nid.dwInfoFlags = NIIF_INFO | NIIF_NOSOUND | NIIF_RESPECT_QUIET_TIME;
    if (!::Shell_NotifyIconW(NIM_MODIFY, &nid))
        return false;
    lastNotice_ = text;
    return true;
}

void TrayIcon::onTaskbarCreated() {
    if (!visible_)
        return;
    // A new taskbar has none of our icons; clearing the flag makes show() add it instead of
    // modifying it.
    visible_ = false;
    show();
}

} // namespace ui
