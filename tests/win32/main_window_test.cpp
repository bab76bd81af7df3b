// The main window as a user meets it: its identity, its shortcuts, the keyboard and the mouse
// through real input, resizing and DPI.
#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/version_info.h"
#include "inventory/desktop_win32.h"
#include "inventory/geometry.h"
#include "placement/preset_forms.h"
#include "support/app_form.h"
#include "support/harness.h"
#include "support/input.h"
#include "support/modal.h"
#include "support/screenshot.h"
#include "ui/controls.h"
#include "ui/dpi.h"
#include "ui/menu.h"
#include "win32/file.h"
#include "win32/handle.h"
#include "win32/text.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace app;
using testing_support::ClickIn;
using testing_support::FixtureAt;
using testing_support::FixtureProcess;
using testing_support::FocusControl;
using testing_support::PressKey;
using testing_support::WaitUntil;

// Passes false to CreateTestForm, where true gives a listed form with its first row selected;
// tests that check the window as it is built, before any refresh, use this form.
testing_support::TestForm CreateForm() {
    return testing_support::CreateTestForm(false);
}

// Returns screen coordinates that include the frame. If GetWindowRect fails, the zeroed rectangle
// comes back, so a missing window reads as all zeros.
RECT WindowRectOf(HWND hwnd) {
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    return r;
}

// Notes whether a popup menu opened on this thread, and closes it.
class MenuWatch {
public:
    // The shared flag is cleared before the timer is armed, so a flag left set by an earlier watch
    // cannot satisfy the next check.
    MenuWatch() {
        opened() = false;
        // Arms a thread timer with no window that fires every 50 ms. Its callback runs only when
        // this thread dispatches the WM_TIMER message, as a popup menu's modal loop or a
        // message-pumping wait does.
        timer_ = ::SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
            // "#32768" is the system class of popup menus. The first one found is taken, whichever
            // thread owns it.
            HWND menu = ::FindWindowW(L"#32768", nullptr);
            if (menu != nullptr && ::IsWindowVisible(menu)) {
                // Ending the menu lets the key press that opened it return, so the test can go on
                // to its next pass.
                opened() = true;
                ::EndMenu();
            }
        });
    }
    // Killing the timer stops the callbacks. The flag keeps its value until the next watch is
    // built.
    ~MenuWatch() { ::KillTimer(nullptr, timer_); }
    // The flag is a function-local static because the timer callback is a captureless lambda that
    // cannot reach an instance. Every watch shares it, so only one watch should be live at a time.
    static bool& opened() {
        static bool value = false;
        return value;
    }

private:
    // Holds the id SetTimer returned; with a null window, the system chooses the id.
    UINT_PTR timer_ = 0;
};

TEST(MainWindow, TakesItsTitleFromTheVersionResource) {
    auto form = CreateForm();
    EXPECT_EQ(ui::GetText(form->hwnd()), L"ZELTANA - Panewright");
    EXPECT_EQ(Identity().VersionText, L"3.3");
    // GetMenuState returns -1 when no item in the menu carries that command id, so this checks
    // that the item is absent, not merely disabled.
    EXPECT_EQ(::GetMenuState(form->MainMenu(), ids::Language1, MF_BYCOMMAND), static_cast<UINT>(-1))
        << "Language... stays hidden";
    // The picture is saved for a person to look at; nothing here compares its pixels.
    testing_support::SaveScreenshotPng(form->hwnd(),
                                       testing_support::ScreenshotPath(L"main_window"));
}

