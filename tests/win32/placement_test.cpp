/*
 * Drives the placement code against real fixture processes and against windows of this thread, and
 * checks each result by reading window rectangles and client areas from outside. Some tests go
 * through the test form's handlers: select a row, fill the four spin edits, click Apply or a lock
 * item, and fire the lock timer by hand. Others call placement::ApplyDimensions, LockTick and
 * SimdiResizeEt directly, with a Win32Desktop bound to a window of this thread. AnswerWatch runs
 * beside those calls and counts how often that window failed to answer in time, which is how the
 * hung and busy tests show the program never blocked.
 */
#include "app/ui_waits.h"
// Apply and lock against real fixture windows under Wine (no invisible borders there).
#include "app/main_window_ids.h"
#include "inventory/desktop_win32.h"
#include "layout/layout_csv.h"
#include "placement/apply.h"
#include "placement/lock.h"
#include "support/app_form.h"
#include "support/harness.h"
#include "support/input.h"
#include "support/modal.h"
#include "support/screenshot.h"
#include "ui/menu.h"
#include "win32/text.h"

#include <gtest/gtest.h>

#include <windowsx.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace {

using testing_support::CreateTestForm;
using testing_support::FindRow;
using testing_support::FixtureAt;
using testing_support::FixtureOptions;
using testing_support::FixtureProcess;
using testing_support::IsAt;
using testing_support::SelectRows;

// Lets WaitUntilHandled run before the read, so the rectangle reflects what the window still had
// to process; IsAtNow below is the variant that skips this wait.
RECT RectOf(HWND hwnd) {
    testing_support::WaitUntilHandled(hwnd);
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    return r;
}

// Compares width and height rather than right and bottom; for example, a rect of 70,80,270,180
// passes as (70, 80, 200, 100).
void ExpectRect(HWND hwnd, int left, int top, int width, int height) {
    const RECT r = RectOf(hwnd);
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.right - r.left, width);
    EXPECT_EQ(r.bottom - r.top, height);
}

// Takes left, top, width and height in that order, the order every call in this file passes them.
void SetFields(app::TAppFormTestView& form, int left, int top, int width, int height) {
    form.SpinEdit1().setValue(left);
    form.SpinEdit2().setValue(top);
    form.SpinEdit3().setValue(width);
    form.SpinEdit4().setValue(height);
}

// Selects the row as a click does: the fields show its window.
int SelectOnly(app::TAppFormTestView& form, const std::wstring& title) {
    // Refreshing first rebuilds the list so a fixture started just before is in it. FindRow gives
    // -1 when the title is absent; then nothing is selected and -1 goes back for the caller's
    // ASSERT_GE.
    form.ButtonRefreshClick();
    const int row = FindRow(form, title);
    if (row >= 0) {
        SelectRows(form, {row});
        form.ListView1Click();
    }
    return row;
}

// Asks a window of this thread from another thread, again and again until stopped, whether it
// answers within kAnswerMs, and counts the times it did not. This thread answers whenever it
// reads its messages, so only a call that blocks it (a wait on another application) shows.
class AnswerWatch {
public:
    // Limit for each ask. An ask that times out or fails makes SendMessageTimeoutW return 0, which
    // counts as unanswered.
    static constexpr UINT kAnswerMs = 500;

    // The thread starts in the initializer list. Because thread_ is declared after stop_,
    // finished_ and unanswered_, those atomics are constructed before the lambda can touch them.
    explicit AnswerWatch(HWND hwnd)
        : thread_([this, hwnd] {
              while (!stop_) {
                  DWORD_PTR result = 0;
                  // WM_NULL does nothing in the target, so the only thing measured is whether the
                  // window's thread reads its messages; asks are spaced 20 ms apart.
                  if (::SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_NORMAL, kAnswerMs, &result) ==
                      0)
                      ++unanswered_;
                  ::Sleep(20);
              }
              // Set only after the last ask has returned, so stop() can tell that the loop has
              // ended.
              finished_ = true;
          }) {}
    // Stopping here means a test that fails before its own stop() call never destroys a joinable
    // std::thread, which would terminate the program.
    ~AnswerWatch() { stop(); }
    AnswerWatch(const AnswerWatch&) = delete;
    AnswerWatch& operator=(const AnswerWatch&) = delete;

    // Stops the watch (answering its last ask) and returns how many asks went unanswered.
    int stop() {
        stop_ = true;
        testing_support::WaitUntil([this] { return finished_.load(); }, 10000);
        // A second call finds the thread already joined and just returns the count.
        if (thread_.joinable())
            thread_.join();
        return unanswered_;
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    std::atomic<int> unanswered_{0};
    std::thread thread_;
};

