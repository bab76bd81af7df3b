#include "core/text.h"
#include "fake/fake_desktop.h"
#include "layout/rules.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using fake::FakeDesktop;
using inventory::Rect;
using layout::Rule;
using layout::TitlePattern;

std::u16string NoAnsi(std::string_view bytes) {
    return core::DecodeUtf8Leniently(bytes);
}

TEST(TitlePattern, MatchesStarsAndQuestionMarksIgnoringCase) {
    struct Case {
        const char16_t* pattern;
        const char16_t* title;
        bool matches;
    };
    const Case cases[] = {
        {u"Untitled - Notepad", u"untitled - notepad", true},
        {u"* - Notepad", u"Report.txt - Notepad", true},
        {u"* - Notepad", u" - Notepad", true},
        {u"* - Notepad", u"Report.txt - Notepad++", false},
        {u"*Notepad*", u"Notepad", true},
        {u"Report ?.txt", u"Report 7.txt", true},
        {u"Report ?.txt", u"Report .txt", false},
        {u"Report ?.txt", u"Report 12.txt", false},
        {u"?", u"", false},
        {u"", u"", true},
        {u"", u"x", false},
        {u"*", u"", true},
        {u"*", u"anything at all", true},
        {u"a**b", u"ab", true},
        {u"a*b*c", u"aXbYc", true},
        {u"a*b*c", u"aXcYb", false},
        {u"*.TXT", u"r\u00E9sum\u00E9.txt", true},
        {u"R\u00C9SUM\u00C9*", u"r\u00E9sum\u00E9.txt", true}, // Latin-1 letters fold too
        {u"a?c", u"a\u00E9c", true},
        // A pattern longer than one machine word, across the boundary.
        {u"0123456789012345678901234567890123456789012345678901234567890123456789*z",
         u"0123456789012345678901234567890123456789012345678901234567890123456789 z", true},
        {u"0123456789012345678901234567890123456789012345678901234567890123456789?z",
         u"0123456789012345678901234567890123456789012345678901234567890123456789z", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TitlePattern(c.pattern).Matches(c.title), c.matches)
            << core::EncodeUtf8(c.pattern) << " / " << core::EncodeUtf8(c.title);
}

TEST(TitlePattern, APatternThatWouldMakeABacktrackerExplodeStaysLinear) {
    // "*a*a*...*b" against a long run of 'a': a backtracking matcher tries a number of splits
    // that grows with the title's length to the power of the stars.
    std::u16string pattern;
    for (int i = 0; i < 40; ++i)
        pattern += u"*a";
    pattern += u"*b";
    const std::u16string title(200000, u'a');
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(TitlePattern(pattern).Matches(title));
    EXPECT_TRUE(TitlePattern(pattern).Matches(title + u"b"));
    // Generous even for a sanitizer build on a loaded machine; a backtracker takes hours.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// A new rules file holds no rule and no problem, whatever its comments say (a translation with
// a line break in it included); its example lines, once the "# " before them is taken away, are
// rules as the comment says.
TEST(ParseRules, ANewFileIsAllCommentsAndItsExamplesAreRules) {
    const struct {
        const char* name;
        std::u16string actWhen, columns, examples;
    } cases[] = {
        {"English", layout::kRulesActWhen, layout::kRulesColumns, layout::kRulesExamples},
        {"a line break in a translation", u"One\r\n* - Notepad,n.exe,1,2,3,4", u"a,b\nc", u"\n"},
        {"empty", u"", u"", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string text = layout::NewRulesFileText(c.actWhen, c.columns, c.examples);
        const std::string created = "\xEF\xBB\xBF" + core::EncodeUtf8(text);
        const layout::RulesFile file = layout::ParseRules(created, NoAnsi);
        EXPECT_TRUE(file.rules.empty());
        EXPECT_TRUE(file.problems.empty());

        // The examples are the last two lines.
        std::vector<std::string> lines;
        for (std::size_t start = 0; start < created.size();) {
            const std::size_t end = created.find("\r\n", start);
            ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
            lines.push_back(created.substr(start, end + 2 - start));
            start = end + 2;
        }
        ASSERT_EQ(lines.size(), 5u);
        std::string enabled;
        for (std::size_t i = 0; i < lines.size(); ++i)
            enabled += i >= 3 ? lines[i].substr(2) : lines[i];
        const layout::RulesFile examples = layout::ParseRules(enabled, NoAnsi);
        EXPECT_TRUE(examples.problems.empty());
        const std::vector<Rule> expected{
            {u"* - Notepad", u"notepad.exe", 0, 0, 960, 1040, 4},
            {u"", u"C:\\Tools\\terminal.exe", std::nullopt, std::nullopt, 1280, 720, 5},
        };
        EXPECT_EQ(examples.rules, expected);
    }
}

TEST(ParseRules, ReadsTheColumnsAndSaysWhichLinesItLeavesOut) {
    const std::string text = "\xEF\xBB\xBF# Title pattern,Executable,Left,Top,Width,Height\r\n"
                             "* - Notepad,notepad.exe,0,0,800,600\r\n"
                             "\r\n"
                             "Calculator, , 100 , 200,,\r\n"
                             ",C:\\Tools\\term.exe,,,1280,720\r\n"
                             "\"Report, 2024*\",,5,6,7,8\r\n"
                             ",,1,2,3,4\r\n"
                             "Bad,,1,two,3,4\r\n"
                             "NoPlace,x.exe,,,,\r\n"
                             "# another comment\n";
    const layout::RulesFile file = layout::ParseRules(text, NoAnsi);
    const std::vector<Rule> expected{
        {u"* - Notepad", u"notepad.exe", 0, 0, 800, 600, 2},
        {u"Calculator", u"", 100, 200, std::nullopt, std::nullopt, 4},
        {u"", u"C:\\Tools\\term.exe", std::nullopt, std::nullopt, 1280, 720, 5},
        {u"Report, 2024*", u"", 5, 6, 7, 8, 6},
    };
    EXPECT_EQ(file.rules, expected);
    const std::vector<std::u16string> problems{
        u"line 7: names no window (a title pattern, an executable or both)",
        u"line 8: top is not a whole number: two",
        u"line 9: gives no left, top, width or height",
    };
    EXPECT_EQ(file.problems, problems);
}

TEST(ParseRules, BoundsWhatAHostileFileCosts) {
    std::string many;
    for (std::size_t i = 0; i < layout::kMaxRules + 5; ++i)
        many += "W*,,1,2,3,4\n";
    const layout::RulesFile file = layout::ParseRules(many, NoAnsi);
    EXPECT_EQ(file.rules.size(), layout::kMaxRules);
    ASSERT_EQ(file.problems.size(), 1u);
    EXPECT_EQ(file.problems[0], u"line 1001: more than 1000 rules; the rest are left out");

    const std::string longPattern(layout::kMaxPatternLength + 1, '*');
    EXPECT_TRUE(layout::ParseRules(longPattern + ",,1,2,3,4\n", NoAnsi).rules.empty());
    // Bytes that are not text at all: no rule, and no crash.
    const std::string noise("\xFF\xFE\x00\x01\x02,\x00\"\"\"\n\r\r\n", 13);
    EXPECT_TRUE(layout::ParseRules(noise, NoAnsi).rules.empty());
}

TEST(RuleSet, TheFirstRuleThatNamesTheWindowWins) {
    const layout::RuleSet rules({
        {u"Editor*", u"ed.exe", 1, 1, 1, 1, 1},
        {u"", u"C:\\Apps\\ed.exe", 2, 2, 2, 2, 2},
        {u"*report*", u"", 3, 3, 3, 3, 3},
    });
    struct Case {
        const char16_t* title;
        const char16_t* exe;
        std::size_t line; // 0: none
    };
    const Case cases[] = {
        {u"Editor - a.txt", u"C:\\Apps\\ED.EXE", 1},  // pattern and file name
        {u"Editor - a.txt", u"D:\\Other\\ed.exe", 1}, // a file name matches any folder
        {u"Settings", u"c:\\apps\\ed.exe", 2},        // a full path, letter case ignored
        {u"Settings", u"D:\\Other\\ed.exe", 0},       // another folder: not that path
        {u"Monthly Report", u"C:\\x.exe", 3},         // the pattern alone
        {u"Monthly", u"C:\\x.exe", 0},                // neither
        {u"Editor", u"", 0},                          // no executable known: not ed.exe
    };
    for (const Case& c : cases) {
        const Rule* rule = rules.FirstMatch(c.title, c.exe);
        EXPECT_EQ(rule ? rule->line : 0, c.line) << core::EncodeUtf8(c.title);
    }
}

// The windows as the fake desktop knows them; a window of a title starting with "owned" is
// not one the list shows.
class FakeShown final : public layout::ShownWindows {
public:
    explicit FakeShown(FakeDesktop& desktop) : desktop_(desktop) {}
    layout::ShownWindow Describe(inventory::WindowHandle window) override {
        if (!desktop_.Exists(window))
            return {};
        const auto& w = desktop_.Get(window);
        return {!w.title.starts_with(u"owned"), w.title, w.exe};
    }

private:
    FakeDesktop& desktop_;
};

struct NewWindows : ::testing::Test {
    FakeDesktop desktop;
    FakeShown shown{desktop};
    int scheduled = 0;
    layout::NewWindowRules rules{desktop, shown, [this] { ++scheduled; }};

    NewWindows() {
        rules.SetRules(layout::RuleSet({
            {u"Canvas*", u"", 10, 20, 640, 480, 1},
            {u"", u"term.exe", std::nullopt, std::nullopt, 300, std::nullopt, 2},
        }));
    }
    inventory::WindowHandle Open(std::u16string title, std::u16string exe = u"") {
        const auto w = desktop.Add(std::move(title), {500, 500, 700, 700});
        desktop.Get(w).exe = std::move(exe);
        rules.OnShown(w);
        return w;
    }
};

TEST_F(NewWindows, PlacesAMatchingWindowOncePerOpeningTwiceEachTime) {
    const auto canvas = Open(u"Canvas 1");
    EXPECT_EQ(scheduled, 1);
    EXPECT_TRUE(desktop.placements().empty()) << "nothing is placed inside the event";
    ASSERT_TRUE(rules.RunPending());
    EXPECT_EQ(desktop.Get(canvas).rect, (Rect{10, 20, 650, 500}));
    EXPECT_EQ(desktop.placements().size(), 2u);

    // The user moves it; hidden and shown again, minimised and restored: it stays.
    desktop.Get(canvas).rect = {0, 0, 100, 100};
    rules.OnShown(canvas);
    desktop.Minimize(canvas);
    desktop.Restore(canvas);
    rules.OnShown(canvas);
    ASSERT_TRUE(rules.RunPending());
    EXPECT_EQ(desktop.Get(canvas).rect, (Rect{0, 0, 100, 100}));
    EXPECT_EQ(desktop.placements().size(), 2u);

    // Closed and opened anew (the system may give the handle out again): placed again.
    rules.OnDestroyed(canvas);
    rules.OnShown(canvas);
    ASSERT_TRUE(rules.RunPending());
    EXPECT_EQ(desktop.Get(canvas).rect, (Rect{10, 20, 650, 500}));
    EXPECT_EQ(desktop.placements().size(), 4u);
}

TEST_F(NewWindows, KeepsWhatARuleLeavesOutAndLeavesOtherWindowsAlone) {
    const auto term = Open(u"shell", u"C:\\Tools\\Term.exe");
    const auto other = Open(u"Paint");
    const auto owned = Open(u"owned Canvas dialog");
    const auto minimised = desktop.Add(u"Canvas small", {1, 1, 50, 50});
    desktop.Minimize(minimised);
    rules.OnShown(minimised);
    const auto earlier = desktop.Add(u"Canvas old", {1, 1, 50, 50});
    rules.NoteOpen({earlier});
    rules.OnShown(earlier);
    ASSERT_TRUE(rules.RunPending());
    EXPECT_EQ(desktop.Get(term).rect, (Rect{500, 500, 800, 700})) << "only the width set";
    for (const auto w : {other, owned, earlier})
        EXPECT_EQ(desktop.Get(w).rect.left, w == earlier ? 1 : 500);
    EXPECT_TRUE(desktop.IsIconic(minimised));
    EXPECT_EQ(desktop.placements().size(), 2u);
}

TEST_F(NewWindows, NothingIsPlacedWhileSwitchedOffOrForAWindowClosedBeforeItsTurn) {
    rules.SetEnabled(false);
    const auto off = Open(u"Canvas off");
    ASSERT_TRUE(rules.RunPending());
    rules.SetEnabled(true);
    rules.OnShown(off); // still the same opening
    const auto gone = Open(u"Canvas gone");
    desktop.Close(gone);
    ASSERT_TRUE(rules.RunPending());
    EXPECT_TRUE(desktop.placements().empty());

    // The program closes during the placement's wait: it stops there.
    const auto a = Open(u"Canvas a");
    desktop.DuringNextWait([&] { desktop.Close(); });
    desktop.Get(a).minWidth = 0;
    desktop.closesWhilePlacing = true;
    EXPECT_FALSE(rules.RunPending());
}

// A system that tells no destroy: what closed is forgotten in time, what is open never is.
TEST_F(NewWindows, ForgetsClosedWindowsNoDestroyWasToldOf) {
    const auto canvas = Open(u"Canvas kept");
    ASSERT_TRUE(rules.RunPending());
    for (int i = 0; i < 5000; ++i)
        desktop.Close(Open(u"Paint " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26))));
    EXPECT_LT(rules.seenCount(), 600u);
    rules.OnShown(canvas);
    ASSERT_TRUE(rules.RunPending());
    EXPECT_EQ(desktop.placements().size(), 2u) << "an open window stays known";
}

} // namespace
