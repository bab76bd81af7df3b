// The window list against real fixture windows under Wine.
#include "app/main_window_ids.h"
#include "inventory/desktop_win32.h"
#include "inventory/window_list_win32.h"
#include "support/app_form.h"
#include "support/harness.h"
#include "support/input.h"
#include "support/screenshot.h"

#include "ui/controls.h"
#include "win32/handle.h"
#include "win32/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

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

// Reads the text that the form's list shows in one cell; `column` is one of the app's column
// constants such as kLeft or kHandle.
std::wstring Cell(app::TAppFormTestView& form, int row, int column) {
    return form.ListView1().itemText(row, column);
}

// Only visible, unowned windows whose caption is not blank get a row. The owned dialog and the
// all-space caption are left out, and a caption with outer spaces is listed exactly as it is.
TEST(WindowList, ListsVisibleUnownedTitledWindowsWithTheirExecutable) {
    FixtureOptions owner = FixtureAt(L"PW owner", 50, 50, 300, 200);
    owner.ownedDialog = true;
    FixtureProcess withDialog(owner);
    FixtureProcess blank(FixtureAt(L"   ", 60, 60, 200, 150));
    FixtureProcess spaced(FixtureAt(L"  PW spaced \u00e9\u4e2d  ", 70, 70, 200, 150));
    // The refresh waits until the owned dialog exists, so that its missing row comes from the
    // list's filter and not from a dialog that had not opened yet.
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

    // The paths are compared without regard to letter case. On failure the message shows the
    // cell's length, which makes stray characters easy to spot.
    EXPECT_EQ(::lstrcmpiW(Cell(*form, ownerRow, kFilename).c_str(),
                          FixtureProcess::DefaultPath().c_str()),
              0)
        << Cell(*form, ownerRow, kFilename).size();
    // The handle column holds the window handle as a decimal number, made with the same ToHandle
    // conversion the list uses.
    EXPECT_EQ(Cell(*form, ownerRow, kHandle), std::to_wstring(ToHandle(withDialog.window())));
    testing_support::SaveScreenshotPng(form->hwnd(),
                                       testing_support::ScreenshotPath(L"window_list"));
}

// A refresh gives new rows 0 for their position and size until the process-info timer pass runs.
// Rows that were already there keep the values they had.
TEST(WindowList, NewRowsReadZeroUntilThePassFillsThemAndKeptRowsKeepTheirCells) {
    FixtureProcess kept(FixtureAt(L"PW geometry kept", 20, 30, 240, 160));
    auto form = CreateTestForm();
    form->ButtonRefreshClick();
    // This first pass fills the row of "PW geometry kept", so after the next refresh it can be
    // told apart from a new row that reads 0.
    form->TimerGetProcessInfoTimer();
    FixtureProcess window(FixtureAt(L"PW geometry", 120, 130, 300, 200));
    form->ButtonRefreshClick();
    const int row = FindRow(*form, L"PW geometry");
    ASSERT_GE(row, 0);
    for (int column : {kLeft, kTop, kWidth, kHeight})
        EXPECT_EQ(Cell(*form, row, column), L"0");
    // What stayed shows what it showed, not a "0" that the pass would overwrite at once.
    const int keptRow = FindRow(*form, L"PW geometry kept");
    ASSERT_GE(keptRow, 0);
    EXPECT_EQ(Cell(*form, keptRow, kLeft), L"20");
    EXPECT_EQ(Cell(*form, keptRow, kHeight), L"160");
    // The refresh that added a row leaves the pass timer running; the pass at 291 fills the row
    // and switches the timer off.
    EXPECT_TRUE(form->TimerGetProcessInfo().enabled());

    form->TimerGetProcessInfoTimer();
    EXPECT_FALSE(form->TimerGetProcessInfo().enabled());
    EXPECT_EQ(Cell(*form, row, kLeft), L"120");
    EXPECT_EQ(Cell(*form, row, kTop), L"130");
    EXPECT_EQ(Cell(*form, row, kWidth), L"300");
    EXPECT_EQ(Cell(*form, row, kHeight), L"200");
}

// Counts the pass's WM_TIMER messages as the hook below sees them; it is reset before each F5.
int g_passTicks = 0;

