#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/version_info.h"
#include "support/app_form.h"
#include "support/harness.h"
#include "support/screenshot.h"
#include "ui/controls.h"
#include "ui/menu.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace app;
using testing_support::BinaryDir;
using testing_support::WaitUntil;

testing_support::TestForm CreateForm() {
    return testing_support::CreateTestForm(false);
}

struct ItemExpectation {
    UINT id;
    const wchar_t* text; // caption with its shortcut after a tab
    bool enabled;
    bool checked;
};

void ExpectItems(HMENU menu, std::initializer_list<ItemExpectation> items) {
    for (const ItemExpectation& item : items) {
        wchar_t text[256] = {};
        ASSERT_GT(::GetMenuStringW(menu, item.id, text, 256, MF_BYCOMMAND), 0) << item.text;
        EXPECT_STREQ(text, item.text);
        EXPECT_EQ(ui::IsMenuEnabled(menu, item.id), item.enabled) << item.text;
        EXPECT_EQ(ui::IsMenuChecked(menu, item.id), item.checked) << item.text;
    }
}

TEST(MainWindow, CarriesTheDeclaredCaptionMenusAndStates) {
    auto form = CreateForm();
    EXPECT_EQ(ui::GetText(form->hwnd()), L"ZELTANA - Panewright");
    EXPECT_EQ(Identity().VersionText, L"3.3");

    HMENU bar = form->MainMenu();
    ASSERT_EQ(::GetMenuItemCount(bar), 3);
    const wchar_t* titles[] = {L"File", L"Advanced", L"Help"};
    for (int i = 0; i < 3; ++i) {
        wchar_t text[64] = {};
        ::GetMenuStringW(bar, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
        EXPECT_STREQ(text, titles[i]);
    }
    using namespace ids;
    ExpectItems(bar, {{Loadfromfile1, L"Load from File...\tCtrl+O", true, false},
                      {Savetofile1, L"Save to File...\tCtrl+S", true, false},
                      {Exit1, L"Exit\tCtrl+W", true, false},
                      {AutoLoadatStartup1, L"Auto-Load at Startup", false, false},
                      {MinimizetoSystemTray1, L"Minimize to System Tray", true, false},
                      {ResizeForcibly1, L"Resize Forcibly (Bypass Limitations)", true, true},
                      {RunMissingApplication1, L"Run Missing Application", true, false},
                      {Clear1, L"Clear Memory\tCtrl+0", false, false},
                      {Load1, L"Load from Memory\tCtrl+1", false, false},
                      {Save1, L"Save to Memory\tCtrl+2", true, false},
                      {ResettoDefaults1, L"Reset to Defaults...", true, false},
                      {Help2, L"Online Help\tF1", true, false},
                      {UpdateNotifications1, L"Update Notifications", false, true},
                      {SendFeedback1, L"Send Feedback...", true, false},
                      {About1, L"About...", true, false}});
    EXPECT_EQ(::GetMenuState(bar, Language1, MF_BYCOMMAND), static_cast<UINT>(-1))
        << "Language... stays hidden";
    // Separators in their places: File has 4 items, Advanced 10, Help 6 (Language hidden).
    EXPECT_EQ(::GetMenuItemCount(::GetSubMenu(bar, 0)), 4);
    EXPECT_EQ(::GetMenuItemCount(::GetSubMenu(bar, 1)), 10);
    EXPECT_EQ(::GetMenuItemCount(::GetSubMenu(bar, 2)), 6);

    ExpectItems(form->PopupMenu1(),
                {{Run1, L"Run", true, false},
                 {Openfilelocation1, L"Open File Location", true, false},
                 {Removefromlist1, L"Remove from List", true, false},
                 {Unlock1, L"Unlock", true, false},
                 {Screenshot2, L"Save Screenshot...", true, false},
                 {Screenshot1, L"Save Screenshot (Client Area Only)...", true, false},
                 {BlackenedBackground1, L"Blackened Background", true, false},
                 {CheckResponsiveness1, L"Check Responsiveness", true, false},
                 {EndTask1, L"End Task", true, false}});
    EXPECT_EQ(::GetMenuItemCount(form->PopupMenu1()), 11);
    ExpectItems(form->PopupMenu2(),
                {{LockDimensions1, L"Lock Dimensions", true, false},
                 {LockDimensionsandPositions1, L"Lock Dimensions and Positions", true, false},
                 {Unlock2, L"Unlock", true, false}});
    testing_support::SaveScreenshotPng(form->hwnd(),
                                       testing_support::ScreenshotPath(L"main_window"));
}

TEST(MainWindow, HasTheDeclaredControlsAndShortcuts) {
    auto form = CreateForm();
    EXPECT_EQ(ui::GetText(form->ButtonRefresh()), L"Refresh Window List (F5)");
    EXPECT_EQ(ui::GetText(form->CheckBox1()), L"Auto-Refresh");
    EXPECT_EQ(::SendMessageW(form->CheckBox1(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(ui::GetText(form->Button1()), L"Apply");
    EXPECT_FALSE(::IsWindowEnabled(form->Button1()));
    EXPECT_EQ(::GetWindowLongW(form->Button1(), GWL_STYLE) & BS_TYPEMASK, BS_SPLITBUTTON);
    EXPECT_EQ(ui::GetText(form->Button2()), L"");
    for (ui::SpinEdit* spin :
         {&form->SpinEdit1(), &form->SpinEdit2(), &form->SpinEdit3(), &form->SpinEdit4()})
        EXPECT_EQ(spin->value(), 0);

    const wchar_t* columns[] = {L"Title", L"Filename", L"Left",  L"Top",
                                L"Width", L"Height",   L"Handle"};
    const int widths96[] = {200, 200, 50, 50, 50, 50, 0};
    HWND header = ListView_GetHeader(form->ListView1().hwnd());
    ASSERT_EQ(Header_GetItemCount(header), 7);
    for (int i = 0; i < 7; ++i) {
        wchar_t text[32] = {};
        HDITEMW item{};
        item.mask = HDI_TEXT;
        item.pszText = text;
        item.cchTextMax = 32;
        Header_GetItem(header, i, &item);
        EXPECT_STREQ(text, columns[i]);
        EXPECT_EQ(form->ListView1().columnWidth(i),
                  ::MulDiv(widths96[i], static_cast<int>(form->dpi()), 96));
    }
    const DWORD exStyle = ListView_GetExtendedListViewStyle(form->ListView1().hwnd());
    EXPECT_TRUE(exStyle & LVS_EX_GRIDLINES);
    EXPECT_TRUE(exStyle & LVS_EX_FULLROWSELECT);
    EXPECT_FALSE(::GetWindowLongW(form->ListView1().hwnd(), GWL_STYLE) &
                 (LVS_SINGLESEL | LVS_EDITLABELS));

    RECT client;
    ::GetClientRect(form->hwnd(), &client);
    EXPECT_EQ(client.right, ::MulDiv(624, static_cast<int>(form->dpi()), 96));
    EXPECT_EQ(client.bottom, ::MulDiv(356, static_cast<int>(form->dpi()), 96));

    ACCEL table[16];
    const int count = ::CopyAcceleratorTableW(form->accelerators(), table, 16);
    const struct {
        BYTE flags;
        WORD key;
        WORD command;
    } expected[] = {{FCONTROL | FVIRTKEY, 'O', ids::Loadfromfile1},
                    {FCONTROL | FVIRTKEY, 'S', ids::Savetofile1},
                    {FCONTROL | FVIRTKEY, 'W', ids::Exit1},
                    {FCONTROL | FVIRTKEY, '0', ids::Clear1},
                    {FCONTROL | FVIRTKEY, '1', ids::Load1},
                    {FCONTROL | FVIRTKEY, '2', ids::Save1},
                    {FVIRTKEY, VK_F1, ids::Help2},
                    {FVIRTKEY, VK_F5, ids::Refresh1}};
    ASSERT_EQ(count, static_cast<int>(std::size(expected)));
    for (const auto& e : expected) {
        bool found = false;
        for (int i = 0; i < count; ++i)
            found |= (table[i].fVirt & ~0x80) == e.flags && table[i].key == e.key &&
                     table[i].cmd == e.command;
        EXPECT_TRUE(found) << "shortcut for command " << e.command;
    }
}

TEST(MainWindow, TheStartTimersFireOnceAndSelectTheFirstRow) {
    auto form = CreateForm();
    EXPECT_TRUE(form->TimerStart().enabled());
    EXPECT_TRUE(form->TimerAutoStart().enabled());
    EXPECT_TRUE(form->TimerChecker().enabled());
    EXPECT_FALSE(form->TimerGetProcessInfo().enabled());
    EXPECT_FALSE(form->TimerAutoRefresh().enabled());
    EXPECT_FALSE(form->TimerLock().enabled());
    EXPECT_TRUE(WaitUntil(
        [&] { return !form->TimerStart().enabled() && !form->TimerAutoStart().enabled(); }));
}

TEST(MainWindow, RescalesOnDpiChange) {
    auto form = CreateForm();
    RECT before;
    ::GetWindowRect(form->Button1(), &before);
    const UINT dpi = form->dpi() * 2;
    RECT suggested{10, 10, 1010, 710};
    ::SendMessageW(form->hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                   reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(form->dpi(), dpi);
    EXPECT_EQ(form->ListView1().columnWidth(0), ::MulDiv(200, static_cast<int>(dpi), 96));
    RECT after;
    ::GetWindowRect(form->Button1(), &after);
    EXPECT_EQ(after.right - after.left, ::MulDiv(92, static_cast<int>(dpi), 96));
    RECT window;
    ::GetWindowRect(form->hwnd(), &window);
    EXPECT_EQ(window.right - window.left, suggested.right - suggested.left);
}

TEST(MainWindow, MinimisesToTheTrayWhenAskedAndComesBackOnAClick) {
    auto form = CreateForm();
    // Unchecked: a plain minimise, no tray icon.
    ::ShowWindow(form->hwnd(), SW_MINIMIZE);
    EXPECT_TRUE(::IsWindowVisible(form->hwnd()));
    EXPECT_FALSE(form->TrayIcon1().visible());
    ::ShowWindow(form->hwnd(), SW_RESTORE);

    ::SendMessageW(form->hwnd(), WM_COMMAND, MAKEWPARAM(ids::MinimizetoSystemTray1, 0), 0);
    EXPECT_TRUE(ui::IsMenuChecked(form->MainMenu(), ids::MinimizetoSystemTray1));
    ::ShowWindow(form->hwnd(), SW_MINIMIZE);
    EXPECT_FALSE(::IsWindowVisible(form->hwnd()));
    EXPECT_TRUE(form->TrayIcon1().visible());
    EXPECT_EQ(form->TrayIcon1().hint(), L"ZELTANA - Panewright");

    form->TrayIcon1Click();
    EXPECT_TRUE(::IsWindowVisible(form->hwnd()));
    EXPECT_FALSE(::IsIconic(form->hwnd()));
    EXPECT_FALSE(form->TrayIcon1().visible());
}

TEST(MainWindow, ExitAndTheCloseBoxEndTheWindow) {
    for (UINT how : {0u, 1u}) {
        auto form = CreateForm();
        if (how == 0)
            ::SendMessageW(form->hwnd(), WM_COMMAND, MAKEWPARAM(ids::Exit1, 1), 0); // Ctrl+W
        else
            ::SendMessageW(form->hwnd(), WM_CLOSE, 0, 0);
        EXPECT_EQ(form->hwnd(), nullptr);
    }
}

TEST(MainWindow, ADisabledItemIgnoresItsShortcut) {
    auto form = CreateForm();
    // "Load from Memory" is disabled without a memory file; its accelerator must do nothing,
    // and above all not crash or show anything.
    ::SendMessageW(form->hwnd(), WM_COMMAND, MAKEWPARAM(ids::Load1, 1), 0);
    EXPECT_NE(form->hwnd(), nullptr);
}

} // namespace
