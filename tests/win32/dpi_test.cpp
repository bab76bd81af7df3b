// Placing and reading windows of each DPI awareness at 150 % (144 DPI), judged by the X server
// that shows them rather than by what the Win32 side reports: Wine shows each top-level window
// as an X window of the window's own rectangle. These run in a run of their own, in a Wine
// prefix whose display is at 144 DPI and that keeps each program's awareness (the test
// "win32_wine_144dpi", tests/run_144dpi.sh, sets PANEWRIGHT_144DPI_RUN).
#include "support/app_form.h"
#include "support/harness.h"
#include "win32/error.h"
#include "win32/text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using testing_support::ChildProcess;
using testing_support::CreateTestForm;
using testing_support::FindRow;
using testing_support::FixtureAt;
using testing_support::FixtureOptions;
using testing_support::FixtureProcess;
using testing_support::ReadFileBytes;
using testing_support::SelectRows;
using testing_support::TempDir;
using testing_support::WaitUntil;

struct Box {
    int left = 0, top = 0, width = 0, height = 0;
    friend bool operator==(const Box&, const Box&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Box& b) {
        return out << b.left << "," << b.top << " " << b.width << "x" << b.height;
    }
};

// The Unix path of a file of ours, as Wine maps it; empty outside Wine.
std::string UnixPath(const std::wstring& path) {
    using UnixFileName = char*(CDECL*)(const wchar_t*);
    const auto convert = reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (convert == nullptr)
        return {};
    char* converted = convert(path.c_str());
    if (converted == nullptr)
        return {};
    std::string result = converted;
    ::HeapFree(::GetProcessHeap(), 0, converted);
    return result;
}

// The X window Wine shows a top-level window with.
ULONG_PTR XWindowOf(HWND hwnd) {
    return reinterpret_cast<ULONG_PTR>(::GetPropW(hwnd, L"__wine_x11_whole_window"));
}

// The number after `label`, the first one from `from` on.
std::optional<int> FieldAfter(const std::string& text, std::size_t from, const std::string& label) {
    const std::size_t at = text.find(label, from);
    if (at == std::string::npos)
        return std::nullopt;
    return std::atoi(text.c_str() + at + label.size());
}

// Where the X server shows the window, in the virtual desktop's coordinates, as `xwininfo`
// reports it; nothing when it cannot be read within 10 s. The X window's offset from the
// desktop's X window is its position on the Windows desktop.
std::optional<Box> XGeometry(HWND hwnd) {
    static TempDir dir;
    static int count = 0;
    const ULONG_PTR window = XWindowOf(hwnd), desktop = XWindowOf(::GetDesktopWindow());
    const std::wstring done = dir.path() + L"xwininfo" + std::to_wstring(++count);
    const std::string target = UnixPath(done);
    if (window == 0 || desktop == 0 || target.empty())
        return std::nullopt;
    char ids[64];
    std::snprintf(ids, sizeof(ids), "0x%llx 0x%llx", static_cast<unsigned long long>(window),
                  static_cast<unsigned long long>(desktop));
    // Wine runs a Unix program without handing it our handles: its output goes to a file,
    // renamed into place once whole.
    const std::string script = std::string("for w in ") + ids + "; do xwininfo -id $w; done >'" +
                               target + ".part' 2>&1; mv '" + target + ".part' '" + target + "'";
    ChildProcess shell = ChildProcess::Start(L"Z:\\bin\\sh", {L"-c", win32::Widen(script)});
    if (!WaitUntil([&] { return ::GetFileAttributesW(done.c_str()) != INVALID_FILE_ATTRIBUTES; },
                   10000))
        return std::nullopt;
    const std::string text = ReadFileBytes(done);
    const std::string heading = "xwininfo: Window id:";
    const std::size_t first = text.find(heading);
    const std::size_t second =
        first == std::string::npos ? first : text.find(heading, first + heading.size());
    if (second == std::string::npos)
        return std::nullopt;
    const std::string x = "Absolute upper-left X:", y = "Absolute upper-left Y:";
    const auto left = FieldAfter(text, 0, x), top = FieldAfter(text, 0, y);
    const auto width = FieldAfter(text, 0, "Width:"), height = FieldAfter(text, 0, "Height:");
    const auto desktopLeft = FieldAfter(text, second, x), desktopTop = FieldAfter(text, second, y);
    if (!left || !top || !width || !height || !desktopLeft || !desktopTop)
        return std::nullopt;
    return Box{*left - *desktopLeft, *top - *desktopTop, *width, *height};
}

// Waits until the X server shows the window at `expected`; what it shows last otherwise.
std::optional<Box> WaitForXGeometry(HWND hwnd, const Box& expected) {
    std::optional<Box> shown;
    WaitUntil([&] { return (shown = XGeometry(hwnd)) == expected; }, 10000);
    return shown;
}

