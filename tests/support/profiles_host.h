// A top-level window of the test's own that hands the monitor messages and the profiles' timer
// to the monitor profiles, as the main window does; for tests and benchmarks that run the
// profiles without the main window.
#pragma once

#include "inventory/desktop_win32.h"
#include "inventory/window_events_win32.h"
#include "profiles/monitor_profiles_win32.h"

#include <windows.h>

#include <memory>
#include <string>

namespace testing_support {

class ProfilesHost {
public:
    static constexpr UINT_PTR kTimerId = 77;
    explicit ProfilesHost(const std::wstring& dataFolder);
    ~ProfilesHost();
    ProfilesHost(const ProfilesHost&) = delete;
    ProfilesHost& operator=(const ProfilesHost&) = delete;

    HWND hwnd() const { return hwnd_; }
    profiles::MonitorProfiles& profiles() { return *profiles_; }
    // Every timer tick of the profiles so far.
    int ticks() const { return ticks_; }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    HWND hwnd_ = nullptr;
    int ticks_ = 0;
    inventory::Win32WindowEvents events_;
    std::unique_ptr<inventory::Win32Desktop> desktop_;
    std::unique_ptr<profiles::MonitorProfiles> profiles_;
};

} // namespace testing_support
