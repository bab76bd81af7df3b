// Monitor profiles against the system under Wine: window states read and set on a fixture's
// window, the snapshot files, the rescue; and, in a run of their own on two monitors
// (run_two_monitors.sh sets PANEWRIGHT_TWO_MONITORS_RUN), a monitor that goes and comes back.
#include "app/main_window_ids.h"
#include "inventory/desktop_win32.h"
#include "inventory/window_events_win32.h"
#include "profiles/monitor_profiles_win32.h"
#include "profiles/profiles_win32.h"
#include "support/app_form.h"
#include "support/harness.h"
#include "support/modal.h"
#include "support/profiles_host.h"
#include "ui/menu.h"
#include "ui/message_loop.h"
#include "win32/file.h"
#include "win32/module.h"
#include "win32/text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using inventory::Rect;
using inventory::ToHandle;
using profiles::ShowState;
using profiles::WindowState;
using testing_support::FixtureAt;
using testing_support::FixtureProcess;
using testing_support::IsAt;
using testing_support::ProfilesHost;
using testing_support::TempDir;
using testing_support::WaitUntil;
using testing_support::WaitUntilHandled;

Rect RectOf(HWND hwnd) {
    WaitUntilHandled(hwnd);
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    return Rect{r.left, r.top, r.right, r.bottom};
}

TEST(MonitorProfilesWin32, ReadsAndSetsWindowStatesWithoutActivating) {
    FixtureProcess fixture(FixtureAt(L"PW states", 100, 120, 400, 300));
    const HWND hwnd = fixture.window();
    ASSERT_NE(hwnd, nullptr);
    profiles::Win32WindowStates states;
    const auto handle = ToHandle(hwnd);

    auto read = states.Read(handle);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, (WindowState{ShowState::Normal, Rect{100, 120, 500, 420}, false}));

    const HWND foreground = ::GetForegroundWindow();
    ASSERT_TRUE(states.Write(handle, WindowState{ShowState::Normal, Rect{50, 60, 350, 260}}));
    EXPECT_TRUE(WaitUntil([&] { return IsAt(hwnd, 50, 60, 300, 200); }));
    EXPECT_EQ(::GetForegroundWindow(), foreground) << "a placement takes nobody's activation";

    // Maximised, and back to its own rectangle.
    ASSERT_TRUE(states.Write(handle, WindowState{ShowState::Maximized, Rect{90, 90, 490, 390}}));
    EXPECT_TRUE(WaitUntil([&] {
        WaitUntilHandled(hwnd);
        return ::IsZoomed(hwnd) != FALSE;
    }));
    EXPECT_EQ(states.Read(handle)->state, ShowState::Maximized);
    ASSERT_TRUE(states.Write(handle, WindowState{ShowState::Normal, Rect{70, 80, 370, 280}}));
    EXPECT_TRUE(WaitUntil([&] { return !::IsZoomed(hwnd) && IsAt(hwnd, 70, 80, 300, 200); }));

    fixture.close();
    EXPECT_FALSE(states.Read(handle).has_value());
    EXPECT_FALSE(states.Write(handle, WindowState{}));
}

// Wine reads another program's restore rectangle as its window rectangle; a window of our own
// shows what the system keeps of a minimised window.
TEST(MonitorProfilesWin32, AMinimisedWindowKeepsItsRestoreRectangle) {
    HWND own = ::CreateWindowExW(0, L"STATIC", L"PW own", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 30, 40,
                                 300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(own, nullptr);
    profiles::Win32WindowStates states;
    const auto handle = ToHandle(own);
    ASSERT_TRUE(states.Write(handle, WindowState{ShowState::Minimized, Rect{70, 80, 370, 280}}));
    EXPECT_TRUE(::IsIconic(own));
    auto read = states.Read(handle);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->state, ShowState::Minimized);
    EXPECT_EQ(read->normal, (Rect{70, 80, 370, 280}));
    ASSERT_TRUE(states.Write(handle, WindowState{ShowState::Normal, read->normal}));
    EXPECT_FALSE(::IsIconic(own));
    EXPECT_EQ(RectOf(own), (Rect{70, 80, 370, 280}));
    ::DestroyWindow(own);
}

