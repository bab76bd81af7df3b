// Times loading a layout of 200 lines against 200 running fixture windows, none minimised or
// missing: the load should cost its placements and nothing more (no 500 ms waits).
// Then the watch: the same layout with its last line's window missing and its program started
// (with "Find Windows by Program" on), whose window never bears the line's title, so the watch
// looks for it at every tick until its time has passed. The watch's row gives our process's CPU
// time per tick (user and kernel) and the time a tick takes, beside a steady refresh of the
// window list (nothing changed) and the idle window (no watch) over as many timer periods.
//   layout_bench [windows-per-process]
#include "app/layout_settings.h"
#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "layout/layout_csv.h"
#include "layout/layout_load.h"
#include "support/app_form.h"
#include "support/harness.h"
#include "ui/message_loop.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Our process's CPU time, user and kernel, in milliseconds.
double ProcessCpuMs() {
    FILETIME creation{}, exit{}, kernel{}, user{};
    ::GetProcessTimes(::GetCurrentProcess(), &creation, &exit, &kernel, &user);
    const auto ms = [](const FILETIME& t) {
        return static_cast<double>((std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime) /
               10000.0;
    };
    return ms(kernel) + ms(user);
}

double NowMs() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Pumped {
    int ticks = 0;     // layout-watch timer messages dispatched
    double tickMs = 0; // wall time inside them
    double cpuMs = 0;  // our process's CPU time over the whole pumping
    double wallMs = 0;
};

// Runs the window's messages until `done` or `limitMs`, timing the layout watch's ticks.
template <typename Done> Pumped Pump(HWND form, double limitMs, Done&& done) {
    Pumped p;
    const double cpu0 = ProcessCpuMs();
    const double start = NowMs();
    while (!done() && NowMs() - start < limitMs) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            const bool tick = msg.message == WM_TIMER && msg.hwnd == form &&
                              msg.wParam == app::ids::TimerLayoutWatch;
            const double before = tick ? NowMs() : 0;
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
            if (tick) {
                ++p.ticks;
                p.tickMs += NowMs() - before;
            }
        }
    }
    p.wallMs = NowMs() - start;
    p.cpuMs = ProcessCpuMs() - cpu0;
    return p;
}

} // namespace

