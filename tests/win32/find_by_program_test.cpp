// Layouts that find renamed and late windows, against fixture windows under Wine.
#include "app/main_window_ids.h"
#include "support/app_form.h"
#include "support/harness.h"
#include "support/input.h"
#include "ui/menu.h"
#include "win32/error.h"
#include "win32/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testing_support::CreateTestForm;
using testing_support::FindRow;
using testing_support::FixtureAt;
using testing_support::FixtureProcess;
using testing_support::IsAt;
using testing_support::TempDir;
using testing_support::WaitUntil;
using testing_support::WriteFileBytes;

// Layout lines are written as UTF-8 text, so the wide program path is narrowed before it goes into
// a CSV line.
std::string Utf8(const std::wstring& text) {
    return win32::NarrowForLog(text);
}

// A copy of the fixture under a name of its own that, started without arguments (as a load
// starts a program), opens the window these arguments describe.
std::wstring LateFixture(const TempDir& dir, const std::wstring& name, const std::string& args) {
    const std::wstring path = dir.path() + name;
    // Passing FALSE lets the copy overwrite a file of the same name, and a failed copy throws with
    // the last error rather than leaving a test to run against no program.
    if (!::CopyFileW(FixtureProcess::DefaultPath().c_str(), path.c_str(), FALSE))
        win32::ThrowLastError(L"CopyFile");
    // The arguments go one per line into a file named after the copy with ".args" appended, so the
    // copy needs nothing on its command line.
    WriteFileBytes(path + L".args", args);
    return path;
}

// The window is recorded under one title, then retitled and moved. With the switch on, which it is
// by default, the load still matches the line and puts the window back at 10,20,300,200.
TEST(FindByProgram, ARetitledWindowGoesBackWhereItWas) {
    FixtureProcess report(FixtureAt(L"PW Report 1", 10, 20, 300, 200));
    auto form = CreateTestForm();
    EXPECT_TRUE(ui::IsMenuChecked(form->MainMenu(), app::ids::FindWindowsbyProgram1));
    form->ButtonRefreshClick();
    form->TimerGetProcessInfoTimer();
    const std::wstring file = form.folder() + L"layout.csv";
    // The file written here is the one both loads below read.
    form->ListeyiDosyayaKaydet(file);

    ::SetWindowTextW(report.window(), L"PW Report 2");
    ::SetWindowPos(report.window(), nullptr, 400, 300, 200, 150, SWP_NOZORDER | SWP_NOACTIVATE);
    form->DosyadanYukle(file);
    EXPECT_TRUE(IsAt(report.window(), 10, 20, 300, 200));

    // The switch off: the line finds no window, as before.
    ::SetWindowPos(report.window(), nullptr, 400, 300, 200, 150, SWP_NOZORDER | SWP_NOACTIVATE);
    ::SendMessageW(form->hwnd(), WM_COMMAND, MAKEWPARAM(app::ids::FindWindowsbyProgram1, 0), 0);
    EXPECT_FALSE(ui::IsMenuChecked(form->MainMenu(), app::ids::FindWindowsbyProgram1));
    EXPECT_NE(
        testing_support::ReadFileBytes(form.folder() + L"settings.ini").find("FindByProgram=OFF"),
        std::string::npos);
    // With the switch off, the saved title no longer matches, so the window stays at 400,300.
    form->DosyadanYukle(file);
    EXPECT_TRUE(IsAt(report.window(), 400, 300, 200, 150));
}

TEST(FindByProgram, TheSwitchIsReadFromTheSettings) {
    // The second argument seeds the settings file, so the menu item starts unchecked.
    auto form = CreateTestForm(true, "[Settings]\r\nFindByProgram=OFF\r\n");
    EXPECT_FALSE(ui::IsMenuChecked(form->MainMenu(), app::ids::FindWindowsbyProgram1));
    // Right after "Run Missing Application" in "Advanced".
    HMENU advanced = ::GetSubMenu(form->MainMenu(), 1);
    // Stays -1 when the item is absent, which the assertion below catches before position + 1 is
    // used.
    int position = -1;
    for (int i = 0; i < ::GetMenuItemCount(advanced); ++i)
        if (::GetMenuItemID(advanced, i) == app::ids::RunMissingApplication1)
            position = i;
    ASSERT_GE(position, 0);
    EXPECT_EQ(::GetMenuItemID(advanced, position + 1), app::ids::FindWindowsbyProgram1);
    wchar_t caption[64] = {};
    ::GetMenuStringW(advanced, position + 1, caption, 64, MF_BYPOSITION);
    EXPECT_STREQ(caption, L"Find Windows by Program");
}

