// A 200-line layout against 200 fixture windows of one program, 20 of them retitled since the
// layout was saved: how many lines each way of loading places, and what the lookup by program
// costs per line that needs it.
//   find_bench [rounds]
#include "cli/commands.h"
#include "layout/layout_load.h"
#include "inventory/listed_windows.h"
#include "inventory/window_list_win32.h"
#include "inventory/desktop_win32.h"
#include "support/harness.h"
#include "app/layout_settings.h"
#include "app/main_window.h"
#include "app/ui_waits.h"
#include "ui/message_loop.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// 20 processes of 10 windows each give the 200 windows; at most 20 of them are retitled.
constexpr int kProcesses = 20;
constexpr int kPerProcess = 10;
constexpr int kRetitled = 20;

// The real desktop that finds and measures windows but places none, so that the time of a load
// is the time of finding its windows.
class FindOnlyDesktop final : public inventory::Desktop {
public:
    // Every query goes to the real desktop; only the calls that move, restore or start something
    // are replaced.
    explicit FindOnlyDesktop(inventory::Desktop& real) : real_(real) {}
    bool IsWindow(inventory::WindowHandle w) override { return real_.IsWindow(w); }
    inventory::WindowHandle FindWindowByTitle(std::u16string_view t) override {
        return real_.FindWindowByTitle(t);
    }
    std::optional<inventory::Rect> GetWindowRect(inventory::WindowHandle w) override {
        return real_.GetWindowRect(w);
    }
    bool CompositionEnabled() override { return real_.CompositionEnabled(); }
    std::optional<inventory::Rect> GetVisibleFrame(inventory::WindowHandle w) override {
        return real_.GetVisibleFrame(w);
    }
    bool IsIconic(inventory::WindowHandle w) override { return real_.IsIconic(w); }
    // Restore, SetWindowPos and StartProgram do nothing and report success, so a load takes each
    // placement as done while no window moves and no program starts.
    void Restore(inventory::WindowHandle) override {}
    bool SetWindowPos(inventory::WindowHandle, int, int, int, int,
                      inventory::PlaceOptions) override {
        return true;
    }
    bool StartProgram(std::u16string_view) override { return true; }
    // Waits and message processing still go to the real desktop, so any wait inside a load is
    // still timed.
    bool Wait(int ms) override { return real_.Wait(ms); }
    bool ProcessMessages() override { return real_.ProcessMessages(); }

private:
    inventory::Desktop& real_;
};

double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