// Counts a message only when flags is PM_REMOVE, so a peek followed by a get of the same message
// counts once. Each call is passed on to the next hook.
LRESULT CALLBACK CountPassTicks(int code, WPARAM flags, LPARAM message) {
    const MSG& m = *reinterpret_cast<const MSG*>(message);
    if (code == HC_ACTION && flags == PM_REMOVE && m.message == WM_TIMER &&
        m.wParam == app::ids::TimerGetProcessInfo)
        ++g_passTicks;
    return ::CallNextHookEx(nullptr, code, flags, message);
}

// A refresh that finds no change must invalidate nothing and keep the scroll position, the
// selection and the focused row.
TEST(WindowList, ARefreshWithNoChangeRepaintsNothingAndKeepsThePlace) {
    testing_support::ChildProcess many = testing_support::ChildProcess::Start(
        FixtureProcess::DefaultPath(),
        {L"--title", L"PW many", L"--windows", L"40", L"--rect", L"10,10,200,150"});
    ASSERT_NE(many.waitForWindow(L"PW many 40"), nullptr);
    auto form = CreateTestForm();
    form->ButtonRefreshClick();
    form->TimerGetProcessInfoTimer();
    ui::ListView& list = form->ListView1();
    const int row = FindRow(*form, L"PW many 30");
    ASSERT_GT(row, 0);
    // Scrolling to the last row makes the top index greater than 0, so a refresh that reset the
    // scroll would fail the check at 343.
    ListView_EnsureVisible(list.hwnd(), list.itemCount() - 1, FALSE);
    SelectRows(*form, {row});
    ListView_SetItemState(list.hwnd(), row, LVIS_FOCUSED, LVIS_FOCUSED);
    const int top = ListView_GetTopIndex(list.hwnd());
    ASSERT_GT(top, 0) << "the list must be scrolled for this test";
    ::UpdateWindow(list.hwnd());

    // The first round refreshes through the button handler, the second through the F5 key as a
    // user would press it.
    for (int refresh = 0; refresh < 2; ++refresh) {
        if (refresh == 0) {
            form->ButtonRefreshClick();
        } else { // F5, as the user refreshes; its pass then runs from its timer
            // F5 is sent to whichever control has the keyboard focus, so the list is given the
            // focus first.
            testing_support::FocusControl(form->hwnd(), list.hwnd());
            ::UpdateWindow(form->hwnd());
            g_passTicks = 0;
            // The hook is set on this thread only and removed right after the wait. Exactly one
            // tick must arrive, so one F5 starts one pass.
            const HHOOK hook = ::SetWindowsHookExW(WH_GETMESSAGE, &CountPassTicks, nullptr,
                                                   ::GetCurrentThreadId());
            testing_support::PressKey(VK_F5);
            testing_support::WaitUntil([] { return g_passTicks > 0; }, 2000);
            ::UnhookWindowsHookEx(hook);
            ASSERT_EQ(g_passTicks, 1) << "F5 refreshed once";
        }
        // The pass is run directly, so the checks below do not depend on the timer firing in time.
        form->TimerGetProcessInfoTimer();
        EXPECT_FALSE(::GetUpdateRect(list.hwnd(), nullptr, FALSE)) << "nothing to repaint";
        EXPECT_EQ(ListView_GetTopIndex(list.hwnd()), top);
        EXPECT_EQ(list.selectedItems(), std::vector<int>{row});
        EXPECT_EQ(ListView_GetNextItem(list.hwnd(), -1, LVNI_FOCUSED), row);
    }

    // A window that opens is inserted at its place, and the selection follows its title.
    FixtureProcess opened(FixtureAt(L"PW many opened", 40, 40, 200, 150));
    // The new window's row is inserted among the others, so the index of "PW many 30" may change;
    // the selection and the focus must follow its title.
    form->ButtonRefreshClick();
    ASSERT_EQ(list.selectedCount(), 1);
    EXPECT_EQ(form->RowTitle(form->SelectedRow()), L"PW many 30");
    EXPECT_EQ(ListView_GetNextItem(list.hwnd(), -1, LVNI_FOCUSED), form->SelectedRow());
    // Each row the list shows must match the form's own row data at the same index.
    for (int i = 0; i < list.itemCount(); ++i)
        EXPECT_EQ(list.itemText(i), form->RowTitle(i)) << i;
    form->TimerGetProcessInfoTimer();
    testing_support::SaveScreenshotPng(form->hwnd(),
                                       testing_support::ScreenshotPath(L"window_list_refreshed"));
}