// The copy waits 3000 ms before showing its window. With RunMissingApplication on, the load starts
// the program, finds no window yet and keeps watching for it after returning.
TEST(FindByProgram, AWindowShownLateIsPlacedWhileTheProgramAnswers) {
    TempDir dir;
    const std::wstring late = LateFixture(
        dir, L"late.exe", "--title\nPW Late\n--show-after\n3000\n--rect\n5,5,200,100\n");
    FixtureProcess marker(FixtureAt(L"PW Marker", 600, 500, 150, 100));
    const std::wstring file = dir.path() + L"late.csv";
    // The line gives the title, the program's path, and then left, top, width and height.
    WriteFileBytes(file, "PW Late," + Utf8(late) + ",60,70,330,220\r\n");
    auto form = CreateTestForm(true, "[Settings]\r\nRunMissingApplication=ON\r\n");
    form->ButtonRefreshClick();
    ASSERT_GE(FindRow(*form, L"PW Marker"), 0);

    form->DosyadanYukle(file);
    // The load has returned while the window is still to come: it is being watched.
    EXPECT_FALSE(::IsWindowVisible(::FindWindowW(nullptr, L"PW Late")));
    EXPECT_TRUE(form->layoutWatch().Watching());

    // The program answers a key meanwhile: F5 rebuilds the list without the closed marker.
    marker.close();
    ::SetForegroundWindow(form->hwnd());
    testing_support::PressKey(VK_F5);
    EXPECT_TRUE(WaitUntil([&] { return FindRow(*form, L"PW Marker") < 0; }, 2000));
    EXPECT_TRUE(form->layoutWatch().Watching());

    HWND window = nullptr;
    // The lambda stores the last window it found, so the window is known once it shows. The 15 s
    // limit covers the 3 s delay plus program start.
    ASSERT_TRUE(WaitUntil(
        [&] { return ::IsWindowVisible(window = ::FindWindowW(nullptr, L"PW Late")) != FALSE; },
        15000));
    EXPECT_TRUE(WaitUntil([&] { return !form->layoutWatch().Watching(); }, 5000));
    EXPECT_TRUE(IsAt(window, 60, 70, 330, 220));
    ASSERT_EQ(form->layoutWatch().Lines().size(), 1u);
    // One line was watched, and it is reported as placed only after the wait.
    EXPECT_EQ(form->layoutWatch().Lines()[0].outcome, layout::LineOutcome::PlacedAfterWaiting);
    testing_support::EndProcessOf(window);
}

// The second file is empty, so loading it places nothing; it only replaces the first load's
// pending watch.
TEST(FindByProgram, ASecondLoadEndsTheWatch) {
    TempDir dir;
    const std::wstring late =
        LateFixture(dir, L"later.exe", "--title\nPW Later\n--show-after\n2000\n");
    const std::wstring first = dir.path() + L"first.csv";
    WriteFileBytes(first, "PW Later," + Utf8(late) + ",60,70,330,220\r\n");
    const std::wstring second = dir.path() + L"second.csv";
    WriteFileBytes(second, "");
    auto form = CreateTestForm(true, "[Settings]\r\nRunMissingApplication=ON\r\n");
    form->DosyadanYukle(first);
    EXPECT_TRUE(form->layoutWatch().Watching());
    form->DosyadanYukle(second);
    EXPECT_FALSE(form->layoutWatch().Watching());
    HWND window = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] { return ::IsWindowVisible(window = ::FindWindowW(nullptr, L"PW Later")) != FALSE; },
        15000));
    WaitUntil([] { return false; }, 600); // a few ticks of a watch, had it gone on
    // Had the watch survived, it would have moved the window to the first file's 60,70,330,220.
    EXPECT_FALSE(IsAt(window, 60, 70, 330, 220));
    testing_support::EndProcessOf(window);
}

} // namespace
