#include "about/about_box.h"
#include "support/harness.h"
#include "support/modal.h"
#include "support/screenshot.h"
#include "ui/controls.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using about::TAboutBox;
using testing_support::ModalWatcher;
using testing_support::TempDir;
using testing_support::WaitUntil;

// Real input, as a user gives it: the system turns it into the messages the box receives.
// Moves the mouse as the system's own pointer moves: SendInput with absolute coordinates is
// echoed back late by Wine's X11 driver and can undo a later move.
void MoveMouse(POINT screen) {
    ::SetCursorPos(screen.x, screen.y);
}

void MouseButton(DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    ::SendInput(1, &input, sizeof(input));
}

void Click(POINT screen) {
    MoveMouse(screen);
    MouseButton(MOUSEEVENTF_LEFTDOWN);
    MouseButton(MOUSEEVENTF_LEFTUP);
}

void PressKey(WORD key) {
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = inputs[1].ki.wVk = key;
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(2, inputs, sizeof(INPUT));
}

bool CursorAt(POINT target) {
    POINT p;
    ::GetCursorPos(&p);
    return p.x == target.x && p.y == target.y;
}

// Moves the mouse and waits until it has come to rest on its target. Under Wine a synthetic move
// can be undone by a late echo of an earlier one from the X server, and the system answers with
// the X server's pointer only once the position has not changed for 100 ms: so the mouse is at
// rest once it has been found on the target, with every message handled, over 150 ms, and it is
// put there again whenever an echo has taken it away. False when it is not at rest by the
// deadline.
bool MoveMouseTo(POINT target, DWORD timeoutMs = 5000) {
    MoveMouse(target);
    ULONGLONG thereSince = ::GetTickCount64();
    return WaitUntil(
        [&] {
            if (!CursorAt(target)) {
                // Coming from one pixel aside, as the system may think the mouse is there.
                MoveMouse({target.x - 1, target.y});
                MoveMouse(target);
                thereSince = ::GetTickCount64();
                return false;
            }
            return ::GetTickCount64() - thereSince >= 150;
        },
        timeoutMs);
}

// Whether this thread has handled all the input given to it so far.
bool InputHandled() {
    return HIWORD(::GetQueueStatus(QS_INPUT)) == 0;
}

// A double-click on the spot: the mouse is at rest there first, so that both presses land on
// the same point even when the system echoes earlier moves late.
void DoubleClick(POINT screen) {
    EXPECT_TRUE(MoveMouseTo(screen)) << "the mouse did not come to rest for the double-click";
    for (int i = 0; i < 2; ++i) {
        MouseButton(MOUSEEVENTF_LEFTDOWN);
        MouseButton(MOUSEEVENTF_LEFTUP);
    }
}

POINT ScreenPointOf(HWND hwnd, POINT client) {
    ::ClientToScreen(hwnd, &client);
    return client;
}

POINT CentreOf(HWND hwnd) {
    RECT r;
    ::GetClientRect(hwnd, &r);
    return ScreenPointOf(hwnd, {r.right / 2, r.bottom / 2});
}

