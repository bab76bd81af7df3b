// Rules for new windows in the real main window under Wine, against fixture windows of other
// processes: nothing plays the system, so a window is placed only if the program hears of its
// opening from what the system tells (under Wine 8, its creation followed to its first show).
#include "app/main_window_ids.h"
#include "core/text.h"
#include "layout/rules.h"
#include "support/app_form.h"
#include "support/harness.h"
#include "support/modal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testing_support::CreateTestForm;
using testing_support::FixtureAt;
using testing_support::FixtureOptions;
using testing_support::FixtureProcess;
using testing_support::IsAt;
using testing_support::WaitUntil;

constexpr char kRules[] = "# Title pattern,Executable,Left,Top,Width,Height\r\n"
                          "pw RULE fixture ?,fixture.exe,111,122,333,244\r\n"
                          "PW rule late,,400,300,,\r\n";

// Rules are placed in the order the windows opened: once a window that opened later has been
// placed, every opening before it has been handled, placed or not.
bool PlacedAfter(const FixtureProcess& later, int left, int top, int width, int height) {
    return WaitUntil([&] { return IsAt(later.window(), left, top, width, height); }, 5000);
}

TEST(Rules, AWindowThatOpensAfterTheRulesWereWrittenLandsAtItsRulesPlaceOncePerOpening) {
    auto form =
        CreateTestForm(true, "", {}, testing_support::kTestRunKey, [](const std::wstring& folder) {
            testing_support::WriteFileBytes(folder + L"rules.csv", kRules);
        });
    FixtureProcess other(FixtureAt(L"PW rule fixture 12", 10, 10, 300, 200));
    FixtureProcess matching(FixtureAt(L"PW rule fixture 1", 10, 10, 300, 200));
    ASSERT_TRUE(PlacedAfter(matching, 111, 122, 333, 244))
        << "the new window was not placed by its rule";
    EXPECT_TRUE(IsAt(other.window(), 10, 10, 300, 200)) << "a window the rule does not name moved";
    // Created hidden and shown a while later; the rule keeps its size.
    FixtureOptions lateOptions = FixtureAt(L"PW rule late", 10, 10, 300, 200);
    lateOptions.showAfterMs = 600;
    FixtureProcess late(lateOptions);
    EXPECT_TRUE(PlacedAfter(late, 400, 300, 300, 200)) << "a window shown after its creation";

    // The user moves it, hides and shows it, minimises and restores it: it stays where the
    // user put it.
    const HWND hwnd = matching.window();
    ::SetWindowPos(hwnd, nullptr, 5, 6, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(hwnd, SW_HIDE);
    ::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    ::ShowWindow(hwnd, SW_MINIMIZE);
    ASSERT_TRUE(WaitUntil([&] { return ::IsIconic(hwnd) != FALSE; }));
    ::ShowWindow(hwnd, SW_RESTORE);
    ASSERT_TRUE(WaitUntil([&] { return ::IsIconic(hwnd) == FALSE; }));
    FixtureProcess marker(FixtureAt(L"PW rule fixture 2", 10, 10, 300, 200));
    ASSERT_TRUE(PlacedAfter(marker, 111, 122, 333, 244));
    EXPECT_TRUE(IsAt(hwnd, 5, 6, 300, 200)) << "placed again without opening anew";

    // Closed and opened anew: placed again.
    matching.close();
    FixtureProcess reopened(FixtureAt(L"PW rule fixture 1", 10, 10, 300, 200));
    EXPECT_TRUE(PlacedAfter(reopened, 111, 122, 333, 244)) << "the new opening was not placed";
}

TEST(Rules, AChangedRulesFileIsReadAgainAtTheNextOpening) {
    std::wstring folder;
    auto form =
        CreateTestForm(true, "", {}, testing_support::kTestRunKey, [&](const std::wstring& f) {
            folder = f;
            testing_support::WriteFileBytes(f + L"rules.csv", kRules);
        });
    FixtureProcess first(FixtureAt(L"PW rule fixture 3", 10, 10, 300, 200));
    ASSERT_TRUE(PlacedAfter(first, 111, 122, 333, 244));
    testing_support::WriteFileBytes(folder + L"rules.csv",
                                    "PW rule fixture ?,,210,220,230,240\r\n");
    FixtureProcess second(FixtureAt(L"PW rule fixture 4", 10, 10, 300, 200));
    EXPECT_TRUE(PlacedAfter(second, 210, 220, 230, 240)) << "the changed rule was not used";
    // A window that opens while the switch is off is not placed, not even once it is on again.
    ASSERT_TRUE(testing_support::ChooseMenuItem(form->hwnd(), app::ids::ApplyRulestoNewWindows1));
    FixtureProcess off(FixtureAt(L"PW rule fixture 5", 10, 10, 300, 200));
    ASSERT_TRUE(testing_support::ChooseMenuItem(form->hwnd(), app::ids::ApplyRulestoNewWindows1));
    FixtureProcess on(FixtureAt(L"PW rule fixture 6", 10, 10, 300, 200));
    ASSERT_TRUE(PlacedAfter(on, 210, 220, 230, 240));
    EXPECT_TRUE(IsAt(off.window(), 10, 10, 300, 200));
}

// "Edit Rules..." as the user meets it: the file is made with its comment line when missing,
// never written over when present, and opened in an editor (Notepad under Wine).
TEST(Rules, EditRulesCreatesTheFileWithItsCommentLineAndOpensIt) {
    auto form = CreateTestForm();
    const std::wstring path = form.folder() + L"rules.csv";
    const auto editorOpen = [] {
        HWND editor = nullptr;
        WaitUntil([&] {
            editor = ::FindWindowW(nullptr, L"rules.csv - Notepad");
            return editor != nullptr && ::IsWindowVisible(editor);
        });
        return editor;
    };
    ASSERT_TRUE(testing_support::ChooseMenuItem(form->hwnd(), app::ids::EditRules1));
    const std::string created = testing_support::ReadFileBytes(path);
    EXPECT_EQ(created, "\xEF\xBB\xBF" + core::EncodeUtf8(layout::NewRulesFileText(
                                            layout::kRulesActWhen, layout::kRulesColumns,
                                            layout::kRulesExamples)));
    HWND editor = editorOpen();
    ASSERT_NE(editor, nullptr) << "no editor showed the file";
    testing_support::EndProcessOf(editor);

    testing_support::WriteFileBytes(path, kRules);
    ASSERT_TRUE(testing_support::ChooseMenuItem(form->hwnd(), app::ids::EditRules1));
    EXPECT_EQ(testing_support::ReadFileBytes(path), kRules) << "the user's rules were written over";
    editor = editorOpen();
    ASSERT_NE(editor, nullptr);
    testing_support::EndProcessOf(editor);
}

} // namespace