// A plain top-level window of this thread, as the program's own windows are.
class OwnWindow {
public:
    // STATIC is a predefined class, so nothing needs registering. With no parent the window is
    // top-level and belongs to the creating thread.
    OwnWindow(const wchar_t* title, int left, int top, int width, int height)
        : hwnd_(::CreateWindowExW(0, L"STATIC", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, left, top,
                                  width, height, nullptr, nullptr, nullptr, nullptr)) {}
    ~OwnWindow() { ::DestroyWindow(hwnd_); }
    OwnWindow(const OwnWindow&) = delete;
    OwnWindow& operator=(const OwnWindow&) = delete;
    HWND hwnd() const { return hwnd_; }

private:
    HWND hwnd_;
};

// As IsAt, without letting anything run first.
bool IsAtNow(HWND hwnd, int left, int top, int width, int height) {
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    // Used where a check must prove that the placement finished inside the call itself, with no
    // message handled afterwards.
    return r.left == left && r.top == top && r.right - r.left == width &&
           r.bottom - r.top == height;
}

// ResizeForcibly1 starts checked, and with it 200 x 100 is applied even though the fixture
// declares a minimum of 400 x 300. The WM_COMMAND then unticks it, and the next request is held to
// that minimum while its position is still taken.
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
    // The request of 150 x 120 is below 400 x 300 in both directions, so both come back as the
    // minimum, and only 90, 95 is taken from it.
    ExpectRect(fixture.window(), 90, 95, 400, 300);
}

// Three fixtures start at three different places and are all selected. One Apply must move each to
// the same rectangle, and the fields afterwards still read 60 and 333.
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

// With no selection, Apply opens a modal warning. The watcher presses OK so that Button1Click can
// return, and the caption and text are checked afterwards.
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

// The fixture hangs only after it is selected, so the refresh and the click saw it answering.
// Apply, a lock and one lock tick then all target it while AnswerWatch asks the main window; any
// of them blocking on the hung process would show as an unanswered ask.
TEST(Apply, AHungWindowDoesNotFreezeTheProgram) {
    FixtureProcess fixture(FixtureAt(L"PW hung", 40, 40, 300, 200));
    auto form = CreateTestForm();
    ASSERT_GE(SelectOnly(*form, L"PW hung"), 0);
    fixture.hang();
    ASSERT_TRUE(testing_support::WaitUntilNotAnswering(fixture.window()));
    SetFields(*form, 0, 0, 640, 480);
    AnswerWatch watch(form->hwnd());
    form->Button1Click();
    form->LockDimensions1Click();
    form->TimerLockTimer();
    EXPECT_EQ(watch.stop(), 0) << "the main window went unanswered";
    EXPECT_TRUE(testing_support::Responds(form->hwnd(), 1000));
}

TEST(Placing, ABusyWindowIsPlacedExactlyOnceItAnswersAgain) {
    // Runs once with a normal fixture and once with a minimised one; the minimised one must also
    // end up not iconic once it is placed.
    for (const bool minimized : {false, true}) {
        SCOPED_TRACE(minimized ? "minimised" : "normal");
        FixtureOptions options = FixtureAt(L"PW busy", 40, 40, 300, 200);
        options.minimized = minimized;
        FixtureProcess fixture(options);
        // Busy for less than the 5 s after which the system calls a window hung.
        fixture.busyFor(3000);
        ASSERT_TRUE(testing_support::WaitUntilNotAnswering(fixture.window()));

        // Busy is not hung: nothing may wait on it, so our own window keeps answering.
        OwnWindow own(L"PW own beside a busy one", 20, 20, 200, 150);
        ASSERT_NE(own.hwnd(), nullptr);
        inventory::Win32Desktop desktop(own.hwnd(), app::UiWaits());
        inventory::WindowGeometry current;
        AnswerWatch watch(own.hwnd());
        // The fixture is the only row, the settings are empty, and the pump keeps the own window's
        // messages read while the call runs; the watch shows whether the call waited on the busy
        // fixture.
        placement::ApplyDimensions(
            desktop, current, {}, {{inventory::ToHandle(fixture.window()), u"PW busy", u""}},
            placement::ToText(70, 80, 420, 260), [&] { desktop.ProcessMessages(); });
        EXPECT_EQ(watch.stop(), 0) << "our window went unanswered while placing a busy one";
        // The placement can land only after the 3 s busy spell ends, so the wait allows up to 15
        // s.
        EXPECT_TRUE(testing_support::WaitUntil(
            [&] {
                return !::IsIconic(fixture.window()) && IsAt(fixture.window(), 70, 80, 420, 260);
            },
            15000));
    }
}

