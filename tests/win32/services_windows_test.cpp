// The update notice and the feedback window, driven with real input.
#include "i18n/language_files.h"
#include "i18n/translate.h"
#include "services/feedback_form_win32.h"
#include "services/notice_win32.h"
#include "support/harness.h"
#include "support/input.h"
#include "support/modal.h"
#include "support/screenshot.h"
#include "ui/controls.h"
#include "win32/handle.h"
#include "win32/text.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

using namespace services;
using testing_support::ClickCentre;
using testing_support::FocusControl;
using testing_support::ModalWatcher;
using testing_support::PressKey;
using testing_support::TypeText;
using testing_support::WaitUntil;

void SendMouse(DWORD flags, POINT at) {
    ::SetCursorPos(at.x, at.y);
    // The zero-initialised INPUT has dx and dy of 0 and no MOUSEEVENTF_ABSOLUTE, so the button
    // event carries no motion and lands where SetCursorPos just put the pointer.
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    ::SendInput(1, &input, sizeof(INPUT));
    // The condition never holds, so this is a fixed pause of about 100 ms that gives the target
    // window time to react to the button event before the caller looks at it.
    WaitUntil([] { return false; }, 100);
}

// Places the pointer, then injects a move with zero offsets so that input reports motion at the
// new position, followed by the same fixed pause as SendMouse.
void MoveMouse(POINT to) {
    ::SetCursorPos(to.x, to.y);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_MOVE;
    ::SendInput(1, &input, sizeof(INPUT));
    WaitUntil([] { return false; }, 100);
}

// Centre in screen coordinates with integer division, for example left 100 and right 205 give x
// 152, which is the form SetCursorPos and the click helpers take.
POINT CentreOf(HWND control) {
    RECT r{};
    ::GetWindowRect(control, &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The whole window's rectangle, frame included, in screen coordinates, so it can be compared with
// the screen width and the cursor position.
RECT WindowRect(HWND hwnd) {
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    return r;
}

// Members are destroyed in reverse order, so the notice goes before `opened`, which its callback
// writes through the captured `this`.
struct OpenedNotice {
    std::vector<std::wstring> opened;
    // Passed to Create; the closing test expects the notice to hide on the eleventh tick, matching
    // this starting value of 11.
    std::int64_t countdown = 11;
    std::unique_ptr<TNewVer> notice;

    // The notice never launches anything itself: each address it would open is handed to the
    // callback, which only records it, so a test can check what would have been opened.
    explicit OpenedNotice(std::u16string downloadUrl) {
        notice = TNewVer::Create(
            {u"Panewright", u"3.4", std::move(downloadUrl), u"www.panewright.example"}, countdown,
            [this](const std::wstring& address) { opened.push_back(address); });
    }
};

TEST(TNewVer, OpensItselfInTheTopRightCornerWithoutATaskbarButton) {
    OpenedNotice n(u"https://www.panewright.example/get");
    HWND hwnd = n.notice->hwnd();
    // The notice exists but is hidden right after Create, and the wait gives it up to two seconds
    // to show itself.
    EXPECT_FALSE(::IsWindowVisible(hwnd)) << "created hidden";
    ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(hwnd) != FALSE; }, 2000));
    const RECT r = WindowRect(hwnd);
    RECT client{};
    ::GetClientRect(hwnd, &client);
    const UINT dpi = n.notice->dpi();
    // The client area is 320 by 68 at 96 DPI, scaled by the notice's DPI; at 144 DPI that is 480
    // by 102.
    EXPECT_EQ(client.right, ::MulDiv(320, static_cast<int>(dpi), 96));
    EXPECT_EQ(client.bottom, ::MulDiv(68, static_cast<int>(dpi), 96));
    // Five pixels from the top and from the right edge of the primary screen, whose width
    // SM_CXSCREEN gives.
    EXPECT_EQ(r.top, 5);
    EXPECT_EQ(r.right, ::GetSystemMetrics(SM_CXSCREEN) - 5);
    const LONG_PTR exStyle = ::GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
    // WS_EX_TOOLWINDOW is what keeps the notice off the taskbar; together with topmost and no
    // caption it behaves as a floating pop-up.
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
    EXPECT_FALSE(::GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CAPTION);
    EXPECT_EQ(ui::GetText(n.notice->Label1()), L"UPDATE AVAILABLE");
    EXPECT_EQ(ui::GetText(n.notice->Label2()), L"Click to download Panewright 3.4");
    // The close button shows the program's "close" picture, at the notice's DPI.
    const auto close =
        reinterpret_cast<HICON>(::SendMessageW(n.notice->Button1(), BM_GETIMAGE, IMAGE_ICON, 0));
    // A 16-pixel icon at 96 DPI, so 24 pixels at 144 DPI.
    EXPECT_EQ(testing_support::IconWidth(close), ::MulDiv(16, static_cast<int>(dpi), 96));
    testing_support::SaveScreenshotPng(hwnd, testing_support::ScreenshotPath(L"update_notice"));
}