namespace {

// An unusable line is said once, in the status bar, when the file is read: never as a box over
// the window that just opened, and not again at the next opening while the file is unchanged.
TEST(Rules, AnUnusableLineIsSaidOnceInTheStatusBarWithItsLineNumberAndNeverInABox) {
    auto form =
        CreateTestForm(true, "", {}, testing_support::kTestRunKey, [](const std::wstring& folder) {
            testing_support::WriteFileBytes(folder + L"rules.csv",
                                            "PW bad rule fixture ?,,111,122,333,244\r\n"
                                            "PW other,,12x,,,\r\n");
        });
    FixtureProcess first(FixtureAt(L"PW bad rule fixture 1", 10, 10, 300, 200));
    ASSERT_TRUE(PlacedAfter(first, 111, 122, 333, 244)) << "the good rule stopped working";
    const std::wstring said = L"Rules file rules.csv: line 2: left is not a whole number: 12x";
    EXPECT_TRUE(WaitUntil([&] { return form->StatusText() == said; }))
        << win32::NarrowForLog(form->StatusText());
    EXPECT_TRUE(::IsWindowEnabled(form->hwnd())) << "a modal box stands over the main window";

    ::SetWindowTextW(form->StatusBar1(), L"");
    FixtureProcess second(FixtureAt(L"PW bad rule fixture 2", 10, 10, 300, 200));
    ASSERT_TRUE(PlacedAfter(second, 111, 122, 333, 244));
    EXPECT_EQ(form->StatusText(), L"") << "the same problem was said again";
}

} // namespace
