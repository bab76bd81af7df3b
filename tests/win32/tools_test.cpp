// The window tools against real windows under Wine: captures of fixture windows, bitmap files,
// the shell, and the black backdrop.
#include "app/ui_waits.h"
#include "fixture/fixture_protocol.h"
#include "inventory/desktop_win32.h"
#include "support/harness.h"
#include "support/modal.h"
#include "support/screenshot.h"
#include "tools/backdrop_win32.h"
#include "tools/capture_win32.h"
#include "tools/commands_win32.h"
#include "tools/shell_calls.h"
#include "tools/shell_win32.h"
#include "ui/message_loop.h"
#include "win32/error.h"
#include "win32/text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using testing_support::ChildProcess;
using testing_support::FixtureAt;
using testing_support::FixtureOptions;
using testing_support::FixtureProcess;
using testing_support::ModalWatcher;
using testing_support::TempDir;
using testing_support::WaitUntil;

COLORREF PixelAt(const tools::Picture& picture, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
                            static_cast<std::size_t>(x)) *
                           static_cast<std::size_t>(picture.bytesPerPixel());
    return RGB(picture.pixels[at + 2], picture.pixels[at + 1], picture.pixels[at]);
}

// Where the client area starts inside the window rectangle.
POINT ClientOffset(HWND window) {
    RECT r{};
    ::GetWindowRect(window, &r);
    POINT origin{0, 0};
    ::ClientToScreen(window, &origin);
    return {origin.x - r.left, origin.y - r.top};
}

// Checks the client area's corners in a whole-window picture. Wine's WM_PRINT draws the client
// area at the window's top-left corner rather than inside the frame, so the probes lie where
// both places overlap.
void ExpectClientPainted(const tools::Picture& picture, HWND window) {
    const POINT offset = ClientOffset(window);
    RECT client{};
    ::GetClientRect(window, &client);
    const POINT probes[] = {{offset.x + 3, offset.y + 3}, {client.right - 4, client.bottom - 4}};
    for (const POINT& p : probes)
        EXPECT_EQ(PixelAt(picture, p.x, p.y), fixture::kPaintColour) << p.x << "," << p.y;
}

// A plain white window of this process, on top of everything.
class Cover {
public:
    Cover(int left, int top, int width, int height) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = L"PwTestCover";
        ::RegisterClassExW(&wc);
        hwnd_ = ::CreateWindowExW(WS_EX_TOPMOST, L"PwTestCover", L"PW cover", WS_POPUP | WS_VISIBLE,
                                  left, top, width, height, nullptr, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
        ::UpdateWindow(hwnd_);
    }
    ~Cover() { ::DestroyWindow(hwnd_); }
    HWND hwnd() const { return hwnd_; }

private:
    HWND hwnd_ = nullptr;
};

bool AnimationOn() {
    ANIMATIONINFO animation{sizeof(animation), 0};
    ::SystemParametersInfoW(SPI_GETANIMATION, sizeof(animation), &animation, 0);
    return animation.iMinAnimate != 0;
}

void SetAnimation(bool on) {
    ANIMATIONINFO animation{sizeof(animation), on ? 1 : 0};
    ::SystemParametersInfoW(SPI_SETANIMATION, sizeof(animation), &animation, 0);
}

// Counts this thread's timer ticks: proof that its messages kept running.
class TickCounter {
public:
    TickCounter() : timer_(::SetTimer(nullptr, 0, 50, &TickCounter::OnTimer)) { ticks_ = 0; }
    ~TickCounter() { ::KillTimer(nullptr, timer_); }
    static int ticks() { return ticks_; }

private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) { ++ticks_; }
    static inline int ticks_ = 0;
    UINT_PTR timer_;
};

