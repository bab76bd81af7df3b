// The system's window events (SetWinEventHook, out of context: they arrive through this
// thread's message loop) for top-level windows, handed to the sinks of a WindowEventHub.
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

    // The event a system event stands for, when it concerns a top-level window itself; false
    // for anything else (a child, the caret, the cursor, a menu...).
    static bool Translate(DWORD systemEvent, HWND hwnd, LONG object, LONG child,
                          WindowEvent& event);

protected:
    void ListeningChanged(bool listening) override;

private:
    static void CALLBACK Callback(HWINEVENTHOOK hook, DWORD systemEvent, HWND hwnd, LONG object,
                                  LONG child, DWORD thread, DWORD time);
    void Unhook();

    std::vector<HWINEVENTHOOK> hooks_;
};

} // namespace inventory