// What the window is built with, before the first refresh: its size, its controls' captions
// and sizes, and the list's columns and styles, at the window's DPI.
TEST(MainWindow, IsBuiltWithItsControlsColumnsAndSizes) {
    auto form = CreateForm();
    const int dpi = static_cast<int>(form->dpi());
    // Converts a length given at 96 DPI to the window's DPI, with MulDiv rounding to nearest. At
    // 144 DPI, 624 becomes 936 and 356 becomes 534.
    const auto scaled = [dpi](int length96) { return ::MulDiv(length96, dpi, 96); };
    RECT client{};
    ::GetClientRect(form->hwnd(), &client);
    EXPECT_EQ(client.right, scaled(624));
    EXPECT_EQ(client.bottom, scaled(356));

    // A width of zero means only the caption is checked, not the size.
    const struct {
        int id;
        const wchar_t* caption;
        int width96, height96; // 0: not fixed
    } controls[] = {
        {ids::ButtonRefresh, L"Refresh Window List (F5)", 190, 25},
        {ids::CheckBox1, L"Auto-Refresh", 0, 0},
        {ids::Label1, L"Left:", 0, 0},
        {ids::Label2, L"Top:", 0, 0},
        {ids::Label3, L"Width:", 0, 0},
        {ids::Label4, L"Height:", 0, 0},
        {ids::Button1, L"Apply", 92, 30},
        {ids::Button2, L"", 23, 24},
    };
    // Each control is looked up by its id among the main window's children, and its caption is
    // compared whatever its size.
    for (const auto& c : controls) {
        HWND control = ::GetDlgItem(form->hwnd(), c.id);
        ASSERT_NE(control, nullptr) << c.id;
        EXPECT_EQ(ui::GetText(control), c.caption) << c.id;
        // Only fixed sizes are checked. At 120 DPI, Apply must be 115 by 38: 92*120/96 is 115, and
        // 30*120/96 is 37.5, which MulDiv rounds up.
        if (c.width96 != 0) {
            const RECT r = WindowRectOf(control);
            EXPECT_EQ(r.right - r.left, scaled(c.width96)) << c.id;
            EXPECT_EQ(r.bottom - r.top, scaled(c.height96)) << c.id;
        }
    }
    EXPECT_EQ(::SendDlgItemMessageW(form->hwnd(), ids::CheckBox1, BM_GETCHECK, 0, 0),
              BST_UNCHECKED);
    // This form lists nothing, so no row is selected and Apply stays disabled.
    EXPECT_FALSE(::IsWindowEnabled(form->Button1())) << "Apply waits for a selection";

    HWND list = form->ListView1().hwnd();
    // The order here is the column order. "Handle" has width 0, and scaled(0) stays 0 at any DPI.
    const struct {
        const wchar_t* caption;
        int width96;
        int format;
    } columns[] = {
        {L"Title", 200, LVCFMT_LEFT},  {L"Filename", 200, LVCFMT_LEFT},
        {L"Left", 50, LVCFMT_CENTER},  {L"Top", 50, LVCFMT_CENTER},
        {L"Width", 50, LVCFMT_CENTER}, {L"Height", 50, LVCFMT_CENTER},
        {L"Handle", 0, LVCFMT_LEFT},
    };
    for (int i = 0; i < static_cast<int>(std::size(columns)); ++i) {
        wchar_t text[32] = {};
        LVCOLUMNW column{};
        // Only the text and format are asked for; the width is read separately with
        // ListView_GetColumnWidth.
        column.mask = LVCF_TEXT | LVCF_FMT;
        column.pszText = text;
        column.cchTextMax = 32;
        ASSERT_TRUE(ListView_GetColumn(list, i, &column)) << i;
        EXPECT_STREQ(text, columns[i].caption);
        // The justify mask drops the other format bits, so only left, right or centre is compared.
        EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, columns[i].format) << columns[i].caption;
        EXPECT_EQ(ListView_GetColumnWidth(list, i), scaled(columns[i].width96))
            << columns[i].caption;
    }
    const LONG_PTR style = ::GetWindowLongPtrW(list, GWL_STYLE);
    EXPECT_EQ(style & LVS_TYPEMASK, LVS_REPORT);
    // Neither single selection nor label editing may be set: several rows can be picked and none
    // renamed in place.
    EXPECT_FALSE(style & (LVS_SINGLESEL | LVS_EDITLABELS)) << "several rows, no editing";
    const DWORD extended = ListView_GetExtendedListViewStyle(list);
    EXPECT_TRUE(extended & LVS_EX_GRIDLINES);
    EXPECT_TRUE(extended & LVS_EX_FULLROWSELECT);
}

TEST(MainWindow, TheStartSelectsTheFirstRowFillsTheFieldsAndFocusesTheList) {
    // The true argument lists the windows at creation. By the time the form is returned, the start
    // sequence has selected row 0.
    auto form = testing_support::CreateTestForm(true);
    ASSERT_GT(form->ListView1().itemCount(), 0);
    EXPECT_EQ(form->SelectedRow(), 0);
    EXPECT_TRUE(::IsWindowEnabled(form->Button1()));
    inventory::WindowGeometry expected;
    // The expected geometry is computed the way the fields are filled, from the row's handle and
    // its title converted by U16. Only width and height are compared here.
    ASSERT_TRUE(inventory::PozisyonHesaplaV2(form->desktop(), expected, form->RowHandle(0),
                                             win32::U16(form->RowTitle(0))));
    EXPECT_EQ(form->SpinEdit3().value(), expected.Width);
    EXPECT_EQ(form->SpinEdit4().value(), expected.Height);
    EXPECT_EQ(::GetFocus(), form->ListView1().hwnd());
    // Both start timers have already stopped, so the start sequence has finished and will not run
    // again.
    EXPECT_FALSE(form->TimerStart().enabled());
    EXPECT_FALSE(form->TimerAutoStart().enabled());
}