TEST(MonitorProfilesWin32, KeepsSnapshotFilesWholeAndOnlyItsOwn) {
    TempDir dir;
    profiles::FileSnapshotStore store(dir.path());
    EXPECT_FALSE(store.Read(u"0123456789abcdef").has_value());
    ASSERT_TRUE(store.Write(u"0123456789abcdef", "one"));
    ASSERT_TRUE(store.Write(u"0123456789abcdef", "two"));
    ASSERT_TRUE(store.Write(u"fedcba9876543210", "three"));
    EXPECT_EQ(store.Read(u"0123456789abcdef"), std::optional<std::string>("two"));
    // Files that are not ours, and a leftover temporary file, are not snapshots.
    testing_support::WriteFileBytes(dir.path() + L"Profiles\\notes.csv", "x");
    testing_support::WriteFileBytes(dir.path() + L"Profiles\\ABCDEF0123456789.csv", "x");
    testing_support::WriteFileBytes(dir.path() + L"Profiles\\0123456789abcdef.csv.1-2.tmp", "x");
    EXPECT_EQ(store.Keys(),
              (std::vector<std::u16string>{u"0123456789abcdef", u"fedcba9876543210"}));
    // A file too large to be ours is no snapshot, and is left as it is.
    const std::wstring big = dir.path() + L"Profiles\\1111111111111111.csv";
    testing_support::WriteFileBytes(big, std::string(profiles::kMaxSnapshotBytes + 1, 'x'));
    EXPECT_FALSE(store.Read(u"1111111111111111").has_value());
    EXPECT_TRUE(win32::FileExists(big));

    // A use is the file's time, its contents kept; the one used longest ago comes first.
    store.MarkUsed(u"1111111111111111");
    store.MarkUsed(u"0123456789abcdef");
    EXPECT_EQ(store.KeysByUse(),
              (std::vector<std::u16string>{u"fedcba9876543210", u"1111111111111111",
                                           u"0123456789abcdef"}));
    EXPECT_EQ(store.Read(u"0123456789abcdef"), std::optional<std::string>("two"));
    ASSERT_TRUE(store.Write(u"fedcba9876543210", "four"));
    EXPECT_EQ(store.KeysByUse().back(), u"fedcba9876543210");
    // Removed: only the snapshot itself.
    EXPECT_TRUE(store.Remove(u"1111111111111111"));
    EXPECT_TRUE(store.Remove(u"1111111111111111")) << "gone is gone";
    EXPECT_EQ(store.Keys(),
              (std::vector<std::u16string>{u"0123456789abcdef", u"fedcba9876543210"}));
    EXPECT_TRUE(win32::FileExists(dir.path() + L"Profiles\\notes.csv"));
    EXPECT_TRUE(win32::FileExists(dir.path() + L"Profiles\\ABCDEF0123456789.csv"));
}

TEST(MonitorProfilesWin32, BringsAWindowOffEveryScreenBack) {
    FixtureProcess off(FixtureAt(L"PW far away", 5000, 3000, 400, 300));
    FixtureProcess on(FixtureAt(L"PW on screen", 100, 100, 400, 300));
    ASSERT_NE(off.window(), nullptr);
    inventory::Win32WindowSource windows;
    inventory::Win32Desktop desktop(nullptr, {});
    profiles::Win32Monitors monitors;
    profiles::Win32WindowStates states;
    TempDir dir;
    profiles::FileSnapshotStore store(dir.path());
    inventory::ListedWindows listed(windows);
    const profiles::KeeperPorts ports{monitors, listed, desktop, states, store};
    const auto config = profiles::MakeConfiguration(monitors.Monitors());
    ASSERT_FALSE(config.monitors.empty());
    EXPECT_GE(profiles::RescueWindows(ports, config, profiles::TitleBarHeight()), 1);
    const Rect work = config.monitors[0].work;
    EXPECT_TRUE(WaitUntil([&] {
        const Rect r = RectOf(off.window());
        return r.right == work.right && r.bottom == work.bottom && r.width() == 400;
    })) << "onto the work area's nearest corner, its size kept";
    EXPECT_EQ(RectOf(on.window()), (Rect{100, 100, 500, 400}));
}

// The two items of the "Advanced" menu, chosen with the mouse.
TEST(MonitorMenus, BringWindowsBackOnScreenBringsAWindowOffEveryScreenBack) {
    FixtureProcess off(FixtureAt(L"PW lost", 4000, 2500, 400, 300));
    ASSERT_NE(off.window(), nullptr);
    auto form = testing_support::CreateTestForm(true);
    ASSERT_NE(form->monitorProfiles(), nullptr);
    ASSERT_TRUE(testing_support::ChooseMenuItem(form->hwnd(), app::ids::BringWindowsBackonScreen1))
        << "the menu item was not chosen";
    const auto monitors = profiles::Win32Monitors().Monitors();
    ASSERT_FALSE(monitors.empty());
    const Rect work = monitors[0].work;
    EXPECT_TRUE(WaitUntil([&] {
        const Rect r = RectOf(off.window());
        return r.right == work.right && r.bottom == work.bottom && r.width() == 400 &&
               r.height() == 300;
    })) << "onto the work area's nearest corner, its size kept";
}

