// What the main window says after an action, the notifications of its tray icon while it is
// hidden, "Undo Last Move" and the fields that follow "Client area": the real main window driven
// with real input under Wine against fixture windows of other processes.
#include "support/app_form.h"
#include "support/harness.h"
#include "support/input.h"
#include "win32/text.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>

namespace {

using testing_support::ClickCentre;
using testing_support::CreateTestForm;
using testing_support::FixtureAt;
using testing_support::FixtureProcess;
using testing_support::FocusControl;
using testing_support::IsAt;
using testing_support::PressKey;
using testing_support::WaitUntil;

// Selects the fixture's row as a click on it does, after a refresh that lists it.
void SelectFixture(const testing_support::TestForm& form, const std::wstring& title) {
    // The refresh comes first so that the row index found next matches the current window list;
    // FindRow gives a negative index when the title is not listed, and the assert stops there.
    form->ButtonRefreshClick();
    const int row = testing_support::FindRow(*form, title);
    ASSERT_GE(row, 0) << "the fixture is not listed";
    testing_support::SelectRows(*form, {row});
    // The click handler runs after the rows are selected, so the fields it fills come from the
    // selected row: the second test reads the fixture's width 300 from SpinEdit3 straight after
    // this.
    form->ListView1Click();
}

// Polls through WaitUntil because the status text can change after the action returns; it gives
// false if the text never matches in time.
bool StatusSays(const testing_support::TestForm& form, const std::wstring& text) {
    return WaitUntil([&] { return form->StatusText() == text; });
}

TEST(StatusLine, ApplySaysWhatItDidAndCtrlZPutsTheWindowBackOnceButUndoesTypingInAField) {
    // Both windows keep clear of the main window, which is centred on the screen.
    FixtureProcess fixture(FixtureAt(L"PW status fixture", 0, 0, 240, 160));
    auto form = CreateTestForm(true);
    SelectFixture(form, L"PW status fixture");
    // The four fields hold left, top, width and height: 10, 20, 200 and 150 here are the same
    // numbers IsAt checks after Apply.
    form->SpinEdit1().setValue(10);
    form->SpinEdit2().setValue(20);
    form->SpinEdit3().setValue(200);
    form->SpinEdit4().setValue(150);
    ClickCentre(form->Button1());
    ASSERT_TRUE(WaitUntil([&] { return IsAt(fixture.window(), 10, 20, 200, 150); }))
        << "Apply did not place the fixture";
    EXPECT_TRUE(StatusSays(form, L"Applied to 1 window")) << form->StatusText();

    // In a field, Ctrl+Z undoes the typing there and leaves the windows alone.
    FocusControl(form->hwnd(), form->SpinEdit1().edit());
    ::SendMessageW(form->SpinEdit1().edit(), EM_SETSEL, 0, -1);
    // The whole text was selected just before, so typing "77" replaces "10" instead of being added
    // to it.
    testing_support::TypeText(L"77");
    ASSERT_EQ(form->SpinEdit1().value(), 77);
    // Afterwards the field is back at 10, the fixture is unmoved and the status still reads
    // "Applied to 1 window", which shows the key went to the edit control and not to the move
    // undo.
    PressKey('Z', {VK_CONTROL});
    EXPECT_EQ(form->SpinEdit1().value(), 10) << "Ctrl+Z did not undo the field's typing";
    EXPECT_TRUE(IsAt(fixture.window(), 10, 20, 200, 150)) << "the field's Ctrl+Z moved windows";
    EXPECT_EQ(form->StatusText(), L"Applied to 1 window");

    // Anywhere else in the window it puts the windows back, once.
    FocusControl(form->hwnd(), form->ListView1().hwnd());
    // With the focus on the list view, Ctrl+Z is outside any field, so it reaches the move undo,
    // which takes the fixture back to 0,0,240,160.
    PressKey('Z', {VK_CONTROL});
    EXPECT_TRUE(WaitUntil([&] { return IsAt(fixture.window(), 0, 0, 240, 160); }))
        << "Ctrl+Z did not put the fixture back";
    EXPECT_TRUE(StatusSays(form, L"Undid the last move: 1 window put back")) << form->StatusText();
    const int listed = testing_support::FindRow(*form, L"PW status fixture");
    ASSERT_GE(listed, 0);
    // The row's width is the text u"240", so the list must be updated by the undo itself and no
    // longer show the 200 that Apply set.
    EXPECT_TRUE(WaitUntil([&] { return form->Rows()[listed].width == u"240"; }))
        << "the list still shows the size before the undo";

    ::SetWindowPos(fixture.window(), nullptr, 30, 40, 240, 160, SWP_NOZORDER | SWP_NOACTIVATE);
    // The window was just moved to 30,40 by hand: an undo that still held the move would take it
    // back to 0,0, which the last check would catch.
    FocusControl(form->hwnd(), form->ListView1().hwnd());
    PressKey('Z', {VK_CONTROL});
    EXPECT_TRUE(StatusSays(form, L"Nothing to undo")) << form->StatusText();
    EXPECT_TRUE(IsAt(fixture.window(), 30, 40, 240, 160)) << "a second undo moved the window";
}

TEST(StatusLine, TickingClientAreaFillsTheFieldsWithTheSizeInItsNewMeaning) {
    FixtureProcess fixture(FixtureAt(L"PW client fixture", 0, 0, 300, 200));
    auto form = CreateTestForm(true);
    SelectFixture(form, L"PW client fixture");
    // Straight after selection the fields hold the frame size, 300 wide.
    ASSERT_EQ(form->SpinEdit3().value(), 300);
    RECT client{};
    ASSERT_TRUE(::GetClientRect(fixture.window(), &client));
    // GetClientRect's right edge is the client width; if it were also 300, both meanings would
    // give the same numbers and the steps below would prove nothing.
    ASSERT_NE(client.right, 300) << "the fixture has no frame to tell the meanings apart";

    struct Step {
        const char* name;
        int width, height;
    };
    const Step steps[] = {{"ticked: the client area", client.right, client.bottom},
                          {"cleared: the frame", 300, 200}};
    // Each pass clicks the box once, so the first pass ticks it and the second clears it, in the
    // order of the steps.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ClickCentre(form->CheckBoxClientArea());
        EXPECT_TRUE(WaitUntil([&] {
            return form->SpinEdit3().value() == step.width &&
                   form->SpinEdit4().value() == step.height;
        })) << form->SpinEdit3().value()
            << " x " << form->SpinEdit4().value();
    }
    // "Apply" without typing leaves the window as it was.
    ClickCentre(form->CheckBoxClientArea());
    // The click before this ticks the box again, so Apply runs with the fields holding the client
    // size in its client meaning; the frame staying 0,0,300,200 shows that size maps back to the
    // same window.
    ClickCentre(form->Button1());
    EXPECT_TRUE(IsAt(fixture.window(), 0, 0, 300, 200));
}