TEST(TNewVer, ClosesByItselfOnTheEleventhTick) {
    OpenedNotice n(u"");
    HWND hwnd = n.notice->hwnd();
    ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(hwnd) != FALSE; }, 2000));
    ::KillTimer(hwnd, TNewVer::kTimerClose); // the test drives the ticks
    // With the real timer killed, only these direct calls count down, so exactly ten calls leave
    // the notice open and the next one hides it.
    for (int tick = 1; tick <= 10; ++tick)
        n.notice->TimerCloseTimer();
    EXPECT_TRUE(::IsWindowVisible(hwnd)) << "still open after ten ticks";
    n.notice->TimerCloseTimer();
    EXPECT_FALSE(::IsWindowVisible(hwnd));
    EXPECT_TRUE(::IsWindow(hwnd)) << "closing only hides the notice";
    // Closing by time alone opens no address.
    EXPECT_TRUE(n.opened.empty());
}

TEST(TNewVer, TheLinkOpensOnlyWebAddresses) {
    const struct {
        std::u16string downloadUrl;
        std::wstring expected;
    } cases[] = {
        {u"https://www.panewright.example/get", L"https://www.panewright.example/get"},
        {u"", L"https://www.panewright.example"},
        {u"C:\\Windows\\System32\\calc.exe", L"https://www.panewright.example"},
    };
    for (const auto& c : cases) {
        OpenedNotice n(c.downloadUrl);
        HWND hwnd = n.notice->hwnd();
        ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(hwnd) != FALSE; }, 2000));
        // A click on the second label opens the chosen address once and hides the notice.
        ClickCentre(n.notice->Label2());
        ASSERT_EQ(n.opened.size(), 1u);
        EXPECT_EQ(n.opened[0], c.expected);
        EXPECT_FALSE(::IsWindowVisible(hwnd)) << "the link closes the notice";
    }
    // A separate notice checks that the close button hides it without opening anything, even when
    // a valid download address is set.
    OpenedNotice closeButton(u"https://x.example/");
    ASSERT_TRUE(
        WaitUntil([&] { return ::IsWindowVisible(closeButton.notice->hwnd()) != FALSE; }, 2000));
    ClickCentre(closeButton.notice->Button1());
    EXPECT_FALSE(::IsWindowVisible(closeButton.notice->hwnd()));
    EXPECT_TRUE(closeButton.opened.empty());
}

