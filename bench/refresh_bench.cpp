// Times a full rebuild of the window list (rows, icons and the geometry pass) against the floor
// that any listing of the same windows costs: EnumWindows, GetWindowTextW,
// GetWindowThreadProcessId and one executable lookup per distinct process.
//   refresh_bench [windows-per-process]
#include "app/main_window.h"
#include "inventory/window_list_win32.h"
#include "support/app_form.h"
#include "support/harness.h"
#include "ui/message_loop.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <set>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MedianMs(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

template <typename F> double TimeMs(F&& work, int repeats) {
    std::vector<double> samples;
    for (int i = 0; i < repeats; ++i) {
        const auto start = Clock::now();
        work();
        samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return MedianMs(samples);
}

std::size_t Floor() {
    struct State {
        std::set<DWORD> processes;
        std::size_t pathCharacters = 0;
        std::size_t windows = 0;
    } state;
    ::EnumWindows(
        [](HWND hwnd, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<State*>(param);
            wchar_t title[512];
            ::GetWindowTextW(hwnd, title, 512);
            DWORD pid = 0;
            ::GetWindowThreadProcessId(hwnd, &pid);
            if (s->processes.insert(pid).second)
                s->pathCharacters += inventory::GetProcessExePath(pid).size();
            ++s->windows;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&state));
    return state.windows + state.pathCharacters;
}

} // namespace

int main(int argc, char** argv) {
    ui::InitializeUiThread(app::kApplicationTitle);
    const int perProcess = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    constexpr int kRepeats = 15;

    auto form = testing_support::CreateTestForm();
    std::vector<std::unique_ptr<testing_support::ChildProcess>> fixtures;
    int opened = 0;
    std::printf("%8s %10s %12s %12s %8s\n", "windows", "processes", "rebuild ms", "floor ms",
                "ratio");
    for (int target : {50, 200}) {
        while (opened < target) {
            const int count = std::min(perProcess, target - opened);
            const std::wstring title = L"Bench " + std::to_wstring(opened);
            fixtures.push_back(std::make_unique<testing_support::ChildProcess>(
                testing_support::ChildProcess::Start(testing_support::FixtureProcess::DefaultPath(),
                                                     {L"--title", title, L"--windows",
                                                      std::to_wstring(count), L"--rect",
                                                      L"10,10,200,150"})));
            fixtures.back()->waitForWindow();
            opened += count;
        }
        testing_support::WaitUntil([] { return false; }, 500);
        const double rebuild = TimeMs(
            [&] {
                form->ButtonRefreshClick();
                form->TimerGetProcessInfoTimer();
            },
            kRepeats);
        volatile std::size_t sink = 0;
        const double floor = TimeMs([&] { sink = sink + Floor(); }, kRepeats);
        std::printf("%8d %10zu %12.2f %12.2f %8.2f\n", form->ListView1().itemCount(),
                    fixtures.size(), rebuild, floor, rebuild / floor);
    }
    return 0;
}