int main(int argc, char** argv) {
    // The UI thread is set up before the desktop and the loads, which wait and process messages on
    // it.
    ui::InitializeUiThread(app::kApplicationTitle);
    // Three rounds unless a count is given; anything atoi reads below 1 becomes 1.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::vector<testing_support::ChildProcess> fixtures;
    for (int p = 0; p < kProcesses; ++p) {
        fixtures.push_back(testing_support::ChildProcess::Start(
            testing_support::FixtureProcess::DefaultPath(),
            {L"--title", L"Find " + std::to_wstring(p), L"--windows", std::to_wstring(kPerProcess),
             L"--rect", L"10,10,200,150"}));
        // Each fixture's window is waited for before the next process starts.
        fixtures.back().waitForWindow();
    }
    testing_support::WaitUntil([] { return false; }, 500);

    inventory::Win32Desktop desktop(nullptr, app::UiWaits());
    inventory::Win32WindowSource source;
    inventory::ListedWindows windows(source);
    // Two layouts that alternate, so that every line really moves its window.
    std::vector<layout::LayoutRecord> layouts[2];
    // One listing, taken before any retitle, so the layouts keep the old titles and the retitled
    // windows no longer match their lines by title.
    std::vector<inventory::ListedWindow> listed = windows.List();
    for (const inventory::ListedWindow& w : listed)
        if (w.title.starts_with(u"Find ")) {
            // Each line holds the window's title and program path, then left, top, width and
            // height as text.
            layouts[0].push_back({w.title, w.exePath, u"20", u"30", u"300", u"200"});
            layouts[1].push_back({w.title, w.exePath, u"40", u"50", u"320", u"210"});
        }
    // Retitle every tenth window, as an editor does when its document changes.
    int retitled = 0;
    for (const inventory::ListedWindow& w : listed)
        if (w.title.starts_with(u"Find ") && retitled < kRetitled &&
            (&w - listed.data()) % (kPerProcess) == 3) {
            // The title is copied to a wide string unit by unit; both are UTF-16 on Windows.
            const std::wstring title(w.title.begin(), w.title.end());
            ::SetWindowTextW(inventory::ToHwnd(w.handle), (title + L" - edited").c_str());
            ++retitled;
        }

    const core::MonotonicClock now = core::SteadyMilliseconds;
    std::printf("%zu lines, %d windows retitled, %d rounds each\n", layouts[0].size(), retitled,
                rounds);
    // Starts far above any real time, so the first sample always replaces it.
    double best[2] = {1e30, 1e30};
    std::size_t placed[2] = {0, 0};
    // Each round loads both ways, title only (0) and title then program (1), while round % 2
    // switches layouts so every load moves its windows; each way is loaded `rounds * 2` times.
    for (int round = 0; round < rounds * 2; ++round) {
        for (int byProgram = 0; byProgram < 2; ++byProgram) {
            // Settings start from an empty store each load; with the missing program not run, a
            // line whose window is not found is simply not placed.
            layout::LoadSettings settings = app::LoadSettingsFrom({});
            settings.findByProgram = byProgram != 0;
            settings.apply.runMissingApplication = false;
            inventory::WindowGeometry current;
            const auto start = std::chrono::steady_clock::now();
            const auto lines = layout::LoadLayoutAndWait(desktop, windows, current, settings,
                                                         layouts[round % 2], now);
            best[byProgram] =
                std::min(best[byProgram], Ms(std::chrono::steady_clock::now() - start));
            // Overwritten each round, so this is the count of the last load of each way.
            placed[byProgram] = static_cast<std::size_t>(
                std::count_if(lines.begin(), lines.end(), [](const layout::LineReport& l) {
                    return layout::IsPlaced(l.outcome);
                }));
        }
    }
    // Finding alone: the same loads with every placement left out.
    FindOnlyDesktop findOnly(desktop);
    double finding[2] = {1e30, 1e30};
    // Since nothing moves here, the same layout serves every round, and four times `rounds` loads
    // give the best time more tries.
    for (int round = 0; round < rounds * 4; ++round) {
        for (int byProgram = 0; byProgram < 2; ++byProgram) {
            layout::LoadSettings settings = app::LoadSettingsFrom({});
            settings.findByProgram = byProgram != 0;
            inventory::WindowGeometry current;
            const auto start = std::chrono::steady_clock::now();
            layout::LoadLayoutAndWait(findOnly, windows, current, settings, layouts[0], now);
            finding[byProgram] =
                std::min(finding[byProgram], Ms(std::chrono::steady_clock::now() - start));
        }
    }
    // The best time of one listing of the windows on its own, to set beside the extra cost of the
    // lookup by program.
    double listing = 1e30;
    for (int i = 0; i < rounds * 4; ++i) {
        const auto start = std::chrono::steady_clock::now();
        windows.List();
        listing = std::min(listing, Ms(std::chrono::steady_clock::now() - start));
    }
    std::printf("title only:          %3zu of %zu placed, best %8.1f ms (finding alone %.1f ms)\n",
                placed[0], layouts[0].size(), best[0], finding[0]);
    std::printf("title, then program: %3zu of %zu placed, best %8.1f ms (finding alone %.1f ms)\n",
                placed[1], layouts[0].size(), best[1], finding[1]);
    // The difference of the two finding times is the lookup's cost per load, shared out over the
    // retitled lines, with max(1, …) guarding against none; e.g. 12.0 ms − 4.0 ms over 20 lines is
    // 0.40 ms a line.
    std::printf("the lookup by program: %.1f ms a load, of which one listing of the windows "
                "%.1f ms; %.2f ms per retitled line\n",
                finding[1] - finding[0], listing,
                (finding[1] - finding[0]) / std::max(1, retitled));
    return 0;
}
