// The main window's start and its side of the maker's service: the update check, its notice,
// "Update Notifications", "Send Feedback..." and "About...". Every window here talks to the
// scripted service of its test, never to the network.
#include "about/about_box.h"
#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "services/feedback_form_win32.h"
#include "services/registry_win32.h"
#include "services/service_port.h"
#include "support/app_form.h"
#include "support/harness.h"
#include "support/input.h"
#include "support/modal.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "win32/text.h"

#include <gtest/gtest.h>

#include <commctrl.h>

namespace {

using app::ids::About1;
using app::ids::SendFeedback1;
using app::ids::UpdateNotifications1;
using testing_support::CreateTestForm;
using testing_support::FixtureAt;
using testing_support::FixtureProcess;
using testing_support::IsAt;
using testing_support::ModalDeadline;
using testing_support::ModalWatcher;
using testing_support::ScriptedService;
using testing_support::WaitUntil;
using testing_support::WriteFileBytes;

// The main window of this thread; nullptr while there is none.
HWND MainWindowOfThisThread() {
    HWND found = nullptr;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND hwnd, LPARAM param) -> BOOL {
            wchar_t name[32] = {};
            ::GetClassNameW(hwnd, name, 32);
            if (std::wstring(name) != app::TAppForm::kClassName)
                return TRUE;
            *reinterpret_cast<HWND*>(param) = hwnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// A box that the creation handler shows (here: a language file another program holds locked)
// runs a message loop. The start's timers must not fire inside it: the list is not filled and
// "/auto" does not apply the memory slot behind the box, but both happen once it is gone.
TEST(MainWindowStart, TheStartTimersWaitUntilTheWindowIsCreated) {
    FixtureProcess target(FixtureAt(L"PW slot behind a box", 10, 20, 300, 200));
    HANDLE lock = INVALID_HANDLE_VALUE;
    bool startedBehindTheBox = true;
    ModalWatcher box([&](HWND dialog) {
        // Timers fire within a few milliseconds once the loop runs; give them ample time.
        startedBehindTheBox = WaitUntil(
            [&] {
                HWND main = MainWindowOfThisThread();
                HWND list = main != nullptr ? ::GetDlgItem(main, app::ids::ListView1) : nullptr;
                return (list != nullptr && ListView_GetItemCount(list) > 0) ||
                       !IsAt(target.window(), 10, 20, 300, 200);
            },
            2000);
        ModalWatcher::Close(dialog);
    });
    auto form = CreateTestForm(
        true, "[Settings]\r\nLanguageFile=German.lang.txt\r\n", {L"/auto"},
        testing_support::kTestRunKey, [&](const std::wstring& folder) {
            WriteFileBytes(folder + L"memory.csv", "PW slot behind a box,,70,80,310,220\r\n");
            const std::wstring languages = folder + L"Languages";
            ::CreateDirectoryW(languages.c_str(), nullptr);
            WriteFileBytes(languages + L"\\German.lang.txt", "{Yes}Ja\n");
            lock = ::CreateFileW((languages + L"\\German.lang.txt").c_str(), GENERIC_READ, 0,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        });
    ::CloseHandle(lock);
    ASSERT_TRUE(box.seen()) << "the locked language file was not reported";
    EXPECT_FALSE(startedBehindTheBox) << "a start timer fired while the box waited";
    EXPECT_GT(form->ListView1().itemCount(), 0);
    EXPECT_TRUE(IsAt(target.window(), 70, 80, 310, 220));
}

// Starts with no update-check values, as on a first start.
class UpdateCheck : public ::testing::Test {
protected:
    void SetUp() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, testing_support::kTestUpdateKey); }
    void TearDown() override {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, testing_support::kTestUpdateKey);
    }

