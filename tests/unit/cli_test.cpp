/*
 * Tests the command line in two parts. The first covers parsing the arguments into an Arguments
 * value, with a one-line error for bad input. The second runs each command against a fake desktop.
 * CommandFixture puts a FakeDesktop, a FakeWindowSource reading it and a ListedWindows over that
 * source into a CommandContext, along with in-memory files and two text outputs. Its clock reads
 * the desktop's waited time, so the waits in load are counted rather than slept. Tests add
 * windows, call RunCommandLine, then check the resulting rectangles, placements, printed text and
 * exit code.
 */
#include "app/layout_settings.h"
#include "cli/arguments.h"
#include "cli/commands.h"
#include "layout/layout_load.h"
#include "core/text.h"
#include "fake/fake_desktop.h"
#include "fake/fake_monitors.h"
#include "fake/fake_window_source.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using cli::Arguments;
using cli::CommandKind;
using fake::Borders;
using fake::FakeDesktop;
using fake::FakeWindowSource;
using inventory::Rect;
using layout::LayoutRecord;
using layout::LineOutcome;

// Copies the literals into owned strings, the form the parser and RunCommandLine take.
std::vector<std::u16string> Args(std::initializer_list<const char16_t*> list) {
    return {list.begin(), list.end()};
}

// ---- The argument parser ----

TEST(ParseArguments, ReadsEveryCommandAndItsOptions) {
    struct Case {
        const char* name;
        std::vector<std::u16string> arguments;
        Arguments expected;
    };
    // Only the command is set, and the cases compare whole Arguments values. So every option an
    // expected value leaves out must also stay at its default after parsing.
    const auto make = [](CommandKind kind) {
        Arguments a;
        a.command = kind;
        return a;
    };
    Arguments csv = make(CommandKind::List);
    csv.csv = true;
    Arguments apply = make(CommandKind::Apply);
    apply.title = u"Report, \"final\" 2024";
    apply.left = -10;
    apply.top = -32000;
    apply.width = 800;
    apply.height = 600;
    Arguments applyExe = make(CommandKind::Apply);
    applyExe.exe = u"C:\\Program Files\\Ed\\ed.exe";
    // The largest int the parser takes; one more, 2147483648, is rejected among the bad arguments.
    applyExe.width = 2147483647;
    // --not-forcibly sets false and --forcibly sets true. Left out, the field keeps its default
    // from make.
    applyExe.forcibly = false;
    Arguments applyInline = make(CommandKind::Apply);
    applyInline.title = u"a=b";
    applyInline.left = -5;
    applyInline.forcibly = true;
    Arguments dashTitle = make(CommandKind::Apply);
    dashTitle.title = u"--left";
    dashTitle.left = 5;
    Arguments load = make(CommandKind::Load);
    load.file = u"C:\\My Layouts\\desk.csv";
    Arguments loadOptions = load;
    loadOptions.runMissing = true;
    loadOptions.forcibly = false;
    Arguments loadNoRun = make(CommandKind::Load);
    loadNoRun.file = u"-odd name.csv";
    loadNoRun.runMissing = false;
    Arguments save = make(CommandKind::Save);
    save.file = u"out.csv";
    Arguments applyClient = make(CommandKind::Apply);
    applyClient.title = u"Canvas";
    applyClient.width = 1920;
    applyClient.client = true;

    // After an option that takes a value, the next argument is the value even when it starts with
    // dashes, as in "--title --left". Only a double dash marks an option, so "-odd name.csv" is a
    // file name. Command and option names match in any letter case.
    const Case cases[] = {
        {"nothing opens the window", {}, make(CommandKind::Window)},
        {"/auto opens the window", Args({u"/auto"}), make(CommandKind::Window)},
        {"/AUTO too", Args({u"/AUTO"}), make(CommandKind::Window)},
        {"list", Args({u"list"}), make(CommandKind::List)},
        {"list --csv, any case", Args({u"LIST", u"--CSV"}), csv},
        {"apply, title with spaces, commas and quotes, negative numbers",
         Args({u"apply", u"--title", u"Report, \"final\" 2024", u"--left", u"-10", u"--top",
               u"-32000", u"--width", u"800", u"--height", u"600"}),
         apply},
        {"apply by executable, largest width",
         Args({u"apply", u"--width", u"2147483647", u"--exe", u"C:\\Program Files\\Ed\\ed.exe",
               u"--not-forcibly"}),
         applyExe},
        {"values after '='", Args({u"apply", u"--title=a=b", u"--left=-5", u"--forcibly"}),
         applyInline},
        {"a value is taken as it stands", Args({u"apply", u"--title", u"--left", u"--left", u"5"}),
         dashTitle},
        {"load", Args({u"load", u"C:\\My Layouts\\desk.csv"}), load},
        {"load with options before the file",
         Args({u"load", u"--run-missing", u"--not-forcibly", u"C:\\My Layouts\\desk.csv"}),
         loadOptions},
        {"a file name with a single dash", Args({u"load", u"-odd name.csv", u"--no-run-missing"}),
         loadNoRun},
        {"save", Args({u"save", u"out.csv"}), save},
        {"apply --client",
         Args({u"apply", u"--CLIENT", u"--title", u"Canvas", u"--width", u"1920"}), applyClient},
        {"--help", Args({u"--help"}), make(CommandKind::Help)},
        {"-h", Args({u"-h"}), make(CommandKind::Help)},
        {"/?", Args({u"/?"}), make(CommandKind::Help)},
        {"--version", Args({u"--version"}), make(CommandKind::Version)},
    };
    for (const Case& c : cases) {
        const cli::ParseResult result = cli::ParseArguments(c.arguments);
        // A successful parse leaves the error empty.
        EXPECT_EQ(result.error, u"") << c.name;
        EXPECT_EQ(result.arguments, c.expected) << c.name;
    }
}

