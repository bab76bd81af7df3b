// Apply and lock against real fixture windows under Wine (no invisible borders there).
#include "app/main_window_ids.h"
#include "inventory/desktop_win32.h"
#include "support/app_form.h"
#include "support/harness.h"
#include "support/modal.h"
#include "support/screenshot.h"
#include "ui/menu.h"

#include <gtest/gtest.h>

namespace {

using testing_support::CreateTestForm;
using testing_support::FindRow;
using testing_support::FixtureAt;
using testing_support::FixtureOptions;
using testing_support::FixtureProcess;
using testing_support::SelectRows;

RECT RectOf(HWND hwnd) {
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    return r;
}

void ExpectRect(HWND hwnd, int left, int top, int width, int height) {
    const RECT r = RectOf(hwnd);
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.right - r.left, width);
    EXPECT_EQ(r.bottom - r.top, height);
}

void SetFields(app::TAppForm& form, int left, int top, int width, int height) {
    form.SpinEdit1().setValue(left);
    form.SpinEdit2().setValue(top);
    form.SpinEdit3().setValue(width);
    form.SpinEdit4().setValue(height);
}

int SelectOnly(app::TAppForm& form, const std::wstring& title) {
    form.ButtonRefreshClick();
    const int row = FindRow(form, title);
    if (row >= 0)
        SelectRows(form, {row});
    return row;
}

TEST(Apply, TheForcibleOptionGoesBelowTheApplicationsMinimum) {
    FixtureOptions options = FixtureAt(L"PW minimum", 50, 60, 500, 400);
    options.minWidth = 400;
    options.minHeight = 300;
    FixtureProcess fixture(options);
    auto form = CreateTestForm();
    ASSERT_TRUE(ui::IsMenuChecked(form->MainMenu(), app::ids::ResizeForcibly1));
    ASSERT_GE(SelectOnly(*form, L"PW minimum"), 0);

    SetFields(*form, 70, 80, 200, 100);
    form->Button1Click();
    ExpectRect(fixture.window(), 70, 80, 200, 100);
    EXPECT_EQ(form->SpinEdit3().value(), 200) << "the fields show the window as it is now";

    ::SendMessageW(form->hwnd(), WM_COMMAND, MAKEWPARAM(app::ids::ResizeForcibly1, 0), 0);
    SetFields(*form, 90, 95, 150, 120);
    form->Button1Click();
    ExpectRect(fixture.window(), 90, 95, 400, 300);
}

TEST(Apply, PlacesEverySelectedRowAndShowsTheFirst) {
    FixtureProcess a(FixtureAt(L"PW apply A", 10, 10, 200, 150));
    FixtureProcess b(FixtureAt(L"PW apply B", 20, 20, 210, 160));
    FixtureProcess c(FixtureAt(L"PW apply C", 30, 30, 220, 170));
    auto form = CreateTestForm();
    form->ButtonRefreshClick();
    SelectRows(*form, {FindRow(*form, L"PW apply A"), FindRow(*form, L"PW apply B"),
                       FindRow(*form, L"PW apply C")});
    SetFields(*form, 60, 70, 333, 222);
    form->Button1Click();
    for (const FixtureProcess* f : {&a, &b, &c})
        ExpectRect(f->window(), 60, 70, 333, 222);
    EXPECT_EQ(form->SpinEdit1().value(), 60);
    EXPECT_EQ(form->SpinEdit3().value(), 333);
}

TEST(Apply, WarnsWithoutASelection) {
    auto form = CreateTestForm();
    form->ListView1().clearSelection();
    testing_support::ModalWatcher watcher(
        [](HWND dialog) { testing_support::ModalWatcher::PressId(dialog, IDOK); });
    form->Button1Click();
    EXPECT_TRUE(watcher.seen());
    EXPECT_EQ(watcher.caption(), L"WARNING");
    EXPECT_TRUE(watcher.hasText(L"No item selected!"));
}

TEST(Apply, AHungWindowDoesNotFreezeTheProgram) {
    FixtureProcess fixture(FixtureAt(L"PW hung", 40, 40, 300, 200));
    auto form = CreateTestForm();
    ASSERT_GE(SelectOnly(*form, L"PW hung"), 0);
    fixture.hang();
    ::Sleep(200);
    SetFields(*form, 0, 0, 640, 480);
    const ULONGLONG start = ::GetTickCount64();
    form->Button1Click();
    form->LockDimensions1Click();
    form->TimerLockTimer();
    // Bounded waits only: a few seconds at most, never the hung window's lifetime.
    EXPECT_LT(::GetTickCount64() - start, 30000u);
    EXPECT_TRUE(inventory::Responds(form->hwnd(), 1000));
}