// A window like the fixture program's, on a thread of its own. Wine's PrintWindow hands the
// window our device context in a message, which reaches a window of this process only: the
// fixture program, in a process of its own, would be printed blank.
class ThreadWindow {
public:
    // With `hangOn`, the window's thread stops answering when it gets that message, until
    // released or the object goes.
    // With `slowRestoreMs`, the window takes that long to come back from minimised, as large
    // programs do.
    ThreadWindow(const wchar_t* title, RECT rect, bool minimized, UINT hangOn = 0,
                 DWORD slowRestoreMs = 0) {
        hangMessage_ = hangOn;
        slowRestoreMs_ = slowRestoreMs;
        wasMinimized_ = false;
        if (hangOn != 0)
            release_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread_ = std::thread([this, title, rect, minimized] { run(title, rect, minimized); });
        WaitUntil([this] { return ready_.load(); });
    }
    ~ThreadWindow() {
        if (release_ != nullptr)
            ::SetEvent(release_);
        ::PostMessageW(hwnd_, WM_CLOSE, 0, 0);
        thread_.join();
        if (release_ != nullptr)
            ::CloseHandle(release_);
    }
    HWND hwnd() const { return hwnd_; }
    // Lets a window that hangs answer again.
    void release() {
        if (release_ != nullptr)
            ::SetEvent(release_);
    }

private:
    static inline HANDLE hangRelease_ = nullptr; // the window procedure's view of release_
    static inline UINT hangMessage_ = 0;
    static inline DWORD slowRestoreMs_ = 0;
    static inline bool wasMinimized_ = false;

    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == hangMessage_ && hangRelease_ != nullptr)
            ::WaitForSingleObject(hangRelease_, INFINITE);
        if (message == WM_SIZE) {
            if (wParam == SIZE_RESTORED && wasMinimized_ && slowRestoreMs_ > 0)
                ::Sleep(slowRestoreMs_); // busy, but not for long enough to count as hung
            wasMinimized_ = wParam == SIZE_MINIMIZED;
        }
        switch (message) {
        case WM_PAINT:
        case WM_PRINTCLIENT: {
            PAINTSTRUCT ps{};
            HDC dc = message == WM_PAINT ? ::BeginPaint(hwnd, &ps) : reinterpret_cast<HDC>(wParam);
            RECT client;
            ::GetClientRect(hwnd, &client);
            HBRUSH paint = ::CreateSolidBrush(fixture::kPaintColour);
            ::FillRect(dc, &client, paint);
            ::DeleteObject(paint);
            if (message == WM_PAINT)
                ::EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_DESTROY:
            ::PostQuitMessage(0);
            return 0;
        default:
            return ::DefWindowProcW(hwnd, message, wParam, lParam);
        }
    }
    void run(const wchar_t* title, RECT rect, bool minimized) {
        hangRelease_ = release_;
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &ThreadWindow::Proc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"PwTestThreadWindow";
        ::RegisterClassExW(&wc);
        hwnd_ =
            ::CreateWindowExW(0, wc.lpszClassName, title, WS_OVERLAPPEDWINDOW, rect.left, rect.top,
                              rect.right, rect.bottom, nullptr, nullptr, wc.hInstance, nullptr);
        ::ShowWindow(hwnd_, minimized ? SW_SHOWMINNOACTIVE : SW_SHOWNOACTIVATE);
        ready_ = true;
        MSG msg;
        while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    std::thread thread_;
    HANDLE release_ = nullptr;
    std::atomic<bool> ready_{false};
    HWND hwnd_ = nullptr;
};

TEST(CaptureWholeWindow, ACoveredWindowIsCapturedWithItsOwnPixels) {
    ThreadWindow target(L"PW capture covered", {100, 100, 301, 201}, false);
    Cover cover(50, 50, 600, 500);
    ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(cover.hwnd()) != 0; }));

    const std::optional<tools::Picture> picture = tools::CaptureWholeWindow(target.hwnd());
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width, 301);
    EXPECT_EQ(picture->height, 201);
    ExpectClientPainted(*picture, target.hwnd());
}

TEST(CaptureWholeWindow, AMinimisedWindowIsCapturedAtItsRestoredSizeAndMinimisedAgain) {
    const bool animationBefore = AnimationOn();
    for (const bool animation : {true, false}) {
        SCOPED_TRACE(animation ? "animation on" : "animation off");
        SetAnimation(animation);
        const bool animationSet = AnimationOn(); // Wine may keep it off whatever it is told
        ThreadWindow target(L"PW capture minimised", {120, 110, 333, 223}, true);
        HWND window = target.hwnd();
        ASSERT_TRUE(WaitUntil([&] { return ::IsIconic(window) != 0; }));
        const LONG_PTR exStyle = ::GetWindowLongPtrW(window, GWL_EXSTYLE);

        const std::optional<tools::Picture> picture = tools::CaptureWholeWindow(window);

        EXPECT_TRUE(WaitUntil([&] { return ::IsIconic(window) != 0; }));
        EXPECT_EQ(::GetWindowLongPtrW(window, GWL_EXSTYLE), exStyle);
        EXPECT_EQ(AnimationOn(), animationSet);
        ASSERT_TRUE(picture.has_value());
        EXPECT_EQ(picture->width, 333);
        EXPECT_EQ(picture->height, 223);
        // Minimised again, it has no client area to measure: the middle is client area.
        EXPECT_EQ(PixelAt(*picture, picture->width / 2, picture->height / 2),
                  fixture::kPaintColour);
    }
    SetAnimation(animationBefore);
}

TEST(CaptureWholeWindow, AMinimisedProgramIsShownForTheCaptureAndMinimisedAgain) {
    FixtureOptions options = FixtureAt(L"PW capture minimised program", 120, 110, 333, 223);
    options.minimized = true;
    FixtureProcess target(options);
    HWND window = target.window();
    ASSERT_TRUE(WaitUntil([&] { return ::IsIconic(window) != 0; }));
    const LONG_PTR exStyle = ::GetWindowLongPtrW(window, GWL_EXSTYLE);

    const std::optional<tools::Picture> picture = tools::CaptureWholeWindow(window);

    EXPECT_TRUE(WaitUntil([&] { return ::IsIconic(window) != 0; }));
    EXPECT_EQ(::GetWindowLongPtrW(window, GWL_EXSTYLE), exStyle);
    // Wine prints nothing into another process's window, and the screen shows what is behind a
    // window shown nearly transparent: no picture rather than a blank one.
    if (picture) {
        EXPECT_EQ(picture->width, 333);
        EXPECT_EQ(picture->height, 223);
        EXPECT_FALSE(tools::IsSingleColour(*picture));
    }
}