// Two hung fixtures, one of them minimised, plus a window of this thread go through each placement
// path shown here: Apply, a lock tick and a layout load.
TEST(Placing, AHungWindowCostsTheProgramNothing) {
    FixtureProcess hung(FixtureAt(L"PW hung for good", 40, 40, 300, 200));
    FixtureOptions minimizedOptions = FixtureAt(L"PW hung minimised", 60, 60, 300, 200);
    minimizedOptions.minimized = true;
    FixtureProcess hungMinimized(minimizedOptions);
    OwnWindow own(L"PW own window", 20, 20, 200, 150);
    ASSERT_NE(own.hwnd(), nullptr);
    hung.hang();
    hungMinimized.hang();
    ASSERT_TRUE(testing_support::WaitUntilNotAnswering(hung.window()));
    ASSERT_TRUE(testing_support::WaitUntilNotAnswering(hungMinimized.window()));

    inventory::Win32Desktop desktop(own.hwnd(), app::UiWaits());
    inventory::WindowGeometry current;
    const placement::ApplySettings settings;
    const auto pump = [&] { desktop.ProcessMessages(); };
    AnswerWatch watch(own.hwnd());

    // "Apply" with all three listed and selected.
    placement::ApplyDimensions(
        desktop, current, settings,
        {{inventory::ToHandle(hung.window()), u"PW hung for good", u""},
         {inventory::ToHandle(hungMinimized.window()), u"PW hung minimised", u""},
         {inventory::ToHandle(own.hwnd()), u"PW own window", u""}},
        placement::ToText(100, 110, 320, 240), pump);
    // The own window lives on this thread, so its move is already done when the call returns, hung
    // neighbours or not.
    EXPECT_TRUE(IsAtNow(own.hwnd(), 100, 110, 320, 240)) << "our own window is placed all the same";

    // A lock tick on the hung window, which is not where the lock holds it.
    placement::LockedWindow lock;
    lock.handle = inventory::ToHandle(hung.window());
    lock.title = u"PW hung for good";
    lock.geometry = placement::ToText(5, 6, 310, 210);
    // The lock holds the window at 5, 6 with 310 x 210 while it still sits at 40, 40 with 300 x
    // 200, and the tick is expected to report true.
    EXPECT_TRUE(placement::LockTick(desktop, current, settings, lock, pump));

    // A layout load naming both hung windows.
    const std::string file = layout::WriteLayout({
        {u"PW hung for good", u"", u"7", u"8", u"330", u"230"},
        {u"PW hung minimised", u"", u"9", u"10", u"340", u"250"},
    });
    // value() throws if the read gave no value, which fails the test rather than looping over
    // nothing.
    const std::vector<layout::LayoutRecord> records =
        layout::ReadLayout(file, &win32::DecodeAnsi).value();
    for (const layout::LayoutRecord& r : records)
        placement::SimdiResizeEt(desktop, current, settings, 0, r.title, r.filename,
                                 {r.left, r.top, r.width, r.height}, false);

    EXPECT_EQ(watch.stop(), 0) << "our window went unanswered while placing hung windows";
    // Placing must not have ended the hung fixture's process.
    EXPECT_TRUE(hung.process().running());
}

// Restore and SetWindowPos act on a window of this thread, so both checks read the state straight
// after each call returns.
TEST(Placing, OurOwnWindowIsRestoredAndPlacedBeforeTheCallReturns) {
    OwnWindow own(L"PW own, placed at once", 20, 20, 200, 150);
    ASSERT_NE(own.hwnd(), nullptr);
    inventory::Win32Desktop desktop(own.hwnd(), app::UiWaits());
    const inventory::WindowHandle handle = inventory::ToHandle(own.hwnd());

    ::ShowWindow(own.hwnd(), SW_MINIMIZE);
    ASSERT_TRUE(::IsIconic(own.hwnd()));
    desktop.Restore(handle);
    EXPECT_FALSE(::IsIconic(own.hwnd()));

    // No message is handled between the call and the check.
    desktop.SetWindowPos(handle, 30, 40, 250, 180, {});
    EXPECT_TRUE(IsAtNow(own.hwnd(), 30, 40, 250, 180));
    inventory::PlaceOptions noMove;
    noMove.noMove = true;
    // With noMove set, the 0, 0 passed is ignored and only the size changes, so the window stays
    // at 30, 40 but is now 260 x 190.
    desktop.SetWindowPos(handle, 0, 0, 260, 190, noMove);
    EXPECT_TRUE(IsAtNow(own.hwnd(), 30, 40, 260, 190));
}

