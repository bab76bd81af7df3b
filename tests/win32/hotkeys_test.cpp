// Global hotkeys, rules for new windows and "Hotkeys..." in the real main window, driven with
// real input under Wine against fixture windows of other processes.
#include "app/hotkey_commands.h"
#include "app/hotkeys_form.h"
#include "app/main_window_ids.h"
#include "support/app_form.h"
#include "support/harness.h"
#include "support/input.h"
#include "support/modal.h"
#include "win32/text.h"

#include <gtest/gtest.h>

#include <commctrl.h>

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

TEST(Hotkeys, TheHotkeysWindowTakesAKeyFromTheKeyboardAndKeepsIt) {
    auto form = CreateTestForm();
    bool typed = false;
    testing_support::ModalDeadline deadline(
        [&] {
            HWND window = ::FindWindowW(app::HotkeysForm::kClassName, nullptr);
            if (window == nullptr || typed)
                return;
            typed = true;
            // The first field has the keyboard: a key, then Enter confirms.
            PressKey(VK_F9, {VK_CONTROL, VK_SHIFT});
            PressKey(VK_RETURN);
        },
        [] {
            if (HWND window = ::FindWindowW(app::HotkeysForm::kClassName, nullptr))
                ::DestroyWindow(window);
        });
    form->hotkeys().Hotkeys1Click();
    EXPECT_FALSE(deadline.expired()) << "the Hotkeys window did not close on Enter";
    EXPECT_NE(ReadFileBytes(form.folder() + L"settings.ini").find("HotkeyPreset1=Ctrl+Shift+F9"),
              std::string::npos);
    // Esc closes it without keeping anything.
    bool escaped = false;
    testing_support::ModalDeadline escape(
        [&] {
            if (::FindWindowW(app::HotkeysForm::kClassName, nullptr) == nullptr || escaped)
                return;
            escaped = true;
            PressKey(VK_DELETE);
            PressKey(VK_ESCAPE);
        },
        [] {
            if (HWND window = ::FindWindowW(app::HotkeysForm::kClassName, nullptr))
                ::DestroyWindow(window);
        });
    form->hotkeys().Hotkeys1Click();
    EXPECT_FALSE(escape.expired()) << "Esc did not close the Hotkeys window";
    EXPECT_NE(ReadFileBytes(form.folder() + L"settings.ini").find("HotkeyPreset1=Ctrl+Shift+F9"),
              std::string::npos);
}

// Whether the system reports a window's show (EVENT_OBJECT_SHOW) to an out-of-context hook,
// which rules depend on; some Wine versions raise no such event.
bool SystemReportsShows() {
    static bool heard = false;
    heard = false;
    HWINEVENTHOOK hook = ::SetWinEventHook(
        EVENT_OBJECT_SHOW, EVENT_OBJECT_SHOW, nullptr,
        [](HWINEVENTHOOK, DWORD, HWND, LONG object, LONG, DWORD, DWORD) {
            if (object == OBJID_WINDOW)
                heard = true;
        },
        0, 0, WINEVENT_OUTOFCONTEXT);
    FixtureProcess probe(FixtureAt(L"PW show probe", 10, 10, 200, 100));
    WaitUntil([] { return heard; }, 2000);
    ::UnhookWinEvent(hook);
    return heard;
}

TEST(Rules, AWindowThatOpensAfterTheRulesWereWrittenLandsAtItsRulesPlace) {
    if (!SystemReportsShows())
        GTEST_SKIP() << "this system raises no EVENT_OBJECT_SHOW for a window that shows";
    auto form =
        CreateTestForm(true, "", {}, testing_support::kTestRunKey, [](const std::wstring& folder) {
            testing_support::WriteFileBytes(folder + L"rules.csv",
                                            "# Title pattern,Executable,Left,Top,Width,Height\r\n"
                                            "pw RULE fixture ?,fixture.exe,111,122,333,244\r\n");
        });
    FixtureProcess matching(FixtureAt(L"PW rule fixture 1", 10, 10, 300, 200));
    FixtureProcess other(FixtureAt(L"PW rule fixture 12", 10, 10, 300, 200));
    EXPECT_TRUE(WaitUntil([&] { return IsAt(matching.window(), 111, 122, 333, 244); }, 5000))
        << "the new window was not placed by its rule";
    EXPECT_TRUE(IsAt(other.window(), 10, 10, 300, 200)) << "a window the rule does not name moved";

    // The user moves it: it stays where the user put it.
    ::SetWindowPos(matching.window(), nullptr, 5, 6, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(matching.window(), SW_HIDE);
    ::ShowWindow(matching.window(), SW_SHOWNOACTIVATE);
    form->ButtonRefreshClick(); // lets the events of the show run
    EXPECT_TRUE(IsAt(matching.window(), 5, 6, 300, 200));
}

} // namespace
