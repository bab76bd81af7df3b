// panewright.exe run as a user would: its own process, its own window.
#include "support/app_form.h"
#include "support/harness.h"
#include "support/screenshot.h"

#include "app/main_window_ids.h"
#include "inventory/desktop_win32.h"
#include "win32/file.h"

#include <gtest/gtest.h>

namespace {

using testing_support::ChildProcess;
using testing_support::TempDir;

// The caption both instances must show; waitForWindow and FindOtherWindow look the windows up by
// it, with exact text.
constexpr wchar_t kCaption[] = L"ZELTANA - Panewright";

TEST(BlackBox, ShowsTheMainWindowAndASecondInstanceRunsBesideIt) {
    TempDir dir;
    // The program runs from a copy in a fresh folder of the test's own, so the settings it may
    // read or write there are the test's.
    const std::wstring exe = testing_support::CopyProgramTo(dir.path());
    ChildProcess first = ChildProcess::Start(exe, {});
    HWND firstWindow = first.waitForWindow(kCaption);
    ASSERT_NE(firstWindow, nullptr) << "no main window captioned "
                                    << "ZELTANA - Panewright";
    // The predicate never holds, so this always waits the whole 800 ms before the screenshot is
    // taken.
    testing_support::WaitUntil([] { return false; }, 800); // let the first refresh paint
    testing_support::SaveScreenshotPng(firstWindow,
                                       testing_support::ScreenshotPath(L"blackbox_main"));

    // Started from the same copy while the first still runs: the second must open a window of its
    // own and leave the first running.
    ChildProcess second = ChildProcess::Start(exe, {});
    HWND secondWindow = second.waitForWindow(kCaption);
    ASSERT_NE(secondWindow, nullptr) << "the second instance did not show its window";
    EXPECT_NE(firstWindow, secondWindow);
    EXPECT_TRUE(first.running());
    EXPECT_TRUE(second.running());
    EXPECT_TRUE(testing_support::Responds(firstWindow, 5000));
    EXPECT_TRUE(testing_support::Responds(secondWindow, 5000));

    // The close box ends the program.
    ::PostMessageW(secondWindow, WM_CLOSE, 0, 0);
    // WAIT_OBJECT_0 means the second process ended within 10 s of the close message; the first
    // must outlive it.
    EXPECT_EQ(::WaitForSingleObject(second.handle(), 10000), WAIT_OBJECT_0);
    EXPECT_TRUE(first.running());
}

// Another process's windows with this caption, other than `except`.
HWND FindOtherWindow(const wchar_t* caption, DWORD exceptPid) {
    // Passed to the callback through the LPARAM; found stays null when no window matches.
    struct Search {
        const wchar_t* caption;
        DWORD except;
        HWND found;
    } search{caption, exceptPid, nullptr};
    ::EnumWindows(
        [](HWND hwnd, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            // GetWindowTextW copies at most 127 characters here, so a longer caption is cut and
            // never equals the one sought.
            wchar_t text[128] = {};
            ::GetWindowTextW(hwnd, text, 128);
            DWORD pid = 0;
            ::GetWindowThreadProcessId(hwnd, &pid);
            // Windows of the excluded process and of the test process itself are skipped, as are
            // hidden ones.
            if (pid != s->except && pid != ::GetCurrentProcessId() &&
                std::wstring(text) == s->caption && ::IsWindowVisible(hwnd)) {
                s->found = hwnd;
                // FALSE stops EnumWindows at the first match.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

TEST(BlackBox, ResetToDefaultsRestartsWithoutSettingsAndKeepsTheMemory) {
    TempDir dir;
    const std::wstring exe = testing_support::CopyProgramTo(dir.path());
    // A settings file the reset must remove.
    testing_support::WriteFileBytes(dir.path() + L"settings.ini",
                                    "[Settings]\r\nResizeForcibly=OFF\r\n");
    // A memory file of three bytes only: the reset must leave it in place.
    testing_support::WriteFileBytes(dir.path() + L"memory.csv", "\xEF\xBB\xBF");
    ChildProcess program = ChildProcess::Start(exe, {});
    HWND window = program.waitForWindow(kCaption);
    ASSERT_NE(window, nullptr);
    ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(app::ids::ResettoDefaults1, 0), 0);
    HWND dialog = nullptr;
    // Waits for the confirmation dialog by its class and caption; the Yes below is posted as a
    // click on the button with ID 6.
    ASSERT_TRUE(testing_support::WaitUntil(
        [&] { return (dialog = ::FindWindowW(L"#32770", L"Confirmation")) != nullptr; }, 10000));
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(6 /* Yes */, BN_CLICKED), 0);

    EXPECT_EQ(::WaitForSingleObject(program.handle(), 10000), WAIT_OBJECT_0)
        << "the old instance ends";
    HWND restarted = nullptr;
    // The restarted instance is another process, so the old pid is excluded: a window of the
    // ending instance does not count as the restart.
    EXPECT_TRUE(testing_support::WaitUntil(
        [&] { return (restarted = FindOtherWindow(kCaption, program.pid())) != nullptr; }, 15000));
    EXPECT_FALSE(win32::FileExists(dir.path() + L"settings.ini"));
    EXPECT_TRUE(win32::FileExists(dir.path() + L"memory.csv"));
    // The restart was not started through ChildProcess, so it is ended here by its window.
    if (restarted != nullptr)
        testing_support::EndProcessOf(restarted);
}

} // namespace