TEST(TrayNotice, AHiddenWindowTellsAHotkeysWorkQuietlyAndItsUndoKeyPutsTheWindowBack) {
    // The settings give preset 4 a size of 500 by 300 and a hotkey, set a hotkey for the undo, and
    // turn on minimising to the tray, which is why minimising hides the window.
    auto form = CreateTestForm(true, "[Settings]\r\nMinimizeToSystemTray=ON\r\n"
                                     "HotkeyPreset4=Ctrl+Alt+4\r\nSize4Width=500\r\n"
                                     "Size4Height=300\r\nHotkeyUndoLastMove=Ctrl+Alt+U\r\n");
    ::ShowWindow(form->hwnd(), SW_MINIMIZE);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(form->hwnd()); }))
        << "the window did not go to the tray";
    FixtureProcess fixture(FixtureAt(L"PW tray fixture", 60, 70, 300, 200));
    // The click brings the fixture to the front, so it is the foreground window the preset hotkey
    // then sizes.
    ClickCentre(fixture.window());
    ASSERT_TRUE(WaitUntil([&] { return ::GetForegroundWindow() == fixture.window(); }))
        << "the fixture never came to the front";

    PressKey('4', {VK_CONTROL, VK_MENU});
    // Only the size changes: the window stays at 60,70 and becomes 500 by 300.
    ASSERT_TRUE(WaitUntil([&] { return IsAt(fixture.window(), 60, 70, 500, 300); }))
        << "the hotkey did not size the fixture";
    EXPECT_TRUE(WaitUntil([&] {
        return form->TrayIcon1().lastNotice() == L"Preset 4 applied to PW tray fixture";
    })) << "no notification: \""
        << win32::NarrowForLog(form->TrayIcon1().lastNotice()) << "\"";
    // The notice must come without activating anything: the fixture keeps the front and the main
    // window stays hidden.
    EXPECT_EQ(::GetForegroundWindow(), fixture.window()) << "the notification took the front";
    EXPECT_FALSE(::IsWindowVisible(form->hwnd())) << "the main window showed itself";

    PressKey('U', {VK_CONTROL, VK_MENU});
    EXPECT_TRUE(WaitUntil([&] { return IsAt(fixture.window(), 60, 70, 300, 200); }))
        << "the undo key did not put the fixture back";
    EXPECT_TRUE(WaitUntil([&] {
        return form->TrayIcon1().lastNotice() == L"Undid the last move: 1 window put back";
    })) << win32::NarrowForLog(form->TrayIcon1().lastNotice());
    EXPECT_EQ(::GetForegroundWindow(), fixture.window());
    // The hidden window's status line gets the same text as the tray notice.
    EXPECT_EQ(form->StatusText(), L"Undid the last move: 1 window put back");
}

} // namespace