// Compares the window source's query-based executable path with the path read from the process's
// module list.
TEST(WindowSource, FindsTheExecutableByQueryAsTheModuleListDoes) {
    FixtureProcess window(FixtureAt(L"PW source", 10, 10, 200, 150));
    inventory::Win32WindowSource source;
    const auto windows = source.EnumerateWindows();
    const auto listed = std::find_if(windows.begin(), windows.end(), [&](const auto& w) {
        return w.handle == ToHandle(window.window());
    });
    ASSERT_NE(listed, windows.end());
    EXPECT_EQ(listed->title, u"PW source");
    EXPECT_EQ(listed->processId, window.pid());

    // Both the fixture and the test process itself are checked.
    for (const DWORD pid : {window.pid(), ::GetCurrentProcessId()}) {
        const std::optional<std::uint64_t> start = source.ProcessStartTime(pid);
        ASSERT_TRUE(start.has_value());
        // A second query for the same process returns the same start time.
        EXPECT_EQ(source.ProcessStartTime(pid), start) << "one process, one start";
        const std::wstring modules = inventory::GetProcessExePath(pid);
        ASSERT_FALSE(modules.empty());
        EXPECT_EQ(win32::W(source.ProcessExePath(pid)), modules);
    }
    // Process id 0 has no start time and an empty path.
    EXPECT_EQ(source.ProcessStartTime(0), std::nullopt);
    EXPECT_EQ(source.ProcessExePath(0), u"") << "not our own executable";
}

// After a refresh the selection stays on the same window, found by its title rather than by its
// row index.
TEST(WindowList, SelectionStaysWithItsWindowAcrossARefresh) {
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
    // Once the selected title is gone from the list, row 0 is selected.
    EXPECT_EQ(form->SelectedRow(), 0) << "the first row when the title is gone";
}

// A click on a row reads that window's current position and size into the four spin edits and into
// the row's cells.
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
    // The same title is opened again at another place. A click on the stale row finds the new
    // window by its title and stores its handle.
    fixture = std::make_unique<FixtureProcess>(FixtureAt(L"PW click", 15, 25, 250, 180));
    form->ListView1Click();
    EXPECT_EQ(Cell(*form, row, kHandle), std::to_wstring(ToHandle(fixture->window())));
    EXPECT_EQ(form->SpinEdit1().value(), 15);
    EXPECT_EQ(Cell(*form, row, kLeft), L"15");

    // Gone for good: a beep, and nothing changes.
    fixture.reset();
    // The value -7 is one no window here has; if it is still there after the click, the click
    // wrote nothing.
    form->SpinEdit1().setValue(-7);
    form->ListView1Click();
    EXPECT_EQ(form->SpinEdit1().value(), -7);
    EXPECT_EQ(Cell(*form, row, kLeft), L"15");
    EXPECT_TRUE(::IsWindowEnabled(form->Button1()));
}

// Three rows selected together are all removed, once by the Delete key and once by the menu
// command. A refresh then lists them again.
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
        // WM_KEYDOWN sent to the list makes it send its key notification to the form.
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

// The same path added twice gets two separate images. A removed index is given to the next icon
// added, and the image count does not grow.
TEST(WindowSource, AnIconNoRowShowsGivesItsImageToTheNextOne) {
    win32::UniqueImageList images(ui::CreateIconImageList(16, 4));
    inventory::Win32Icons icons(images.get());
    const std::u16string path = win32::U16(FixtureProcess::DefaultPath());
    const int first = icons.AddIcon(path);
    const int second = icons.AddIcon(path);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_NE(first, second);
    icons.RemoveIcon(first);
    EXPECT_EQ(icons.AddIcon(path), first) << "the freed place is used again";
    EXPECT_EQ(ImageList_GetImageCount(images.get()), 2) << "the other image kept its index";
}