TEST(CaptureWholeWindow, AHungWindowGivesNothingAndABusyOneIsCapturedWhileWeKeepAnswering) {
    FixtureProcess busy(FixtureAt(L"PW capture busy", 60, 60, 200, 150));
    busy.busyFor(1500);
    ASSERT_TRUE(testing_support::WaitUntilNotAnswering(busy.window()));
    {
        TickCounter ticks;
        const std::optional<tools::Picture> picture = tools::CaptureWholeWindow(busy.window());
        EXPECT_TRUE(picture.has_value());
        EXPECT_GT(TickCounter::ticks(), 0);
    }

    FixtureProcess hung(FixtureAt(L"PW capture hung", 80, 80, 200, 150));
    hung.hang();
    ASSERT_TRUE(testing_support::WaitUntilNotAnswering(hung.window()));
    TickCounter ticks;
    EXPECT_FALSE(tools::CaptureWholeWindow(hung.window()).has_value());
    EXPECT_GT(TickCounter::ticks(), 0);
}

// A window that stops answering while it is shown for the capture, or while it prints itself.
TEST(CaptureWholeWindow, AWindowThatHangsDuringTheCaptureDoesNotFreezeUs) {
    const bool animationBefore = AnimationOn();
    SetAnimation(true);
    const bool animationSet = AnimationOn();
    for (const UINT hangOn : {UINT{WM_STYLECHANGING}, UINT{WM_PRINT}}) {
        ThreadWindow target(L"PW hangs during the capture", {90, 90, 250, 180}, true, hangOn);
        ASSERT_TRUE(WaitUntil([&] { return ::IsIconic(target.hwnd()) != 0; }));
        TickCounter ticks;
        EXPECT_FALSE(tools::CaptureWholeWindow(target.hwnd()).has_value());
        EXPECT_GT(TickCounter::ticks(), 0) << hangOn;
        // The system-wide setting is back at once, and a window left restored is not left
        // invisible; the steps that need the window's answer wait for it.
        EXPECT_EQ(AnimationOn(), animationSet);
        if (hangOn == WM_PRINT) {
            // Left restored until it answers, it stays nearly transparent until it is
            // minimised again.
            BYTE alpha = 0;
            DWORD flags = 0;
            EXPECT_TRUE(::GetLayeredWindowAttributes(target.hwnd(), nullptr, &alpha, &flags));
            EXPECT_EQ(alpha, 1);
        }
        target.release();
        EXPECT_TRUE(WaitUntil([&] {
            return ::IsIconic(target.hwnd()) &&
                   (::GetWindowLongPtrW(target.hwnd(), GWL_EXSTYLE) & WS_EX_LAYERED) == 0;
        })) << hangOn
            << ": minimised and no longer layered once it answers";
    }
    SetAnimation(animationBefore);
}

// Notes every moment, while our messages run, at which the window is restored on the screen
// and not nearly transparent: a flash the user would see.
class FlashWatch {
public:
    explicit FlashWatch(HWND window) : timer_(::SetTimer(nullptr, 0, 10, &FlashWatch::OnTimer)) {
        window_ = window;
        flashes_ = 0;
        looks_ = 0;
    }
    ~FlashWatch() { ::KillTimer(nullptr, timer_); }
    static int flashes() { return flashes_; }
    static int looks() { return looks_; }

private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
        ++looks_;
        if (!::IsWindowVisible(window_) || ::IsIconic(window_))
            return;
        BYTE alpha = 255;
        DWORD flags = 0;
        const bool layered = (::GetWindowLongPtrW(window_, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
        if (!layered || !::GetLayeredWindowAttributes(window_, nullptr, &alpha, &flags) ||
            (flags & LWA_ALPHA) == 0 || alpha > 1)
            ++flashes_;
    }
    static inline HWND window_ = nullptr;
    static inline int flashes_ = 0;
    static inline int looks_ = 0;
    UINT_PTR timer_;
};

TEST(CaptureWholeWindow, AMinimisedWindowThatRestoresSlowlyIsWaitedForWithoutAFlash) {
    ThreadWindow target(L"PW capture slow restore", {110, 100, 311, 207}, true, 0, 1500);
    HWND window = target.hwnd();
    ASSERT_TRUE(WaitUntil([&] { return ::IsIconic(window) != 0; }));
    const LONG_PTR exStyle = ::GetWindowLongPtrW(window, GWL_EXSTYLE);
    FlashWatch watch(window);

    const std::optional<tools::Picture> picture = tools::CaptureWholeWindow(window);

    ASSERT_TRUE(picture.has_value()) << "a window that keeps answering is waited for";
    EXPECT_EQ(picture->width, 311);
    EXPECT_EQ(picture->height, 207);
    EXPECT_EQ(PixelAt(*picture, picture->width / 2, picture->height / 2), fixture::kPaintColour);
    EXPECT_TRUE(WaitUntil(
        [&] { return ::IsIconic(window) && ::GetWindowLongPtrW(window, GWL_EXSTYLE) == exStyle; }));
    EXPECT_GT(FlashWatch::looks(), 10) << "our messages ran during the wait";
    EXPECT_EQ(FlashWatch::flashes(), 0) << "restored on the screen without transparency";
}

TEST(CaptureClientArea, HasTheClientSizeAndIsSavedAsABitmapFile) {
    FixtureProcess target(FixtureAt(L"PW capture client", 140, 130, 307, 211));
    ::SetWindowPos(target.window(), HWND_TOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    RECT client{};
    ::GetClientRect(target.window(), &client);
    const std::optional<tools::Size> size = tools::ClientSize(target.window());
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->width, client.right);
    EXPECT_EQ(size->height, client.bottom);
    ASSERT_TRUE(WaitUntil([&] {
        const auto picture = tools::CaptureClientArea(target.window(), *size);
        return picture && PixelAt(*picture, 2, 2) == fixture::kPaintColour;
    }));
    const std::optional<tools::Picture> picture = tools::CaptureClientArea(target.window(), *size);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width, size->width);
    EXPECT_EQ(picture->height, size->height);
    EXPECT_EQ(picture->bitsPerPixel, tools::ScreenBitsPerPixel());

