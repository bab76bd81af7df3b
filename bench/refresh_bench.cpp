// Times a refresh of the window list (the refresh and its geometry pass) against the floor that
// any refresh of the same windows costs, at 50, 200 and 1000 windows:
//   full         the first refresh of a new main window (empty caches), against floor-today
//   steady       a refresh with nothing changed, against the floor
//   one-changed  a refresh after one window was retitled, against the floor
// The floor lists the visible, unowned top-level windows with their titles and process ids and
// measures each listed one as the geometry pass does, with no path or icon lookups and no list
// view. floor-today is the floor the list was first measured against: every top-level window's
// title and process id, and one module-list lookup per process. Every case and its floor are
// timed in turn in each round, and the medians of the rounds are compared.
// A second table times the two ways of finding a process's executable, once per process.
// The machine may be shared: with BENCH_SAMPLES set, every case's sorted samples go to stderr,
// to tell a slow case from a round that was preempted.
//   refresh_bench [rounds]   (at least 15; 31 when not given, as a shared machine is noisy)
#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "inventory/desktop_win32.h"
#include "inventory/geometry.h"
#include "inventory/window_filter.h"
#include "inventory/window_list_win32.h"
#include "support/app_form.h"
#include "support/harness.h"
#include "ui/message_loop.h"
#include "win32/text.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwctype>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MedianMs(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

