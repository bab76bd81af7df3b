/*
 * Wires the keeper to one top-level window: its messages are filtered down to signs of a monitor
 * change, and its timer drives the keeper's ticks. Enabling adds the keeper to the window event
 * hub and asks for session notices; disabling undoes both. The keeper itself is switched last, in
 * both directions.
 */
#include "profiles/monitor_profiles_win32.h"

#include <wtsapi32.h>

namespace profiles {

bool IsSignOfChange(UINT message, WPARAM wParam) {
    switch (message) {
    case WM_DISPLAYCHANGE:
    case WM_DPICHANGED:
        return true;
    case WM_SETTINGCHANGE:
        return wParam == SPI_SETWORKAREA;
    case WM_POWERBROADCAST:
        // Before sleep too: what the system does to windows on the way down is not saved.
        return wParam == PBT_APMSUSPEND || wParam == PBT_APMRESUMEAUTOMATIC ||
               wParam == PBT_APMRESUMESUSPEND;
    case WM_WTSSESSION_CHANGE:
        // A session that leaves the screen (another size of remote desktop, a locked console)
        // and one that comes back.
        return wParam == WTS_CONSOLE_CONNECT || wParam == WTS_CONSOLE_DISCONNECT ||
               wParam == WTS_REMOTE_CONNECT || wParam == WTS_REMOTE_DISCONNECT ||
               wParam == WTS_SESSION_LOCK || wParam == WTS_SESSION_UNLOCK;
    default:
        return false;
    }
}

// Members are built in declaration order, so the monitors, windows, states, store and timer all
// exist before ports_ refers to them and keeper_ takes ports_; the timer's lambda reaches keeper_
// only when it fires, after construction has finished.
MonitorProfiles::MonitorProfiles(HWND window, UINT_PTR timerId, std::wstring dataFolder,
                                 inventory::Desktop& desktop, inventory::WindowEventHub& events)
    : window_(window), store_(std::move(dataFolder)),
      timer_(window, timerId, [this] { keeper_.OnTimer(); }), ports_{monitors_, windows_, desktop,
                                                                     states_, store_},
      keeper_(ports_, timer_, TitleBarHeight()), events_(events) {}

// Disabling here takes the keeper out of the hub and drops the session notice while window_ is
// still valid.
MonitorProfiles::~MonitorProfiles() {
    SetEnabled(false);
}

void MonitorProfiles::SetEnabled(bool enabled) {
    if (enabled == keeper_.enabled())
        return;
    if (enabled) {
        events_.AddSink(keeper_);
        sessionNotified_ = ::WTSRegisterSessionNotification(window_, NOTIFY_FOR_THIS_SESSION);
    } else {
        events_.RemoveSink(keeper_);
        // sessionNotified_ holds whether registration succeeded, so unregistering is only asked
        // for when registering worked.
        if (sessionNotified_)
            ::WTSUnRegisterSessionNotification(window_);
        sessionNotified_ = false;
    }
    keeper_.SetEnabled(enabled);
}

void MonitorProfiles::OnMessage(UINT message, WPARAM wParam) {
    if (IsSignOfChange(message, wParam))
        keeper_.SignOfChange();
}

int MonitorProfiles::Rescue() {
    return RescueWindows(ports_, MakeConfiguration(monitors_.Monitors()), TitleBarHeight());
}

} // namespace profiles