    TempDir dir;
    const std::wstring path = dir.path() + L"Screenshot.bmp";
    tools::SavePicture(path, *picture);
    const std::string file = testing_support::ReadFileBytes(path);
    const auto read32 = [&](std::size_t at) {
        std::uint32_t value = 0;
        std::memcpy(&value, file.data() + at, 4);
        return value;
    };
    ASSERT_GE(file.size(), 54u);
    EXPECT_EQ(file.substr(0, 2), "BM");
    EXPECT_EQ(read32(2), file.size());
    EXPECT_EQ(read32(18), static_cast<std::uint32_t>(size->width));
    EXPECT_EQ(read32(22), static_cast<std::uint32_t>(size->height));
    const std::uint32_t row = (static_cast<std::uint32_t>(size->width) *
                                   static_cast<std::uint32_t>(picture->bytesPerPixel()) +
                               3) /
                              4 * 4;
    EXPECT_EQ(file.size(), 54 + row * static_cast<std::uint32_t>(size->height));
    // The system reads it back as the same picture.
    HBITMAP loaded = static_cast<HBITMAP>(
        ::LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    ASSERT_NE(loaded, nullptr);
    BITMAP info{};
    ::GetObjectW(loaded, sizeof(info), &info);
    EXPECT_EQ(info.bmWidth, size->width);
    EXPECT_EQ(info.bmHeight, size->height);
    ::DeleteObject(loaded);
}

TEST(SavePicture, AFileThatCannotBeWrittenGivesTheSystemsReasonAndNoFile) {
    // A folder that is not there, and a name taken by a folder: the second fails only when the
    // written temporary file is to take the name.
    for (const bool nameIsAFolder : {false, true}) {
        TempDir dir;
        const std::wstring path =
            dir.path() + (nameIsAFolder ? L"Screenshot.bmp" : L"missing\\Screenshot.bmp");
        if (nameIsAFolder) {
            ASSERT_TRUE(::CreateDirectoryW(path.c_str(), nullptr));
        }
        tools::Win32WindowTools windows(nullptr);
        const std::u16string reason =
            windows.SavePicture(win32::U16(path), tools::Picture{1, 1, 24, {1, 2, 3}});
        EXPECT_NE(reason.find(win32::U16(path)), std::u16string::npos);
        EXPECT_GT(reason.size(), path.size() + 2); // the system's words follow the path
        std::vector<std::wstring> left;
        WIN32_FIND_DATAW found{};
        const HANDLE find = ::FindFirstFileW((dir.path() + L"*").c_str(), &found);
        ASSERT_NE(find, INVALID_HANDLE_VALUE);
        do {
            if (std::wcscmp(found.cFileName, L".") != 0 && std::wcscmp(found.cFileName, L"..") != 0)
                left.push_back(found.cFileName);
        } while (::FindNextFileW(find, &found));
        ::FindClose(find);
        EXPECT_EQ(left, nameIsAFolder ? std::vector<std::wstring>{L"Screenshot.bmp"}
                                      : std::vector<std::wstring>{})
            << "nothing but what was there";
    }
}

// A copy of the fixture under a name of its own, so that a stray process of it is told apart.
std::wstring CopyFixture(const TempDir& dir, const std::wstring& name) {
    const std::wstring copy = dir.path() + name;
    EXPECT_TRUE(::CopyFileW(FixtureProcess::DefaultPath().c_str(), copy.c_str(), FALSE));
    return copy;
}

// The system's taskkill ends the process and the one it started, also when the current folder
// (where a file dialog may have left it) holds a "taskkill.exe" of its own: that one must not
// run instead. Another process of the same program keeps running.
TEST(Win32Shell, EndTaskEndsOneProcessTreeWithTheSystemsTaskkill) {
    TempDir dir;
    const std::wstring exe = CopyFixture(dir, L"pwendtask.exe");
    ChildProcess ended =
        ChildProcess::Start(exe, {L"--title", L"PW end task 1", L"--child", L"PW end task child"});
    ChildProcess kept = ChildProcess::Start(exe, {L"--title", L"PW end task 2"});
    ASSERT_NE(ended.waitForWindow(L"PW end task 1"), nullptr);
    ASSERT_NE(kept.waitForWindow(L"PW end task 2"), nullptr);
    HWND childWindow = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] { return (childWindow = ::FindWindowW(nullptr, L"PW end task child")) != nullptr; },
        10000));
    DWORD childId = 0;
    ::GetWindowThreadProcessId(childWindow, &childId);
    const win32::UniqueHandle child(::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, childId));
    ASSERT_TRUE(child);

    const HWND endedWindow = ended.waitForWindow(L"PW end task 1");
    const std::vector<std::uint32_t> tree =
        tools::Win32WindowTools(nullptr).ProcessTreeOf(inventory::ToHandle(endedWindow));
    EXPECT_EQ(tree, (std::vector<std::uint32_t>{ended.pid(), childId}))
        << "the process and the one it started, nothing else";

    TempDir planted;
    CopyFixture(planted, L"taskkill.exe");
    wchar_t before[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, before);
    ASSERT_TRUE(::SetCurrentDirectoryW(planted.path().c_str()));
    tools::Win32Shell shell(nullptr);
    shell.Execute(*tools::EndTaskCall(tree));
    ::SetCurrentDirectoryW(before);
    const auto childRuns = [&] { return ::WaitForSingleObject(child.get(), 0) == WAIT_TIMEOUT; };
    EXPECT_TRUE(WaitUntil([&] { return !ended.running() && !childRuns(); }, 20000))
        << "still running: the process " << ended.running() << ", the one it started "
        << childRuns() << "; was the taskkill.exe of the current folder started?";
    EXPECT_TRUE(
        WaitUntil([] { return !testing_support::ProcessNamedRuns(L"taskkill.exe"); }, 20000));
    EXPECT_TRUE(kept.running()) << "another process of the same program was ended";
    if (childRuns())
        ::TerminateProcess(child.get(), 0);
    // The planted copy, had it run, shows the fixture's default window.
    if (HWND impostor = ::FindWindowW(fixture::kClassName, L"Fixture")) {
        ADD_FAILURE() << "the taskkill.exe of the current folder ran";
        testing_support::EndProcessOf(impostor);
    }
}