TEST(MainWindow, ShortcutsReachTheirCommandsOnlyWhileEnabled) {
    // The fixture window starts at 100,100 with size 300x200; the later checks compare against
    // these numbers.
    FixtureProcess fixture(FixtureAt(L"Shortcut fixture", 100, 100, 300, 200));
    auto form = testing_support::CreateTestForm(true);
    // Focus goes to the list, so the shortcuts are pressed as a user would press them from it.
    FocusControl(form->hwnd(), form->ListView1().hwnd());
    // Ctrl+2 saves to the memory slot and enables its items; Ctrl+0 clears it again.
    PressKey('2', {VK_CONTROL});
    // Ctrl+2 writes the memory file and enables "Load from Memory"; Ctrl+0 deletes the file and
    // disables the item.
    EXPECT_TRUE(win32::FileExists(form->MemoryFile()));
    EXPECT_TRUE(ui::IsMenuEnabled(form->MainMenu(), ids::Load1));
    PressKey('0', {VK_CONTROL});
    EXPECT_FALSE(win32::FileExists(form->MemoryFile()));
    EXPECT_FALSE(ui::IsMenuEnabled(form->MainMenu(), ids::Load1));

    // A memory file that appears behind the program's back leaves "Load from Memory" disabled,
    // and its shortcut with it.
    testing_support::WriteFileBytes(
        form->MemoryFile(), "\"Shortcut fixture\",\"\",\"150\",\"150\",\"320\",\"220\"\r\n");
    // The file asks for the fixture to be at 150 with width 320. The item stays disabled, so
    // Ctrl+1 must load nothing, and the fixture must keep 100 and 300.
    PressKey('1', {VK_CONTROL});
    // The fixture runs in its own process, so a move would reach it asynchronously. This waits for
    // its queue before the rectangle is read.
    testing_support::WaitUntilHandled(fixture.window()); // anything queued to it has been handled
    const RECT r = WindowRectOf(fixture.window());
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.right - r.left, 300);

    // F5 refreshes: a removed row comes back.
    const int row = testing_support::FindRow(*form, L"Shortcut fixture");
    ASSERT_GE(row, 0);
    testing_support::SelectRows(*form, {row});
    // Removes the selected row directly. F5 then lists every window again, so the row comes back.
    form->Removefromlist1Click();
    EXPECT_LT(testing_support::FindRow(*form, L"Shortcut fixture"), 0);
    PressKey(VK_F5);
    EXPECT_GE(testing_support::FindRow(*form, L"Shortcut fixture"), 0);
}

TEST(Menus, ShowEachShortcutAsItsKeysRead) {
    struct Case {
        BYTE flags;
        WORD key;
        const wchar_t* text;
    };
    // Each accelerator flag adds its modifier ahead of the key name. Ctrl comes before Shift, and
    // function keys are written by their number.
    const Case cases[] = {{FCONTROL, 'O', L"Ctrl+O"},
                          {FCONTROL, '0', L"Ctrl+0"},
                          {0, VK_F1, L"F1"},
                          {0, VK_F12, L"F12"},
                          {FCONTROL | FSHIFT, 'S', L"Ctrl+Shift+S"},
                          {FALT, 'X', L"Alt+X"}};
    for (const Case& c : cases)
        EXPECT_EQ(ui::ShortcutText(c.flags, c.key), c.text);
}

TEST(MainWindow, TabVisitsTheFieldsThenApply) {
    auto form = testing_support::CreateTestForm(true);
    // Focus starts in the list. Tab then reaches the four field edits in order, then Apply.
    FocusControl(form->hwnd(), form->ListView1().hwnd());
    const HWND order[] = {form->SpinEdit1().edit(), form->SpinEdit2().edit(),
                          form->SpinEdit3().edit(), form->SpinEdit4().edit(), form->Button1()};
    for (HWND expected : order) {
        PressKey(VK_TAB);
        EXPECT_EQ(::GetFocus(), expected);
    }
    // Shift+Tab from Apply goes back to the last field.
    PressKey(VK_TAB, {VK_SHIFT});
    EXPECT_EQ(::GetFocus(), form->SpinEdit4().edit());

    // Typing after Tab replaces the field's text instead of adding to it.
    FocusControl(form->hwnd(), form->SpinEdit1().edit());
    // Tabbing into SpinEdit2 selects its whole text, so the typed "7" replaces the text rather
    // than being added to it.
    PressKey(VK_TAB);
    testing_support::TypeText(L"7");
    EXPECT_EQ(ui::GetText(form->SpinEdit2().edit()), L"7");
}

TEST(MainWindow, EnterOnApplyPlacesTheSelectedWindow) {
    FixtureProcess fixture(FixtureAt(L"Enter fixture", 100, 100, 300, 200));
    auto form = testing_support::CreateTestForm(true);
    const int row = testing_support::FindRow(*form, L"Enter fixture");
    ASSERT_GE(row, 0);
    testing_support::SelectRows(*form, {row});
    // Acts as a click after the selection: the fields are filled from the row first, and the
    // values set next then overwrite them.
    form->ListView1Click();
    form->SpinEdit1().setValue(140);
    form->SpinEdit2().setValue(120);
    form->SpinEdit3().setValue(333);
    form->SpinEdit4().setValue(222);
    FocusControl(form->hwnd(), form->Button1());
    // Enter on the focused Apply button presses it. The fixture moves in its own process, so its
    // rectangle is polled until it matches 140,120 with size 333x222.
    PressKey(VK_RETURN);
    EXPECT_TRUE(WaitUntil([&] {
        const RECT r = WindowRectOf(fixture.window());
        return r.left == 140 && r.top == 120 && r.right - r.left == 333 && r.bottom - r.top == 222;
    }));
}