RECT ChildRect(HWND child) {
    RECT r;
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// A box whose licence is looked for in a folder of the test's own; it frees itself on close.
class AboutBoxTest : public testing::Test {
protected:
    void SetUp() override { Open(); }
    void Open() {
        box_ = TAboutBox::Create(nullptr, {L"Panewright", L"3.3", folder_.path()});
        hwnd_ = box_->hwnd();
        ::SetForegroundWindow(hwnd_);
        // Keys go to the foreground window.
        ASSERT_TRUE(WaitUntil([&] { return ::GetForegroundWindow() == hwnd_; }))
            << "the box did not come to the front";
    }
    void TearDown() override {
        if (::IsWindow(hwnd_))
            ::DestroyWindow(hwnd_);
    }
    TempDir folder_;
    TAboutBox* box_ = nullptr;
    HWND hwnd_ = nullptr;
};

TEST_F(AboutBoxTest, ShowsTheProductInTheDeclaredLayout) {
    EXPECT_EQ(ui::GetText(hwnd_), L"About Panewright");
    EXPECT_EQ(box_->Label2Text(), L"Panewright 3.3");
    EXPECT_EQ(ui::GetText(box_->BitBtn1()), L"OK");
    EXPECT_EQ(ui::GetText(box_->BitBtn2()), L"Info");
    ASSERT_EQ(box_->dpi(), 96u); // the test display runs at 100 %

    RECT client;
    ::GetClientRect(hwnd_, &client);
    EXPECT_EQ(client.right, 446);
    EXPECT_EQ(client.bottom, 374);
    EXPECT_NE(::GetWindowLongPtrW(hwnd_, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);

    struct Expected {
        HWND control;
        RECT rect;
    };
    const Expected layout[] = {
        {box_->Panel1(), {48, 42, 398, 333}},
        {box_->PanelEgg(), {61, 77, 385, 297}}, // centred
        {box_->BitBtn1(), {49, 224, 171, 257}},
        {box_->BitBtn2(), {177, 224, 299, 257}},
    };
    for (const Expected& e : layout) {
        const RECT r = ChildRect(e.control);
        EXPECT_TRUE(::EqualRect(&r, &e.rect))
            << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
    EXPECT_TRUE(::IsWindowVisible(box_->Panel1()));
    EXPECT_FALSE(::IsWindowVisible(box_->PanelEgg()));
    const RECT link = ChildRect(box_->Label5());
    EXPECT_EQ(link.bottom, 291 - 3); // at the panel's bottom, inside its margin
    EXPECT_EQ(ui::GetText(box_->Label5()), about::kMakerSite);

    // Both pictures drawn from their large sources at the design size for 96 DPI.
    BITMAP logo{}, egg{};
    ASSERT_NE(box_->logoPicture(), nullptr);
    ASSERT_NE(box_->eggPicture(), nullptr);
    ::GetObjectW(box_->logoPicture(), sizeof(logo), &logo);
    ::GetObjectW(box_->eggPicture(), sizeof(egg), &egg);
    EXPECT_EQ(logo.bmWidth, 344);
    EXPECT_EQ(logo.bmHeight, 105);
    EXPECT_EQ(egg.bmWidth, 320);
    EXPECT_EQ(egg.bmHeight, 214);

    // The rain's grid comes from the outer size.
    RECT outer;
    ::GetWindowRect(hwnd_, &outer);
    EXPECT_EQ(box_->rain().matrixWidth(), (outer.right - outer.left) / 8);
    EXPECT_EQ(box_->rain().matrixHeight(), (outer.bottom - outer.top) / 12);
    EXPECT_EQ(box_->rain().dropCount(), 2 * box_->rain().matrixWidth());
}

TEST_F(AboutBoxTest, AMoveToA200PercentMonitorRendersThePicturesAfresh) {
    RECT suggested;
    ::GetWindowRect(hwnd_, &suggested);
    // At the desktop's corner, so that the whole box stays on the test display.
    suggested = {0, 0, 2 * (suggested.right - suggested.left),
                 2 * (suggested.bottom - suggested.top)};
    ::SendMessageW(hwnd_, WM_DPICHANGED, MAKEWPARAM(192, 192),
                   reinterpret_cast<LPARAM>(&suggested));
    ASSERT_EQ(box_->dpi(), 192u);

    BITMAP logo{}, egg{};
    ::GetObjectW(box_->logoPicture(), sizeof(logo), &logo);
    ::GetObjectW(box_->eggPicture(), sizeof(egg), &egg);
    EXPECT_EQ(logo.bmWidth, 688);
    EXPECT_EQ(logo.bmHeight, 210);
    EXPECT_EQ(egg.bmWidth, 640);
    EXPECT_EQ(egg.bmHeight, 428);

    // The frame stays the system's at 96 DPI here, so the client area is not quite the design
    // size doubled; the panel is centred in whatever it is.
    RECT client;
    ::GetClientRect(hwnd_, &client);
    const RECT panel = ChildRect(box_->Panel1());
    const int left = (client.right - 700) / 2;
    const RECT expected{left, 84, left + 700, 84 + 582};
    EXPECT_TRUE(::EqualRect(&panel, &expected))
        << panel.left << "," << panel.top << "," << panel.right << "," << panel.bottom;
    const RECT ok = ChildRect(box_->BitBtn1());
    EXPECT_EQ(ok.right - ok.left, 244);
    // Wine draws the link a moment after the others: the picture is taken once nothing of the
    // box waits to be painted.
    EXPECT_TRUE(WaitUntil([&] { return !::GetUpdateRect(box_->Label5(), nullptr, FALSE); }));
    testing_support::SaveScreenshotPng(hwnd_, testing_support::ScreenshotPath(L"about_box_200"));
}

TEST_F(AboutBoxTest, RainRunsAndIsDrawnOntoTheWindow) {
    const auto ticksBefore = box_->rain().tick();
    ASSERT_TRUE(WaitUntil([&] { return box_->rain().tick() >= ticksBefore + 20; }, 5000));
    // Some cell of the margin left of the central panel shows a lit character.
    HDC dc = ::GetDC(hwnd_);
    int lit = 0;
    for (int y = 0; y < 374; y += 1)
        for (int x = 0; x < 46; x += 1) {
            const COLORREF c = ::GetPixel(dc, x, y);
            if (c != CLR_INVALID && GetGValue(c) > 0)
                ++lit;
        }
    ::ReleaseDC(hwnd_, dc);
    EXPECT_GT(lit, 0);
    // The rain lives on the window's surface only: a repaint would wipe it.
    testing_support::SaveScreenshotPng(hwnd_, testing_support::ScreenshotPath(L"about_box"), false);
}

TEST_F(AboutBoxTest, LicenseWithoutTheFileSaysFileNotFound) {
    ModalWatcher watcher([](HWND dialog) { ModalWatcher::PressId(dialog, IDOK); });
    box_->LicensePrivacyPolicy1Click();
    EXPECT_TRUE(watcher.seen());
    EXPECT_EQ(watcher.caption(), L"License");
    EXPECT_TRUE(watcher.hasText(L"File not found!"));
    EXPECT_TRUE(::IsWindow(hwnd_)); // nothing else changes
}

// Runs `action` from inside the next popup menu of this thread, as soon as the menu is open and
// its loop takes input: the check runs on a timer, which the menu's own loop dispatches.
class InsideMenu {
public:
    explicit InsideMenu(std::function<void()> action) : action_(std::move(action)) {}
    ~InsideMenu() {
        EXPECT_FALSE(deadline_.expired())
            << (ran_ ? "the menu was still open after 10 s: a key was lost"
                     : "no menu opened within 10 s: the click was lost");
    }
    static bool MenuOpen() {
        HWND menu = ::FindWindowW(L"#32768", nullptr);
        return menu != nullptr && ::IsWindowVisible(menu);
    }
    // Open, and this thread in the menu's loop.
    static bool MenuTakesInput() {
        GUITHREADINFO info{};
        info.cbSize = sizeof(info);
        return MenuOpen() && ::GetGUIThreadInfo(::GetCurrentThreadId(), &info) &&
               (info.flags & GUI_INMENUMODE) != 0;
    }
    bool ran() const { return ran_; }

private:
    void Tick() {
        if (ran_ || !MenuTakesInput())
            return;
        ran_ = true;
        action_();
    }
    std::function<void()> action_;
    bool ran_ = false;
    // The menu's loop runs inside the test's wait: only this ends it when a key is lost.
    testing_support::ModalDeadline deadline_{[this] { Tick(); }, {}, 10000, 20};
};

TEST_F(AboutBoxTest, InfoMenuLicenseByMouseAndKeysSaysFileNotFound) {
    ModalWatcher watcher([](HWND dialog) { ModalWatcher::PressId(dialog, IDOK); });
    {
        // In the open menu: up to its last item, "License...", and Enter.
        InsideMenu keys([] {
            PressKey(VK_UP);
            PressKey(VK_RETURN);
        });
        ASSERT_TRUE(MoveMouseTo(CentreOf(box_->BitBtn2())));
        Click(CentreOf(box_->BitBtn2()));
        ASSERT_TRUE(WaitUntil([&] { return watcher.seen(); }, 12000))
            << (keys.ran() ? "the keys chose nothing" : "the click opened no menu");
    }
    EXPECT_EQ(watcher.caption(), L"License");
    EXPECT_TRUE(watcher.hasText(L"File not found!"));
}

TEST_F(AboutBoxTest, ClickOnInfoWhileItsMenuIsOpenClosesItForGood) {
    const POINT info = CentreOf(box_->BitBtn2());
    bool sawMenu = false;
    {
        InsideMenu second([&] {
            sawMenu = true;
            Click(info);
        });
        ASSERT_TRUE(MoveMouseTo(info));
        Click(info);
        ASSERT_TRUE(WaitUntil([&] { return sawMenu; }, 12000)) << "the click opened no menu";
    }
    // The click that closed the menu reaches the button too, which must not open it again: once
    // the button has let the mouse go, the click has been handled.
    bool openedAgain = false;
    {
        InsideMenu again([&] {
            openedAgain = true;
            PressKey(VK_ESCAPE);
        });
        EXPECT_TRUE(WaitUntil([&] {
            return !InsideMenu::MenuOpen() && ::GetCapture() == nullptr &&
                   (::SendMessageW(box_->BitBtn2(), BM_GETSTATE, 0, 0) & BST_PUSHED) == 0;
        })) << "the button kept the mouse";
        EXPECT_FALSE(openedAgain);
    }
    // Forgotten after that: the next click opens it again.
    bool reopened = false;
    {
        InsideMenu close([&] {
            reopened = true;
            PressKey(VK_ESCAPE);
        });
        Click(info);
        EXPECT_TRUE(WaitUntil([&] { return reopened; }, 12000)) << "the click opened no menu";
    }
    EXPECT_TRUE(WaitUntil([] { return !InsideMenu::MenuOpen(); })) << "Escape left the menu open";
    EXPECT_TRUE(::IsWindow(hwnd_));
}

TEST_F(AboutBoxTest, EscapeOnEitherButtonClosesTheBox) {
    for (const bool onOk : {true, false}) {
        if (!::IsWindow(hwnd_))
            Open();
        ::SetFocus(onOk ? box_->BitBtn1() : box_->BitBtn2());
        PressKey(VK_ESCAPE);
        EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(hwnd_); }, 5000)) << (onOk ? "OK" : "Info");
    }
}