TEST(Win32Shell, SystemProgramsAreNamedByTheirFullPath) {
    wchar_t system[MAX_PATH] = {};
    ASSERT_GT(::GetSystemDirectoryW(system, MAX_PATH), 0u);
    wchar_t windows[MAX_PATH] = {};
    ASSERT_GT(::GetSystemWindowsDirectoryW(windows, MAX_PATH), 0u);
    const std::uint32_t process = 4;
    const std::wstring endTask = tools::FileOf(*tools::EndTaskCall({&process, 1}));
    const std::wstring explorer = tools::FileOf(*tools::OpenFileLocationCall(u"C:\\a.exe"));
    EXPECT_EQ(_wcsicmp(endTask.c_str(), (std::wstring(system) + L"\\taskkill.exe").c_str()), 0)
        << win32::NarrowForLog(endTask);
    EXPECT_EQ(_wcsicmp(explorer.c_str(), (std::wstring(windows) + L"\\explorer.exe").c_str()), 0)
        << win32::NarrowForLog(explorer);
    for (const std::wstring& path : {endTask, explorer})
        EXPECT_NE(::GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES)
            << win32::NarrowForLog(path);
    EXPECT_EQ(tools::FileOf(*tools::RunCall(u"C:\\Apps\\rep.exe")), L"C:\\Apps\\rep.exe");
}

TEST(Win32Shell, RunStartsTheProgram) {
    TempDir dir;
    const std::wstring exe = CopyFixture(dir, L"pwrun.exe");
    ASSERT_EQ(::FindWindowW(fixture::kClassName, L"Fixture"), nullptr);
    tools::Win32Shell shell(nullptr);
    shell.Execute(*tools::RunCall(win32::U16(exe)));
    HWND started = nullptr;
    EXPECT_TRUE(WaitUntil(
        [&] { return (started = ::FindWindowW(fixture::kClassName, L"Fixture")) != nullptr; },
        15000));
    if (started != nullptr)
        testing_support::EndProcessOf(started);
}