    static std::u16string Address(const char16_t* path) {
        return u"https://" + services::ServiceHost() + path;
    }
    static std::vector<ScriptedService::Request> RequestsTo(const ScriptedService& service,
                                                            const char16_t* path) {
        std::vector<ScriptedService::Request> found;
        for (const ScriptedService::Request& r : service.requests())
            if (r.url == Address(path))
                found.push_back(r);
        return found;
    }
    // "Update Notifications" is enabled once the check has finished.
    static bool WaitForTheCheck(app::TAppFormTestView& form) {
        return WaitUntil([&] { return ui::IsMenuEnabled(form.MainMenu(), UpdateNotifications1); },
                         10000);
    }
};

// A newer version: the window asks its service once, raises the notice and enables the item,
// checked; unchecking it stores "ShowUpdate" 0 in the key the window was given.
TEST_F(UpdateCheck, ANewerVersionRaisesTheNoticeAndTheItemSwitchesItOff) {
    auto form = CreateTestForm(false);
    form.service().setAnswer([](const ScriptedService::Request&) {
        return std::u16string(u"<version>9.9</version>\r\n<url>https://example.test/d</url>\r\n"
                              u"\r\n<result>1</result>\r\n\r\n<important></important>\r\n");
    });
    ASSERT_TRUE(WaitForTheCheck(*form)) << "the update check never finished";
    const auto checks = RequestsTo(form.service(), services::kCheckPath);
    ASSERT_EQ(checks.size(), 1u);
    ASSERT_FALSE(checks[0].fields.empty());
    EXPECT_EQ(checks[0].fields[0], u"cmd=check");
    EXPECT_TRUE(ui::IsMenuChecked(form->MainMenu(), UpdateNotifications1));
    ASSERT_NE(form->UpdateNotice(), nullptr);

    ::SendMessageW(form->hwnd(), WM_COMMAND, MAKEWPARAM(UpdateNotifications1, 0), 0);
    EXPECT_FALSE(ui::IsMenuChecked(form->MainMenu(), UpdateNotifications1));
    EXPECT_EQ(services::ReadRegistryString(
                  HKEY_CURRENT_USER, std::wstring(testing_support::kTestUpdateKey) + L"\\Settings",
                  L"ShowUpdate", 0),
              u"0");
}

// The user types into another program when the update check raises the notice: that program
// keeps the keyboard, and the main window behind it gets none of the keys (Delete would remove
// its selected row). A click on the notice does not take the keyboard either.
TEST_F(UpdateCheck, TheNoticeLeavesTheKeyboardWithTheProgramInFront) {
    auto form = CreateTestForm(true);
    form.service().setAnswer([](const ScriptedService::Request&) {
        return std::u16string(u"<version>9.9</version>\r\n<url>https://example.test/d</url>\r\n"
                              u"\r\n<result>1</result>\r\n");
    });
    ASSERT_GT(form->ListView1().selectedCount(), 0);
    const int rows = form->ListView1().itemCount();
    FixtureProcess front(FixtureAt(L"PW typing here", 100, 100, 400, 300));
    ::SetForegroundWindow(front.window());
    ASSERT_TRUE(WaitUntil([&] { return ::GetForegroundWindow() == front.window(); }));

    ASSERT_TRUE(WaitForTheCheck(*form)) << "the update check never finished";
    ASSERT_NE(form->UpdateNotice(), nullptr);
    HWND notice = form->UpdateNotice()->hwnd();
    ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(notice) != FALSE; }, 2000));
    EXPECT_EQ(::GetForegroundWindow(), front.window());
    testing_support::PressKey(VK_DELETE);
    EXPECT_EQ(form->ListView1().itemCount(), rows) << "a key reached the main window";

    testing_support::ClickCentre(form->UpdateNotice()->Button1());
    EXPECT_FALSE(::IsWindowVisible(notice));
    EXPECT_EQ(::GetForegroundWindow(), front.window()) << "after a click on the notice";
}