template <typename F> double TimeMs(F&& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct FloorState {
    inventory::Win32Desktop* desktop;
    inventory::WindowGeometry geometry;
    std::size_t listed = 0;
};

// Listing and measuring, and nothing else a refresh does.
std::size_t Floor(inventory::Win32Desktop& desktop) {
    FloorState state{&desktop, {}, 0};
    ::EnumWindows(
        [](HWND hwnd, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<FloorState*>(param);
            if (!::IsWindowVisible(hwnd) || ::GetWindow(hwnd, GW_OWNER) != nullptr)
                return TRUE;
            DWORD pid = 0;
            ::GetWindowThreadProcessId(hwnd, &pid);
            const std::u16string title = win32::U16(win32::WindowText(hwnd));
            if (!inventory::IsListedTitle(title))
                return TRUE;
            if (inventory::PozisyonHesaplaV2(*s->desktop, s->geometry, inventory::ToHandle(hwnd),
                                             title))
                ++s->listed;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&state));
    return state.listed + static_cast<std::size_t>(state.geometry.Width);
}

// The floor of the first measurements.
std::size_t FloorToday() {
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

void RefreshAndMeasure(app::TAppFormTestView& form) {
    form.ButtonRefreshClick();
    form.TimerGetProcessInfoTimer();
}

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// Both ways of finding the executables of these processes, timed over all of them.
void ComparePathLookups(const std::vector<DWORD>& pids, int rounds) {
    std::vector<double> moduleList, query;
    std::size_t same = 0, onlyQuery = 0, differ = 0;
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::wstring> byModules, byQuery;
        moduleList.push_back(TimeMs([&] {
            for (DWORD pid : pids)
                byModules.push_back(inventory::GetProcessExePath(pid));
        }));
        query.push_back(TimeMs([&] {
            for (DWORD pid : pids) {
                win32::UniqueHandle process(
                    ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
                byQuery.push_back(process ? inventory::QueryProcessImagePath(process.get())
                                          : std::wstring());
            }
        }));
        if (round == 0)
            for (std::size_t i = 0; i < pids.size(); ++i) {
                if (byModules[i].empty())
                    onlyQuery += !byQuery[i].empty();
                else if (byModules[i] == byQuery[i])
                    ++same;
                else {
                    ++differ;
                    std::printf("# differs: %ls | %ls%s\n", byModules[i].c_str(),
                                byQuery[i].c_str(),
                                Lower(byModules[i]) == Lower(byQuery[i]) ? " (letter case)" : "");
                }
            }
    }
    const double modules = MedianMs(moduleList), queried = MedianMs(query);
    std::printf("\n%-14s %9s %10s %14s\n", "lookup", "processes", "ms", "us-per-process");
    std::printf("%-14s %9zu %10.2f %14.1f\n", "module-list", pids.size(), modules,
                1000 * modules / static_cast<double>(pids.size()));
    std::printf("%-14s %9zu %10.2f %14.1f\n", "query-limited", pids.size(), queried,
                1000 * queried / static_cast<double>(pids.size()));
    std::printf("# same path %zu, only the query found one %zu, different %zu\n", same, onlyQuery,
                differ);
}

} // namespace

int main(int argc, char** argv) {
    ui::InitializeUiThread(app::kApplicationTitle);
    const int rounds = argc > 1 ? std::max(15, std::atoi(argv[1])) : 31;

    auto form = testing_support::CreateTestForm();
    inventory::Win32Desktop desktop(
        nullptr, {[](int) { return true; }, [] { return true; }, [](int) { return true; }});
    std::vector<std::unique_ptr<testing_support::ChildProcess>> fixtures;
    std::vector<HWND> changing; // the window retitled for one-changed
    int opened = 0;
    std::printf("%-12s %8s %10s %10s %-12s %7s\n", "case", "windows", "ms", "floor-ms", "floor",
                "ratio");
    for (const int target : {50, 200, 1000}) {
        while (opened < target) {
            // As many processes as windows / 10 up to 200 windows; beyond, 50 windows each.
            const int perProcess = opened < 200 ? 10 : 50;
            const int count = std::min(perProcess, target - opened);
            const std::wstring title = L"Bench " + std::to_wstring(opened);
            fixtures.push_back(std::make_unique<testing_support::ChildProcess>(
                testing_support::ChildProcess::Start(testing_support::FixtureProcess::DefaultPath(),
                                                     {L"--title", title, L"--windows",
                                                      std::to_wstring(count), L"--rect",
                                                      L"10,10,200,150"})));
            const std::wstring last = title + L" " + std::to_wstring(count);
            if (!fixtures.back()->waitForWindow(last, 60000)) {
                std::fprintf(stderr, "fixture windows did not appear\n");
                return 1;
            }
            opened += count;
        }
        testing_support::WaitUntil([] { return false; }, 500);
        const HWND retitled = testing_support::FindProcessWindow(fixtures.front()->pid(), L"");
        RefreshAndMeasure(*form); // the caches hold every process and icon now

        std::vector<double> floor, floorToday, full, steady, oneChanged;
        volatile std::size_t sink = 0;
        // Whatever the last case left queued (repaints, a destroyed window's clean-up) is
        // handled before the next one is timed.
        const auto settle = [] { testing_support::WaitUntil([] { return false; }, 20); };
        for (int round = 0; round < rounds; ++round) {
            auto fresh = testing_support::CreateTestForm(false);
            // Its first refresh is the one timed, not the start's.
            ::KillTimer(fresh->hwnd(), app::ids::TimerStart);
            const std::wstring title = L"Bench retitled " + std::to_wstring(round);
            const std::vector<std::function<void()>> cases = {
                [&] { full.push_back(TimeMs([&] { RefreshAndMeasure(*fresh); })); },
                [&] { floorToday.push_back(TimeMs([&] { sink = sink + FloorToday(); })); },
                [&] { floor.push_back(TimeMs([&] { sink = sink + Floor(desktop); })); },
                [&] {
                    // The windows that the other cases opened and closed are taken in first.
                    RefreshAndMeasure(*form);
                    settle();
                    steady.push_back(TimeMs([&] { RefreshAndMeasure(*form); }));
                },
                [&] {
                    RefreshAndMeasure(*form);
                    ::SetWindowTextW(retitled, title.c_str());
                    settle();
                    oneChanged.push_back(TimeMs([&] { RefreshAndMeasure(*form); }));
                },
            };
            // Each round starts with another case, so no case always follows the same one.
            for (std::size_t i = 0; i < cases.size(); ++i) {
                settle();
                cases[(i + static_cast<std::size_t>(round)) % cases.size()]();
            }
            fresh.reset();
        }
        const int windows = form->ListView1().itemCount();
        const double floorMs = MedianMs(floor), floorTodayMs = MedianMs(floorToday);
        const auto row = [&](const char* name, const std::vector<double>& samples, double floorOf,
                             const char* floorName) {
            const double ms = MedianMs(samples);
            std::printf("%-12s %8d %10.2f %10.2f %-12s %7.2f\n", name, windows, ms, floorOf,
                        floorName, ms / floorOf);
        };
        if (::GetEnvironmentVariableW(L"BENCH_SAMPLES", nullptr, 0) != 0)
            for (auto* v : {&floor, &steady, &oneChanged, &full}) {
                std::vector<double> sorted = *v;
                std::sort(sorted.begin(), sorted.end());
                for (double x : sorted)
                    std::fprintf(stderr, "%.1f ", x);
                std::fprintf(stderr, "\n");
            }
        row("full", full, floorTodayMs, "floor-today");
        row("steady", steady, floorMs, "floor");
        row("one-changed", oneChanged, floorMs, "floor");
        std::printf("%-12s %8d %10.2f %10.2f %-12s %7.2f\n", "floor", windows, floorMs,
                    floorTodayMs, "floor-today", floorMs / floorTodayMs);
        std::fflush(stdout);
    }

    std::vector<DWORD> pids;
    for (const auto& fixture : fixtures)
        pids.push_back(fixture->pid());
    pids.push_back(::GetCurrentProcessId());
    ComparePathLookups(pids, rounds);
    return 0;
}