TEST(ParseArguments, RejectsBadArgumentsWithOneLine) {
    struct Case {
        std::vector<std::u16string> arguments;
        std::u16string error;
    };
    // Each bad input yields exactly one error line. An option given twice, or together with its
    // opposite, is refused rather than resolved by the later one, and an option another command
    // owns counts as unknown.
    const Case cases[] = {
        {Args({u"frobnicate"}), u"unknown command \"frobnicate\""},
        {Args({u"list", u"--csv", u"--csv"}), u"--csv given twice"},
        {Args({u"list", u"--csv=yes"}), u"--csv takes no value"},
        {Args({u"list", u"extra"}), u"unexpected argument \"extra\""},
        {Args({u"list", u"--left", u"5"}), u"unknown option \"--left\""},
        {Args({u"apply", u"--left", u"1"}), u"apply needs --title or --exe"},
        {Args({u"apply", u"--title", u"x"}),
         u"apply needs at least one of --left, --top, --width and --height"},
        {Args({u"apply", u"--title", u"x", u"--left", u"abc"}),
         u"--left needs a whole number, not \"abc\""},
        {Args({u"apply", u"--title", u"x", u"--left", u"2147483648"}),
         u"--left needs a whole number, not \"2147483648\""},
        {Args({u"apply", u"--title", u"x", u"--width", u"1.5"}),
         u"--width needs a whole number, not \"1.5\""},
        {Args({u"apply", u"--title", u"x", u"--left"}), u"--left needs a value"},
        {Args({u"apply", u"--title"}), u"--title needs a value"},
        {Args({u"apply", u"--title", u"x", u"--title", u"y", u"--left", u"1"}),
         u"--title given twice"},
        {Args({u"apply", u"--exe", u"a", u"--height", u"1", u"--height=2"}),
         u"--height given twice"},
        {Args({u"apply", u"--title", u"x", u"--left", u"1", u"--forcibly", u"--not-forcibly"}),
         u"--not-forcibly conflicts with an earlier option"},
        {Args({u"apply", u"--title", u"x", u"--left", u"1", u"--run-missing"}),
         u"unknown option \"--run-missing\""},
        {Args({u"apply", u"--title", u"x", u"--left", u"1", u"--bogus"}),
         u"unknown option \"--bogus\""},
        {Args({u"apply", u"--title", u"x", u"--left", u"1", u"--client", u"--client"}),
         u"--client given twice"},
        {Args({u"apply", u"--title", u"x", u"--left", u"1", u"--client=yes"}),
         u"--client takes no value"},
        {Args({u"load", u"a.csv", u"--client"}), u"unknown option \"--client\""},
        {Args({u"load"}), u"load needs a file name"},
        {Args({u"load", u""}), u"load needs a file name"},
        {Args({u"load", u"a.csv", u"b.csv"}), u"unexpected argument \"b.csv\""},
        {Args({u"load", u"a.csv", u"--run-missing", u"--run-missing"}),
         u"--run-missing conflicts with an earlier option"},
        {Args({u"save"}), u"save needs a file name"},
        {Args({u"save", u"a.csv", u"--forcibly"}), u"unknown option \"--forcibly\""},
        {Args({u"--version", u"now"}), u"unexpected argument \"now\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cli::ParseArguments(c.arguments).error, c.error) << core::EncodeUtf8(c.error);
}

TEST(NamesCommand, LeavesEverythingElseToTheWindow) {
    // Nothing, "/auto" or an unknown word leaves the run to the window, though ParseArguments
    // alone reports an unknown word as an error. Known commands are recognised in any case, as
    // "Apply" shows.
    EXPECT_FALSE(cli::NamesCommand({}));
    EXPECT_FALSE(cli::NamesCommand(Args({u"/auto"})));
    EXPECT_FALSE(cli::NamesCommand(Args({u"something"})));
    EXPECT_TRUE(cli::NamesCommand(Args({u"Apply"})));
    EXPECT_TRUE(cli::NamesCommand(Args({u"--version"})));
}

// ---- The commands on the fake desktop ----

constexpr Borders kDwm{7, 0, 7, 7};

class StringOutput final : public cli::Output {
public:
    std::string text;
    // Collects everything written, so a test compares the whole output at once.
    void Write(std::string_view bytes) override { text += bytes; }
};

// Keeps files in a map. Reading a path not in the map, or writing to a path on Q:, throws the
// message a real failure would give, which lets tests reach the error paths.
class FakeFiles final : public cli::LayoutFiles {
public:
    std::map<std::u16string, std::vector<LayoutRecord>> files;
    std::vector<LayoutRecord> Read(const std::u16string& path) override {
        const auto it = files.find(path);
        if (it == files.end())
            throw cli::CommandError(path + u": The system cannot find the file specified.");
        return it->second;
    }
    void Write(const std::u16string& path, const std::vector<LayoutRecord>& records) override {
        if (path.starts_with(u"Q:"))
            throw cli::CommandError(path + u": Access is denied.");
        files[path] = records;
    }
};

// The members are built in declaration order, and each one refers to earlier ones. The desktop
// must precede the source, the source the listing, and all of them the context. The clock lambda
// reads the fixture's desktop through this.
struct CommandFixture : ::testing::Test {
    FakeDesktop desktop;
    FakeWindowSource source{desktop};
    inventory::ListedWindows windows{source};
    FakeFiles files;
    StringOutput out, err;
    cli::CommandContext context{
        desktop, windows, files, out, err, app::LoadSettingsFrom({}), u"Panewright 3.3", [this] {
            return static_cast<std::int64_t>(desktop.waitedMs());
        }};

    // Adds a window to the fake desktop, then sets the program path it reports.
    inventory::WindowHandle Add(std::u16string title, std::u16string exe, Rect rect,
                                Borders borders = {}) {
        const auto handle = desktop.Add(std::move(title), rect, borders);
        desktop.Get(handle).exe = std::move(exe);
        return handle;
    }
    int Run(std::initializer_list<const char16_t*> arguments) {
        return cli::RunCommandLine(Args(arguments), context);
    }
};

TEST_F(CommandFixture, ApplyPlacesEveryWindowWithExactlyTheTitle) {
    // The kDwm borders are 7 on the left, right and bottom and 0 on top, so the outer rectangle
    // grows by 14 in width and 7 in height around the visible frame.
    const auto a = Add(u"Editor", u"C:\\Apps\\ed.exe", {0, 0, 314, 207}, kDwm);
    const auto b = Add(u"Editor", u"C:\\Apps\\ed.exe", {50, 50, 350, 250});
    const auto other = Add(u"editor", u"C:\\Apps\\ed.exe", {5, 5, 105, 105});

    EXPECT_EQ(Run({u"apply", u"--title", u"Editor", u"--left", u"10", u"--top", u"20", u"--width",
                   u"800", u"--height", u"600"}),
              cli::kExitDone);
    // The visible frame is 800 x 600: the borders are added to the rectangle.
    EXPECT_EQ(desktop.Get(a).rect, (Rect{10, 20, 824, 627}));
    // Window b has no borders: 800 x 600 from 10, 20 ends at 810, 620.
    EXPECT_EQ(desktop.Get(b).rect, (Rect{10, 20, 810, 620}));
    EXPECT_EQ(desktop.Get(other).rect, (Rect{5, 5, 105, 105})) << "letter case counts";
    // As "Apply": each window not minimised is placed twice, forcibly by default.
    ASSERT_EQ(desktop.placements().size(), 4u);
    EXPECT_TRUE(desktop.placements()[0].options.noSendChanging);
    EXPECT_EQ(out.text, "placed: Editor\r\nplaced: Editor\r\n");
}

TEST_F(CommandFixture, ApplyByExecutableMatchesThePathOrTheFileName) {
    struct Case {
        std::vector<std::u16string> select;
        std::vector<bool> moved; // ed 1, ed 2, other
    };
    // --exe matches the whole path or just the file name, in any case; "D:\\ed.exe" names another
    // path, so it matches nothing. With --title too, a window must match both, and the title keeps
    // its letter case.
    const Case cases[] = {
        {Args({u"--exe", u"ED.EXE"}), {true, true, false}},
        {Args({u"--exe", u"c:\\apps\\ed.exe"}), {true, true, false}},
        {Args({u"--exe", u"D:\\ed.exe"}), {false, false, false}},
        {Args({u"--exe", u"ed.exe", u"--title", u"Two"}), {false, true, false}},
        {Args({u"--exe", u"other.exe", u"--title", u"Two"}), {false, false, true}},
        {Args({u"--title", u"One", u"--exe", u"other.exe"}), {false, false, false}},
    };
    for (const Case& c : cases) {
        // Closing every window gives each case a fresh desktop.
        for (const auto h : desktop.Handles())
            desktop.Close(h);
        const auto one = Add(u"One", u"C:\\Apps\\ed.exe", {0, 0, 100, 100});
        const auto two = Add(u"Two", u"C:\\Apps\\ed.exe", {0, 0, 100, 100});
        const auto three = Add(u"Two", u"D:\\other.exe", {0, 0, 100, 100});
        std::vector<std::u16string> arguments = Args({u"apply", u"--left", u"30"});
        arguments.insert(arguments.end(), c.select.begin(), c.select.end());
        // The exit code is done when any window moved, and nothing matched otherwise.
        const bool any = c.moved[0] || c.moved[1] || c.moved[2];
        EXPECT_EQ(cli::RunCommandLine(arguments, context),
                  any ? cli::kExitDone : cli::kExitNothingMatched);
        const std::vector<bool> moved{desktop.Get(one).rect.left == 30,
                                      desktop.Get(two).rect.left == 30,
                                      desktop.Get(three).rect.left == 30};
        // select[1] is the value of the case's first option, which names the failing case.
        EXPECT_EQ(moved, c.moved) << core::EncodeUtf8(c.select[1]);
    }
}

TEST_F(CommandFixture, ApplyToAMissingWindowExitsWithOne) {
    Add(u"Present", u"C:\\a.exe", {0, 0, 100, 100});
    // A title matching no window places nothing and exits with nothing matched.
    EXPECT_EQ(Run({u"apply", u"--title", u"Absent", u"--left", u"1"}), cli::kExitNothingMatched);
    EXPECT_TRUE(desktop.placements().empty());
    EXPECT_EQ(err.text, "panewright: no window matched\r\n");
}

// The title counts letter case, but a title typed in another case names the windows it would
// have found, and where to read exact titles.
TEST_F(CommandFixture, ApplyNamesTheWindowsThatDifferOnlyInLetterCase) {
    struct Case {
        const char* name;
        std::vector<std::u16string> select;
        std::string err;
    };
    const Case cases[] = {
        {"two in other cases", Args({u"--title", u"untitled - notepad"}),
         "panewright: no window is titled exactly \"untitled - notepad\" (letter case counts); "
         "these differ only in letter case:\r\n"
         "  \"Untitled - Notepad\"\r\n"
         "  \"UNTITLED - NOTEPAD\"\r\n"
         "panewright: \"panewright list\" shows every window's exact title\r\n"},
        {"the executable still counts",
         Args({u"--title", u"untitled - notepad", u"--exe", u"other.exe"}),
         "panewright: no window is titled exactly \"untitled - notepad\" (letter case counts); "
         "these differ only in letter case:\r\n"
         "  \"UNTITLED - NOTEPAD\"\r\n"
         "panewright: \"panewright list\" shows every window's exact title\r\n"},
        {"none in any case", Args({u"--title", u"untitled"}), "panewright: no window matched\r\n"},
        {"by executable alone", Args({u"--exe", u"absent.exe"}),
         "panewright: no window matched\r\n"},
    };
    // Two titles differ only in letter case and sit in different programs. The Paint window
    // differs in wording, so it is never named: a title must equal the typed one apart from letter
    // case to be listed.
    Add(u"Untitled - Notepad", u"C:\\Windows\\notepad.exe", {0, 0, 100, 100});
    Add(u"UNTITLED - NOTEPAD", u"C:\\other.exe", {0, 0, 100, 100});
    Add(u"Untitled - Paint", u"C:\\Windows\\paint.exe", {0, 0, 100, 100});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case clears stderr first, so the comparison sees only that case's lines.
        err.text.clear();
        std::vector<std::u16string> arguments = Args({u"apply", u"--left", u"30"});
        arguments.insert(arguments.end(), c.select.begin(), c.select.end());
        EXPECT_EQ(cli::RunCommandLine(arguments, context), cli::kExitNothingMatched);
        EXPECT_EQ(err.text, c.err);
        EXPECT_TRUE(desktop.placements().empty()) << "a window of another case was placed";
        EXPECT_TRUE(out.text.empty());
    }
}

// What the window took is read back: a geometry the system cut or the window refused is said,
// with its own exit code, never reported as placed as asked.
TEST_F(CommandFixture, ApplyReportsAGeometryOtherThanAsked) {
    struct Case {
        const char* name;
        std::vector<std::u16string> arguments;
        int exitCode;
        std::string out;
    };
    const Case cases[] = {
        {"as asked", Args({u"--width", u"500", u"--height", u"1000"}), cli::kExitDone,
         "placed: W\r\n"},
        {"beyond the system's limit", Args({u"--width", u"50000", u"--height", u"1000"}),
         cli::kExitNotAsAsked,
         "placed, but not as asked: W is at 0, 0, 32767 x 1000, not 0, 0, 50000 x 1000 (the "
         "system's limit is 32767 pixels)\r\n"},
        {"below the window's minimum", Args({u"--width", u"100", u"--not-forcibly"}),
         cli::kExitNotAsAsked,
         "placed, but not as asked: W is at 0, 0, 200 x 100, not 0, 0, 100 x 100 (the window or "
         "the system would not take it)\r\n"},
        {"below the minimum, forcibly", Args({u"--width", u"100", u"--forcibly"}), cli::kExitDone,
         "placed: W\r\n"},
    };
    // The fake desktop clips any side to the command line's largest window side from here on.
    desktop.largestSide = cli::kLargestWindowSide;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        out.text.clear();
        const auto w = Add(u"W", u"C:\\w.exe", {0, 0, 100, 100});
        // The window refuses a width below 200 unless placed forcibly, as the last case shows.
        desktop.Get(w).minWidth = 200;
        std::vector<std::u16string> arguments = Args({u"apply", u"--title", u"W"});
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(cli::RunCommandLine(arguments, context), c.exitCode);
        EXPECT_EQ(out.text, c.out);
        desktop.Close(w);
    }
}

