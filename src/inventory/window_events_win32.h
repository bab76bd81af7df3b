// The system's window events (SetWinEventHook, out of context: they arrive through this
// thread's message loop) for top-level windows, handed to the sinks of a WindowEventHub.
//
// A window's show is told by the system where it tells shows (Windows). Where it tells only a
// window's creation (Wine 8), the adapter follows each created top-level window with a
// FirstShowFollower on a thread timer and tells its first show itself; the creation hook and the
// timer go with the first show the system tells, so on Windows they live for a moment after the
// first sink comes. No other signal is used: Wine 8 gives none (no shell-hook messages either).
#pragma once

#include "inventory/window_events.h"

#include <windows.h>

#include <vector>

namespace inventory {

// Lives on the UI thread and listens only while it has sinks. Several may exist at once; each
// hears only its own hooks.
class Win32WindowEvents final : public WindowEventHub {
public:
    Win32WindowEvents() = default;
    ~Win32WindowEvents() override;
    // Whether the system accepted the hooks (false while no sink listens).
    bool hooked() const { return !hooks_.empty(); }
    // Whether new windows are followed from their creation: the system has told no show yet.
    bool followsCreation() const { return createHook_ != nullptr; }

    // The event a system event stands for, when it concerns a top-level window itself; false
    // for anything else (a child, the caret, the cursor, a menu...).
    static bool Translate(DWORD systemEvent, HWND hwnd, LONG object, LONG child,
                          WindowEvent& event);

protected:
    void ListeningChanged(bool listening) override;

private:
    static void CALLBACK Callback(HWINEVENTHOOK hook, DWORD systemEvent, HWND hwnd, LONG object,
                                  LONG child, DWORD thread, DWORD time);
    static void CALLBACK TimerCallback(HWND, UINT, UINT_PTR timer, DWORD);
    void Unhook();
    void Created(HWND hwnd);
    void ShowTold();
    // Asks the followed windows whose turn it is, tells those that showed, sets the timer again.
    void CheckFollowed();
    void ArmTimer();

    std::vector<HWINEVENTHOOK> hooks_;
    HWINEVENTHOOK createHook_ = nullptr; // also in hooks_
    FirstShowFollower follower_;
    UINT_PTR timer_ = 0;
};

} // namespace inventory
