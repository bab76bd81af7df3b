// The program's one kind of thread. Whoever starts a worker owns it: its destructor asks the
// body to stop and waits for the thread's end, so that no thread of ours outlives what it uses.
#pragma once

#include "win32/handle.h"

#include <windows.h>

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <stop_token>

namespace win32 {

// How long an owner waits for a body asked to stop. A body in a call that cannot be interrupted
// (a message sent to a window that has stopped answering) is let go after it.
inline constexpr DWORD kWorkerStopDeadlineMs = 3000;

class Worker {
public:
    using Body = std::function<void(std::stop_token)>;

    Worker() = default;
    // Starts `body` on a thread of its own. Raises Win32Error when the system gives no thread.
    explicit Worker(Body body, DWORD stopDeadlineMs = kWorkerStopDeadlineMs);
    Worker(Worker&& other) noexcept = default;
    Worker& operator=(Worker&& other) noexcept;
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;
    // Stop().
    ~Worker();

    // The thread, signalled once the body has returned: for waits on it beside other handles.
    // Null when no thread was started.
    HANDLE handle() const { return thread_.get(); }
    // The body has returned, or none was started.
    bool finished() const;
    // Sets the body's stop token; the stop callbacks registered on it run on this thread.
    void requestStop() noexcept;
    // requestStop(), then waits for the body's end up to the deadline (the stop deadline given
    // at the start when none is given here). True when the body has returned (or none was
    // started). A body still running at the deadline is let go: it keeps alive what it uses and
    // ends by itself or with the process. Either way this object holds no thread afterwards.
    bool Stop() noexcept { return Stop(stopDeadlineMs_); }
    bool Stop(DWORD deadlineMs) noexcept;
    // What the body raised, once it has returned; null when it returned normally.
    std::exception_ptr error() const;

    struct State;

private:
    std::shared_ptr<State> state_;
    UniqueHandle thread_;
    DWORD stopDeadlineMs_ = kWorkerStopDeadlineMs;
};

// The stop token of the worker on whose thread this is called; a token that never stops on any
// other thread. Code far below a body (the HTTP exchange under the update check's portable
// logic) stops with its worker without each layer in between handing the token down.
std::stop_token CurrentWorkerStop();

// Workers whose caller could not wait for their end (a step sent to a window that stopped
// answering, an exchange past its budget) are kept here until the program ends them.
void KeepUntilExit(Worker worker);
// The program's last step: asks every kept worker to stop and waits for them all, up to one
// deadline. Returns how many were still running when it passed.
std::size_t EndKeptWorkers(DWORD deadlineMs = kWorkerStopDeadlineMs);

} // namespace win32