TEST(TNewVer, HoverColoursTheLink) {
    OpenedNotice n(u"");
    HWND hwnd = n.notice->hwnd();
    ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(hwnd) != FALSE; }, 2000));
    // The link takes the system menu highlight colour while hovered and the window text colour
    // otherwise, so the test reads both from the current theme.
    const COLORREF hover = ::GetSysColor(COLOR_MENUHILIGHT);
    const COLORREF normal = ::GetSysColor(COLOR_WINDOWTEXT);
    MoveMouse(CentreOf(n.notice->Label2()));
    EXPECT_TRUE(WaitUntil([&] { return n.notice->LinkColour() == hover; }, 1000));
    // A point near the screen's left side, away from the notice in the top-right corner, so the
    // pointer leaves the link.
    MoveMouse({10, 700});
    EXPECT_TRUE(WaitUntil([&] { return n.notice->LinkColour() == normal; }, 1000));
}

TEST(TNewVer, DragsByTheHeadingButNotWithTheRightButton) {
    OpenedNotice n(u"");
    HWND hwnd = n.notice->hwnd();
    ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(hwnd) != FALSE; }, 2000));
    const RECT before = WindowRect(hwnd);
    POINT grip = CentreOf(n.notice->Label1());
    // A right-button drag must leave the notice where it was.
    SendMouse(MOUSEEVENTF_RIGHTDOWN, grip);
    MoveMouse({grip.x - 40, grip.y + 30});
    SendMouse(MOUSEEVENTF_RIGHTUP, {grip.x - 40, grip.y + 30});
    const RECT unmoved = WindowRect(hwnd);
    EXPECT_EQ(unmoved.left, before.left);
    EXPECT_EQ(unmoved.top, before.top);

    // The grabbed point stays under the mouse and the size is kept. Under Wine the pointer is
    // reported late while a window moves, so the mouse may wander with the window; the grab offset
    // is what the rule keeps, and a gesture reported at a stale position is given again.
    for (DWORD down : {DWORD{MOUSEEVENTF_LEFTDOWN}, DWORD{MOUSEEVENTF_MIDDLEDOWN}}) {
        // The release flag matches the press, so each gesture is a complete left or middle drag.
        const DWORD up = down == MOUSEEVENTF_LEFTDOWN ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_MIDDLEUP;
        bool kept = false;
        // Up to three tries; the loop stops at the first drag that keeps the grab offset.
        for (int attempt = 0; attempt < 3 && !kept; ++attempt) {
            const RECT start = WindowRect(hwnd);
            const POINT from = CentreOf(n.notice->Label1());
            MoveMouse(from);
            POINT cursor;
            ::GetCursorPos(&cursor);
            // Offset of the pointer from the window's top-left corner at the moment of the grab.
            const POINT grabbed{cursor.x - start.left, cursor.y - start.top};
            SendMouse(down, from);
            MoveMouse({from.x - 20, from.y + 10});
            MoveMouse({from.x - 40, from.y + 30});
            SendMouse(up, {from.x - 40, from.y + 30});
            const RECT moved = WindowRect(hwnd);
            ::GetCursorPos(&cursor);
            // A drag passes only if that offset is unchanged after the move and the window really
            // moved; an unmoved window would also keep the offset, so the left edge is compared
            // too.
            kept = cursor.x - moved.left == grabbed.x && cursor.y - moved.top == grabbed.y &&
                   moved.left != start.left;
            // The size is checked on every attempt, not only on the one that passes.
            EXPECT_EQ(moved.right - moved.left, before.right - before.left) << "the size stays";
            EXPECT_EQ(moved.bottom - moved.top, before.bottom - before.top);
        }
        EXPECT_TRUE(kept) << (down == MOUSEEVENTF_LEFTDOWN ? "left" : "middle") << " button";
    }
}