TEST(MainWindow, TheArrowsAndTheUpKeyStepAField) {
    // The mouse is kept off the arrows: Wine's arrows that saw it come in step once more after
    // each key, a while later.
    INPUT away{};
    // Absolute coordinates with dx and dy left at zero put the pointer at the screen's top-left
    // corner, away from the form.
    away.type = INPUT_MOUSE;
    away.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    ::SendInput(1, &away, sizeof(away));
    auto form = testing_support::CreateTestForm(true);
    // The value goes 400, then Up gives 401, then Down twice gives 399; each key steps by one.
    form->SpinEdit3().setValue(400);
    FocusControl(form->hwnd(), form->SpinEdit3().edit());
    PressKey(VK_UP);
    EXPECT_EQ(ui::GetText(form->SpinEdit3().edit()), L"401");
    PressKey(VK_DOWN);
    PressKey(VK_DOWN);
    EXPECT_EQ(ui::GetText(form->SpinEdit3().edit()), L"399");

    // The caret stays where it was, counted from the end, however long the number grows.
    form->SpinEdit3().setValue(99);
    // Worked example: 99 with the caret at its end, 0 from the end. Up gives 100 with the caret
    // still at the end, and typing 5 gives 1005. Left puts the caret 1 from the end. Down gives
    // 1004 with the caret still before its last digit, so typing 7 gives 10074.
    PressKey(VK_END);
    PressKey(VK_UP);
    testing_support::TypeText(L"5");
    EXPECT_EQ(ui::GetText(form->SpinEdit3().edit()), L"1005");
    PressKey(VK_LEFT);
    PressKey(VK_DOWN);
    testing_support::TypeText(L"7");
    EXPECT_EQ(ui::GetText(form->SpinEdit3().edit()), L"10074");
    form->SpinEdit3().setValue(399);

    // A click on the upper arrow.
    HWND arrows = form->SpinEdit3().upDown();
    RECT r;
    ::GetClientRect(arrows, &r);
    // A point in the upper quarter of the up-down control hits its upper arrow, and one in the
    // lower quarter hits the lower arrow. So 399 becomes 400, then 399 again.
    ClickIn(arrows, {r.right / 2, r.bottom / 4});
    EXPECT_EQ(ui::GetText(form->SpinEdit3().edit()), L"400");
    ClickIn(arrows, {r.right / 2, r.bottom * 3 / 4});
    EXPECT_EQ(ui::GetText(form->SpinEdit3().edit()), L"399");
}

TEST(MainWindow, MovingTheSelectionWithTheKeyboardFillsTheFields) {
    FixtureProcess first(FixtureAt(L"Keyboard fixture A", 60, 70, 310, 210));
    FixtureProcess second(FixtureAt(L"Keyboard fixture B", 90, 80, 330, 230));
    auto form = testing_support::CreateTestForm(true);
    const int row = testing_support::FindRow(*form, L"Keyboard fixture B");
    ASSERT_GE(row, 0);
    // B's row needs a row after it, or Down would have nowhere to go.
    ASSERT_LT(row + 1, form->ListView1().itemCount());
    FocusControl(form->hwnd(), form->ListView1().hwnd());
    // Exactly one row is selected, and ListView1Click fills the fields from B first. Matching the
    // next row's numbers afterwards then shows that Down refilled them.
    form->ListView1().clearSelection();
    form->ListView1().selectAndFocus(row);
    form->ListView1Click();
    PressKey(VK_DOWN);
    ASSERT_EQ(form->SelectedRow(), row + 1);
    inventory::WindowGeometry expected;
    ASSERT_TRUE(inventory::PozisyonHesaplaV2(form->desktop(), expected, form->RowHandle(row + 1),
                                             win32::U16(form->RowTitle(row + 1))));
    EXPECT_EQ(form->SpinEdit1().value(), expected.Left);
    EXPECT_EQ(form->SpinEdit2().value(), expected.Top);
    EXPECT_EQ(form->SpinEdit3().value(), expected.Width);
    EXPECT_EQ(form->SpinEdit4().value(), expected.Height);
}

// A point on a row's title, in the list's client area, with the row scrolled into view.
POINT RowPoint(app::TAppFormTestView& form, int row) {
    HWND list = form.ListView1().hwnd();
    // With FALSE, the whole row is scrolled into view, so the label rectangle read next lies
    // inside the client area.
    ListView_EnsureVisible(list, row, FALSE);
    RECT r{};
    ListView_GetItemRect(list, row, &r, LVIR_LABEL);
    // The point is 10 pixels in from the label's left edge, halfway down the row.
    return {r.left + 10, (r.top + r.bottom) / 2};
}