TEST_F(CommandFixture, ApplyExitsNotAsAskedWhenAnyWindowIsNot) {
    desktop.largestSide = cli::kLargestWindowSide;
    Add(u"Wide", u"C:\\a.exe", {0, 0, 100, 100});
    const auto narrow = Add(u"Wide", u"C:\\a.exe", {0, 0, 100, 100});
    // Asked for 30000, the window holds out for its 40000 minimum, and the system stops it at
    // 32767. Since 30000 lies within the limit, the line blames the window.
    desktop.Get(narrow).minWidth = 40000; // its own minimum is beyond the system's limit
    EXPECT_EQ(Run({u"apply", u"--title", u"Wide", u"--width", u"30000", u"--not-forcibly"}),
              cli::kExitNotAsAsked);
    // One window placed as asked and one not still exit with not as asked.
    EXPECT_EQ(out.text, "placed: Wide\r\n"
                        "placed, but not as asked: Wide is at 0, 0, 32767 x 100, not 0, 0, 30000 x "
                        "100 (the window or the system would not take it)\r\n");
}

TEST(NotAsAskedLine, BlamesTheSystemOnlyForAValueItCannotGive) {
    using cli::Placement;
    // The system's limit is named only when an asked value lies outside what the system gives and
    // the result sits at that bound. Width 50000 returned as 32767 blames the system. Width 32767
    // returned as 32000, or width 50000 given while the height differs, leaves the window to
    // blame.
    const struct {
        Placement asked, got;
        bool systemLimit;
    } cases[] = {
        {{0, 0, 50000, 10}, {0, 0, 32767, 10}, true},
        {{0, 0, 10, 32768}, {0, 0, 10, 32767}, true},
        {{0, 0, 32767, 10}, {0, 0, 32000, 10}, false}, // within the limit: the window decided
        {{-40000, 0, 10, 10}, {-32768, 0, 10, 10}, true},
        {{0, 40000, 10, 10}, {0, 32767, 10, 10}, true},
        {{0, 0, 50000, 10}, {0, 0, 50000, 20}, false}, // the wide side was taken
        {{0, 0, 100, 10}, {0, 0, 200, 10}, false},
    };
    for (const auto& c : cases) {
        const std::u16string line = cli::NotAsAskedLine(u"T", c.asked, c.got);
        EXPECT_EQ(line.find(u"the system's limit") != std::u16string::npos, c.systemLimit)
            << core::EncodeUtf8(line);
    }
}

