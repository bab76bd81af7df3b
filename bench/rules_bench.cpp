// Rules for new windows, as the main window runs them: from a matching window's first show to
// its placement (median and worst over 50 openings), our CPU time while 100 windows that no
// rule names open and close in another process, and our wake-ups per minute with rules and a
// hotkey on and nothing happening.
//   rules_bench [idle seconds, default 60]
#include "app/main_window.h"
#include "app/ui_waits.h"
#include "hotkeys/hotkey.h"
#include "inventory/desktop_win32.h"
#include "inventory/window_events_win32.h"
#include "layout/rules.h"
#include "layout/rules_win32.h"
#include "support/harness.h"
#include "hotkeys/global_hotkeys_win32.h"
#include "ui/message_loop.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Our process's CPU time (user and kernel), in milliseconds.
double CpuMs() {
    FILETIME creation{}, exit{}, kernel{}, user{};
    ::GetProcessTimes(::GetCurrentProcess(), &creation, &exit, &kernel, &user);
    const auto value = [](FILETIME t) {
        return static_cast<double>((ULONGLONG{t.dwHighDateTime} << 32) | t.dwLowDateTime);
    };
    return (value(kernel) + value(user)) / 10000.0;
}

// The rules as the main window wires them: events noted, placements run from the loop.
class Rules final : public inventory::WindowEventSink {
public:
    Rules(inventory::Desktop& desktop, inventory::WindowEventHub& events)
        : events_(events), rules_(desktop, shown_, [this] { due_ = true; }) {
        std::vector<layout::Rule> list;
        // Ten rules that name nothing of the load below, then the one that names the openings.
        for (int i = 0; i < 10; ++i)
            list.push_back(
                {u"Unrelated " + std::u16string(1, static_cast<char16_t>(u'A' + i)) + u" *", u"", 0,
                 0, 100, 100, static_cast<std::size_t>(i + 1)});
        list.push_back({u"Bench rule *", u"", 150, 160, 420, 310, 11});
        rules_.SetRules(layout::RuleSet(std::move(list)));
        Start();
    }
    ~Rules() override { Stop(); }
    void Start() { events_.AddSink(*this); }
    void Stop() { events_.RemoveSink(*this); }
    void OnWindowEvent(inventory::WindowEvent event, inventory::WindowHandle window) override {
        if (event == inventory::WindowEvent::Shown)
            rules_.OnShown(window);
        else if (event == inventory::WindowEvent::Destroyed)
            rules_.OnDestroyed(window);
    }
    // One turn of the loop: waits for the next message at most `ms`, runs what came.
    void Turn(DWORD ms) {
        ::MsgWaitForMultipleObjectsEx(0, nullptr, ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        ui::ProcessMessages();
        if (due_) {
            due_ = false;
            rules_.RunPending();
        }
    }

private:
    inventory::WindowEventHub& events_;
    layout::Win32ShownWindows shown_;
    bool due_ = false;
    layout::NewWindowRules rules_;
};

bool IsAtRule(HWND hwnd) {
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    return r.left == 150 && r.top == 160 && r.right - r.left == 420 && r.bottom - r.top == 310;
}

} // namespace

