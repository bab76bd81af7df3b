// Global hotkeys and "Hotkeys..." in the real main window, driven with
// real input under Wine against fixture windows of other processes.
#include "app/main_window_ids.h"
#include "hotkeys/hotkey_commands.h"
#include "hotkeys/hotkeys_form.h"
#include "support/app_form.h"
#include "support/harness.h"
#include "support/input.h"
#include "support/modal.h"
#include "support/screenshot.h"
#include "win32/text.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <functional>

namespace {

using testing_support::ClickCentre;
using testing_support::CreateTestForm;
using testing_support::FixtureAt;
using testing_support::FixtureOptions;
using testing_support::FixtureProcess;
using testing_support::IsAt;
using testing_support::ModalWatcher;
using testing_support::PressKey;
using testing_support::ReadFileBytes;
using testing_support::WaitUntil;

// Brings the fixture to the front as the user does: a click on it.
bool BringToFront(HWND window) {
    ClickCentre(window);
    return WaitUntil([&] { return ::GetForegroundWindow() == window; }, 5000);
}

TEST(Hotkeys, APresetKeySizesTheWindowInFrontAndKeepsItsPlace) {
    auto form = CreateTestForm(true, "[Settings]\r\nHotkeyPreset4=Ctrl+Alt+4\r\n"
                                     "Size4Width=500\r\nSize4Height=300\r\n");
    FixtureProcess fixture(FixtureAt(L"PW hotkey fixture", 60, 70, 300, 200));
    ASSERT_TRUE(BringToFront(fixture.window())) << "the fixture never came to the front";
    PressKey('4', {VK_CONTROL, VK_MENU});
    EXPECT_TRUE(WaitUntil([&] { return IsAt(fixture.window(), 60, 70, 500, 300); }, 5000))
        << "the hotkey did not size the fixture in front";
    // A key of no action does nothing to it.
    PressKey('5', {VK_CONTROL, VK_MENU});
    EXPECT_TRUE(IsAt(fixture.window(), 60, 70, 500, 300));
}

TEST(Hotkeys, AKeyAnotherProgramHoldsIsReportedByNameAtStart) {
    FixtureOptions options = FixtureAt(L"PW holds a hotkey", 20, 20, 200, 150);
    options.holdHotkey = true;
    FixtureProcess holder(options);
    ModalWatcher watcher([](HWND dialog) { ModalWatcher::PressId(dialog, IDOK); });
    auto form = CreateTestForm(true, "[Settings]\r\nHotkeyPreset1=Ctrl+Alt+F12\r\n"
                                     "HotkeyPreset2=Ctrl+Alt+F11\r\n");
    ASSERT_TRUE(WaitUntil([&] { return watcher.seen(); }, 5000)) << "nothing was reported";
    bool named = false;
    for (const std::wstring& text : watcher.texts())
        named = named || (text.find(L"Ctrl+Alt+F12 (Preset 1") != std::wstring::npos &&
                          text.find(L"F11") == std::wstring::npos);
    EXPECT_TRUE(named) << "the held key is not named, or a free one is";
}

// The Hotkeys window, or nullptr while none shows.
HWND HotkeysWindow() {
    return ::FindWindowW(hotkeys::HotkeysForm::kClassName, nullptr);
}

void DestroyHotkeysWindow() {
    if (HWND window = HotkeysWindow())
        ::DestroyWindow(window);
}

HWND KeyField(HWND window, int row) {
    return ::GetDlgItem(window, hotkeys::HotkeysForm::kFirstKeyId + row);
}

// Opens "Hotkeys..." from its menu item and runs `act` once inside its loop, when its first
// field has the keyboard; true once `act` has run and the window has closed. A window that
// never gets that far is closed at the deadline.
bool WithTheHotkeysWindow(app::TAppFormTestView& form,
                          const std::function<void(HWND window)>& act) {
    bool acted = false;
    testing_support::ModalDeadline deadline(
        [&] {
            HWND window = HotkeysWindow();
            if (window == nullptr || acted || ::GetFocus() != KeyField(window, 0))
                return;
            acted = true;
            act(window);
        },
        DestroyHotkeysWindow);
    return testing_support::ChooseMenuItem(form.hwnd(), app::ids::Hotkeys1) &&
           WaitUntil([&] { return acted && HotkeysWindow() == nullptr; }, 15000) &&
           !deadline.expired();
}

TEST(Hotkeys, TheHotkeysWindowTakesAKeyFromTheKeyboardAndKeepsIt) {
    auto form = CreateTestForm(true, "[Settings]\r\nSize2Width=420\r\nSize2Height=260\r\n");
    ModalWatcher watcher([](HWND dialog) { ModalWatcher::PressId(dialog, IDOK); });
    // Opened from its menu item; Tab and Shift+Tab walk the fields, each takes the keys pressed
    // in it, Enter keeps them all.
    int step = 0;
    testing_support::ModalDeadline deadline(
        [&] {
            HWND window = HotkeysWindow();
            if (window == nullptr)
                return;
            const HWND focus = ::GetFocus();
            if (step == 0 && focus == KeyField(window, 0)) {
                testing_support::SaveScreenshotPng(window,
                                                   testing_support::ScreenshotPath(L"hotkeys"));
                PressKey(VK_TAB);
                step = 1;
            } else if (step == 1 && focus == KeyField(window, 1)) {
                PressKey(VK_F9, {VK_CONTROL, VK_SHIFT});
                PressKey(VK_TAB, {VK_SHIFT});
                step = 2;
            } else if (step == 2 && focus == KeyField(window, 0)) {
                PressKey(VK_F8, {VK_CONTROL, VK_SHIFT});
                PressKey(VK_RETURN);
                step = 3;
            }
        },
        DestroyHotkeysWindow);
    ASSERT_TRUE(testing_support::ChooseMenuItem(form->hwnd(), app::ids::Hotkeys1))
        << "no Hotkeys... item in the menu bar";
    ASSERT_TRUE(WaitUntil([&] { return step == 3 && HotkeysWindow() == nullptr; }, 15000))
        << "the Hotkeys window did not walk its fields and close on Enter (step " << step << ")";
    EXPECT_FALSE(deadline.expired());
    const std::string ini = ReadFileBytes(form.folder() + L"settings.ini");
    EXPECT_NE(ini.find("HotkeyPreset1=Ctrl+Shift+F8"), std::string::npos) << ini;
    EXPECT_NE(ini.find("HotkeyPreset2=Ctrl+Shift+F9"), std::string::npos) << ini;

    // The key works at once, on whatever window is in front.
    FixtureProcess fixture(FixtureAt(L"PW hotkey fixture 2", 40, 50, 300, 200));
    ASSERT_TRUE(BringToFront(fixture.window())) << "the fixture never came to the front";
    PressKey(VK_F9, {VK_CONTROL, VK_SHIFT});
    EXPECT_TRUE(WaitUntil([&] { return IsAt(fixture.window(), 40, 50, 420, 260); }, 5000))
        << "the key assigned in the window did not size the window in front";

    // Esc closes it without keeping anything: the cleared field stays assigned.
    ASSERT_TRUE(WithTheHotkeysWindow(*form, [](HWND) {
        PressKey(VK_BACK);
        PressKey(VK_ESCAPE);
    })) << "Esc did not close the Hotkeys window";
    EXPECT_NE(ReadFileBytes(form.folder() + L"settings.ini").find("HotkeyPreset1=Ctrl+Shift+F8"),
              std::string::npos);
    EXPECT_FALSE(watcher.seen()) << "a free key was reported as held";
}

TEST(Hotkeys, OurOwnKeysAreLetGoWhileTheWindowIsOpenAndTakenAgainAfter) {
    auto form = CreateTestForm(true, "[Settings]\r\nHotkeyPreset4=Ctrl+Alt+4\r\n"
                                     "Size4Width=500\r\nSize4Height=300\r\n");
    // A key we could not take again would be reported: answered here, so that it fails the test
    // instead of waiting for a user.
    ModalWatcher watcher([](HWND dialog) { ModalWatcher::PressId(dialog, IDOK); });
    // Preset 4's key pressed in preset 1's field reaches the field, not the preset; Esc then
    // leaves both as they were.
    WORD seen = 0;
    ASSERT_TRUE(WithTheHotkeysWindow(*form, [&](HWND window) {
        PressKey('4', {VK_CONTROL, VK_MENU});
        seen = static_cast<WORD>(::SendMessageW(KeyField(window, 0), HKM_GETHOTKEY, 0, 0));
        PressKey(VK_ESCAPE);
    })) << "the Hotkeys window did not close on Esc";
    EXPECT_EQ(LOBYTE(seen), '4') << "the field did not get the key we hold";
    EXPECT_EQ(HIBYTE(seen), HOTKEYF_CONTROL | HOTKEYF_ALT);
    EXPECT_FALSE(watcher.seen()) << "our own key was reported as held elsewhere";

    FixtureProcess fixture(FixtureAt(L"PW hotkey fixture 3", 60, 70, 300, 200));
    ASSERT_TRUE(BringToFront(fixture.window())) << "the fixture never came to the front";
    PressKey('4', {VK_CONTROL, VK_MENU});
    EXPECT_TRUE(WaitUntil([&] { return IsAt(fixture.window(), 60, 70, 500, 300); }, 5000))
        << "the key was not taken again when the window closed";
}

TEST(Hotkeys, AKeyAnotherProgramHoldsIsReportedByNameWhenItIsAssigned) {
    FixtureOptions options = FixtureAt(L"PW holds a hotkey too", 20, 20, 200, 150);
    options.holdHotkey = true;
    FixtureProcess holder(options);
    auto form = CreateTestForm();
    ModalWatcher watcher([](HWND dialog) { ModalWatcher::PressId(dialog, IDOK); });
    ASSERT_TRUE(WithTheHotkeysWindow(*form, [](HWND window) {
        // The holder takes Ctrl+Alt+F12 before any control sees it, so the field is given the
        // key as it would show it; the user's Enter confirms.
        ::SendMessageW(KeyField(window, 2), HKM_SETHOTKEY,
                       MAKEWORD(VK_F12, HOTKEYF_CONTROL | HOTKEYF_ALT), 0);
        PressKey(VK_RETURN);
    })) << "the Hotkeys window did not close on Enter";
    ASSERT_TRUE(WaitUntil([&] { return watcher.seen(); }, 10000))
        << "assigning a held key reported nothing";
    bool named = false;
    for (const std::wstring& text : watcher.texts())
        named = named || text.find(L"Ctrl+Alt+F12 (Preset 3") != std::wstring::npos;
    EXPECT_TRUE(named) << "the held key is not named";
    // It is kept, to be taken at a later start once the other program lets go.
    EXPECT_NE(ReadFileBytes(form.folder() + L"settings.ini").find("HotkeyPreset3=Ctrl+Alt+F12"),
              std::string::npos);
}

} // namespace