// Lock dimensions holds only the size: after the fixture is moved to 400, 300 and shrunk to 250 x
// 150, a tick restores 300 x 200 at the new place. Lock dimensions and positions restores both,
// and after Unlock the timer handler leaves the window wherever it is.
TEST(Lock, BringsAResizedWindowBackAndLetsAMovedOneStay) {
    FixtureProcess fixture(FixtureAt(L"PW lock", 100, 50, 300, 200));
    auto form = CreateTestForm();
    ASSERT_GE(SelectOnly(*form, L"PW lock"), 0);
    SetFields(*form, 100, 50, 300, 200);
    form->LockDimensions1Click();
    EXPECT_TRUE(form->TimerLock().enabled());
    EXPECT_EQ(form->LockedWindow().handle, inventory::ToHandle(fixture.window()));

    ::SetWindowPos(fixture.window(), nullptr, 400, 300, 250, 150, SWP_NOZORDER | SWP_NOACTIVATE);
    // Calling the timer handler directly stands for one tick without waiting for the timer's
    // interval.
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

// A is locked first and then B. After that, A is free: it is moved to 300, 300 with 111 x 111, and
// a tick leaves it there.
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
    // Unlock stays disabled in both popup menus while only the unlocked row A is selected, and
    // becomes enabled once the locked row B joins the selection.
    form->LockedKontrolEt();
    EXPECT_FALSE(ui::IsMenuEnabled(form->PopupMenu1(), app::ids::Unlock1));
    EXPECT_FALSE(ui::IsMenuEnabled(form->PopupMenu2(), app::ids::Unlock2));
    SelectRows(*form, {rowA, FindRow(*form, L"PW lock B")});
    form->LockedKontrolEt();
    EXPECT_TRUE(ui::IsMenuEnabled(form->PopupMenu1(), app::ids::Unlock1));
    EXPECT_TRUE(ui::IsMenuEnabled(form->PopupMenu2(), app::ids::Unlock2));
    (void)rowB;
}

// The locked fixture is destroyed while still locked. Each tick must still rebuild the list, which
// shows as the removed bystander row coming back, and the timer stays on through both ticks.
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

namespace {

// GetClientRect works on another process's window and gives a rectangle starting at 0, 0, so the
// difference is the client size the fixture itself has.
SIZE ClientSizeFromOutside(HWND hwnd) {
    RECT r{};
    ::GetClientRect(hwnd, &r);
    return {r.right - r.left, r.bottom - r.top};
}

} // namespace

// Runs in the normal run at 96 DPI and, by its name, again in the run at 144 DPI, where the
// per-monitor-aware fixture's frame is the larger one of that scale (and this thread is
// per-monitor aware, as the program is by its manifest).
TEST(ClientArea, GivesAFixtureItsExactClientAreaAt144DpiToo) {
    // Set only in the 144 DPI run. There this thread switches to per-monitor-v2 awareness, so the
    // sizes it reads are not scaled for it.
    const bool at144 = std::getenv("PANEWRIGHT_144DPI_RUN") != nullptr;
    DPI_AWARENESS_CONTEXT previous = nullptr;
    if (at144)
        previous = ::SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    // Puts the previous context back when the test leaves by any path, a failed ASSERT included.
    // In the 96 DPI run previous stays null and nothing is restored.
    struct Restore {
        DPI_AWARENESS_CONTEXT context;
        ~Restore() {
            if (context != nullptr)
                ::SetThreadDpiAwarenessContext(context);
        }
    } restore{previous};
    struct Case {
        const wchar_t* name;
        bool menu;
        int width, height; // wanted client area
    };
    // The narrow one wraps the fixture's menu bar onto more lines than its frame allows for.
    const Case cases[] = {
        {L"plain", false, 640, 360}, {L"menu", true, 700, 300}, {L"menu wrapped", true, 150, 200}};
    // Each case gets a fresh fixture and own window. clientArea makes the requested size apply to
    // the client area, so the outer rectangle grows around it and only its left and top are
    // checked.
    for (const Case& c : cases) {
        SCOPED_TRACE(win32::NarrowForLog(c.name));
        FixtureOptions options = FixtureAt(std::wstring(L"PW client ") + c.name, 30, 40, 500, 400);
        options.menu = c.menu;
        if (at144)
            options.dpiAwareness = L"per-monitor-v2";
        FixtureProcess fixture(options);
        OwnWindow own(L"PW own for client areas", 20, 20, 200, 150);
        inventory::Win32Desktop desktop(own.hwnd(), app::UiWaits());
        inventory::WindowGeometry current;
        placement::ApplySettings settings;
        settings.clientArea = true;
        placement::ApplyDimensions(
            desktop, current, settings,
            {{inventory::ToHandle(fixture.window()), win32::U16(options.title), u""}},
            placement::ToText(50, 60, c.width, c.height), [] {});
        // Waiting first lets the fixture finish handling the resize before its client rectangle is
        // read.
        testing_support::WaitUntilHandled(fixture.window());
        const SIZE client = ClientSizeFromOutside(fixture.window());
        EXPECT_EQ(client.cx, c.width);
        EXPECT_EQ(client.cy, c.height);
        const RECT r = RectOf(fixture.window());
        EXPECT_EQ(r.left, 50);
        EXPECT_EQ(r.top, 60);
    }
}