// The pixels of one image of the list, drawn on white.
std::vector<std::uint32_t> ImagePixels(HIMAGELIST images, int image, int size) {
    // The negative height makes a top-down DIB, so row 0 comes first. At 32 bits each pixel reads
    // as one 0x00RRGGBB value.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = size;
    info.bmiHeader.biHeight = -size;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    win32::UniqueDc dc(::CreateCompatibleDC(nullptr));
    win32::UniqueBitmap bitmap(
        ::CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    // An empty vector means the bitmap could not be made; the caller treats that as a failure at
    // 506.
    if (!bitmap || bits == nullptr)
        return {};
    const HGDIOBJ old = ::SelectObject(dc.get(), bitmap.get());
    RECT all{0, 0, size, size};
    ::FillRect(dc.get(), &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ImageList_Draw(images, image, dc.get(), 0, 0, ILD_NORMAL);
    ::GdiFlush();
    ::SelectObject(dc.get(), old);
    // GdiFlush is called before this read, so the drawing has finished before the bits are used.
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    // This returns size*size pixels, for example 256 for a 16-pixel icon.
    return {pixels, pixels + static_cast<std::size_t>(size) * static_cast<std::size_t>(size)};
}

TEST(WindowSource, AProgramWithAnIconOfItsOwnShowsThatIconAndOneWithoutThePlainOne) {
    for (const int size : {16, 24}) {
        win32::UniqueImageList images(ui::CreateIconImageList(size, 4));
        inventory::Win32Icons icons(images.get());
        const int own = icons.AddIcon(win32::U16(FixtureProcess::DefaultPath()));
        // pwshot.exe has no icon of its own, so it gets the plain image.
        const int plain = icons.AddIcon(win32::U16(testing_support::BinaryDir() + L"pwshot.exe"));
        ASSERT_GE(own, 0) << size;
        ASSERT_GE(plain, 0) << size << ": a program without an icon still gets the plain one";
        const std::vector<std::uint32_t> ownPixels = ImagePixels(images.get(), own, size);
        const std::vector<std::uint32_t> plainPixels = ImagePixels(images.get(), plain, size);
        ASSERT_FALSE(ownPixels.empty());
        EXPECT_NE(ownPixels, plainPixels) << size;
        // The fixture's icon is the program's "like" picture: mostly its green, nothing plain.
        const auto green = std::count_if(ownPixels.begin(), ownPixels.end(), [](std::uint32_t p) {
            // A pixel counts as green when green is more than 40 above both red and blue.
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            return g > r + 40 && g > b + 40;
        });
        // More than an eighth of the pixels must be green: 32 of 256 at size 16, and 72 of 576 at
        // size 24.
        EXPECT_GT(green, size * size / 8) << size;
    }
}

// The source keeps a handle to each process as long as one of its windows is listed, which stops
// the process id from being reused.
TEST(WindowSource, HoldsAProcessUntilNoneOfItsWindowsIsListed) {
    // While anyone holds an ended process, its id stays taken and it can still be opened.
    const auto canOpen = [](DWORD pid) {
        return win32::UniqueHandle(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid))
                   .get() != nullptr;
    };
    auto window = std::make_unique<FixtureProcess>(FixtureAt(L"PW held", 10, 10, 200, 150));
    const DWORD pid = window->pid();
    inventory::Win32WindowSource source;
    source.EnumerateWindows();
    const std::optional<std::uint64_t> start = source.ProcessStartTime(pid);
    ASSERT_TRUE(start.has_value());

    // Ending the fixture leaves the source's handle open, so the process can still be opened and
    // its start time does not change.
    window.reset();
    EXPECT_TRUE(canOpen(pid)) << "held: the id cannot name another process yet";
    EXPECT_EQ(source.ProcessStartTime(pid), start);
    // This enumeration finds none of the ended process's windows, so the source lets go of it. The
    // test polls for up to 2 s until it can no longer be opened.
    source.EnumerateWindows();
    EXPECT_TRUE(testing_support::WaitUntil([&] { return !canOpen(pid); }, 2000))
        << "let go with its last window";
}

} // namespace