// Answers from a script and keeps what was sent.
class ScriptedFeedbackClient : public ServiceClient {
public:
    // Answers are consumed front first, one per Post.
    std::deque<std::u16string> answers;
    std::vector<std::vector<std::u16string>> sent;
    std::u16string Post(std::u16string_view, const std::vector<std::u16string>& fields, int,
                        int) override {
        // Fields are recorded before an answer is chosen, so a failed post still shows what was
        // sent.
        sent.push_back(fields);
        // An empty script throws ServiceError, which stands in for a network failure.
        if (answers.empty())
            throw ServiceError(u"no network");
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

struct OpenForm {
    // Declared before `form`, so the form is destroyed first while the client it was given by
    // address still exists.
    ScriptedFeedbackClient client;
    std::unique_ptr<TFeedbackForm> form;
    OpenForm() {
        form = std::make_unique<TFeedbackForm>(
            nullptr, FeedbackContext{u"ZELTANA - Panewright", u"3.3", u"Panewright",
                                     u"service.panewright.example", false, &client});
        ::ShowWindow(form->hwnd(), SW_SHOW);
        // Focus starts in the message memo, so text typed right after construction goes there.
        FocusControl(form->hwnd(), form->Memo1());
    }
    // False once Esc or a successful send has destroyed the window.
    bool open() const { return form->hwnd() != nullptr && ::IsWindow(form->hwnd()); }
};

TEST(TFeedbackForm, EscapeClosesFromEachControlAndEnterNeverSends) {
    for (int control = 0; control < 3; ++control) {
        OpenForm f;
        EXPECT_EQ(ui::GetText(f.form->hwnd()), L"Panewright feedback");
        // The message takes up to 10000 characters and the e-mail address up to 100.
        EXPECT_EQ(::SendMessageW(f.form->Memo1(), EM_GETLIMITTEXT, 0, 0), 10000);
        EXPECT_EQ(::SendMessageW(f.form->Edit1(), EM_GETLIMITTEXT, 0, 0), 100);
        // Control 0 is the message, 1 the e-mail field and 2 the send button; each gets a fresh
        // form.
        HWND target = control == 0   ? f.form->Memo1()
                      : control == 1 ? f.form->Edit1()
                                     : f.form->BitBtn1();
        FocusControl(f.form->hwnd(), f.form->Memo1());
        TypeText(L"Nice");
        FocusControl(f.form->hwnd(), target);
        // Enter is tried only in the two text fields, and nothing may be posted.
        if (control != 2) {
            PressKey(VK_RETURN);
            EXPECT_TRUE(f.client.sent.empty()) << "Enter does not send";
        }
        PressKey(VK_ESCAPE);
        EXPECT_FALSE(f.open()) << "Esc from control " << control;
    }
}

TEST(TFeedbackForm, TabReachesEveryControlAndLeavesTheMessageWhereEnterStartsANewLine) {
    OpenForm f;
    TypeText(L"Hi");
    PressKey(VK_RETURN);
    PressKey(VK_TAB);
    EXPECT_EQ(::GetFocus(), f.form->Edit1());
    PressKey(VK_TAB);
    EXPECT_EQ(::GetFocus(), f.form->BitBtn1());
    // Two Shift+Tab presses from the button go back through the e-mail field to the message.
    PressKey(VK_TAB, {VK_SHIFT});
    PressKey(VK_TAB, {VK_SHIFT});
    EXPECT_EQ(::GetFocus(), f.form->Memo1());
    // The earlier Enter put a line break into the memo, while Tab moved focus instead of typing.
    EXPECT_EQ(ui::GetText(f.form->Memo1()), L"Hi\r\n") << "no tab character was typed";

    // On round to the two choices, which the space bar chooses.
    PressKey(VK_TAB);
    PressKey(VK_TAB);
    PressKey(VK_TAB);
    // Three Tabs from the message pass the e-mail field and the button and reach the first choice.
    EXPECT_EQ(::GetFocus(), f.form->Panel4());
    // Space on the first panel selects Like; the second panel selects Dislike in the same way.
    PressKey(VK_SPACE);
    EXPECT_EQ(f.form->Choice(), FeedbackChoice::Like);
    PressKey(VK_TAB);
    EXPECT_EQ(::GetFocus(), f.form->Panel5());
    PressKey(VK_SPACE);
    EXPECT_EQ(f.form->Choice(), FeedbackChoice::Dislike);
    EXPECT_TRUE(f.client.sent.empty());
}

TEST(TFeedbackForm, RefusesAnEmptyMessageAndABadAddress) {
    OpenForm f;
    // Spaces and a line break count as an empty message: nothing is posted and focus goes back to
    // the memo.
    TypeText(L"  \r\n ");
    ClickCentre(f.form->BitBtn1());
    EXPECT_TRUE(f.client.sent.empty());
    EXPECT_EQ(::GetFocus(), f.form->Memo1());

    FocusControl(f.form->hwnd(), f.form->Memo1());
    TypeText(L"Great tool");
    FocusControl(f.form->hwnd(), f.form->Edit1());
    // This address is refused before anything is posted.
    TypeText(L"user@localhost");
    {
        // The watcher closes the message box that the click raises, and records its caption and
        // text for the checks below.
        ModalWatcher box(&ModalWatcher::Close);
        ClickCentre(f.form->BitBtn1());
        EXPECT_TRUE(box.seen());
        EXPECT_EQ(box.caption(), L"Failure");
        EXPECT_TRUE(box.hasText(L"Invalid e-mail address!"));
    }
    EXPECT_TRUE(f.client.sent.empty());
    // After the refusal, focus is in the e-mail field, where the fault lies.
    EXPECT_EQ(::GetFocus(), f.form->Edit1());
    EXPECT_TRUE(f.open());
}

TEST(TFeedbackForm, AFailureKeepsTheTextAndOKClosesTheWindow) {
    OpenForm f;
    // Clicking the second choice clears the first, so only Dislike stays selected.
    ClickCentre(f.form->Panel4());
    ClickCentre(f.form->Panel5());
    EXPECT_EQ(f.form->Choice(), FeedbackChoice::Dislike) << "only one choice is selected";
    testing_support::SaveScreenshotPng(f.form->hwnd(),
                                       testing_support::ScreenshotPath(L"feedback_form"));
    FocusControl(f.form->hwnd(), f.form->Memo1());
    TypeText(L"Too many windows");
    f.client.answers = {u"ok"}; // lower case is no success
    {
        ModalWatcher box(&ModalWatcher::Close);
        ClickCentre(f.form->BitBtn1());
        EXPECT_EQ(box.caption(), L"Failure");
        EXPECT_TRUE(box.hasText(L"Something went wrong. Your feedback could not be "
                                L"delivered.\r\rPlease try again later."));
    }
    EXPECT_TRUE(f.open());
    EXPECT_EQ(ui::GetText(f.form->Memo1()), L"Too many windows");
    ASSERT_EQ(f.client.sent.size(), 1u);
    const std::vector<std::u16string> expected{u"cmd=feedback", u"appname=ZELTANA - Panewright",
                                               u"version=3.3",
                                               u"feedback=I dislike it!\rToo many windows"};
    EXPECT_EQ(f.client.sent[0], expected);

    // An upper-case OK followed by a line break counts as success.
    f.client.answers = {u"OK\r\n"};
    {
        ModalWatcher box(&ModalWatcher::Close);
        ClickCentre(f.form->BitBtn1());
        EXPECT_EQ(box.caption(), L"Success");
        EXPECT_TRUE(box.hasText(L"Your feedback is received.\r\rThank you!"));
    }
    EXPECT_FALSE(f.open()) << "the window closes on OK";
}

// Switches the window to another DPI as the system does when it moves to another monitor.
void ChangeDpi(HWND window, UINT dpi) {
    RECT r{};
    ::GetWindowRect(window, &r);
    // The suggested rectangle keeps the top-left corner and scales the size by new DPI over old; a
    // width of 400 at 96 DPI becomes 600 at 144.
    const UINT old = ::GetDpiForWindow(window);
    RECT suggested{
        r.left, r.top,
        r.left + ::MulDiv(r.right - r.left, static_cast<int>(dpi), static_cast<int>(old)),
        r.top + ::MulDiv(r.bottom - r.top, static_cast<int>(dpi), static_cast<int>(old))};
    ::SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                   reinterpret_cast<LPARAM>(&suggested));
}

// The child's rectangle in its parent's client coordinates; MapWindowPoints converts both corners
// of the RECT.
RECT ChildRect(HWND child) {
    RECT r{};
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Puts the program's language back however the test ends.
struct LanguageKept {
    // A copy taken at construction; the destructor writes it back, even when an ASSERT leaves the
    // test early.
    i18n::LanguageState kept = i18n::CurrentLanguage();
    ~LanguageKept() { i18n::CurrentLanguage() = kept; }
};

TEST(TFeedbackForm, ShowsTheProgramsIconAndFitsTheEmailCaptionInEachLanguageAndScale) {
    LanguageKept keep;
    // The German language file is read from the build folder and must not be empty.
    const i18n::LanguageText german = i18n::DecodeLanguageLines(testing_support::ReadFileBytes(
        testing_support::BinaryDir() + L"Languages\\German.lang.txt"));
    ASSERT_FALSE(german.empty());
    for (const bool inGerman : {false, true}) {
        i18n::LanguageState& language = i18n::CurrentLanguage();
        // An empty file name and no lines mean English.
        language.CurrentLanguageFile = inGerman ? u"German.lang.txt" : u"";
        language.LanguageLines = inGerman ? german : i18n::LanguageText{};
        // Each language gets a new form, so it builds its captions from the language just set.
        OpenForm f;
        HWND window = f.form->hwnd();
        for (const UINT dpi : {96u, 144u}) {
            SCOPED_TRACE(testing::Message() << (inGerman ? "German" : "English") << " at " << dpi);
            // WM_DPICHANGED is sent only when the DPI differs, and the form must then report the
            // new value.
            if (dpi != f.form->dpi())
                ChangeDpi(window, dpi);
            ASSERT_EQ(f.form->dpi(), dpi);
            const auto scaled = [dpi](int length) {
                return ::MulDiv(length, static_cast<int>(dpi), 96);
            };
            const auto icon =
                reinterpret_cast<HICON>(::SendMessageW(window, WM_GETICON, ICON_SMALL, 0));
            EXPECT_EQ(testing_support::IconWidth(icon), scaled(16))
                << "the program's, not the system's";

            // Control id 3 is the caption whose text is checked against the translation just
            // below.
            HWND label = ::GetDlgItem(window, 3);
            const std::wstring caption = ui::GetText(label);
            EXPECT_EQ(caption, win32::W(i18n::Translate(u"Include my e-mail:")));
            SIZE text{};
            {
                win32::WindowDc dc(label);
                win32::SelectGuard font(
                    dc.get(), reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0)));
                // The width is measured in the label's own font, so it matches what is drawn.
                ASSERT_TRUE(::GetTextExtentPoint32W(dc.get(), caption.c_str(),
                                                    static_cast<int>(caption.size()), &text));
            }
            RECT client{};
            ::GetClientRect(window, &client);
            const RECT l = ChildRect(label);
            const RECT e = ChildRect(f.form->Edit1());
            // The centred text keeps the controls' margin to the window's edge and to the field.
            const int textLeft = l.left + (l.right - l.left - text.cx) / 2;
            EXPECT_GE(textLeft, scaled(3)) << "clear of the left edge";
            EXPECT_LE(textLeft + text.cx + scaled(3), e.left) << "clear of the e-mail field";
            EXPECT_LE(e.right, client.right);
            // At 144 DPI the field must be wider than 300 pixels.
            EXPECT_GT(e.right - e.left, scaled(200)) << "the field keeps room for an address";
            if (inGerman && dpi == 144)
                testing_support::SaveScreenshotPng(
                    window, testing_support::ScreenshotPath(L"feedback_german_150"));
        }
    }
}

} // namespace