TEST_F(CommandFixture, ApplyKeepsTheValuesLeftOut) {
    struct Case {
        std::vector<std::u16string> numbers;
        bool minimized;
        Rect expected; // from {100, 50, 916, 657} with 7 px borders: visible 802 x 600
    };
    // Only the given values change, the rest keep the visible frame. Width 500 plus the 14 of
    // borders puts the right edge at 100 + 514 = 614.
    const Case cases[] = {
        {Args({u"--width", u"500"}), false, {100, 50, 614, 657}},
        {Args({u"--left", u"-8", u"--top", u"0"}), false, {-8, 0, 808, 607}},
        {Args({u"--height", u"300"}), false, {100, 50, 916, 357}},
        {Args({u"--left", u"1", u"--top", u"2", u"--width", u"3", u"--height", u"4"}),
         false,
         {1, 2, 18, 13}},
        // A minimised window keeps its restored geometry, not the icon's.
        {Args({u"--width", u"500"}), true, {100, 50, 614, 657}},
        {Args({u"--left", u"10", u"--top", u"20"}), true, {10, 20, 826, 627}},
    };
    for (const Case& c : cases) {
        const auto w = Add(u"Keep", u"C:\\k.exe", {100, 50, 916, 657}, kDwm);
        // Minimised, the window still takes the values onto its restored rectangle.
        if (c.minimized)
            desktop.Minimize(w);
        std::vector<std::u16string> arguments = Args({u"apply", u"--title", u"Keep"});
        arguments.insert(arguments.end(), c.numbers.begin(), c.numbers.end());
        EXPECT_EQ(cli::RunCommandLine(arguments, context), cli::kExitDone);
        EXPECT_EQ(desktop.Get(w).rect, c.expected);
        desktop.Close(w);
    }
}