// Compares the four fields in the order left, top, width, height.
void ExpectFields(app::TAppFormTestView& form, int left, int top, int width, int height) {
    EXPECT_EQ(form.SpinEdit1().value(), left);
    EXPECT_EQ(form.SpinEdit2().value(), top);
    EXPECT_EQ(form.SpinEdit3().value(), width);
    EXPECT_EQ(form.SpinEdit4().value(), height);
}

// The user fills the fields from one of two windows of the same title and types new numbers;
// another window of that title opens and F5 refreshes the list before "Apply": the window that
// was picked moves, and the other one stays where it is.
TEST(MainWindow, ARefreshBeforeApplyKeepsTheWindowThatWasPicked) {
    FixtureProcess picked(FixtureAt(L"PW twin", 100, 100, 300, 200));
    auto form = testing_support::CreateTestForm(true);
    const int row = testing_support::FindRow(*form, L"PW twin");
    ASSERT_GE(row, 0);
    FocusControl(form->hwnd(), form->ListView1().hwnd());
    ClickIn(form->ListView1().hwnd(), RowPoint(*form, row));
    // The real click filled the fields from the picked window; 100 is its left.
    ASSERT_EQ(form->SpinEdit1().value(), 100);
    // Each Tab moves to the next field and selects its text, so the values land in left, top,
    // width and height in turn.
    for (const wchar_t* value : {L"150", L"160", L"320", L"240"}) {
        PressKey(VK_TAB);
        testing_support::TypeText(value);
    }

    // A second window with the same title opens before the refresh. Only its handle tells it apart
    // from the picked one.
    FixtureProcess twin(FixtureAt(L"PW twin", 500, 400, 300, 200));
    FocusControl(form->hwnd(), form->ListView1().hwnd());
    PressKey(VK_F5);
    // After F5, the selected row must still hold the picked window's handle, not just the same
    // title.
    ASSERT_EQ(form->RowHandle(form->SelectedRow()), inventory::ToHandle(picked.window()));
    testing_support::ClickCentre(form->Button1());
    // Apply uses the typed numbers on the picked window, and the twin stays at 500,400.
    EXPECT_TRUE(testing_support::IsAt(picked.window(), 150, 160, 320, 240));
    EXPECT_TRUE(testing_support::IsAt(twin.window(), 500, 400, 300, 200));
}

// Whatever moves the selection to another window (a right click, a refresh after the selected
// window closed), the fields show that window's geometry: "Apply" and the locks never get one
// window's numbers for another.
TEST(MainWindow, TheFieldsFollowTheSelectionToAnotherWindowHoweverItGetsThere) {
    FixtureProcess first(FixtureAt(L"PW follow A", 60, 70, 310, 210));
    // The second fixture is held in a unique_ptr, so reset() ends its process partway through the
    // test.
    auto second = std::make_unique<FixtureProcess>(FixtureAt(L"PW follow B", 90, 80, 330, 230));
    auto form = testing_support::CreateTestForm(true);
    FocusControl(form->hwnd(), form->ListView1().hwnd());
    ClickIn(form->ListView1().hwnd(),
            RowPoint(*form, testing_support::FindRow(*form, L"PW follow A")));
    ExpectFields(*form, 60, 70, 310, 210);

    {
        // The dismisser is scoped to the right click, so the context menu it opens is closed
        // before the selection is checked.
        testing_support::MenuDismisser menu;
        testing_support::RightClickIn(
            form->ListView1().hwnd(),
            RowPoint(*form, testing_support::FindRow(*form, L"PW follow B")));
    }
    ASSERT_GE(form->SelectedRow(), 0);
    EXPECT_EQ(form->RowTitle(form->SelectedRow()), L"PW follow B");
    ExpectFields(*form, 90, 80, 330, 230);

    // B closes, and F5 moves the selection to some other row. The fields must then show that row's
    // geometry, computed the same way.
    second.reset();
    FocusControl(form->hwnd(), form->ListView1().hwnd());
    PressKey(VK_F5);
    const int row = form->SelectedRow();
    ASSERT_GE(row, 0);
    inventory::WindowGeometry expected;
    ASSERT_TRUE(inventory::PozisyonHesaplaV2(form->desktop(), expected, form->RowHandle(row),
                                             win32::U16(form->RowTitle(row))));
    ExpectFields(*form, expected.Left, expected.Top, expected.Width, expected.Height);
}