// A top-level window of this process standing in for the main window.
class StandInMain {
public:
    StandInMain() {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = L"PwTestMain";
        ::RegisterClassExW(&wc);
        hwnd_ =
            ::CreateWindowExW(0, L"PwTestMain", L"PW stand-in main", WS_OVERLAPPEDWINDOW, 300, 300,
                              400, 300, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        ::ShowWindow(hwnd_, SW_SHOW);
        ::SetForegroundWindow(hwnd_);
    }
    ~StandInMain() { ::DestroyWindow(hwnd_); }
    HWND hwnd() const { return hwnd_; }

private:
    HWND hwnd_ = nullptr;
};

inventory::Win32Desktop DesktopOf(HWND owner) {
    return inventory::Win32Desktop(owner, app::UiWaits());
}

// The visible top-level windows from the top of the stack down.
std::vector<HWND> VisibleStack() {
    std::vector<HWND> stack;
    for (HWND w = ::GetTopWindow(nullptr); w != nullptr; w = ::GetWindow(w, GW_HWNDNEXT)) {
        if (::IsWindowVisible(w))
            stack.push_back(w);
    }
    return stack;
}

int StackIndex(const std::vector<HWND>& stack, HWND window) {
    for (std::size_t i = 0; i < stack.size(); ++i) {
        if (stack[i] == window)
            return static_cast<int>(i);
    }
    return -1;
}

COLORREF ScreenPixel(int x, int y) {
    HDC screen = ::GetDC(nullptr);
    const COLORREF colour = ::GetPixel(screen, x, y);
    ::ReleaseDC(nullptr, screen);
    return colour;
}

void ClickAt(int x, int y) {
    const int width = ::GetSystemMetrics(SM_CXSCREEN);
    const int height = ::GetSystemMetrics(SM_CYSCREEN);
    INPUT inputs[3] = {};
    for (INPUT& input : inputs) {
        input.type = INPUT_MOUSE;
        input.mi.dx = x * 65535 / (width - 1);
        input.mi.dy = y * 65535 / (height - 1);
    }
    inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
    inputs[2].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
    ::SendInput(3, inputs, sizeof(INPUT));
}

TEST(BlackenedBackground, RaisesTheWindowInFrontOfTheBackdropWhichGoesWhenActivated) {
    FixtureProcess target(FixtureAt(L"PW backdrop target", 200, 150, 400, 300));
    StandInMain main;
    ASSERT_TRUE(WaitUntil([&] { return ::GetForegroundWindow() == main.hwnd(); }));
    inventory::Win32Desktop desktop = DesktopOf(main.hwnd());
    tools::Win32Shell shell(main.hwnd());
    const tools::Row rows[] = {{inventory::ToHandle(target.window()), u"PW backdrop target", u""}};

    tools::Win32ToolContext context(main.hwnd(), desktop, shell);
    tools::BlackenedBackground1Click(context, rows);

    HWND backdrop = ::FindWindowW(tools::TFormBlack::kClassName, nullptr);
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(::GetWindow(backdrop, GW_OWNER), main.hwnd());
    EXPECT_TRUE(WaitUntil([&] { return ::GetForegroundWindow() == target.window(); }));
    // In front of the backdrop as the screen shows it (Wine's own stacking list can disagree
    // with what its display shows for another process's window), and our window lowered.
    RECT targetRect{};
    ::GetWindowRect(target.window(), &targetRect);
    EXPECT_TRUE(WaitUntil([&] {
        const std::vector<HWND> stack = VisibleStack();
        return ScreenPixel((targetRect.left + targetRect.right) / 2, targetRect.bottom - 10) ==
                   fixture::kPaintColour &&
               ScreenPixel(targetRect.right + 50, targetRect.bottom + 50) == RGB(0, 0, 0) &&
               StackIndex(stack, main.hwnd()) == static_cast<int>(stack.size()) - 1;
    })) << "the screen never showed the window in front of the backdrop with ours lowered";
    EXPECT_EQ(ScreenPixel((targetRect.left + targetRect.right) / 2, targetRect.bottom - 10),
              fixture::kPaintColour);
    EXPECT_EQ(ScreenPixel(targetRect.right + 50, targetRect.bottom + 50), RGB(0, 0, 0));
    const std::vector<HWND> stack = VisibleStack();
    EXPECT_EQ(StackIndex(stack, main.hwnd()), static_cast<int>(stack.size()) - 1);
    RECT covered{};
    ::GetWindowRect(backdrop, &covered);
    EXPECT_EQ(covered.left, 0);
    EXPECT_EQ(covered.top, 0);
    EXPECT_EQ(covered.right, ::GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(covered.bottom, ::GetSystemMetrics(SM_CYSCREEN));
    testing_support::SaveScreenshotPng(nullptr, testing_support::ScreenshotPath(L"backdrop"));
    // Stay-on-top only while the program is the active application.
    EXPECT_FALSE(::GetWindowLongPtrW(backdrop, GWL_EXSTYLE) & WS_EX_TOPMOST);

    EXPECT_TRUE(::IsWindow(backdrop));
    EXPECT_EQ(ScreenPixel(targetRect.right + 50, targetRect.bottom + 50), RGB(0, 0, 0));

    // A click on the black area activates the backdrop, which closes. The raised window has
    // the activation again, and the main window stays at the bottom.
    ClickAt(covered.right - 20, covered.bottom - 20);
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(backdrop); }));
    EXPECT_TRUE(WaitUntil([&] { return ::GetForegroundWindow() == target.window(); }));
    EXPECT_EQ(::GetForegroundWindow(), target.window());
    const std::vector<HWND> after = VisibleStack();
    EXPECT_EQ(StackIndex(after, main.hwnd()), static_cast<int>(after.size()) - 1);
}

