// panewright.exe run as a user would: its own process, its own window.
#include "support/app_form.h"
#include "support/harness.h"
#include "support/screenshot.h"

#include <gtest/gtest.h>

namespace {

using testing_support::ChildProcess;
using testing_support::TempDir;

constexpr wchar_t kCaption[] = L"ZELTANA - Panewright";

// A copy of the program in a folder of its own, so that its files never mix with the build's.
std::wstring CopyProgram(const TempDir& dir) {
    const std::wstring target = dir.path() + L"panewright.exe";
    if (!::CopyFileW((testing_support::BinaryDir() + L"panewright.exe").c_str(), target.c_str(),
                     FALSE))
        throw std::runtime_error("cannot copy panewright.exe");
    return target;
}

bool Responds(HWND hwnd) {
    DWORD_PTR result = 0;
    return ::SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result) != 0;
}

TEST(BlackBox, ShowsTheMainWindowAndASecondInstanceRunsBesideIt) {
    TempDir dir;
    const std::wstring exe = CopyProgram(dir);
    ChildProcess first = ChildProcess::Start(exe, {});
    HWND firstWindow = first.waitForWindow(kCaption);
    ASSERT_NE(firstWindow, nullptr) << "no main window captioned "
                                    << "ZELTANA - Panewright";
    testing_support::WaitUntil([] { return false; }, 800); // let the first refresh paint
    testing_support::SaveScreenshotPng(firstWindow,
                                       testing_support::ScreenshotPath(L"blackbox_main"));

    ChildProcess second = ChildProcess::Start(exe, {});
    HWND secondWindow = second.waitForWindow(kCaption);
    ASSERT_NE(secondWindow, nullptr) << "the second instance did not show its window";
    EXPECT_NE(firstWindow, secondWindow);
    EXPECT_TRUE(first.running());
    EXPECT_TRUE(second.running());
    EXPECT_TRUE(Responds(firstWindow));
    EXPECT_TRUE(Responds(secondWindow));

    // The close box ends the program.
    ::PostMessageW(secondWindow, WM_CLOSE, 0, 0);
    EXPECT_EQ(::WaitForSingleObject(second.handle(), 10000), WAIT_OBJECT_0);
    EXPECT_TRUE(first.running());
}

} // namespace
