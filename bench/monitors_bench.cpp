// Monitor profiles: how long from the last sign of a monitor change until 50 windows that the
// change moved are back (the settle time plus the restore), and what keeping the snapshot costs
// while nothing moves (wake-ups of this thread and CPU time, over a run of some minutes,
// extrapolated to a minute and an hour).
//   monitors_bench [idle-seconds]
#include "app/main_window.h"
#include "profiles/settle.h"
#include "support/harness.h"
#include "support/profiles_host.h"
#include "ui/message_loop.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// FILETIME counts 100 ns units, so dividing by 1e7 gives seconds; kernel and user time are added.
double CpuSeconds() {
    FILETIME created, exited, kernel, user;
    ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto seconds = [](const FILETIME& t) {
        return static_cast<double>((ULONGLONG{t.dwHighDateTime} << 32) | t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

// Each window's own place, all 300 by 200 and stepped 9 px right and 7 px down per index: i = 2
// gives (38, 34) to (338, 234).
RECT Home(int i) {
    return RECT{20 + 9 * i, 20 + 7 * i, 320 + 9 * i, 220 + 7 * i};
}

// Waits for each window to handle what was sent to it before reading its rect, and stops at the
// first window that cannot be read or is not at its Home rect.
bool AllHome(const std::vector<HWND>& windows) {
    for (std::size_t i = 0; i < windows.size(); ++i) {
        testing_support::WaitUntilHandled(windows[i]);
        RECT r;
        const RECT want = Home(static_cast<int>(i));
        if (!::GetWindowRect(windows[i], &r) || !::EqualRect(&r, &want))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    ui::InitializeUiThread(app::kApplicationTitle);
    // At least 10 idle seconds, so the per-minute figures rest on a real run; 180 s when no
    // argument is given.
    const int idleSeconds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 180;
    constexpr int kWindows = 50;
    constexpr int kPerProcess = 10;
    constexpr int kRounds = 3;

    std::vector<std::unique_ptr<testing_support::ChildProcess>> fixtures;
    std::vector<HWND> windows;
    // Five processes of 10 windows each, titled "Profile 0" to "Profile 40".
    for (int opened = 0; opened < kWindows; opened += kPerProcess) {
        const std::wstring title = L"Profile " + std::to_wstring(opened);
        fixtures.push_back(
            std::make_unique<testing_support::ChildProcess>(testing_support::ChildProcess::Start(
                testing_support::FixtureProcess::DefaultPath(),
                {L"--title", title, L"--windows", std::to_wstring(kPerProcess), L"--rect",
                 L"10,10,200,150"})));
        fixtures.back()->waitForWindow();
        for (int i = 1; i <= kPerProcess; ++i) {
            const std::wstring name = title + L" " + std::to_wstring(i);
            HWND hwnd = nullptr;
            // Each window is found by its title "<process title> <n>", retried until it shows up.
            testing_support::WaitUntil(
                [&] { return (hwnd = ::FindWindowW(nullptr, name.c_str())) != nullptr; });
            windows.push_back(hwnd);
        }
    }
    // Moves every window to its Home rect without changing the z-order or activating it.
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const RECT r = Home(static_cast<int>(i));
        ::SetWindowPos(windows[i], nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Up to 10 s for every window to report its Home rect before anything is measured.
    if (!testing_support::WaitUntil([&] { return AllHome(windows); }, 10000)) {
        std::printf("the fixtures did not take their places\n");
        return 1;
    }

    testing_support::TempDir data;
    // The profiles host keeps its data in the temporary folder; turning profiles on makes it keep
    // the snapshot of these places.
    testing_support::ProfilesHost host(data.path());
    host.profiles().SetEnabled(true);

    std::printf("%d windows in %zu processes; settle time %lld ms, looks every %lld ms\n", kWindows,
                fixtures.size(), static_cast<long long>(profiles::kSettleMs),
                static_cast<long long>(profiles::kSettleCheckMs));
    for (int round = 0; round < kRounds; ++round) {
        // The change moves every window onto one pile; then the system's last word on it.
        for (HWND hwnd : windows)
            ::SetWindowPos(hwnd, nullptr, 0, 0, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
        ::SendMessageW(host.hwnd(), WM_DISPLAYCHANGE, 32, MAKELPARAM(1280, 800));
        // SendMessageW returns once the host has handled the message, so the clock starts at the
        // last sign of the change.
        const auto start = std::chrono::steady_clock::now();
        // The restore count is read before waiting, so the wait ends at the first restore after
        // this change, up to 30 s.
        const int restoresBefore = host.profiles().keeper().restores();
        testing_support::WaitUntil(
            [&] { return host.profiles().keeper().restores() > restoresBefore; }, 30000);
        const double restoreStarted =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        // The second wait ends when every window is back home; `back` is false if 30 s passed
        // first.
        const bool back = testing_support::WaitUntil([&] { return AllHome(windows); }, 30000);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        // The keeper's report of its last restore: how many windows it placed, found already in
        // place, or failed to place.
        const auto& report = host.profiles().keeper().lastRestore();
        std::printf("  round %d: restore began %7.1f ms after the message; all %d back %s at "
                    "%7.1f ms (%.1f ms after the settle time); placed %d, already %d, failed %d\n",
                    round + 1, restoreStarted, kWindows, back ? "" : "NOT", ms,
                    ms - static_cast<double>(profiles::kSettleMs), report.placed, report.already,
                    report.failed);
        // Let the snapshot taken after the restore be written before the next round.
        testing_support::WaitUntil([] { return false; }, 4000);
    }

    // Idle: nothing moves. Every message this thread receives is a wake-up.
    const int ticksBefore = host.ticks();
    // From here nothing moves, so CPU time and messages measure only the cost of keeping the
    // snapshot.
    const double cpuBefore = CpuSeconds();
    // The deadline is in GetTickCount64 milliseconds.
    const ULONGLONG end = ::GetTickCount64() + static_cast<ULONGLONG>(idleSeconds) * 1000;
    long long wakeUps = 0;
    for (ULONGLONG now = ::GetTickCount64(); now < end; now = ::GetTickCount64()) {
        // Sleeps until a message arrives or the deadline passes; with no handles, WAIT_OBJECT_0
        // means input is waiting, which counts as one wake-up however many messages are then
        // dispatched.
        if (::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now),
                                        QS_ALLINPUT) == WAIT_OBJECT_0) {
            ++wakeUps;
            MSG msg;
            while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                ::DispatchMessageW(&msg);
        }
    }
    const double cpu = CpuSeconds() - cpuBefore;
    // Per-minute and per-hour figures scale the run: 180 s is 3 minutes, so 0.6 s of CPU is 0.2 s
    // a minute and 12 s an hour.
    const double minutes = idleSeconds / 60.0;
    std::printf("idle for %d s with the switch on and %d windows: %lld wake-ups (%.1f a minute), "
                "%d timer ticks (%.1f a minute), CPU %.3f s (%.2f s an hour, extrapolated)\n",
                idleSeconds, kWindows, wakeUps, wakeUps / minutes, host.ticks() - ticksBefore,
                (host.ticks() - ticksBefore) / minutes, cpu, cpu / minutes * 60.0);
    // The switch is turned off before the host is destroyed.
    host.profiles().SetEnabled(false);
    return 0;
}