TEST_F(CommandFixture, ApplyClientSizesTheClientAreaAndKeepsItsOwnWhenLeftOut) {
    const auto w = Add(u"Canvas", u"C:\\c.exe", {100, 50, 916, 657}, kDwm);
    desktop.Get(w).dpi = 144;
    desktop.Get(w).hasMenu = true;
    // The frame at 144 DPI with a menu bar: 12 on each side, 77 on top.
    EXPECT_EQ(Run({u"apply", u"--title", u"Canvas", u"--client", u"--width", u"1920", u"--height",
                   u"1080"}),
              cli::kExitDone);
    EXPECT_EQ(desktop.GetClientSize(w), (inventory::Size{1920, 1080}));
    // 1920 + 12 + 12 = 1944 wide, and 1080 + 77 + 12 = 1169 tall, so the frame is 12 at the bottom
    // as well.
    EXPECT_EQ(desktop.Get(w).rect, (Rect{100, 50, 100 + 1944, 50 + 1169}));
    // Only the width given: the client area keeps its own height.
    EXPECT_EQ(Run({u"apply", u"--title", u"Canvas", u"--client", u"--width", u"640"}),
              cli::kExitDone);
    // The height left out keeps the client's own 1080, not the frame's.
    EXPECT_EQ(desktop.GetClientSize(w), (inventory::Size{640, 1080}));
    // Without --client the sizes stay the visible frame's.
    EXPECT_EQ(Run({u"apply", u"--title", u"Canvas", u"--width", u"640"}), cli::kExitDone);
    // 640 visible plus kDwm's 7 + 7 gives 654.
    EXPECT_EQ(desktop.Get(w).rect.width(), 654);
}

