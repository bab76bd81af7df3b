#include "inventory/window_events_win32.h"

#include "inventory/desktop_win32.h"

#include <algorithm>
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

// The callback carries no context but the hook: which object owns which hook, on this thread
// (hooks out of context are called on the thread that set them).
struct HookOwner {
    HWINEVENTHOOK hook;
    Win32WindowEvents* owner;
};
thread_local std::vector<HookOwner> tHookOwners;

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
    for (const auto& [first, last] : kRanges) {
        HWINEVENTHOOK hook =
            ::SetWinEventHook(first, last, nullptr, &Callback, 0, 0, WINEVENT_OUTOFCONTEXT);
        if (hook == nullptr)
            continue;
        hooks_.push_back(hook);
        tHookOwners.push_back({hook, this});
    }
}

void Win32WindowEvents::Unhook() {
    for (HWINEVENTHOOK hook : hooks_)
        ::UnhookWinEvent(hook);
    std::erase_if(tHookOwners, [this](const HookOwner& h) { return h.owner == this; });
    hooks_.clear();
}

void CALLBACK Win32WindowEvents::Callback(HWINEVENTHOOK hook, DWORD systemEvent, HWND hwnd,
                                          LONG object, LONG child, DWORD, DWORD) {
    WindowEvent event;
    if (!Translate(systemEvent, hwnd, object, child, event))
        return;
    const auto found = std::find_if(tHookOwners.begin(), tHookOwners.end(),
                                    [hook](const HookOwner& h) { return h.hook == hook; });
    if (found == tHookOwners.end())
        return;
    // No exception may leave a system callback: a sink that fails misses this event only.
    try {
        found->owner->Raise(event, ToHandle(hwnd));
    } catch (...) {
    }
}

} // namespace inventory
