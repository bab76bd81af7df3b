/*
 * Creates a hidden top-level window whose procedure feeds its messages to a MonitorProfiles and
 * counts the profiles' timer ticks, so the profiles run on the calling thread without the main
 * window. The object pointer goes into GWLP_USERDATA only after desktop and profiles exist, and is
 * cleared before they go, so the procedure forwards nothing during creation or teardown.
 */
#include "support/profiles_host.h"

namespace testing_support {

namespace {
constexpr wchar_t kClass[] = L"PanewrightProfilesHost";
}

ProfilesHost::ProfilesHost(const std::wstring& dataFolder) {
    WNDCLASSW cls{};
    cls.lpfnWndProc = &Proc;
    cls.hInstance = ::GetModuleHandleW(nullptr);
    cls.lpszClassName = kClass;
    ::RegisterClassW(&cls); // fails harmlessly when a host was made before
    // No WS_VISIBLE, so the window stays hidden; being top-level, unlike a message-only window, it
    // gets messages broadcast to top-level windows.
    hwnd_ = ::CreateWindowExW(0, kClass, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                              cls.hInstance, nullptr);
    desktop_ = std::make_unique<inventory::Win32Desktop>(hwnd_, inventory::Win32Desktop::Waits{});
    profiles_ = std::make_unique<profiles::MonitorProfiles>(hwnd_, kTimerId, dataFolder, *desktop_,
                                                            events_);
    ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

ProfilesHost::~ProfilesHost() {
    ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    // The profiles go first, while the window they were given still exists.
    profiles_.reset();
    ::DestroyWindow(hwnd_);
}

LRESULT CALLBACK ProfilesHost::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<ProfilesHost*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self != nullptr) {
        // The profiles' own timer is counted and handled here without reaching OnMessage; every
        // other message goes to OnMessage with its wParam and then to the default procedure.
        if (message == WM_TIMER && wParam == kTimerId) {
            ++self->ticks_;
            self->profiles_->OnTimer();
            return 0;
        }
        self->profiles_->OnMessage(message, wParam);
    }
    // Every power broadcast is answered TRUE instead of the default result.
    if (message == WM_POWERBROADCAST)
        return TRUE;
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace testing_support