TEST_F(AboutBoxTest, TheRightButtonDoesNotDrag) {
    RECT before;
    ::GetWindowRect(hwnd_, &before);
    const POINT logo = ScreenPointOf(box_->Panel1(), {170, 50});

    ASSERT_TRUE(MoveMouseTo(logo));
    MouseButton(MOUSEEVENTF_RIGHTDOWN);
    MoveMouseTo({logo.x + 30, logo.y + 30});
    MouseButton(MOUSEEVENTF_RIGHTUP);
    EXPECT_TRUE(WaitUntil(InputHandled));
    RECT r;
    ::GetWindowRect(hwnd_, &r);
    EXPECT_TRUE(::EqualRect(&r, &before));
    EXPECT_FALSE(box_->dragging());
}

// The point grabbed stays under the mouse: the window moves by exactly the mouse's movement
// and keeps its size. Wine's X11 driver reports the pointer relative to a window that it has
// not yet seen move, so under Wine the mouse itself wanders while the window follows it; the
// grab offset is what the rule keeps, so that is what is compared once the mouse has come to
// rest at each step and the window has followed it.
TEST_F(AboutBoxTest, DragWithTheMiddleButtonKeepsTheGrabbedPointUnderTheMouse) {
    RECT before;
    ::GetWindowRect(hwnd_, &before);
    const auto offsetNow = [&] {
        POINT cursor;
        ::GetCursorPos(&cursor);
        RECT now;
        ::GetWindowRect(hwnd_, &now);
        return POINT{cursor.x - now.left, cursor.y - now.top};
    };
    const POINT logo = ScreenPointOf(box_->Panel1(), {170, 50});
    ASSERT_TRUE(MoveMouseTo(logo)) << "the mouse did not come to rest on the logo";
    const POINT grabbed = offsetNow();
    MouseButton(MOUSEEVENTF_MIDDLEDOWN);
    ASSERT_TRUE(WaitUntil([&] { return box_->dragging(); })) << "the middle button grabbed nothing";
    RECT r = before;
    for (const POINT step : {POINT{logo.x + 20, logo.y + 10}, POINT{logo.x + 40, logo.y + 25}}) {
        const RECT from = r;
        EXPECT_TRUE(MoveMouseTo(step))
            << "the mouse did not come to rest at " << step.x << "," << step.y;
        // The box reads the mouse at each move it is told of; should it have been told of an
        // echo's stale position last, a move to the step tells it where the mouse is.
        ULONGLONG told = ::GetTickCount64();
        EXPECT_TRUE(WaitUntil(
            [&] {
                ::GetWindowRect(hwnd_, &r);
                const POINT offset = offsetNow();
                if (InputHandled() && !::EqualRect(&r, &from) && offset.x == grabbed.x &&
                    offset.y == grabbed.y)
                    return true;
                if (::GetTickCount64() - told >= 200) {
                    MoveMouse({step.x - 1, step.y});
                    MoveMouse(step);
                    told = ::GetTickCount64();
                }
                return false;
            },
            10000))
            << "the grabbed point did not follow the mouse to " << step.x << "," << step.y;
    }
    MouseButton(MOUSEEVENTF_MIDDLEUP);
    ASSERT_TRUE(WaitUntil([&] { return !box_->dragging(); })) << "the release did not end the drag";
    ::GetWindowRect(hwnd_, &r);
    EXPECT_FALSE(::EqualRect(&r, &before));
    EXPECT_EQ(r.right - r.left, before.right - before.left);
    EXPECT_EQ(r.bottom - r.top, before.bottom - before.top);

    // Released: the mouse moves on its own.
    EXPECT_TRUE(MoveMouseTo({r.left + 300, r.top + 300}));
    RECT after;
    ::GetWindowRect(hwnd_, &after);
    EXPECT_TRUE(::EqualRect(&after, &r));
}