TEST_F(CommandFixture, ApplyTakesForciblyFromTheSettingsUnlessTold) {
    Add(u"W", u"C:\\w.exe", {0, 0, 100, 100});
    // With forcibly off in the settings, apply places without noSendChanging; --forcibly on the
    // command line overrides that.
    context.defaults.apply.resizeForcibly = false;
    Run({u"apply", u"--title", u"W", u"--width", u"50"});
    ASSERT_FALSE(desktop.placements().empty());
    EXPECT_FALSE(desktop.placements().back().options.noSendChanging);
    Run({u"apply", u"--title", u"W", u"--width", u"50", u"--forcibly"});
    EXPECT_TRUE(desktop.placements().back().options.noSendChanging);
}

TEST_F(CommandFixture, ApplySaysWhenTheSystemRefusesAWindow) {
    const auto w = Add(u"Admin", u"admin.exe", {0, 0, 100, 100});
    // A refused window is reported on stderr and never placed. Since nothing else matched, the
    // exit is nothing matched.
    source.refused.insert(w);
    EXPECT_EQ(Run({u"apply", u"--title", u"Admin", u"--left", u"5"}), cli::kExitNothingMatched);
    EXPECT_TRUE(desktop.placements().empty());
    EXPECT_EQ(err.text, "refused (runs with higher rights): Admin\r\n");
}

// A window that closes between the listing and its placement is named, so that a script that
// gets "nothing matched" learns why.
TEST_F(CommandFixture, ApplySaysWhenAWindowClosesBeforeItIsPlaced) {
    const auto brief = Add(u"Brief", u"brief.exe", {0, 0, 100, 100});
    // Another program's window of that title, which --exe does not choose.
    const auto other = Add(u"Brief", u"other.exe", {30, 30, 130, 130});
    // Forwards the listing calls to the fake source. When asked whether it refuses the chosen
    // window, it closes that window instead, so the window vanishes between listing and placement.
    struct ClosingSource final : inventory::WindowSource {
        FakeWindowSource& listed;
        FakeDesktop& desktop;
        inventory::WindowHandle closes;
        ClosingSource(FakeWindowSource& l, FakeDesktop& d, inventory::WindowHandle c)
            : listed(l), desktop(d), closes(c) {}
        std::vector<inventory::EnumeratedWindow> EnumerateWindows() override {
            return listed.EnumerateWindows();
        }
        std::optional<std::uint64_t> ProcessStartTime(inventory::ProcessId process) override {
            return listed.ProcessStartTime(process);
        }
        std::u16string ProcessExePath(inventory::ProcessId process) override {
            return listed.ProcessExePath(process);
        }
        // Asked after the listing, right before the window is placed.
        bool RefusesPlacement(inventory::WindowHandle window) override {
            if (window == closes)
                desktop.Close(closes);
            return false;
        }
    } closingSource(source, desktop, brief);
    // A second listing and context share the fixture's desktop, files and outputs, so its effects
    // show in the same checks.
    inventory::ListedWindows closing{closingSource};
    cli::CommandContext closingContext{desktop, closing,          files,         out,
                                       err,     context.defaults, u"Panewright", context.nowMs};
    EXPECT_EQ(cli::RunCommandLine(
                  Args({u"apply", u"--exe", u"brief.exe", u"--title", u"Brief", u"--left", u"5"}),
                  closingContext),
              cli::kExitNothingMatched);
    EXPECT_EQ(err.text, "closed before it was placed: Brief\r\n");
    EXPECT_TRUE(out.text.empty());
    // The other window has the same title, but --exe does not choose it, so it stays where it was.
    EXPECT_EQ(desktop.Get(other).rect, (Rect{30, 30, 130, 130})) << "the other program's window";
}

TEST_F(CommandFixture, ListShowsTheRowsAndCsvIsTheLayoutFile) {
    Add(u"Report, 2024", u"C:\\Apps\\rep.exe", {10, 20, 824, 627}, kDwm);
    // A title of blanks alone is left out of both outputs. The tab title is printed raw, and the
    // empty program path gives an empty column.
    Add(u"  ", u"C:\\blank.exe", {0, 0, 10, 10});
    Add(u"Tab\there", u"", {-5, -6, 95, 94});

    EXPECT_EQ(Run({u"list"}), cli::kExitDone);
    // Sizes are the visible frame's: 824 - 10 - 14 = 800 and 627 - 20 - 7 = 600.
    EXPECT_EQ(out.text, "Report, 2024\tC:\\Apps\\rep.exe\t10\t20\t800\t600\r\n"
                        "Tab\there\t\t-5\t-6\t100\t100\r\n");
    out.text.clear();
    EXPECT_EQ(Run({u"list", u"--csv"}), cli::kExitDone);
    // The CSV output starts with the UTF-8 byte order mark. Only the title holding a comma is
    // quoted.
    EXPECT_EQ(out.text, "\xEF\xBB\xBF\"Report, 2024\",C:\\Apps\\rep.exe,10,20,800,600\r\n"
                        "Tab\there,,-5,-6,100,100\r\n");
}