// A refresh follows the selection itself and leaves no second follow queued behind it, which
// would look the window up again (and beep again for a window that cannot be found).
TEST(MainWindow, ARefreshFollowsTheSelectionOnce) {
    FixtureProcess first(FixtureAt(L"PW once A", 60, 70, 310, 210));
    auto second = std::make_unique<FixtureProcess>(FixtureAt(L"PW once B", 90, 80, 330, 230));
    auto form = testing_support::CreateTestForm(true);
    FocusControl(form->hwnd(), form->ListView1().hwnd());
    ClickIn(form->ListView1().hwnd(),
            RowPoint(*form, testing_support::FindRow(*form, L"PW once B")));
    ExpectFields(*form, 90, 80, 330, 230);

    second.reset();
    // Waits until the window is really gone, so the refresh cannot list it again.
    ASSERT_TRUE(WaitUntil([&] { return ::FindWindowW(nullptr, L"PW once B") == nullptr; }));
    // The refresh is called directly; it must follow the new selection itself.
    form->ButtonRefreshClick();
    const int row = form->SelectedRow();
    ASSERT_GE(row, 0);
    EXPECT_NE(form->RowTitle(row), L"PW once B");
    MSG queued{};
    // PM_NOREMOVE only looks, leaving the queue as it is. Finding a ListSelectionMoved message for
    // the form would mean a second follow is still to come.
    EXPECT_FALSE(::PeekMessageW(&queued, form->hwnd(), ids::ListSelectionMoved,
                                ids::ListSelectionMoved, PM_NOREMOVE))
        << "a second follow is queued";
    inventory::WindowGeometry expected;
    ASSERT_TRUE(inventory::PozisyonHesaplaV2(form->desktop(), expected, form->RowHandle(row),
                                             win32::U16(form->RowTitle(row))));
    ExpectFields(*form, expected.Left, expected.Top, expected.Width, expected.Height);
}

// Two windows of one program in two processes, as two documents of an editor can be: "End Task"
// on one row ends that window's process only, and the other document's process keeps running.
TEST(MainWindow, EndTaskEndsOnlyTheProcessOfThePickedWindow) {
    FixtureProcess picked(FixtureAt(L"PW end picked", 60, 70, 310, 210));
    FixtureProcess other(FixtureAt(L"PW end other", 90, 80, 330, 230));
    auto form = testing_support::CreateTestForm(true);
    const int row = testing_support::FindRow(*form, L"PW end picked");
    const int otherRow = testing_support::FindRow(*form, L"PW end other");
    ASSERT_GE(row, 0);
    ASSERT_GE(otherRow, 0);
    // Equal filenames make the rows name one program, so ending by program name would end both
    // processes.
    ASSERT_EQ(form->Rows()[row].filename, form->Rows()[otherRow].filename)
        << "both rows name one program";
    // Opens the row's context menu at its label and chooses "End Task".
    ASSERT_TRUE(testing_support::ChooseContextMenuItem(form->ListView1().hwnd(),
                                                       RowPoint(*form, row), ids::EndTask1));
    EXPECT_TRUE(WaitUntil([&] { return !picked.process().running(); }, 20000))
        << "the picked window's process still runs";
    // Once taskkill has finished, nothing more can end: the other process must still run.
    EXPECT_TRUE(
        WaitUntil([] { return !testing_support::ProcessNamedRuns(L"taskkill.exe"); }, 20000));
    EXPECT_TRUE(other.process().running()) << "End Task ended another process of the program";
    EXPECT_NE(::FindWindowW(nullptr, L"PW end other"), nullptr);
}

TEST(MainWindow, ShiftF10AndTheMenuKeyOpenTheContextMenu) {
    auto form = testing_support::CreateTestForm(true);
    // Each pass builds a fresh watch, which clears the shared flag, so the second pass cannot pass
    // on the first pass's menu.
    for (bool menuKey : {false, true}) {
        FocusControl(form->hwnd(), form->ListView1().hwnd());
        MenuWatch watch;
        if (menuKey)
            PressKey(VK_APPS);
        else
            PressKey(VK_F10, {VK_SHIFT});
        // The wait's result is ignored; the expectation below reads the flag after up to 2
        // seconds.
        WaitUntil([] { return MenuWatch::opened(); }, 2000);
        EXPECT_TRUE(MenuWatch::opened()) << (menuKey ? "Menu key" : "Shift+F10");
    }
}

TEST(MainWindow, EscClosesThePresetPicker) {
    auto form = testing_support::CreateTestForm(true);
    // The preset picker is found by its class name, and its first preset is focused, so Esc
    // reaches the picker and not the main window.
    form->Button2Click();
    HWND picker = ::FindWindowW(placement::TFormSelectDimension::kClassName, nullptr);
    ASSERT_NE(picker, nullptr);
    FocusControl(picker, ::GetDlgItem(picker, placement::TFormSelectDimension::kFirstPresetId));
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(picker); }, 2000));
}

TEST(MainWindow, ThePresetPickerStaysWholeOnTheScreen) {
    auto form = testing_support::CreateTestForm(true);
    const RECT area = ui::WorkAreaOf(form->hwnd());
    ::SetCursorPos(area.right - 5, area.bottom - 5);
    form->Button2Click();
    HWND picker = ::FindWindowW(placement::TFormSelectDimension::kClassName, nullptr);
    ASSERT_NE(picker, nullptr);
    const RECT r = WindowRectOf(picker);
    EXPECT_LE(r.right, area.right);
    EXPECT_LE(r.bottom, area.bottom);
    EXPECT_GE(r.left, area.left);
    ::DestroyWindow(picker);
}