// A program that does not answer for a while is raised without waiting on it: the command is
// over while the program is still busy, and the window comes to the front once it answers.
TEST(BlackenedBackground, RaisesABusyWindowWithoutWaitingOnIt) {
    FixtureProcess target(FixtureAt(L"PW backdrop busy", 200, 150, 400, 300));
    StandInMain main;
    ASSERT_TRUE(WaitUntil([&] { return ::GetForegroundWindow() == main.hwnd(); }));
    // Busy for less than the 5 s after which the system calls a window hung.
    target.busyFor(4000);
    ASSERT_TRUE(testing_support::WaitUntilNotAnswering(target.window()));
    inventory::Win32Desktop desktop = DesktopOf(main.hwnd());
    tools::Win32Shell shell(main.hwnd());
    const tools::Row rows[] = {{inventory::ToHandle(target.window()), u"PW backdrop busy", u""}};

    tools::Win32ToolContext context(main.hwnd(), desktop, shell);
    tools::BlackenedBackground1Click(context, rows);
    EXPECT_FALSE(testing_support::Responds(target.window(), 100))
        << "the command waited until the busy program answered";

    HWND backdrop = ::FindWindowW(tools::TFormBlack::kClassName, nullptr);
    ASSERT_NE(backdrop, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return ::GetForegroundWindow() == target.window(); }, 10000));
    EXPECT_TRUE(WaitUntil([&] { return testing_support::Responds(target.window(), 100); }, 10000));
    RECT targetRect{};
    ::GetWindowRect(target.window(), &targetRect);
    EXPECT_TRUE(WaitUntil(
        [&] {
            return ScreenPixel((targetRect.left + targetRect.right) / 2, targetRect.bottom - 10) ==
                   fixture::kPaintColour;
        },
        5000))
        << "in front of the backdrop";
    ClickAt(targetRect.right + 50, targetRect.bottom + 50);
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(backdrop); }));
}

TEST(BlackenedBackground, OnOurOwnWindowOnlyBeepsAndOnAGoneWindowSaysSo) {
    StandInMain main;
    inventory::Win32Desktop desktop = DesktopOf(main.hwnd());
    tools::Win32Shell shell(main.hwnd());
    const tools::Row own[] = {{inventory::ToHandle(main.hwnd()), u"PW stand-in main", u""}};
    tools::Win32ToolContext context(main.hwnd(), desktop, shell);
    tools::BlackenedBackground1Click(context, own);
    EXPECT_EQ(::FindWindowW(tools::TFormBlack::kClassName, nullptr), nullptr);

    ModalWatcher watcher([](HWND dialog) { ModalWatcher::PressId(dialog, IDOK); });
    const tools::Row gone[] = {{0, u"PW no such window", u""}};
    tools::BlackenedBackground1Click(context, gone);
    EXPECT_TRUE(watcher.seen());
    EXPECT_EQ(watcher.caption(), L"WARNING");
    EXPECT_TRUE(watcher.hasText(L"Application is not running!"));
    EXPECT_EQ(::FindWindowW(tools::TFormBlack::kClassName, nullptr), nullptr);
}

TEST(IsWindowResponding, IsFalseOnceTheSystemCountsTheWindowAsHung) {
    FixtureProcess target(FixtureAt(L"PW stops answering", 100, 100, 200, 150));
    EXPECT_TRUE(tools::IsWindowResponding(target.window()));
    target.hang();
    // The system's rule: no message handled for five seconds.
    EXPECT_TRUE(WaitUntil([&] { return !tools::IsWindowResponding(target.window()); }, 15000));
}

TEST(CaptureWholeWindow, OurOwnWindowIsCapturedToo) {
    // The print's message comes back to this thread, which keeps handling its messages.
    StandInMain main;
    const std::optional<tools::Picture> picture = tools::CaptureWholeWindow(main.hwnd());
    ASSERT_TRUE(picture.has_value());
    RECT r{};
    ::GetWindowRect(main.hwnd(), &r);
    EXPECT_EQ(picture->width, r.right - r.left);
    EXPECT_EQ(picture->height, r.bottom - r.top);
}

TEST(CheckResponsiveness, ReportsAnAnsweringWindowAsResponding) {
    FixtureProcess target(FixtureAt(L"PW responsive", 100, 100, 200, 150));
    StandInMain main;
    inventory::Win32Desktop desktop = DesktopOf(main.hwnd());
    tools::Win32Shell shell(main.hwnd());
    ModalWatcher watcher([](HWND dialog) { ModalWatcher::PressId(dialog, IDOK); });
    const tools::Row rows[] = {{0, u"PW responsive", u""}};
    tools::Win32ToolContext context(main.hwnd(), desktop, shell);
    tools::CheckResponsiveness1Click(context, rows);
    EXPECT_TRUE(watcher.seen());
    EXPECT_EQ(watcher.caption(), L"INFORMATION");
    EXPECT_TRUE(watcher.hasText(L"Application is responding."));
}

} // namespace

