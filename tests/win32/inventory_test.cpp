// The window list against real fixture windows under Wine.
#include "app/main_window_ids.h"
#include "inventory/desktop_win32.h"
#include "support/app_form.h"
#include "support/harness.h"
#include "support/screenshot.h"

#include <gtest/gtest.h>

namespace {

using app::kFilename;
using app::kHandle;
using app::kHeight;
using app::kLeft;
using app::kTop;
using app::kWidth;
using inventory::ToHandle;
using testing_support::CreateTestForm;
using testing_support::FindRow;
using testing_support::FixtureAt;
using testing_support::FixtureOptions;
using testing_support::FixtureProcess;
using testing_support::SelectRows;

std::wstring Cell(app::TAppForm& form, int row, int column) {
    return form.ListView1().itemText(row, column);
}

TEST(WindowList, ListsVisibleUnownedTitledWindowsWithTheirExecutable) {
    FixtureOptions owner = FixtureAt(L"PW owner", 50, 50, 300, 200);
    owner.ownedDialog = true;
    FixtureProcess withDialog(owner);
    FixtureProcess blank(FixtureAt(L"   ", 60, 60, 200, 150));
    FixtureProcess spaced(FixtureAt(L"  PW spaced \u00e9\u4e2d  ", 70, 70, 200, 150));
    ASSERT_TRUE(testing_support::WaitUntil(
        [&] { return ::FindWindowW(nullptr, L"PW owner - owned dialog") != nullptr; }));

    auto form = CreateTestForm();
    form->ButtonRefreshClick();

    const int ownerRow = FindRow(*form, L"PW owner");
    ASSERT_GE(ownerRow, 0);
    EXPECT_EQ(FindRow(*form, L"PW owner - owned dialog"), -1);
    EXPECT_EQ(FindRow(*form, L"   "), -1);
    EXPECT_GE(FindRow(*form, L"  PW spaced \u00e9\u4e2d  "), 0) << "the caption keeps its spaces";
    EXPECT_GE(FindRow(*form, L"ZELTANA - Panewright"), 0) << "the program lists itself";

    EXPECT_EQ(::lstrcmpiW(Cell(*form, ownerRow, kFilename).c_str(),
                          FixtureProcess::DefaultPath().c_str()),
              0)
        << Cell(*form, ownerRow, kFilename).size();
    EXPECT_EQ(Cell(*form, ownerRow, kHandle), std::to_wstring(ToHandle(withDialog.window())));
    testing_support::SaveScreenshotPng(form->hwnd(),
                                       testing_support::ScreenshotPath(L"window_list"));
}

TEST(WindowList, GeometryCellsReadZeroUntilThePassFillsThem) {
    FixtureProcess window(FixtureAt(L"PW geometry", 120, 130, 300, 200));
    auto form = CreateTestForm();
    form->ButtonRefreshClick();
    const int row = FindRow(*form, L"PW geometry");
    ASSERT_GE(row, 0);
    for (int column : {kLeft, kTop, kWidth, kHeight})
        EXPECT_EQ(Cell(*form, row, column), L"0");
    EXPECT_TRUE(form->TimerGetProcessInfo().enabled());

    form->TimerGetProcessInfoTimer();
    EXPECT_FALSE(form->TimerGetProcessInfo().enabled());
    EXPECT_EQ(Cell(*form, row, kLeft), L"120");
    EXPECT_EQ(Cell(*form, row, kTop), L"130");
    EXPECT_EQ(Cell(*form, row, kWidth), L"300");
    EXPECT_EQ(Cell(*form, row, kHeight), L"200");
}

TEST(WindowList, SelectionFollowsTheTitleAcrossARebuild) {
    FixtureProcess first(FixtureAt(L"PW select A", 40, 40, 200, 150));
    FixtureProcess second(FixtureAt(L"PW select B", 80, 80, 200, 150));
    auto form = CreateTestForm();
    form->ButtonRefreshClick();
    const int row = FindRow(*form, L"PW select B");
    ASSERT_GT(row, 0);
    SelectRows(*form, {row});

    form->ButtonRefreshClick();
    ASSERT_EQ(form->ListView1().selectedCount(), 1);
    EXPECT_EQ(form->RowTitle(form->SelectedRow()), L"PW select B");

    second.close();
    form->ButtonRefreshClick();
    EXPECT_EQ(FindRow(*form, L"PW select B"), -1);
    EXPECT_EQ(form->SelectedRow(), 0) << "the first row when the title is gone";
}

TEST(WindowList, ARowClickReadsTheWindowAndFindsAReopenedOneByTitle) {
    auto fixture = std::make_unique<FixtureProcess>(FixtureAt(L"PW click", 210, 220, 330, 240));
    auto form = CreateTestForm();
    form->ButtonRefreshClick();
    const int row = FindRow(*form, L"PW click");
    ASSERT_GE(row, 0);
    SelectRows(*form, {row});
    form->ListView1Click();
    EXPECT_EQ(form->SpinEdit1().value(), 210);
    EXPECT_EQ(form->SpinEdit2().value(), 220);
    EXPECT_EQ(form->SpinEdit3().value(), 330);
    EXPECT_EQ(form->SpinEdit4().value(), 240);
    EXPECT_EQ(Cell(*form, row, kWidth), L"330");
    EXPECT_TRUE(::IsWindowEnabled(form->Button1()));

    // Closed and opened again elsewhere: the stale handle is replaced by the new one.
    fixture.reset();
    fixture = std::make_unique<FixtureProcess>(FixtureAt(L"PW click", 15, 25, 250, 180));
    form->ListView1Click();
    EXPECT_EQ(Cell(*form, row, kHandle), std::to_wstring(ToHandle(fixture->window())));
    EXPECT_EQ(form->SpinEdit1().value(), 15);
    EXPECT_EQ(Cell(*form, row, kLeft), L"15");

    // Gone for good: a beep, and nothing changes.
    fixture.reset();
    form->SpinEdit1().setValue(-7);
    form->ListView1Click();
    EXPECT_EQ(form->SpinEdit1().value(), -7);
    EXPECT_EQ(Cell(*form, row, kLeft), L"15");
    EXPECT_TRUE(::IsWindowEnabled(form->Button1()));
}

TEST(WindowList, DeleteAndRemoveTakeAllSelectedRowsUntilTheNextRefresh) {
    FixtureProcess a(FixtureAt(L"PW remove A", 10, 10, 200, 150));
    FixtureProcess b(FixtureAt(L"PW remove B", 20, 20, 200, 150));
    FixtureProcess c(FixtureAt(L"PW remove C", 30, 30, 200, 150));
    auto form = CreateTestForm();
    for (int pass = 0; pass < 2; ++pass) {
        form->ButtonRefreshClick();
        const int count = form->ListView1().itemCount();
        SelectRows(*form, {FindRow(*form, L"PW remove A"), FindRow(*form, L"PW remove B"),
                           FindRow(*form, L"PW remove C")});
        ASSERT_EQ(form->ListView1().selectedCount(), 3);
        if (pass == 0) // the Delete key, through the list's own notification
            ::SendMessageW(form->ListView1().hwnd(), WM_KEYDOWN, VK_DELETE, 0);
        else
            ::SendMessageW(form->hwnd(), WM_COMMAND, MAKEWPARAM(app::ids::Removefromlist1, 0), 0);
        EXPECT_EQ(form->ListView1().itemCount(), count - 3);
        for (const wchar_t* title : {L"PW remove A", L"PW remove B", L"PW remove C"})
            EXPECT_EQ(FindRow(*form, title), -1) << pass;
    }
    form->ButtonRefreshClick();
    EXPECT_GE(FindRow(*form, L"PW remove B"), 0);
}

} // namespace