// "Client area" as a user ticks it: the box beside the fields, then a size typed into them and a
// click on "Apply"; the fixture's client area is read from outside.
TEST(ClientArea, TheTickedBoxMakesApplyGiveTheTypedSizeToTheClientArea) {
    // CreateTestForm(true) and a real mouse click exercise the box, the menu item and settings.ini
    // together. Ticking the box sets all three, the typed values then set the client area exactly,
    // and the menu command turns everything back off.
    FixtureOptions options = FixtureAt(L"PW client box", 30, 40, 500, 400);
    options.menu = true;
    FixtureProcess fixture(options);
    auto form = CreateTestForm(true);
    const int row = FindRow(*form, options.title);
    ASSERT_GE(row, 0);
    SelectRows(*form, {row});
    form->ListView1Click();
    const HWND box = ::GetDlgItem(form->hwnd(), app::ids::CheckBoxClientArea);
    ASSERT_NE(box, nullptr);
    const auto checkedInMenu = [&] {
        return (::GetMenuState(form->PopupMenu2(), app::ids::ClientArea1, MF_BYCOMMAND) &
                MF_CHECKED) != 0;
    };
    EXPECT_FALSE(checkedInMenu());

    testing_support::ClickCentre(box);
    ASSERT_TRUE(testing_support::WaitUntil([&] { return Button_GetCheck(box) == BST_CHECKED; }))
        << "the click did not tick the box";
    EXPECT_TRUE(checkedInMenu()) << "the Apply arrow's menu does not show it";
    EXPECT_NE(testing_support::ReadFileBytes(form.folder() + L"settings.ini").find("ClientArea=ON"),
              std::string::npos);

    // Focus starts in the top field, and each Tab moves to the next one, so the typed 640 and 360
    // land in width and height.
    testing_support::FocusControl(form->hwnd(), form->SpinEdit2().edit());
    testing_support::PressKey(VK_TAB);
    testing_support::TypeText(L"640");
    testing_support::PressKey(VK_TAB);
    testing_support::TypeText(L"360");
    testing_support::ClickCentre(form->Button1());
    EXPECT_TRUE(testing_support::WaitUntil([&] {
        const SIZE client = ClientSizeFromOutside(fixture.window());
        return client.cx == 640 && client.cy == 360;
    })) << "the client area is "
        << ClientSizeFromOutside(fixture.window()).cx << " x "
        << ClientSizeFromOutside(fixture.window()).cy;
    // The fields then show the client area, so that a second "Apply" changes nothing.
    EXPECT_TRUE(testing_support::WaitUntil(
        [&] { return form->SpinEdit3().value() == 640 && form->SpinEdit4().value() == 360; }));

    // Off again from the Apply arrow's menu's toggle: the box follows the setting.
    ::SendMessageW(form->hwnd(), WM_COMMAND, app::ids::ClientArea1, 0);
    // Checked as soon as SendMessageW returns, because the handler ran on this thread before it
    // returned.
    EXPECT_EQ(Button_GetCheck(box), BST_UNCHECKED);
    EXPECT_NE(
        testing_support::ReadFileBytes(form.folder() + L"settings.ini").find("ClientArea=OFF"),
        std::string::npos);
}