int main(int argc, char** argv) {
    ui::InitializeUiThread(app::kApplicationTitle);
    const int perProcess = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    // The watch time of a new user's settings.
    const int watchSeconds = app::LoadSettingsFrom({}).watchMs / 1000;
    constexpr int kWindows = 200;
    constexpr int kRounds = 3;

    auto form = testing_support::CreateTestForm();
    std::vector<std::unique_ptr<testing_support::ChildProcess>> fixtures;
    std::vector<layout::LayoutRecord> records[2];
    for (int opened = 0; opened < kWindows; opened += perProcess) {
        const std::wstring title = L"Layout " + std::to_wstring(opened);
        fixtures.push_back(
            std::make_unique<testing_support::ChildProcess>(testing_support::ChildProcess::Start(
                testing_support::FixtureProcess::DefaultPath(),
                {L"--title", title, L"--windows", std::to_wstring(perProcess), L"--rect",
                 L"10,10,200,150"})));
        fixtures.back()->waitForWindow();
        for (int i = 1; i <= perProcess; ++i) {
            const std::wstring wide = title + L" " + std::to_wstring(i);
            const std::u16string name(wide.begin(), wide.end());
            // Two layouts that alternate, so that every line really moves its window.
            records[0].push_back({name, u"", u"20", u"30", u"300", u"200"});
            records[1].push_back({name, u"", u"40", u"50", u"320", u"210"});
        }
    }
    testing_support::WaitUntil([] { return false; }, 500);
    const std::wstring files[2] = {form.folder() + L"a.csv", form.folder() + L"b.csv"};
    for (int i = 0; i < 2; ++i)
        testing_support::WriteFileBytes(files[i], layout::WriteLayout(records[i]));

    double best = 1e30;
    for (int round = 0; round < kRounds * 2; ++round) {
        const auto start = std::chrono::steady_clock::now();
        form->DosyadanYukle(files[round % 2]);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        best = std::min(best, ms);
    }
    // The floor: the same placements made directly, each window found by its title once.
    double floor = 1e30;
    for (int round = 0; round < kRounds * 2; ++round) {
        const auto& lines = records[round % 2];
        const auto start = std::chrono::steady_clock::now();
        for (const layout::LayoutRecord& line : lines) {
            const std::wstring title(line.title.begin(), line.title.end());
            HWND hwnd = ::FindWindowW(nullptr, title.c_str());
            ::SetWindowPos(hwnd, HWND_TOP,
                           std::stoi(std::wstring(line.left.begin(), line.left.end())),
                           std::stoi(std::wstring(line.top.begin(), line.top.end())),
                           std::stoi(std::wstring(line.width.begin(), line.width.end())),
                           std::stoi(std::wstring(line.height.begin(), line.height.end())),
                           SWP_NOSENDCHANGING);
        }
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        floor = std::min(floor, ms);
    }
    std::printf("%d lines against %d windows in %zu processes\n", kWindows, kWindows,
                fixtures.size());
    std::printf("  load  %9.1f ms  %6.2f ms per line\n", best, best / kWindows);
    std::printf("  floor %9.1f ms  %6.2f ms per line (FindWindow + SetWindowPos only)\n", floor,
                floor / kWindows);
    std::printf("  ratio %9.2f\n", best / floor);

    // The watch: the last line's window is missing; its program is started and shows a window
    // of another title, so the line is looked for at every tick until the watch time is over.
    std::vector<layout::LayoutRecord> watched = records[0];
    const std::wstring fixture = testing_support::FixtureProcess::DefaultPath();
    watched.back() = {u"Never shown", std::u16string(fixture.begin(), fixture.end()),
                      u"20",          u"30",
                      u"300",         u"200"};
    const std::wstring watchFile = form.folder() + L"watch.csv";
    testing_support::WriteFileBytes(watchFile, layout::WriteLayout(watched));
    // "Run Missing Application" on; "Find Windows by Program" is on by default.
    ::SendMessageW(form->hwnd(), WM_COMMAND, MAKEWPARAM(app::ids::RunMissingApplication1, 0), 0);
    const HWND hwnd = form->hwnd();

    // A steady refresh of the list: nothing has changed since the last one.
    form->ButtonRefreshClick();
    constexpr int kRefreshes = 20;
    const double refreshCpu0 = ProcessCpuMs();
    const double refreshStart = NowMs();
    for (int i = 0; i < kRefreshes; ++i)
        form->ButtonRefreshClick();
    const double refreshMs = (NowMs() - refreshStart) / kRefreshes;
    const double refreshCpuMs = (ProcessCpuMs() - refreshCpu0) / kRefreshes;

    const Pumped idle = Pump(hwnd, watchSeconds * 1000.0, [] { return false; });
    const double loadStart = NowMs();
    form->DosyadanYukle(watchFile);
    const double loadMs = NowMs() - loadStart;
    const bool watching = form->layoutWatch().Watching();
    const Pumped watch =
        Pump(hwnd, watchSeconds * 1000.0 + 5000, [&] { return !form->layoutWatch().Watching(); });
    if (HWND started = ::FindWindowW(nullptr, L"Fixture"))
        testing_support::EndProcessOf(started);

    const double periods = idle.wallMs / 250.0;
    std::printf("watch of %zu lines (one missing) for %d s against %d windows\n", watched.size(),
                watchSeconds, kWindows);
    if (!watching || watch.ticks == 0) {
        std::printf("  the watch did not run\n");
        return 1;
    }
    std::printf("  load before the watch %9.1f ms\n", loadMs);
    std::printf("  watch  %4d ticks  %7.2f ms CPU per tick  %7.2f ms per tick (in the tick)\n",
                watch.ticks, watch.cpuMs / watch.ticks, watch.tickMs / watch.ticks);
    std::printf("  idle   %4.0f periods %7.2f ms CPU per 250 ms (no watch)\n", periods,
                idle.cpuMs / periods);
    std::printf("  steady refresh       %7.2f ms CPU per refresh  %7.2f ms per refresh\n",
                refreshCpuMs, refreshMs);
    return 0;
}