TEST_F(AboutBoxTest, DoubleClickOnTheIconUncoversTheHiddenPictureAndBack) {
    const RECT icon = box_->Image1Rect();
    const POINT iconPoint =
        ScreenPointOf(box_->Panel1(), {(icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2});
    const auto uncovering = [&] { return box_->egg().state() != about::EggState::Normal; };
    DoubleClick(iconPoint);
    ASSERT_TRUE(WaitUntil(uncovering)) << "the double-click on the icon uncovered nothing";
    EXPECT_TRUE(::IsWindowVisible(box_->PanelEgg()));
    // A second double-click while sliding is ignored.
    box_->Image1DblClick();
    box_->ImageEggDblClick();
    ASSERT_TRUE(
        WaitUntil([&] { return box_->egg().state() == about::EggState::Uncovered; }, 10000));
    RECT panel = ChildRect(box_->Panel1());
    EXPECT_GT(panel.left, 446);
    EXPECT_EQ(panel.top, 42);
    EXPECT_TRUE(WaitUntil([&] { return !::GetUpdateRect(box_->PanelEgg(), nullptr, FALSE); }));
    testing_support::SaveScreenshotPng(hwnd_, testing_support::ScreenshotPath(L"about_box_egg"),
                                       false);

    const POINT eggPoint = CentreOf(box_->PanelEgg());
    const auto covered = [&] { return box_->egg().state() == about::EggState::Normal; };
    DoubleClick(eggPoint);
    ASSERT_TRUE(WaitUntil(covered, 10000)) << "the double-click on the picture covered nothing";
    panel = ChildRect(box_->Panel1());
    EXPECT_EQ(panel.left, 48);
    EXPECT_EQ(panel.top, 42);
    EXPECT_FALSE(::IsWindowVisible(box_->PanelEgg()));
}

TEST(AboutBox, ShowAboutBoxIsModalOverItsOwner) {
    HWND owner = ::CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 10, 10, 100, 100,
                                   nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(owner, nullptr);
    // From inside the box's modal loop, as soon as the box is there: note the owner and close it.
    bool ownerDisabled = false;
    bool closing = false;
    const auto closeBox = [&] {
        HWND box = ::FindWindowW(TAboutBox::kClassName, nullptr);
        if (box == nullptr || closing)
            return;
        closing = true;
        ownerDisabled = !::IsWindowEnabled(owner);
        ::PostMessageW(box, WM_CLOSE, 0, 0);
    };
    TempDir folder;
    {
        testing_support::ModalDeadline deadline(
            closeBox,
            [] {
                if (HWND box = ::FindWindowW(TAboutBox::kClassName, nullptr))
                    ::PostMessageW(box, WM_CLOSE, 0, 0);
            },
            10000, 20);
        about::ShowAboutBox(owner, {L"Panewright", L"3.3", folder.path()});
        EXPECT_FALSE(deadline.expired()) << "the box did not close within 10 s";
    }
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(::IsWindowEnabled(owner));
    EXPECT_EQ(::FindWindowW(TAboutBox::kClassName, nullptr), nullptr);
    ::DestroyWindow(owner);
}

} // namespace