TEST(MonitorMenus, RestoreWindowsWhenMonitorsChangeTurnsOverAndIsStored) {
    auto form = testing_support::CreateTestForm(true);
    const UINT item = app::ids::RestoreWindowsWhenMonitorsChange1;
    const std::wstring ini = form.folder() + L"settings.ini";
    ASSERT_NE(form->monitorProfiles(), nullptr);
    EXPECT_TRUE(ui::IsMenuChecked(form->MainMenu(), item)) << "on by default";
    EXPECT_TRUE(form->monitorProfiles()->enabled());
    for (const bool on : {false, true}) {
        ASSERT_TRUE(testing_support::ChooseMenuItem(form->hwnd(), item))
            << "the menu item was not chosen";
        EXPECT_TRUE(WaitUntil([&] { return ui::IsMenuChecked(form->MainMenu(), item) == on; }));
        EXPECT_EQ(form->monitorProfiles()->enabled(), on);
        EXPECT_EQ(testing_support::ReadFileBytes(ini),
                  std::string("\xEF\xBB\xBF[Settings]\r\nRestoreWindowsWhenMonitorsChange=") +
                      (on ? "ON" : "OFF") + "\r\n\r\n");
    }
}

// ---- Two monitors: their own display and prefix.

class TwoMonitors : public testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("PANEWRIGHT_TWO_MONITORS_RUN"))
            GTEST_SKIP() << "runs only on two monitors (run_two_monitors.sh)";
        ASSERT_EQ(monitors_.Monitors().size(), 2u) << "the run's display has two monitors";
        ASSERT_FALSE(Words("PANEWRIGHT_MONITOR_RIGHT").empty())
            << "the second monitor's xrandr words";
    }

    // Runs xrandr with these arguments, then has the system read the monitors again, as a
    // change of display settings does (which sends WM_DISPLAYCHANGE), until this process sees
    // `count` monitors. Wine's X11 driver reads the X monitors once, when a process starts: a
    // change of display settings made here would hand the system this process's old monitors
    // again. A fresh process hands it the new ones, and every process sees them at its next look.
    void ChangeMonitors(const std::vector<std::wstring>& xrandrArguments, std::size_t count) {
        // Wine's start.exe runs a Unix program; CreateProcess on its path does not.
        std::vector<std::wstring> arguments{L"/wait", L"/unix", L"/usr/bin/xrandr"};
        arguments.insert(arguments.end(), xrandrArguments.begin(), xrandrArguments.end());
        ASSERT_EQ(RunToEnd(win32::SystemProgramPath(L"start.exe"), arguments), 0u) << "xrandr";
        // Again while the X server has not yet taken the change.
        EXPECT_TRUE(WaitUntil(
            [&] {
                return RunToEnd(FixtureProcess::DefaultPath(), {L"--apply-display"}) == 0 &&
                       monitors_.Monitors().size() == count;
            },
            20000))
            << "the monitors did not change";
    }
    // Runs a program to its end while this thread handles its messages (the system's
    // WM_DISPLAYCHANGE to our windows among them); its exit code.
    static DWORD RunToEnd(const std::wstring& program, const std::vector<std::wstring>& arguments) {
        testing_support::ChildProcess child =
            testing_support::ChildProcess::Start(program, arguments);
        if (!WaitUntil([&] { return !child.running(); }, 20000))
            return STILL_ACTIVE;
        DWORD code = STILL_ACTIVE;
        ::GetExitCodeProcess(child.handle(), &code);
        return code;
    }
    // The words of an environment variable (the run's xrandr arguments).
    static std::vector<std::wstring> Words(const char* name) {
        std::vector<std::wstring> words;
        const char* value = std::getenv(name);
        std::wstring word;
        for (const char* c = value != nullptr ? value : "";; ++c) {
            if (*c == ' ' || *c == '\0') {
                if (!word.empty())
                    words.push_back(std::move(word));
                word.clear();
                if (*c == '\0')
                    break;
            } else {
                word.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*c)));
            }
        }
        return words;
    }

    profiles::Win32Monitors monitors_;
};