TEST(Lock, BringsAResizedWindowBackAndLetsAMovedOneStay) {
    FixtureProcess fixture(FixtureAt(L"PW lock", 100, 50, 300, 200));
    auto form = CreateTestForm();
    ASSERT_GE(SelectOnly(*form, L"PW lock"), 0);
    SetFields(*form, 100, 50, 300, 200);
    form->LockDimensions1Click();
    EXPECT_TRUE(form->TimerLock().enabled());
    EXPECT_EQ(form->LockedWindow().handle, inventory::ToHandle(fixture.window()));

    ::SetWindowPos(fixture.window(), nullptr, 400, 300, 250, 150, SWP_NOZORDER | SWP_NOACTIVATE);
    form->TimerLockTimer();
    ExpectRect(fixture.window(), 400, 300, 300, 200); // size back, position kept

    form->LockDimensionsandPositions1Click();
    ::SetWindowPos(fixture.window(), nullptr, 10, 10, 250, 150, SWP_NOZORDER | SWP_NOACTIVATE);
    form->TimerLockTimer();
    ExpectRect(fixture.window(), 100, 50, 300, 200);
    testing_support::SaveScreenshotPng(form->hwnd(),
                                       testing_support::ScreenshotPath(L"locked_row_bold"));

    form->Unlock1Click();
    EXPECT_FALSE(form->TimerLock().enabled());
    EXPECT_EQ(form->LockedWindow().handle, 0);
    ::SetWindowPos(fixture.window(), nullptr, 10, 10, 250, 150, SWP_NOZORDER | SWP_NOACTIVATE);
    form->TimerLockTimer();
    ExpectRect(fixture.window(), 10, 10, 250, 150);
}

TEST(Lock, ASecondLockReleasesTheFirstAndTheMenusFollowTheSelection) {
    FixtureProcess a(FixtureAt(L"PW lock A", 10, 10, 200, 150));
    FixtureProcess b(FixtureAt(L"PW lock B", 20, 20, 200, 150));
    auto form = CreateTestForm();
    SetFields(*form, 10, 10, 200, 150);
    ASSERT_GE(SelectOnly(*form, L"PW lock A"), 0);
    form->LockDimensions1Click();
    const int rowB = SelectOnly(*form, L"PW lock B");
    form->LockDimensionsandPositions1Click();
    EXPECT_EQ(form->LockedWindow().handle, inventory::ToHandle(b.window()));

    ::SetWindowPos(a.window(), nullptr, 300, 300, 111, 111, SWP_NOZORDER | SWP_NOACTIVATE);
    form->TimerLockTimer();
    ExpectRect(a.window(), 300, 300, 111, 111);

    const int rowA = FindRow(*form, L"PW lock A");
    SelectRows(*form, {rowA});
    form->LockedKontrolEt();
    EXPECT_FALSE(ui::IsMenuEnabled(form->PopupMenu1(), app::ids::Unlock1));
    EXPECT_FALSE(ui::IsMenuEnabled(form->PopupMenu2(), app::ids::Unlock2));
    SelectRows(*form, {rowA, FindRow(*form, L"PW lock B")});
    form->LockedKontrolEt();
    EXPECT_TRUE(ui::IsMenuEnabled(form->PopupMenu1(), app::ids::Unlock1));
    EXPECT_TRUE(ui::IsMenuEnabled(form->PopupMenu2(), app::ids::Unlock2));
    (void)rowB;
}

TEST(Lock, AClosedLockedWindowKeepsTheListRefreshing) {
    auto fixture = std::make_unique<FixtureProcess>(FixtureAt(L"PW lock gone", 10, 10, 200, 150));
    FixtureProcess other(FixtureAt(L"PW bystander", 30, 30, 200, 150));
    auto form = CreateTestForm();
    ASSERT_FALSE(ui::IsMenuChecked(form->MainMenu(), app::ids::RunMissingApplication1));
    ASSERT_GE(SelectOnly(*form, L"PW lock gone"), 0);
    form->LockDimensions1Click();
    fixture.reset();
    for (int tick = 0; tick < 2; ++tick) {
        // Removed rows come back only through a rebuild.
        const int row = FindRow(*form, L"PW bystander");
        ASSERT_GE(row, 0);
        SelectRows(*form, {row});
        form->Removefromlist1Click();
        ASSERT_EQ(FindRow(*form, L"PW bystander"), -1);
        form->TimerLockTimer();
        EXPECT_GE(FindRow(*form, L"PW bystander"), 0) << "tick " << tick;
    }
    EXPECT_TRUE(form->TimerLock().enabled());
}

} // namespace