TEST(MainWindow, AMinimumSizeKeepsTheControlsApart) {
    auto form = CreateForm();
    ::SetWindowPos(form->hwnd(), nullptr, 0, 0, 50, 50, SWP_NOZORDER | SWP_NOMOVE);
    const RECT height = WindowRectOf(form->SpinEdit4().edit());
    const RECT preset = WindowRectOf(form->Button2());
    const RECT apply = WindowRectOf(form->Button1());
    EXPECT_LE(height.right, preset.left);
    EXPECT_LE(preset.right, apply.left);
    RECT client;
    ::GetClientRect(form->hwnd(), &client);
    POINT corner{apply.right, apply.bottom};
    ::ScreenToClient(form->hwnd(), &corner);
    EXPECT_LE(corner.x, client.right);

    // Made large again, "Apply" follows the right edge and the list takes the room. (Whether
    // every control is drawn whole there is for a person to see in the picture: Wine prints
    // some controls otherwise than it draws them, so pixels cannot be compared.)
    ::SetWindowPos(form->hwnd(), HWND_TOP, 40, 40, 1000, 600, SWP_SHOWWINDOW);
    ::GetClientRect(form->hwnd(), &client);
    const RECT applyAfter = WindowRectOf(form->Button1());
    POINT applyRight{applyAfter.right, applyAfter.bottom};
    ::ScreenToClient(form->hwnd(), &applyRight);
    // Apply keeps a margin of 8 pixels at 96 DPI on the right; at 144 DPI the margin is 12.
    EXPECT_EQ(applyRight.x, client.right - ::MulDiv(8, static_cast<int>(form->dpi()), 96));
    const RECT list = WindowRectOf(form->ListView1().hwnd());
    // The list fills the whole client width.
    EXPECT_EQ(list.right - list.left, client.right);
    ::UpdateWindow(form->hwnd());
    testing_support::SaveScreenshotPng(form->hwnd(),
                                       testing_support::ScreenshotPath(L"main_window_enlarged"));
}

TEST(MainWindow, RescalesOnDpiChange) {
    // The fixture makes sure more than one window is listed, so a row other than the first can be
    // selected.
    FixtureProcess fixture(FixtureAt(L"PW listed at any DPI", 30, 30, 300, 200));
    auto form = testing_support::CreateTestForm(true); // listed, the first row selected
    const int rowsBefore = form->ListView1().itemCount();
    ASSERT_GT(rowsBefore, 1);
    // The user has selected another row than the first.
    testing_support::SelectRows(*form, {rowsBefore - 1});
    const std::wstring selectedBefore = form->RowTitle(rowsBefore - 1);
    // At twice the DPI, the expected sizes double. Column 0 must be 400 and Apply 184 wide at 192
    // DPI, and the window takes the suggested 1200 width.
    const UINT dpi = form->dpi() * 2;
    RECT suggested{10, 10, 1210, 760};
    ::SendMessageW(form->hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                   reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(form->dpi(), dpi);
    EXPECT_EQ(form->ListView1().columnWidth(0), ::MulDiv(200, static_cast<int>(dpi), 96));
    const RECT after = WindowRectOf(form->Button1());
    EXPECT_EQ(after.right - after.left, ::MulDiv(92, static_cast<int>(dpi), 96));
    const RECT window = WindowRectOf(form->hwnd());
    EXPECT_EQ(window.right - window.left, suggested.right - suggested.left);
    // The buttons' pictures are made again at the new size.
    for (HWND button : {form->Button1(), form->Button2()}) {
        const auto icon =
            reinterpret_cast<HICON>(::SendMessageW(button, BM_GETIMAGE, IMAGE_ICON, 0));
        EXPECT_EQ(testing_support::IconWidth(icon), ::MulDiv(16, static_cast<int>(dpi), 96));
    }
    // And so are the list's, with the rows and the selection kept.
    const auto images = ListView_GetImageList(form->ListView1().hwnd(), LVSIL_SMALL);
    int imageWidth = 0, imageHeight = 0;
    ASSERT_TRUE(ImageList_GetIconSize(images, &imageWidth, &imageHeight));
    EXPECT_EQ(imageWidth, ::MulDiv(16, static_cast<int>(dpi), 96));
    EXPECT_EQ(form->ListView1().itemCount(), rowsBefore);
    // The selection is checked by title, and exactly one row must remain selected.
    const std::vector<int> selectedAfter = form->ListView1().selectedItems();
    ASSERT_EQ(selectedAfter.size(), 1u);
    EXPECT_EQ(form->RowTitle(selectedAfter[0]), selectedBefore);
    // And so are the menus' pictures.
    MENUITEMINFOW exit{};
    exit.cbSize = sizeof(exit);
    // MIIM_BITMAP fetches the item's hbmpItem; GetObjectW then reads that bitmap's width.
    exit.fMask = MIIM_BITMAP;
    ASSERT_TRUE(::GetMenuItemInfoW(form->MainMenu(), ids::Exit1, FALSE, &exit));
    BITMAP exitPicture{};
    ASSERT_NE(::GetObjectW(exit.hbmpItem, sizeof(exitPicture), &exitPicture), 0);
    EXPECT_EQ(exitPicture.bmWidth, ::MulDiv(16, static_cast<int>(dpi), 96));

    // At every scale each field's caption fits its label whole, in whatever font stands in.
    for (const UINT scaled : {120u, 144u, 192u, 96u}) {
        RECT at{10, 10, 10 + ::MulDiv(700, static_cast<int>(scaled), 96),
                10 + ::MulDiv(450, static_cast<int>(scaled), 96)};
        ::SendMessageW(form->hwnd(), WM_DPICHANGED, MAKEWPARAM(scaled, scaled),
                       reinterpret_cast<LPARAM>(&at));
        for (int i = 0; i < 4; ++i) {
            // This relies on the four label ids being consecutive, starting at Label1.
            HWND label = ::GetDlgItem(form->hwnd(), ids::Label1 + i);
            ASSERT_NE(label, nullptr);
            const std::wstring caption = ui::GetText(label);
            win32::WindowDc dc(label);
            // The caption is measured in the label's own font, and the DC's old font is put back
            // before the DC goes.
            const HGDIOBJ previous = ::SelectObject(
                dc.get(), reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0)));
            SIZE text{};
            ::GetTextExtentPoint32W(dc.get(), caption.c_str(), static_cast<int>(caption.size()),
                                    &text);
            ::SelectObject(dc.get(), previous);
            RECT client{};
            ::GetClientRect(label, &client);
            EXPECT_LE(text.cx, client.right)
                << "\"" << win32::NarrowForLog(caption) << "\" at " << scaled;
        }
    }
}