// Without an answer (no network) the check ends quietly: the item is enabled and checked, and
// no notice appears. The window's only request went to its scripted service.
TEST_F(UpdateCheck, AFailedCheckEnablesTheItemAndShowsNothing) {
    auto form = CreateTestForm(false);
    ASSERT_TRUE(WaitForTheCheck(*form)) << "the update check never finished";
    EXPECT_TRUE(ui::IsMenuChecked(form->MainMenu(), UpdateNotifications1));
    EXPECT_EQ(form->UpdateNotice(), nullptr);
    EXPECT_EQ(RequestsTo(form.service(), services::kCheckPath).size(), 1u);
}

// "Send Feedback..." from the menu: the window's own service gets the message, and the success
// box closes the feedback window.
TEST_F(UpdateCheck, SendFeedbackPostsToTheWindowsServiceAndClosesOnSuccess) {
    auto form = CreateTestForm(true);
    form.service().setAnswer([](const ScriptedService::Request& r) {
        return std::u16string(r.fields.empty() || r.fields[0] != u"cmd=feedback" ? u"" : u"OK");
    });
    ModalWatcher success([](HWND dialog) { ModalWatcher::PressId(dialog, IDOK); });
    bool typed = false;
    bool ownerDisabled = false;
    const auto feedbackWindow = [] {
        return ::FindWindowW(services::TFeedbackForm::kClassName, nullptr);
    };
    ModalDeadline deadline(
        [&] {
            HWND window = feedbackWindow();
            if (window == nullptr || typed)
                return;
            typed = true;
            ownerDisabled = !::IsWindowEnabled(form->hwnd());
            HWND memo = ::GetDlgItem(window, services::TFeedbackForm::kMemo1Id);
            testing_support::FocusControl(window, memo);
            testing_support::TypeText(L"Great tool");
            testing_support::ClickCentre(::GetDlgItem(window, services::TFeedbackForm::kBitBtn1Id));
        },
        [&] {
            if (HWND window = feedbackWindow())
                ::DestroyWindow(window);
        });
    ::SendMessageW(form->hwnd(), WM_COMMAND, MAKEWPARAM(SendFeedback1, 0), 0);
    ASSERT_FALSE(deadline.expired()) << "the feedback window was still open after 10 s";
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(success.seen());
    EXPECT_TRUE(success.hasText(L"Your feedback is received."));
    const auto sent = RequestsTo(form.service(), services::kFeedbackPath);
    ASSERT_EQ(sent.size(), 1u);
    const std::vector<std::u16string> expected{u"cmd=feedback", u"appname=ZELTANA - Panewright",
                                               u"version=3.3", u"feedback=Great tool"};
    EXPECT_EQ(sent[0].fields, expected);
    EXPECT_TRUE(::IsWindowEnabled(form->hwnd()));
}

// "About..." from the menu opens the about box over the main window; Escape closes it and gives
// the window back.
TEST(MainWindowAbout, AboutOpensTheBoxOverTheWindowAndEscapeClosesIt) {
    auto form = CreateTestForm(true);
    bool shown = false;
    bool ownerDisabled = false;
    const auto aboutBox = [] { return ::FindWindowW(about::TAboutBox::kClassName, nullptr); };
    ModalDeadline deadline(
        [&] {
            HWND box = aboutBox();
            if (box == nullptr || !::IsWindowVisible(box))
                return;
            if (!shown) {
                shown = true;
                ownerDisabled = !::IsWindowEnabled(form->hwnd());
                ::SetForegroundWindow(box);
            }
            testing_support::PressKey(VK_ESCAPE);
        },
        [&] {
            if (HWND box = aboutBox())
                ::DestroyWindow(box);
        },
        10000, 300);
    ::SendMessageW(form->hwnd(), WM_COMMAND, MAKEWPARAM(About1, 0), 0);
    ASSERT_FALSE(deadline.expired()) << "the about box was still open after 10 s";
    EXPECT_TRUE(shown);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(::IsWindowEnabled(form->hwnd()));
}

} // namespace