TEST_F(CommandFixture, SaveWritesTheListedRowsAndReportsAFailure) {
    Add(u"One", u"C:\\one.exe", {1, 2, 3, 4});
    EXPECT_EQ(Run({u"save", u"C:\\out.csv"}), cli::kExitDone);
    // The rectangle {1, 2, 3, 4} is saved as its position and a size of 2 x 2, all as text.
    EXPECT_EQ(files.files[u"C:\\out.csv"],
              (std::vector<LayoutRecord>{{u"One", u"C:\\one.exe", u"1", u"2", u"2", u"2"}}));
    // A failed write exits as bad arguments and prints the files' own message.
    EXPECT_EQ(Run({u"save", u"Q:\\locked.csv"}), cli::kExitBadArguments);
    EXPECT_EQ(err.text, "panewright: Q:\\locked.csv: Access is denied.\r\n");
}

// A usage error says what is wrong and where the usage is, without burying it in the usage.
TEST_F(CommandFixture, BadArgumentsGetOneLineAndWhereTheUsageIs) {
    const struct {
        std::vector<std::u16string> arguments;
        std::string line;
    } cases[] = {
        {Args({u"apply", u"--title", u"x"}),
         "apply needs at least one of --left, --top, --width and --height"},
        {Args({u"lsit"}), "unknown command \"lsit\""},
        {Args({u"load"}), "load needs a file name"},
    };
    for (const auto& c : cases) {
        err.text.clear();
        EXPECT_EQ(cli::RunCommandLine(c.arguments, context), cli::kExitBadArguments);
        // A usage error prints two lines, the problem and where to read the usage, and nothing
        // goes to stdout.
        EXPECT_EQ(err.text, "panewright: " + c.line +
                                "\r\npanewright: \"panewright --help\" shows the usage\r\n");
        EXPECT_TRUE(out.text.empty());
    }
    err.text.clear();
    EXPECT_EQ(Run({u"--help"}), cli::kExitDone);
    // Help goes to stdout and leaves stderr empty.
    EXPECT_TRUE(out.text.starts_with("Usage:\r\n"));
    EXPECT_TRUE(err.text.empty());
    out.text.clear();
    EXPECT_EQ(Run({u"--version"}), cli::kExitDone);
    EXPECT_EQ(out.text, "Panewright 3.3\r\n");
}

TEST_F(CommandFixture, LoadReportsEachLine) {
    Add(u"Here", u"C:\\here.exe", {0, 0, 100, 100});
    Add(u"Typed", u"C:\\typed.exe", {0, 0, 100, 100});
    // Quick and Slow are programs the fake can start. Slow is registered with 3000, and its report
    // below shows no window yet at the single look.
    desktop.RegisterProgram(u"C:\\quick.exe", u"Quick", {0, 0, 50, 50});
    desktop.RegisterProgram(u"C:\\slow.exe", u"Slow", {0, 0, 50, 50}, 3000);
    // The record with an empty title gets no report line, which is why the report skips number 2.
    // Line numbers count records from 1. The "x" left gives "Typed" no geometry.
    files.files[u"l.csv"] = {
        {u"Here", u"C:\\here.exe", u"1", u"2", u"300", u"200"},
        {u"", u"C:\\nameless.exe", u"1", u"2", u"3", u"4"},
        {u"Quick", u"C:\\quick.exe", u"5", u"6", u"70", u"80"},
        {u"Slow", u"C:\\slow.exe", u"5", u"6", u"70", u"80"},
        {u"Gone", u"", u"5", u"6", u"70", u"80"},
        {u"Typed", u"C:\\typed.exe", u"x", u"6", u"70", u"80"},
    };
    struct Case {
        std::initializer_list<const char16_t*> arguments;
        bool defaultRun;
        std::vector<std::u16string> started;
        const char* report;
    };
    const Case cases[] = {
        {{u"load", u"l.csv"},
         false,
         {},
         "1: placed by title: Here\r\n3: not found: Quick\r\n4: not found: Slow\r\n"
         "5: not found: Gone\r\n6: not placed (no geometry): Typed\r\n"},
        {{u"load", u"l.csv", u"--run-missing"},
         false,
         {u"C:\\quick.exe", u"C:\\slow.exe"},
         "1: placed by title: Here\r\n3: placed after waiting: Quick\r\n"
         "4: started but no window: Slow\r\n5: not found: Gone\r\n"
         "6: not placed (no geometry): Typed\r\n"},
        {{u"load", u"l.csv", u"--no-run-missing"}, true, {}, nullptr},
    };
    // Each case runs load again on the same file and compares what it started and what it printed.
    for (const Case& c : cases) {
        // Each case starts with the two programs closed.
        for (const auto h : desktop.Handles())
            if (desktop.Get(h).title == u"Quick" || desktop.Get(h).title == u"Slow")
                desktop.Close(h);
        out.text.clear();
        // With the default on, --no-run-missing still starts nothing; that case checks only the
        // started list.
        context.defaults.apply.runMissingApplication = c.defaultRun;
        // Without the program lookup: one look 500 ms after the start.
        context.defaults.findByProgram = false;
        // The started list keeps growing across cases, so only the entries this run adds are
        // compared.
        const std::size_t startedBefore = desktop.started().size();
        EXPECT_EQ(Run(c.arguments), cli::kExitDone);
        const std::vector<std::u16string> started(desktop.started().begin() + startedBefore,
                                                  desktop.started().end());
        EXPECT_EQ(started, c.started);
        if (c.report) {
            EXPECT_EQ(out.text, c.report);
        }
    }
}