TEST(MainWindow, MinimisesToTheTrayWhenAskedAndComesBackOnAClick) {
    auto form = CreateForm();
    // Unchecked: a plain minimise, no tray icon.
    ::ShowWindow(form->hwnd(), SW_MINIMIZE);
    // While the option is unchecked, a minimised window stays visible, iconic, in the usual way.
    EXPECT_TRUE(::IsWindowVisible(form->hwnd()));
    EXPECT_FALSE(form->TrayIcon1().visible());
    ::ShowWindow(form->hwnd(), SW_RESTORE);

    ::SendMessageW(form->hwnd(), WM_COMMAND, MAKEWPARAM(ids::MinimizetoSystemTray1, 0), 0);
    EXPECT_TRUE(ui::IsMenuChecked(form->MainMenu(), ids::MinimizetoSystemTray1));
    ::ShowWindow(form->hwnd(), SW_MINIMIZE);
    EXPECT_FALSE(::IsWindowVisible(form->hwnd()));
    EXPECT_TRUE(form->TrayIcon1().visible());
    EXPECT_EQ(form->TrayIcon1().hint(), L"ZELTANA - Panewright");

    // A click on the tray icon shows and restores the window, then takes the icon away.
    form->TrayIcon1Click();
    EXPECT_TRUE(::IsWindowVisible(form->hwnd()));
    EXPECT_FALSE(::IsIconic(form->hwnd()));
    EXPECT_FALSE(form->TrayIcon1().visible());
}

TEST(MainWindow, ExitAndTheCloseBoxEndTheWindow) {
    // Two ways are tested. The Exit command is sent with notification code 1, as an accelerator
    // sends it; the other is WM_CLOSE. Either must destroy the window, after which hwnd() reads
    // null.
    for (UINT how : {0u, 1u}) {
        auto form = CreateForm();
        if (how == 0)
            ::SendMessageW(form->hwnd(), WM_COMMAND, MAKEWPARAM(ids::Exit1, 1), 0); // Ctrl+W
        else
            ::SendMessageW(form->hwnd(), WM_CLOSE, 0, 0);
        EXPECT_EQ(form->hwnd(), nullptr);
    }
}

TEST(MainWindow, NoTimerRunsWhileTheProgramWaitsForTheUser) {
    auto form = testing_support::CreateTestForm(true);
    // The checker's first tick is its last; the geometry pass runs once after the refresh.
    ASSERT_TRUE(testing_support::WaitUntil(
        [&] { return !form->TimerChecker().enabled() && !form->TimerGetProcessInfo().enabled(); },
        5000));
    // The predicate never holds, so this simply lets 300 ms pass, giving a late timer time to
    // start again.
    testing_support::WaitUntil([] { return false; }, 300);
    for (const ui::Timer* timer :
         {&form->TimerStart(), &form->TimerAutoStart(), &form->TimerChecker(),
          &form->TimerGetProcessInfo(), &form->TimerAutoRefresh(), &form->TimerLock()})
        EXPECT_FALSE(timer->enabled()) << timer->id();
    // No tick is pending for the window either.
    MSG message;
    // Looks for a waiting WM_TIMER without removing anything, so a tick already queued for the
    // form would also fail the test.
    EXPECT_FALSE(::PeekMessageW(&message, form->hwnd(), WM_TIMER, WM_TIMER, PM_NOREMOVE));
}

} // namespace