int main(int argc, char** argv) {
    ui::InitializeUiThread(app::kApplicationTitle);
    const int idleSeconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    inventory::Win32Desktop desktop(nullptr, app::UiWaits());
    inventory::Win32WindowEvents events;
    Rules rules(desktop, events);

    // 1. From the first show to the placement.
    std::vector<double> times;
    for (int i = 0; i < 50; ++i) {
        const std::wstring title = L"Bench rule " + std::to_wstring(i);
        HWND hwnd = ::CreateWindowExW(0, L"STATIC", title.c_str(), WS_OVERLAPPEDWINDOW, 10, 10, 300,
                                      200, nullptr, nullptr, nullptr, nullptr);
        const auto start = Clock::now();
        ::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
        while (!IsAtRule(hwnd) && Clock::now() - start < std::chrono::seconds(5))
            rules.Turn(5);
        times.push_back(IsAtRule(hwnd) ? Ms(Clock::now() - start) : -1.0);
        ::DestroyWindow(hwnd);
        rules.Turn(0);
    }
    const long missed = std::count(times.begin(), times.end(), -1.0);
    std::erase(times, -1.0);
    std::sort(times.begin(), times.end());
    if (times.empty())
        std::printf("first show to placement: no opening was placed within 5 s (the system"
                    " reported no window's show)\n");
    else
        std::printf("first show to placement, %zu openings: median %.2f ms, worst %.2f ms"
                    " (%ld not placed within 5 s)\n",
                    times.size(), times[times.size() / 2], times.back(), missed);

    // 2. 100 windows no rule names open and close in another process, with the rules listening
    // and, for comparison, without them: under Wine most of our time is the system's own (and
    // the start of the program that opens them), so the difference is the rules' cost. Each
    // run three times, the median kept, since other programs on the machine disturb a run.
    {
        const auto load = [&](bool listening) {
            if (!listening)
                rules.Stop();
            const double cpuBefore = CpuMs();
            auto program = testing_support::ChildProcess::Start(
                testing_support::FixtureProcess::DefaultPath(),
                {L"--title", L"Unmatched", L"--windows", L"100", L"--rect", L"20,20,200,150"});
            program.waitForWindow(L"Unmatched 100", 20000);
            for (int i = 0; i < 20; ++i)
                rules.Turn(10);
            program.terminate();
            const auto end = Clock::now() + std::chrono::milliseconds(500);
            while (Clock::now() < end)
                rules.Turn(10);
            const double cpu = CpuMs() - cpuBefore;
            if (!listening)
                rules.Start();
            return cpu;
        };
        std::vector<double> with, without;
        for (int i = 0; i < 3; ++i) {
            with.push_back(load(true));
            without.push_back(load(false));
        }
        std::sort(with.begin(), with.end());
        std::sort(without.begin(), without.end());
        std::printf("100 unmatched windows open and close: our CPU %.1f ms with rules, %.1f ms"
                    " without (medians of 3; the clock counts in steps of about 10 ms)\n",
                    with[1], without[1]);
    }

    // 3. Idle: rules listening and a hotkey held, nothing happening.
    {
        HWND owner = ::CreateWindowExW(0, L"STATIC", L"Bench idle", WS_OVERLAPPEDWINDOW, 0, 0, 100,
                                       100, nullptr, nullptr, nullptr, nullptr);
        hotkeys::GlobalHotkeys hotkeys(owner);
        hotkeys.Register(1, *hotkeys::ParseHotkey(u"Ctrl+Alt+Shift+F7"));
        // What the start left behind settles first; where the system tells no shows, the
        // hidden window just made is followed until its deadline.
        const auto settle = Clock::now() + std::chrono::milliseconds(
                                               inventory::FirstShowFollower::kDeadlineMs + 1000);
        while (Clock::now() < settle)
            rules.Turn(50);
        long wakeUps = 0;
        const double cpuBefore = CpuMs();
        const auto start = Clock::now();
        const auto end = start + std::chrono::seconds(idleSeconds);
        while (Clock::now() < end) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
            const DWORD result = ::MsgWaitForMultipleObjectsEx(
                0, nullptr, static_cast<DWORD>(std::max<long long>(1, left.count())), QS_ALLINPUT,
                MWMO_INPUTAVAILABLE);
            if (result == WAIT_OBJECT_0)
                ++wakeUps;
            ui::ProcessMessages();
        }
        std::printf(
            "idle with rules and a hotkey on, %d s: %.1f wake-ups per minute, CPU %.1f ms\n",
            idleSeconds, wakeUps * 60.0 / idleSeconds, CpuMs() - cpuBefore);
        ::DestroyWindow(owner);
    }
    return 0;
}