TEST_F(CommandFixture, LoadExitCodes) {
    files.files[u"none.csv"] = {{u"Absent", u"", u"1", u"2", u"3", u"4"}};
    files.files[u"empty.csv"] = {};
    // Records that find no window give nothing matched, an empty file is done, and a file that
    // cannot be read is a bad-arguments error.
    EXPECT_EQ(Run({u"load", u"none.csv"}), cli::kExitNothingMatched);
    EXPECT_EQ(Run({u"load", u"empty.csv"}), cli::kExitDone);
    EXPECT_EQ(Run({u"load", u"missing.csv"}), cli::kExitBadArguments);
    EXPECT_EQ(err.text, "panewright: missing.csv: The system cannot find the file specified.\r\n");
}

TEST_F(CommandFixture, MonitorsRestoreAndRescueWorkOnTheKeptSnapshots) {
    // The profile commands run on ports built over the same fake desktop and two monitors. B lies
    // right of A and runs at 144 DPI.
    fake::FakeMonitors monitors;
    fake::FakeWindowStates states{desktop, monitors};
    fake::MemoryStore store;
    inventory::ListedWindows listed(desktop);
    const profiles::KeeperPorts ports{monitors, listed, desktop, states, store};
    monitors.monitors = {fake::MakeMonitor(u"A", Rect{0, 0, 1920, 1080}, 96, true),
                         fake::MakeMonitor(u"B", Rect{1920, 0, 3840, 1080}, 144)};
    const auto config = profiles::MakeConfiguration(monitors.monitors);
    const std::u16string key = profiles::ConfigurationKey(config);

    // Not available (no ports): a message, not a crash.
    EXPECT_EQ(Run({u"monitors"}), cli::kExitBadArguments);
    // Until the context points at ports, the profile commands fail as bad arguments. With ports
    // but nothing stored, restore exits with nothing matched.
    context.profiles = &ports;
    EXPECT_EQ(Run({u"restore"}), cli::kExitNothingMatched) << "nothing kept yet";
    EXPECT_NE(err.text.find("nothing kept for 2 monitors"), std::string::npos) << err.text;

    const auto w = desktop.Add(u"Editor", Rect{2000, 100, 2600, 500});
    desktop.Get(w).exe = u"C:\\ed.exe";
    const auto off = desktop.Add(u"Far", Rect{9000, 100, 9400, 500});
    desktop.Get(off).exe = u"C:\\far.exe";
    // The snapshot keeps Editor on monitor B and Far at 9000, beyond both monitors. A second
    // stored entry holds bytes that do not decode and is listed as unreadable.
    store.files[key] = profiles::EncodeSnapshot(
        profiles::TakeSnapshot(ports, config, profiles::ListWindows(listed)));
    store.files[u"0000000000000000"] = "damaged";
    // Editor moves after the snapshot, so restore has one window to put back.
    desktop.Move(w, Rect{0, 0, 600, 400});

    out.text.clear();
    EXPECT_EQ(Run({u"monitors"}), cli::kExitDone);
    // The configuration in use is listed once, as "now", with its window count. 144 DPI on monitor
    // B shows as 150%, since 144 / 96 = 1.5.
    EXPECT_EQ(out.text, "now\t" + std::string(key.begin(), key.end()) +
                            "\t2 windows\t2 monitors: 1920\u00d71080 primary, 1920\u00d71080 at "
                            "150% right\r\n"
                            "saved\t0000000000000000\tunreadable\r\n")
        << "the configuration now is named once";
    out.text.clear();
    EXPECT_EQ(Run({u"RESTORE"}), cli::kExitDone);
    EXPECT_EQ(desktop.Get(w).rect, (Rect{2000, 100, 2600, 500}));
    // Editor returns to its saved place. Far was already where the snapshot has it, still off
    // screen, so it is then brought back on screen.
    EXPECT_EQ(out.text,
              "1 put back, 1 already in place, 0 not answering, 1 brought back on screen\r\n");
    // Far's right edge now meets monitor B's right edge at 3840, and its width of 400 is kept.
    EXPECT_EQ(desktop.Get(off).rect, (Rect{3440, 100, 3840, 500}));

    desktop.Move(off, Rect{-5000, 100, -4600, 500});
    out.text.clear();
    EXPECT_EQ(Run({u"rescue"}), cli::kExitDone);
    EXPECT_EQ(out.text, "1 brought back on screen\r\n");
    // Moved far left, Far comes back with its left edge at monitor A's left edge, 0, and its size
    // kept.
    EXPECT_EQ(desktop.Get(off).rect, (Rect{0, 100, 400, 500}));
    // Rescue takes no argument.
    EXPECT_EQ(Run({u"rescue", u"now"}), cli::kExitBadArguments);
}

} // namespace