Box Fields(app::TAppFormTestView& form) {
    return {form.SpinEdit1().value(), form.SpinEdit2().value(), form.SpinEdit3().value(),
            form.SpinEdit4().value()};
}

Box Cells(app::TAppFormTestView& form, int row) {
    const auto cell = [&](int column) { return std::stoi(form.ListView1().itemText(row, column)); };
    return {cell(2), cell(3), cell(4), cell(5)};
}

// Runs the console twin with these arguments; its exit code, or nothing after 60 s.
std::optional<DWORD> RunConsole(const std::vector<std::wstring>& arguments) {
    ChildProcess run =
        ChildProcess::Start(testing_support::BinaryDir() + L"panewright.com", arguments);
    // It reads our windows' titles, which this thread answers while it waits.
    if (!WaitUntil([&] { return !run.running(); }, 60000))
        return std::nullopt;
    DWORD code = 0;
    ::GetExitCodeProcess(run.handle(), &code);
    return code;
}

class At144Dpi : public testing::TestWithParam<const wchar_t*> {
protected:
    void SetUp() override {
        if (!std::getenv("PANEWRIGHT_144DPI_RUN"))
            GTEST_SKIP() << "runs only in the run at 144 DPI";
        // The program is per-monitor aware by its manifest. A system that keeps each program's
        // awareness but does not know version 2 leaves a manifest that asks for it unaware:
        // this thread takes per-monitor awareness itself, so that it acts as the program does
        // on Windows.
        previous_ = ::SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
        if (previous_ == nullptr)
            previous_ = ::SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE);
        ASSERT_EQ(::GetAwarenessFromDpiAwarenessContext(::GetThreadDpiAwarenessContext()),
                  DPI_AWARENESS_PER_MONITOR_AWARE);
        ASSERT_EQ(::GetDpiForSystem(), 144u) << "the prefix is not at 144 DPI";
    }
    void TearDown() override {
        if (previous_ != nullptr)
            ::SetThreadDpiAwarenessContext(previous_);
    }

private:
    DPI_AWARENESS_CONTEXT previous_ = nullptr;
};

// A window started at our DPI, whatever its awareness, is shown exactly where the program puts
// it and reads back as it is shown: by "Apply", by the console twin's apply, and from the
// memory slot after it was moved away.
TEST_P(At144Dpi, PlacingReadingAndTheMemorySlotAreExactOnScreen) {
    const std::wstring awareness = GetParam();
    const std::wstring title = L"PW at 144 dpi, " + awareness;
    FixtureOptions options = FixtureAt(title, 40, 60, 300, 200);
    options.dpiAwareness = awareness;
    FixtureProcess fixture(options);
    const HWND hwnd = fixture.window();

    auto form = CreateTestForm();
    form->ButtonRefreshClick();
    const int row = FindRow(*form, title);
    ASSERT_GE(row, 0);
    SelectRows(*form, {row});
    form->ListView1Click();
    form->SpinEdit1().setValue(100);
    form->SpinEdit2().setValue(100);
    form->SpinEdit3().setValue(600);
    form->SpinEdit4().setValue(400);
    form->Button1Click();
    const Box asked{100, 100, 600, 400};
    EXPECT_EQ(WaitForXGeometry(hwnd, asked), asked) << "Apply";
    EXPECT_EQ(Fields(*form), asked) << "the fields after Apply";

    form->Save1Click();
    const std::string saved = ReadFileBytes(form->MemoryFile());
    EXPECT_NE(saved.find(",100,100,600,400\r\n"), std::string::npos) << saved;

    const Box moved{300, 200, 500, 300};
    EXPECT_EQ(RunConsole({L"apply", L"--title", title, L"--left", L"300", L"--top", L"200",
                          L"--width", L"500", L"--height", L"300"}),
              std::optional<DWORD>(0));
    EXPECT_EQ(WaitForXGeometry(hwnd, moved), moved) << "the console twin's apply";
    form->ButtonRefreshClick();
    form->TimerGetProcessInfoTimer();
    const int movedRow = FindRow(*form, title);
    ASSERT_GE(movedRow, 0);
    EXPECT_EQ(Cells(*form, movedRow), moved) << "the list's reading";

    form->Load1Click();
    EXPECT_EQ(WaitForXGeometry(hwnd, asked), asked) << "Load from Memory";
}

INSTANTIATE_TEST_SUITE_P(EachAwareness, At144Dpi,
                         testing::Values(L"unaware", L"system", L"per-monitor-v2"),
                         [](const testing::TestParamInfo<const wchar_t*>& param) {
                             std::string name;
                             for (const wchar_t* c = param.param; *c != 0; ++c)
                                 if (*c != L'-')
                                     name += static_cast<char>(*c);
                             return name;
                         });

} // namespace