TEST_F(TwoMonitors, AWindowOnTheSecondMonitorComesBackWhenItDoes) {
    TempDir dir;
    FixtureProcess fixture(FixtureAt(L"PW second monitor", 1700, 150, 500, 400));
    const HWND hwnd = fixture.window();
    ASSERT_NE(hwnd, nullptr);
    ProfilesHost host(dir.path());
    host.profiles().SetEnabled(true);
    ASSERT_EQ(host.profiles().keeper().saves(), 1) << "the first configuration is kept at once";

    // The monitor goes; Wine leaves windows where they are, so the test moves the fixture onto
    // the first monitor as Windows would.
    ChangeMonitors({L"--delmonitor", Words("PANEWRIGHT_MONITOR_RIGHT").at(0)}, 1);
    ::SetWindowPos(hwnd, nullptr, 200, 150, 500, 400, SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(WaitUntil([&] { return host.profiles().keeper().saves() == 2; }, 15000))
        << "the one-monitor configuration, seen first, is kept once it has settled";
    EXPECT_EQ(host.profiles().keeper().restores(), 0);
    EXPECT_EQ(RectOf(hwnd), (Rect{200, 150, 700, 550}));
    EXPECT_EQ(profiles::FileSnapshotStore(dir.path()).Keys().size(), 2u) << "a file each";

    // The monitor comes back: the fixture goes back to its place.
    std::vector<std::wstring> addBack{L"--setmonitor"};
    for (std::wstring& word : Words("PANEWRIGHT_MONITOR_RIGHT"))
        addBack.push_back(std::move(word));
    const auto backInPlace = [&] {
        return WaitUntil([&] { return RectOf(hwnd) == Rect{1700, 150, 2200, 550}; }, 15000);
    };
    ChangeMonitors(addBack, 2);
    EXPECT_TRUE(backInPlace()) << "back on the second monitor";
    EXPECT_EQ(host.profiles().keeper().restores(), 1);

    // A resume from sleep with the windows moved meanwhile: put back as well.
    ::SendMessageW(host.hwnd(), WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
    ::SetWindowPos(hwnd, nullptr, 10, 10, 500, 400, SWP_NOZORDER | SWP_NOACTIVATE);
    ::SendMessageW(host.hwnd(), WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
    EXPECT_TRUE(backInPlace()) << "back after the resume";
    EXPECT_EQ(host.profiles().keeper().restores(), 2);
    host.profiles().SetEnabled(false);
}

// A window maximised on the second monitor comes back maximised there when the monitor returns,
// and "Restore" gives it its own size again: the size it had when it was last seen normal, which
// the system does not give for another program's maximised window.
TEST_F(TwoMonitors, AMaximisedWindowComesBackMaximisedWithItsOwnSize) {
    TempDir dir;
    FixtureProcess fixture(FixtureAt(L"PW maximised", 1700, 150, 500, 400));
    const HWND hwnd = fixture.window();
    ASSERT_NE(hwnd, nullptr);
    ProfilesHost host(dir.path());
    host.profiles().SetEnabled(true);
    ASSERT_EQ(host.profiles().keeper().saves(), 1);
    const Rect normal = RectOf(hwnd); // seen normal
    ASSERT_EQ(normal, (Rect{1700, 150, 2200, 550}));

    ::ShowWindowAsync(hwnd, SW_MAXIMIZE);
    ASSERT_TRUE(WaitUntil([&] { return ::IsZoomed(hwnd) != FALSE; }, 5000));
    const Rect maximised = RectOf(hwnd);
    ASSERT_GE(maximised.left, 1590) << "maximised on the second monitor";
    // Kept at the next look, which also comes when no window event tells of the change.
    ASSERT_TRUE(WaitUntil([&] { return host.profiles().keeper().saves() == 2; },
                          static_cast<DWORD>(profiles::kRecheckMs + 5000)));

    // The monitor goes: Windows keeps the window maximised on the one that is left.
    ChangeMonitors({L"--delmonitor", Words("PANEWRIGHT_MONITOR_RIGHT").at(0)}, 1);
    ::SetWindowPos(hwnd, nullptr, maximised.left - 1600, maximised.top, maximised.width(),
                   maximised.height(), SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(WaitUntil([&] { return host.profiles().keeper().saves() == 3; }, 15000));

    std::vector<std::wstring> addBack{L"--setmonitor"};
    for (std::wstring& word : Words("PANEWRIGHT_MONITOR_RIGHT"))
        addBack.push_back(std::move(word));
    ChangeMonitors(addBack, 2);
    EXPECT_TRUE(WaitUntil(
        [&] { return host.profiles().keeper().restores() == 1 && RectOf(hwnd) == maximised; },
        15000))
        << "not back on the second monitor at its full size";
    EXPECT_TRUE(::IsZoomed(hwnd)) << "back, but no longer maximised";
    ::ShowWindowAsync(hwnd, SW_RESTORE);
    EXPECT_TRUE(WaitUntil([&] { return RectOf(hwnd) == normal; }, 5000))
        << "\"Restore\" does not give the window its own size";
    host.profiles().SetEnabled(false);
}

} // namespace