namespace {

TEST(SaveScreenshot, TheClientAreaGoesToTheFileChosenInTheDialog) {
    FixtureProcess target(FixtureAt(L"PW screenshot dialog", 150, 120, 251, 171));
    StandInMain main;
    inventory::Win32Desktop desktop = DesktopOf(main.hwnd());
    tools::Win32Shell shell(main.hwnd());
    TempDir dir;
    const std::wstring path = dir.path() + L"Client.bmp";
    std::wstring proposed;
    ModalWatcher watcher([&](HWND dialog) {
        wchar_t name[MAX_PATH] = {};
        constexpr int kFileNameCombo = 0x47c; // cmb13 of the explorer-style dialog
        ::GetDlgItemTextW(dialog, kFileNameCombo, name, MAX_PATH);
        proposed = name;
        ::SetDlgItemTextW(dialog, kFileNameCombo, path.c_str());
        ModalWatcher::PressId(dialog, IDOK);
    });
    const tools::Row rows[] = {{0, u"PW screenshot dialog", u""}};
    wchar_t before[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, before);
    tools::Win32ToolContext context(main.hwnd(), desktop, shell);
    tools::Screenshot1Click(context, rows);
    EXPECT_TRUE(watcher.seen());
    wchar_t after[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, after);
    EXPECT_STREQ(after, before) << "the dialog moved the current folder";
    EXPECT_EQ(proposed, L"Screenshot");
    const std::string file = testing_support::ReadFileBytes(path);
    ASSERT_GE(file.size(), 54u);
    EXPECT_EQ(file.substr(0, 2), "BM");
    RECT client{};
    ::GetClientRect(target.window(), &client);
    std::int32_t width = 0;
    std::memcpy(&width, file.data() + 18, 4);
    EXPECT_EQ(width, client.right);
}

// The screenshot commands with the real capture and files, and prompts that note what they show.
class NotedPrompts final : public tools::Prompts {
public:
    explicit NotedPrompts(std::wstring file) : file_(std::move(file)) {}
    void Beep() override { shown.push_back(L"beep"); }
    void ShowError(std::u16string_view text) override { shown.push_back(win32::W(text)); }
    void ShowMessage(std::u16string_view text, std::u16string_view, tools::MessageIcon) override {
        shown.push_back(win32::W(text));
    }
    std::optional<std::u16string> AskScreenshotFile() override { return win32::U16(file_); }
    std::vector<std::wstring> shown;

private:
    std::wstring file_;
};

// A window that paints only on the screen (as one that draws with the graphics card) and has a
// child bar at the bottom, as Notepad's status bar, in another process; on top of the others.
FixtureProcess ScreenOnlyFixture(const wchar_t* title, bool onTop) {
    FixtureOptions options = FixtureAt(title, 160, 140, 321, 233);
    options.screenOnly = true;
    FixtureProcess target(options);
    if (onTop)
        ::SetWindowPos(target.window(), HWND_TOPMOST, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return target;
}

TEST(SaveScreenshot, AWindowThatDrawsOnlyOnTheScreenIsSavedWithItsPixelsChildrenIncluded) {
    FixtureProcess target = ScreenOnlyFixture(L"PW screen only", true);
    HWND window = target.window();
    RECT client{};
    ::GetClientRect(window, &client);
    const POINT offset = ClientOffset(window);
    // Painted: the client area in its colour, the bar in its own.
    ASSERT_TRUE(WaitUntil([&] {
        POINT p{offset.x + 3, offset.y + 3};
        RECT r{};
        ::GetWindowRect(window, &r);
        return ScreenPixel(r.left + p.x, r.top + p.y) == fixture::kPaintColour;
    }));
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "whole window" : "client area");
        const std::optional<tools::Picture> picture =
            whole ? tools::CaptureWholeWindow(window)
                  : tools::CaptureClientArea(window, *tools::ClientSize(window));
        ASSERT_TRUE(picture.has_value());
        const POINT at = whole ? offset : POINT{0, 0};
        EXPECT_EQ(picture->width, whole ? 321 : client.right);
        EXPECT_EQ(PixelAt(*picture, at.x + 3, at.y + 3), fixture::kPaintColour);
        EXPECT_EQ(PixelAt(*picture, at.x + client.right - 4, at.y + client.bottom - 4),
                  fixture::kBarColour)
            << "the child bar at the bottom";
        EXPECT_EQ(PixelAt(*picture, at.x + 3, at.y + client.bottom - fixture::kBarHeight - 4),
                  fixture::kPaintColour);
    }
}

TEST(SaveScreenshot, AWindowThatCannotBeCapturedGivesTheMessageAndNoFile) {
    // Covered, and drawn only on the screen: neither the print nor the screen has its pixels.
    FixtureProcess target = ScreenOnlyFixture(L"PW cannot be captured", false);
    Cover cover(100, 100, 500, 400);
    ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(cover.hwnd()) != 0; }));
    StandInMain main;
    inventory::Win32Desktop desktop = DesktopOf(main.hwnd());
    tools::Win32Shell shell(main.hwnd());
    tools::Win32WindowTools windows(main.hwnd());
    TempDir dir;
    const std::wstring path = dir.path() + L"Screenshot.bmp";
    NotedPrompts prompts(path);
    tools::ToolContext context{desktop, shell, prompts, windows, 0, u"Panewright"};
    const tools::Row rows[] = {{0, u"PW cannot be captured", u""}};
    tools::Screenshot2Click(context, rows);
    EXPECT_EQ(prompts.shown, std::vector<std::wstring>{L"The window could not be captured."});
    EXPECT_EQ(::GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES) << "no file";
}

} // namespace
