#include "inventory/window_events_win32.h"

#include "core/clock.h"
#include "inventory/desktop_win32.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

namespace inventory {

namespace {

// The ranges of system events we hear, kept narrow: one hook over everything from the
// foreground change to the location change would also wake us for every name, value and
// selection change on the desktop.
constexpr std::pair<DWORD, DWORD> kRanges[] = {
    {EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND},
    {EVENT_SYSTEM_MINIMIZESTART, EVENT_SYSTEM_MINIMIZEEND},
    {EVENT_OBJECT_DESTROY, EVENT_OBJECT_HIDE},
    {EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_LOCATIONCHANGE},
};

// The callbacks carry no context but the hook or the timer: which object owns which, on this
// thread (hooks out of context and thread timers are called on the thread that set them).
struct HookOwner {
    HWINEVENTHOOK hook;
    Win32WindowEvents* owner;
};
thread_local std::vector<HookOwner> tHookOwners;
struct TimerOwner {
    UINT_PTR timer;
    Win32WindowEvents* owner;
};
thread_local std::vector<TimerOwner> tTimerOwners;

// A window of its own on the desktop, not a child and not a message-only window.
bool IsTopLevel(HWND hwnd) {
    return ::GetAncestor(hwnd, GA_PARENT) == ::GetDesktopWindow();
}

FirstShowFollower::State FollowedState(WindowHandle window) {
    const HWND hwnd = ToHwnd(window);
    if (!::IsWindow(hwnd) || !IsTopLevel(hwnd))
        return FirstShowFollower::State::Gone;
    return ::IsWindowVisible(hwnd) ? FirstShowFollower::State::Visible
                                   : FirstShowFollower::State::Hidden;
}

} // namespace

Win32WindowEvents::~Win32WindowEvents() {
    Unhook();
}

bool Win32WindowEvents::Translate(DWORD systemEvent, HWND hwnd, LONG object, LONG child,
                                  WindowEvent& event) {
    if (hwnd == nullptr || object != OBJID_WINDOW || child != CHILDID_SELF)
        return false;
    switch (systemEvent) {
    case EVENT_OBJECT_DESTROY:
        // The window is gone by the time we hear of it, so whether it was top-level cannot be
        // asked any more: sinks ignore handles they do not know.
        event = WindowEvent::Destroyed;
        return true;
    case EVENT_OBJECT_SHOW:
        event = WindowEvent::Shown;
        break;
    case EVENT_OBJECT_HIDE:
        event = WindowEvent::Hidden;
        break;
    case EVENT_OBJECT_LOCATIONCHANGE:
        event = WindowEvent::MovedOrSized;
        break;
    case EVENT_SYSTEM_FOREGROUND:
        event = WindowEvent::Foreground;
        break;
    case EVENT_SYSTEM_MINIMIZESTART:
        event = WindowEvent::Minimized;
        break;
    case EVENT_SYSTEM_MINIMIZEEND:
        event = WindowEvent::Restored;
        break;
    default:
        return false;
    }
    // A hidden window is often destroyed already; otherwise only top-level windows count.
    if (event == WindowEvent::Hidden && !::IsWindow(hwnd))
        return true;
    return ::GetAncestor(hwnd, GA_ROOT) == hwnd;
}

void Win32WindowEvents::ListeningChanged(bool listening) {
    if (!listening) {
        Unhook();
        return;
    }
    if (hooked())
        return;
    const auto hook = [this](DWORD first, DWORD last) -> HWINEVENTHOOK {
        HWINEVENTHOOK h =
            ::SetWinEventHook(first, last, nullptr, &Callback, 0, 0, WINEVENT_OUTOFCONTEXT);
        if (h != nullptr) {
            hooks_.push_back(h);
            tHookOwners.push_back({h, this});
        }
        return h;
    };
    for (const auto& [first, last] : kRanges)
        hook(first, last);
    // Every window made anywhere, children too, would wake us through this hook: it stays only
    // until the system is seen to tell shows itself.
    if (!hooks_.empty() && !follower_.showsTold())
        createHook_ = hook(EVENT_OBJECT_CREATE, EVENT_OBJECT_CREATE);
}

void Win32WindowEvents::Unhook() {
    for (HWINEVENTHOOK hook : hooks_)
        ::UnhookWinEvent(hook);
    std::erase_if(tHookOwners, [this](const HookOwner& h) { return h.owner == this; });
    hooks_.clear();
    createHook_ = nullptr;
    if (timer_ != 0)
        ::KillTimer(nullptr, timer_);
    std::erase_if(tTimerOwners, [this](const TimerOwner& t) { return t.owner == this; });
    timer_ = 0;
    // What the system was seen to tell stays known; the windows followed are forgotten.
    const bool told = follower_.showsTold();
    follower_ = {};
    if (told)
        follower_.ShowTold();
}

void Win32WindowEvents::Created(HWND hwnd) {
    if (!IsTopLevel(hwnd))
        return;
    // Each program's input-method window is created hidden and never shows: following it would
    // only wake us for nothing until its deadline.
    wchar_t className[8] = {};
    if (::GetClassNameW(hwnd, className, 8) == 3 && std::wstring_view(className) == L"IME")
        return;
    follower_.Created(ToHandle(hwnd), core::SteadyMilliseconds());
    // We hear of the creation late enough that the window has often shown already: asked at
    // once, it is told without waiting for the timer.
    CheckFollowed();
}

void Win32WindowEvents::ShowTold() {
    if (follower_.showsTold())
        return;
    follower_.ShowTold();
    if (createHook_ != nullptr) {
        ::UnhookWinEvent(createHook_);
        std::erase(hooks_, createHook_);
        std::erase_if(tHookOwners, [this](const HookOwner& h) { return h.hook == createHook_; });
        createHook_ = nullptr;
    }
    ArmTimer();
}

void Win32WindowEvents::ArmTimer() {
    const std::int64_t waitMs = follower_.NextCheckInMs(core::SteadyMilliseconds());
    if (waitMs < 0) {
        if (timer_ != 0) {
            ::KillTimer(nullptr, timer_);
            std::erase_if(tTimerOwners, [this](const TimerOwner& t) { return t.owner == this; });
            timer_ = 0;
        }
        return;
    }
    // Given the id it has, a thread timer is set anew rather than doubled.
    const UINT_PTR timer = ::SetTimer(nullptr, timer_, static_cast<UINT>(waitMs), &TimerCallback);
    if (timer == 0 || timer == timer_)
        return;
    std::erase_if(tTimerOwners, [this](const TimerOwner& t) { return t.owner == this; });
    timer_ = timer;
    tTimerOwners.push_back({timer, this});
}

void Win32WindowEvents::CheckFollowed() {
    const std::vector<WindowHandle> shown =
        follower_.Check(core::SteadyMilliseconds(), &FollowedState);
    ArmTimer();
    // A sink may remove itself (and so the timer) or move windows meanwhile: each is told on
    // its own, from a list of our own.
    for (WindowHandle window : shown) {
        try {
            Raise(WindowEvent::Shown, window);
        } catch (...) {
        }
    }
}

void CALLBACK Win32WindowEvents::TimerCallback(HWND, UINT, UINT_PTR timer, DWORD) {
    const auto found = std::find_if(tTimerOwners.begin(), tTimerOwners.end(),
                                    [timer](const TimerOwner& t) { return t.timer == timer; });
    if (found == tTimerOwners.end()) {
        ::KillTimer(nullptr, timer); // a timer whose owner went: it never fires again
        return;
    }
    found->owner->CheckFollowed();
}

void CALLBACK Win32WindowEvents::Callback(HWINEVENTHOOK hook, DWORD systemEvent, HWND hwnd,
                                          LONG object, LONG child, DWORD, DWORD) {
    const auto found = std::find_if(tHookOwners.begin(), tHookOwners.end(),
                                    [hook](const HookOwner& h) { return h.hook == hook; });
    if (found == tHookOwners.end())
        return;
    Win32WindowEvents& owner = *found->owner;
    if (systemEvent == EVENT_OBJECT_CREATE) {
        if (hwnd != nullptr && object == OBJID_WINDOW && child == CHILDID_SELF)
            owner.Created(hwnd);
        return;
    }
    WindowEvent event;
    if (!Translate(systemEvent, hwnd, object, child, event))
        return;
    if (event == WindowEvent::Shown)
        owner.ShowTold();
    // No exception may leave a system callback: a sink that fails misses this event only.
    try {
        owner.Raise(event, ToHandle(hwnd));
    } catch (...) {
    }
}

} // namespace inventory
