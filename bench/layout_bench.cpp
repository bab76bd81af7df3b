// Times loading a layout of 200 lines against 200 running fixture windows, none minimised or
// missing: the load should cost its placements and nothing more (no 500 ms waits).
//   layout_bench [windows-per-process]
#include "app/main_window.h"
#include "layout/layout_csv.h"
#include "support/app_form.h"
#include "support/harness.h"
#include "ui/message_loop.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

int main(int argc, char** argv) {
    ui::InitializeUiThread(app::kApplicationTitle);
    const int perProcess = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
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
    return 0;
}
