/*
 * Checks the tool commands and what they rest on: BMP encoding of captured pictures, the ordered
 * steps CaptureWholeWindow takes on a window and later undoes, and the ShellCall values built for
 * ending tasks, opening file locations, running programs and online help. It also checks the click
 * handlers that combine these through a ToolContext. Recording fakes stand in for the capture
 * target, the shell, the prompts and the window tools. Each notes its calls or events in order, so
 * a test compares the whole sequence rather than single results.
 */
#include "fake/fake_desktop.h"
#include "i18n/translate.h"
#include "tools/bmp.h"
#include "tools/capture.h"
#include "tools/commands.h"
#include "tools/shell_calls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using tools::Picture;
using tools::Row;
using tools::ShellCall;
using tools::ShellOwner;
using tools::ShowCommand;
using tools::Size;

std::uint32_t Read32(const std::string& bytes, std::size_t at) {
    // Little-endian: bytes are shifted in from at + 3 down to at, so the byte at at ends up
    // lowest.
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

std::uint16_t Read16(const std::string& bytes, std::size_t at) {
    // Little-endian 16-bit read: the byte at at is the low half.
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// Every pixel byte differs, so a row in the wrong place or order shows.
// A picture of one colour, as a print that drew nothing gives.
Picture Uniform(tools::Size size) {
    // 32 bits per pixel, with width * height * 4 zero bytes.
    Picture picture{size.width, size.height, 32, {}};
    picture.pixels.assign(
        static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) * 4, 0);
    return picture;
}

Picture Numbered(std::int32_t width, std::int32_t height, int bitsPerPixel) {
    Picture picture{width, height, bitsPerPixel, {}};
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                             static_cast<std::size_t>(bitsPerPixel / 8);
    // Byte i is i * 7 + 1 cut to eight bits, so neighbouring bytes differ and a misplaced row or a
    // wrong order shows in the comparison.
    for (std::size_t i = 0; i < size; ++i)
        picture.pixels.push_back(static_cast<std::uint8_t>(i * 7 + 1));
    return picture;
}

TEST(EncodeBmp, WritesHeadersAndPaddedRowsFromTheBottomUp) {
    const struct {
        std::int32_t width, height;
        int bits;
        std::uint32_t rowSize; // padded to four bytes
    } cases[] = {
        {1, 1, 24, 4},  {3, 2, 24, 12}, {5, 3, 24, 16},     {2, 2, 24, 8},
        {4, 1, 24, 12}, {7, 4, 24, 24}, {1, 1, 32, 4},      {3, 2, 32, 12},
        {5, 3, 32, 20}, {0, 0, 24, 0},  {333, 2, 24, 1000},
    };
    // Each case gives the padded row size by hand: width times bytes per pixel, rounded up to a
    // multiple of four. For example, 5 pixels of 3 bytes give 15, padded to 16, and 333 * 3 = 999
    // gives 1000. A 0 x 0 picture has an empty image.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.bits);
        const Picture picture = Numbered(c.width, c.height, c.bits);
        const std::string file = tools::EncodeBmp(picture);
        const std::uint32_t imageSize = c.rowSize * static_cast<std::uint32_t>(c.height);
        // The 14-byte file header and the 40-byte info header checked below come before the pixel
        // data, 54 bytes in all.
        ASSERT_EQ(file.size(), 54 + imageSize);
        EXPECT_EQ(file.substr(0, 2), "BM");
        EXPECT_EQ(Read32(file, 2), file.size());
        EXPECT_EQ(Read32(file, 6), 0u);
        EXPECT_EQ(Read32(file, 10), 54u);
        EXPECT_EQ(Read32(file, 14), 40u);
        EXPECT_EQ(static_cast<std::int32_t>(Read32(file, 18)), c.width);
        EXPECT_EQ(static_cast<std::int32_t>(Read32(file, 22)), c.height); // positive: bottom-up
        EXPECT_EQ(Read16(file, 26), 1);
        EXPECT_EQ(Read16(file, 28), c.bits);
        EXPECT_EQ(Read32(file, 30), 0u); // uncompressed
        EXPECT_EQ(Read32(file, 34), imageSize);
        EXPECT_EQ(Read32(file, 46), 0u); // no colour table

        // Rows are packed in the picture and padded in the file. Picture row y sits at stored row
        // height - 1 - y, so the top row comes last, and every padding byte must be zero.
        const std::size_t packed = static_cast<std::size_t>(c.width) * (c.bits / 8);
        for (std::int32_t y = 0; y < c.height; ++y) {
            const std::size_t stored = 54 + static_cast<std::size_t>(c.height - 1 - y) * c.rowSize;
            const auto* source = picture.pixels.data() + static_cast<std::size_t>(y) * packed;
            EXPECT_EQ(std::memcmp(file.data() + stored, source, packed), 0) << "row " << y;
            for (std::size_t pad = packed; pad < c.rowSize; ++pad)
                EXPECT_EQ(file[stored + pad], '\0') << "row " << y << " padding";
        }
    }
}

TEST(EncodeBmp, RefusesPicturesItCannotWrite) {
    Picture wrongSize = Numbered(3, 3, 24);
    // Now one byte short of 3 * 3 * 3.
    wrongSize.pixels.pop_back();
    EXPECT_THROW(tools::EncodeBmp(wrongSize), std::invalid_argument);
    Picture wrongDepth = Numbered(2, 2, 24);
    wrongDepth.bitsPerPixel = 16;
    EXPECT_THROW(tools::EncodeBmp(wrongDepth), std::invalid_argument);
    // A negative width is refused. The next picture needs 40000 * 40000 * 4 = 6.4 billion bytes
    // but has no pixels, so the length check must come before the pixel-count check.
    EXPECT_THROW(tools::EncodeBmp(Picture{-1, 1, 24, {}}), std::invalid_argument);
    // Too large for the format's 32-bit sizes (told before the pixels are looked at).
    EXPECT_THROW(tools::EncodeBmp(Picture{40000, 40000, 32, {}}), std::length_error);
}

// A window to capture that notes every call in order.
class RecordingTarget final : public tools::CaptureTarget {
public:
    // The fake's answers. Each case changes only the fields it needs.
    bool canPrint = true;
    bool answers = true;
    bool minimized = false;
    bool animation = true;
    bool layered = false;
    bool attributesReadable = true;
    // A reset size stands for a window that has gone before it is measured.
    std::optional<Size> size = Size{30, 20};
    // By default a print gives a distinct picture of the asked size, so a plain capture succeeds
    // at 30 x 20.
    std::function<std::optional<Picture>(Size)> print = [](Size s) {
        return Numbered(s.width, s.height, 32);
    };
    // The screen's pixels; nothing unless a case puts the window on it uncovered.
    std::function<std::optional<Picture>(Size)> screen = [](Size) {
        return std::optional<Picture>();
    };
    std::string throwIn; // a call that throws std::runtime_error
    std::vector<std::string> calls;

    // Each override notes its name first and then returns its field through the comma operator, so
    // a call that throws is still in the list.
    bool CanPrint() override { return note("CanPrint"), canPrint; }
    bool Answers() override { return note("Answers"), answers; }
    bool ReadPlacement() override { return note("ReadPlacement"), minimized; }
    void PutPlacementBack() override { note("PutPlacementBack"); }
    bool AnimationOn() override { return note("AnimationOn"), animation; }
    void SetAnimation(bool on) override { note(on ? "SetAnimation(on)" : "SetAnimation(off)"); }
    bool IsLayered() override { return note("IsLayered"), layered; }
    void AddLayered() override { note("AddLayered"); }
    void RestoreExtendedStyle() override { note("RestoreExtendedStyle"); }
    bool KeepLayeredAttributes() override {
        return note("KeepLayeredAttributes"), attributesReadable;
    }
    void RestoreLayeredAttributes() override { note("RestoreLayeredAttributes"); }
    void SetAlpha(std::uint8_t alpha) override { note("SetAlpha(" + std::to_string(alpha) + ")"); }
    void ShowWithoutActivating() override { note("ShowWithoutActivating"); }
    std::optional<Size> WindowSize() override { return note("WindowSize"), size; }
    std::optional<Picture> Print(Size s) override { return note("Print"), print(s); }
    std::optional<Picture> FromScreen(Size s) override { return note("FromScreen"), screen(s); }

private:
    void note(const std::string& call) {
        calls.push_back(call);
        // Throwing after the push_back keeps the failing call in calls, where the throw tests
        // expect it.
        if (call == throwIn)
            throw std::runtime_error(call);
    }
};

using Calls = std::vector<std::string>;

// The steps for a minimised window with animation on and no layered style, in order up to the
// print. The undo list that follows reverses them, last done first undone.
const Calls kShowMinimized = {
    "CanPrint",  "Answers",    "ReadPlacement", "AnimationOn",           "SetAnimation(off)",
    "IsLayered", "AddLayered", "SetAlpha(1)",   "ShowWithoutActivating", "WindowSize",
    "Print"};
const Calls kUndoMinimized = {"PutPlacementBack", "SetAlpha(255)", "RestoreExtendedStyle",
                              "SetAnimation(on)"};

// a is taken by value, so the constant lists can be joined into a fresh one.
Calls Joined(Calls a, const Calls& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Only a minimised window is shown and put back. A window that does not answer is left before its
// placement is read. Animation that was already off is neither turned off nor back on. A layered
// window keeps its attributes and gets them back, or alpha 255 if they cannot be kept. A failed or
// one-colour print of a window that is not minimised is tried from the screen, and a minimised one
// never reads the screen.
TEST(CaptureWholeWindow, ShowsAMinimisedWindowOnlyForThePrintAndPutsEverythingBack) {
    const struct {
        const char* name;
        std::function<void(RecordingTarget&)> setUp;
        bool captured;
        Calls expected;
    } cases[] = {
        {"a window on screen is printed as it is",
         [](RecordingTarget&) {},
         true,
         {"CanPrint", "Answers", "ReadPlacement", "WindowSize", "Print"}},
        {"no print function", [](RecordingTarget& t) { t.canPrint = false; }, false, {"CanPrint"}},
        {"a window that does not answer is not touched",
         [](RecordingTarget& t) {
             t.answers = false;
             t.minimized = true;
         },
         false,
         {"CanPrint", "Answers"}},
        {"minimised", [](RecordingTarget& t) { t.minimized = true; }, true,
         Joined(kShowMinimized, kUndoMinimized)},
        {"minimised, animation already off",
         [](RecordingTarget& t) {
             t.minimized = true;
             t.animation = false;
         },
         true,
         {"CanPrint", "Answers", "ReadPlacement", "AnimationOn", "IsLayered", "AddLayered",
          "SetAlpha(1)", "ShowWithoutActivating", "WindowSize", "Print", "PutPlacementBack",
          "SetAlpha(255)", "RestoreExtendedStyle"}},
        {"minimised and layered: its own transparency comes back",
         [](RecordingTarget& t) {
             t.minimized = true;
             t.layered = true;
         },
         true,
         {"CanPrint", "Answers", "ReadPlacement", "AnimationOn", "SetAnimation(off)", "IsLayered",
          "KeepLayeredAttributes", "SetAlpha(1)", "ShowWithoutActivating", "WindowSize", "Print",
          "PutPlacementBack", "RestoreLayeredAttributes", "SetAnimation(on)"}},
        {"minimised and layered, transparency unreadable: opaque again",
         [](RecordingTarget& t) {
             t.minimized = true;
             t.layered = true;
             t.attributesReadable = false;
         },
         true,
         {"CanPrint", "Answers", "ReadPlacement", "AnimationOn", "SetAnimation(off)", "IsLayered",
          "KeepLayeredAttributes", "SetAlpha(1)", "ShowWithoutActivating", "WindowSize", "Print",
          "PutPlacementBack", "SetAlpha(255)", "SetAnimation(on)"}},
        {"minimised, the print fails: undone, nothing captured",
         [](RecordingTarget& t) {
             t.minimized = true;
             t.print = [](Size) { return std::optional<Picture>(); };
         },
         false, Joined(kShowMinimized, kUndoMinimized)},
        {"minimised, the window goes before it is measured",
         [](RecordingTarget& t) {
             t.minimized = true;
             // The window goes before WindowSize, so Print is never called and the undo still
             // runs.
             t.size.reset();
         },
         false, Joined(Calls(kShowMinimized.begin(), kShowMinimized.end() - 1), kUndoMinimized)},
        {"an empty window rectangle is not printed",
         [](RecordingTarget& t) {
             // A zero width ends the capture right after WindowSize, with no print and no screen
             // read.
             t.size = Size{0, 10};
         },
         false,
         {"CanPrint", "Answers", "ReadPlacement", "WindowSize"}},
        {"a print that returns an empty picture counts as failed",
         [](RecordingTarget& t) {
             // Picture{} has no pixels and counts as a failed print, so the screen is tried and,
             // returning nothing, leaves no capture.
             t.print = [](Size) { return std::optional<Picture>(Picture{}); };
         },
         false,
         {"CanPrint", "Answers", "ReadPlacement", "WindowSize", "Print", "FromScreen"}},
        {"a print of one colour is taken from the screen when the window is on it uncovered",
         [](RecordingTarget& t) {
             t.print = [](Size s) { return std::optional<Picture>(Uniform(s)); };
             t.screen = [](Size s) {
                 return std::optional<Picture>(Numbered(s.width, s.height, 32));
             };
         },
         true,
         {"CanPrint", "Answers", "ReadPlacement", "WindowSize", "Print", "FromScreen"}},
        {"a print of one colour of a covered window counts as failed",
         [](RecordingTarget& t) {
             t.print = [](Size s) { return std::optional<Picture>(Uniform(s)); };
         },
         false,
         {"CanPrint", "Answers", "ReadPlacement", "WindowSize", "Print", "FromScreen"}},
        {"a failed print is taken from the screen too",
         [](RecordingTarget& t) {
             t.print = [](Size) { return std::optional<Picture>(); };
             t.screen = [](Size s) {
                 return std::optional<Picture>(Numbered(s.width, s.height, 32));
             };
         },
         true,
         {"CanPrint", "Answers", "ReadPlacement", "WindowSize", "Print", "FromScreen"}},
        {"minimised, a print of one colour: the screen shows what is behind, nothing captured",
         [](RecordingTarget& t) {
             t.minimized = true;
             t.print = [](Size s) { return std::optional<Picture>(Uniform(s)); };
             t.screen = [](Size s) {
                 return std::optional<Picture>(Numbered(s.width, s.height, 32));
             };
         },
         false, Joined(kShowMinimized, kUndoMinimized)},
    };
    // Each case starts from a fresh target, so only setUp's changes differ. A captured picture
    // must have the fake's 30 x 20 size.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingTarget target;
        c.setUp(target);
        const std::optional<Picture> picture = tools::CaptureWholeWindow(target);
        EXPECT_EQ(picture.has_value(), c.captured);
        if (picture) {
            EXPECT_EQ(picture->width, 30);
            EXPECT_EQ(picture->height, 20);
        }
        EXPECT_EQ(target.calls, c.expected);
    }
}

TEST(IsSingleColour, TellsAPictureOfOneColourFromOneWithAnyOtherPixel) {
    Picture picture = Uniform({3, 2});
    EXPECT_TRUE(tools::IsSingleColour(picture));
    // Changing one byte of the last pixel is enough to give the picture a second colour.
    picture.pixels[picture.pixels.size() - 2] = 1; // the last pixel differs in one channel
    EXPECT_FALSE(tools::IsSingleColour(picture));
    EXPECT_TRUE(tools::IsSingleColour(Uniform({1, 1})));
    // Numbered's bytes differ, so its pictures have more than one colour.
    EXPECT_FALSE(tools::IsSingleColour(Numbered(2, 1, 24)));
    // The two pixels share the same three bytes, which differ among themselves. A true result
    // shows the comparison is by whole pixels of bitsPerPixel / 8 bytes, not byte by byte.
    Picture rgb{2, 1, 24, {9, 8, 7, 9, 8, 7}};
    EXPECT_TRUE(tools::IsSingleColour(rgb));
}

TEST(CaptureWholeWindow, UndoesWhatWasDoneWhenAStepThrows) {
    const struct {
        const char* throwIn;
        Calls expected;
    } cases[] = {
        {"Print", Joined(kShowMinimized, kUndoMinimized)},
        {"WindowSize",
         Joined(Calls(kShowMinimized.begin(), kShowMinimized.end() - 1), kUndoMinimized)},
        // A step that fails half-way is undone too, and the steps before it.
        {"ShowWithoutActivating",
         Joined(Calls(kShowMinimized.begin(), kShowMinimized.end() - 2), kUndoMinimized)},
        {"SetAlpha(1)",
         {"CanPrint", "Answers", "ReadPlacement", "AnimationOn", "SetAnimation(off)", "IsLayered",
          "AddLayered", "SetAlpha(1)", "SetAlpha(255)", "RestoreExtendedStyle",
          "SetAnimation(on)"}},
        {"AddLayered",
         {"CanPrint", "Answers", "ReadPlacement", "AnimationOn", "SetAnimation(off)", "IsLayered",
          "AddLayered", "RestoreExtendedStyle", "SetAnimation(on)"}},
        // An undo step that throws does not keep the later ones from running.
        {"PutPlacementBack", Joined(kShowMinimized, kUndoMinimized)},
        {"SetAlpha(255)", Joined(kShowMinimized, kUndoMinimized)},
    };
    // When a set-up step throws, the steps done so far are undone and the exception passes on. The
    // throwing step counts as done: SetAlpha(1) throwing is followed by SetAlpha(255), while
    // AddLayered throwing gets RestoreExtendedStyle but no alpha reset. A throwing undo step is
    // swallowed, the later undo steps still run, and the capture is returned.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.throwIn);
        RecordingTarget target;
        target.minimized = true;
        target.throwIn = c.throwIn;
        // PutPlacementBack and SetAlpha(255) are undo steps, the only ones whose throw leaves the
        // capture intact.
        const bool undoStep =
            target.throwIn == "PutPlacementBack" || target.throwIn == "SetAlpha(255)";
        if (undoStep)
            EXPECT_TRUE(tools::CaptureWholeWindow(target).has_value());
        else
            EXPECT_THROW(tools::CaptureWholeWindow(target), std::runtime_error);
        EXPECT_EQ(target.calls, c.expected);
    }
}

// taskkill of the system folder, never one that the search path finds first, for the processes
// named: never by image name, which ends the program's other processes too.
TEST(ShellCalls, EndTaskEndsTheNamedProcessesHiddenWithoutAnOwner) {
    const struct {
        std::vector<std::uint32_t> processes;
        std::optional<std::u16string> parameters;
    } cases[] = {
        {{}, std::nullopt},
        {{0}, std::nullopt}, // no process
        {{4}, u"/F /PID 4"},
        {{1234, 0, 77, 4294967295u}, u"/F /PID 1234 /PID 77 /PID 4294967295"},
    };
    // An empty list, or one of only 0, gives no call. Zero entries are skipped, each other id
    // becomes /PID n after /F, and 4294967295 shows the ids are printed unsigned.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.processes.size());
        const auto call = tools::EndTaskCall(c.processes);
        ASSERT_EQ(call.has_value(), c.parameters.has_value());
        if (!call)
            continue;
        const ShellCall expected{u"open",
                                 u"taskkill.exe",
                                 *c.parameters,
                                 u"",
                                 ShowCommand::Hidden,
                                 ShellOwner::None,
                                 tools::ProgramFolder::System};
        EXPECT_EQ(*call, expected);
    }
    // A tree larger than a command line holds is cut, never wrapped into a broken call.
    const std::vector<std::uint32_t> many(tools::kMaxEndedProcesses + 5, 99999);
    // kMaxEndedProcesses + 5 ids go in. The slash count, one for /F plus one per /PID, shows
    // exactly kMaxEndedProcesses are kept, and the parameters stay under 32767 characters.
    const auto call = tools::EndTaskCall(many);
    ASSERT_TRUE(call.has_value());
    EXPECT_LT(call->parameters.size(), 32767u);
    EXPECT_EQ(std::count(call->parameters.begin(), call->parameters.end(), u'/'),
              static_cast<std::ptrdiff_t>(tools::kMaxEndedProcesses + 1));
}

TEST(ShellCalls, NamesNoFileCouldHaveGiveNoCall) {
    const struct {
        std::u16string path;
        bool openLocation;
    } cases[] = {
        {u"", false},
        {u"C:\\Apps\\", true},
        {u"C:\\Apps\\a.exe\" /IM \"explorer.exe", false}, // a quote ends the argument
        {u"C:\\Apps\\*.exe", false},
        {u"C:\\Apps\\a?.exe", false},
        {u"C:\\Apps\\a|b.exe", false},
        {u"C:\\Apps\\a<b>.exe", false},
        {u"C:\\Apps\\a\nb.exe", false},
        {u"C:\\Apps (x86)\\a-b_c.d.exe", true},
    };
    // A path is refused when it is empty or holds a quote, a wildcard, a pipe, an angle bracket or
    // a line break. Spaces, parentheses, hyphens, underscores and dots pass, as does a folder path
    // ending in a backslash.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path.size() << " characters");
        EXPECT_EQ(tools::OpenFileLocationCall(c.path).has_value(), c.openLocation);
    }
    EXPECT_FALSE(tools::RunCall(u"").has_value());
}

TEST(ShellCalls, OpenFileLocationSelectsTheQuotedPath) {
    const ShellCall expected{u"OPEN",
                             u"explorer.exe",
                             u"/select, \"C:\\Apps\\rep.exe\"",
                             u"",
                             ShowCommand::Normal,
                             ShellOwner::MainWindow,
                             tools::ProgramFolder::Windows};
    // Explorer gets /select, followed by the quoted path, in a normal window owned by the main
    // window, run from the Windows folder.
    EXPECT_EQ(tools::OpenFileLocationCall(u"C:\\Apps\\rep.exe"), expected);
}

TEST(ShellCalls, RunUsesTheDefaultActionWithoutParameters) {
    // An empty verb and no parameters. The folder field is left at its default.
    const ShellCall expected{u"", u"C:\\Apps\\rep.exe", u"",
                             u"", ShowCommand::Normal,  ShellOwner::MainWindow};
    EXPECT_EQ(tools::RunCall(u"C:\\Apps\\rep.exe"), expected);
}

TEST(ShellCalls, HelpAddressIsTheLowerCaseProductNameWithHyphens) {
    const struct {
        std::u16string product, site, address;
    } cases[] = {
        {u"Demo Tool", u"www.maker.example", u"http://www.maker.example/help/demo-tool/"},
        {u"Panewright", u"www.panewright.example",
         u"http://www.panewright.example/help/panewright/"},
        {u"A  B C", u"h", u"http://h/help/a--b-c/"},
        {u"", u"h", u"http://h/help//"},
    };
    // The product name is lower-cased and each space becomes one hyphen, with no collapsing: "A  B
    // C" gives "a--b-c". An empty name leaves an empty path segment.
    for (const auto& c : cases)
        EXPECT_EQ(tools::HelpAddress(c.product, c.site), c.address);
    // The online help call opens that address hidden, with the desktop as owner.
    EXPECT_EQ(tools::OnlineHelpCall(u"Demo Tool", u"site.example"),
              (ShellCall{u"open", u"http://site.example/help/demo-tool/", u"", u"",
                         ShowCommand::Hidden, ShellOwner::Desktop}));
    EXPECT_EQ(tools::WebSite(), u"www.panewright.example");
}

class RecordingShell final : public tools::Shell {
public:
    // Only records each call; nothing is run.
    void Execute(const ShellCall& call) override { calls.push_back(call); }
    std::vector<ShellCall> calls;
};

// Beeps, messages and dialogs as one list of events, in order.
class RecordingPrompts final : public tools::Prompts {
public:
    std::optional<std::u16string> file = u"C:\\shots\\Screenshot.bmp";
    std::vector<std::u16string> events;

    void Beep() override { events.push_back(u"beep"); }
    void ShowMessage(std::u16string_view text, std::u16string_view caption,
                     tools::MessageIcon icon) override {
        // Indexed by the icon's integer value, so this table's order must match MessageIcon's
        // values.
        static const char16_t* const icons[] = {u"information", u"warning", u"error"};
        // Messages show as "caption: text (icon)", the form the command tests expect throughout.
        events.push_back(std::u16string(caption) + u": " + std::u16string(text) + u" (" +
                         icons[static_cast<int>(icon)] + u")");
    }
    void ShowError(std::u16string_view text) override {
        events.push_back(u"error box: " + std::u16string(text));
    }
    // A reset file stands for a cancelled dialog.
    std::optional<std::u16string> AskScreenshotFile() override {
        events.push_back(u"ask file");
        return file;
    }
};

class RecordingWindowTools final : public tools::WindowTools {
public:
    // Every answer starts as success: 3 x 2 pictures, a 3 x 2 client area, an empty save error
    // meaning the save worked, and a responding window.
    std::optional<Picture> whole = Numbered(3, 2, 24);
    std::optional<Size> clientSize = Size{3, 2};
    std::optional<Picture> client = Numbered(3, 2, 24);
    std::u16string saveError;
    bool responding = true;
    std::vector<std::u16string> events;

    std::optional<Picture> CaptureWholeWindow(inventory::WindowHandle) override {
        events.push_back(u"capture whole");
        return whole;
    }
    // ClientSize leaves no event, so the lists show only captures, saves and backdrops.
    std::optional<Size> ClientSize(inventory::WindowHandle) override { return clientSize; }
    std::optional<Picture> CaptureClientArea(inventory::WindowHandle, Size) override {
        events.push_back(u"capture client");
        return client;
    }
    std::u16string SavePicture(std::u16string_view path, const Picture&) override {
        events.push_back(u"save " + std::u16string(path));
        return saveError;
    }
    bool IsWindowResponding(inventory::WindowHandle) override { return responding; }
    // Each window belongs to a process numbered 1000 + its handle, which started one more.
    std::vector<std::uint32_t> ProcessTreeOf(inventory::WindowHandle window) override {
        // For handle h the tree is {1000 + h, 1001 + h}.
        const auto process = static_cast<std::uint32_t>(1000 + window);
        return {process, process + 1};
    }
    void OpenBackdrop(inventory::WindowHandle window) override {
        events.push_back(u"backdrop");
        backdropFor = window;
    }
    // The handle of the last backdrop, 0 until one opens.
    inventory::WindowHandle backdropFor = 0;
};

struct Tools {
    fake::FakeDesktop desktop;
    RecordingShell shell;
    RecordingPrompts prompts;
    RecordingWindowTools windows;
    // context refers to the four fakes declared above it, so member order matters. mainWindow
    // starts at 0 and is set when main is added.
    tools::ToolContext context{desktop, shell, prompts, windows, 0, u"Demo Tool"};
    // The editor is added first; main is this program's own window.
    inventory::WindowHandle editor = desktop.Add(u"Editor", {0, 0, 300, 200});
    inventory::WindowHandle main = context.mainWindow = desktop.Add(u"Panewright", {0, 0, 10, 10});
};

using Command = void (*)(tools::ToolContext&, std::span<const Row>);

TEST(ToolCommands, WithoutASelectionSomeBeepAndTheOthersDoNothing) {
    const struct {
        const char* name;
        Command command;
        bool beeps;
    } cases[] = {
        {"Save Screenshot...", tools::Screenshot2Click, true},
        {"Save Screenshot (Client Area Only)...", tools::Screenshot1Click, true},
        {"Blackened Background", tools::BlackenedBackground1Click, true},
        {"Check Responsiveness", tools::CheckResponsiveness1Click, true},
        {"End Task", tools::EndTask1Click, true},
        {"Open File Location", tools::Openfilelocation1Click, false},
        {"Run", tools::Run1Click, false},
    };
    // With an empty selection, the capture, backdrop, responsiveness and End Task commands beep,
    // while Open File Location and Run do nothing. No command calls the shell or the window tools.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tools t;
        c.command(t.context, {});
        EXPECT_EQ(t.prompts.events,
                  c.beeps ? std::vector<std::u16string>{u"beep"} : std::vector<std::u16string>{});
        EXPECT_TRUE(t.shell.calls.empty());
        EXPECT_TRUE(t.windows.events.empty());
    }
}

TEST(ToolCommands, AWindowThatHasGoneBeepsOrSaysItIsNotRunning) {
    // The warning as RecordingPrompts formats it: caption, text and icon.
    const std::u16string notRunning = u"WARNING: Application is not running! (warning)";
    const struct {
        const char* name;
        Command command;
        std::u16string expected;
    } cases[] = {
        {"Save Screenshot...", tools::Screenshot2Click, u"beep"},
        {"Save Screenshot (Client Area Only)...", tools::Screenshot1Click, u"beep"},
        {"Blackened Background", tools::BlackenedBackground1Click, notRunning},
        {"Check Responsiveness", tools::CheckResponsiveness1Click, notRunning},
    };
    // These commands find the window by the row's title. A row whose title no longer matches
    // counts as gone even though its handle is valid, so the screenshots beep and the other two
    // show the warning.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tools t;
        // The row was listed before its window's title changed.
        const Row rows[] = {{t.editor, u"Editor (old title)", u"C:\\Apps\\editor.exe"}};
        c.command(t.context, std::span<const Row>(rows));
        EXPECT_EQ(t.prompts.events, std::vector<std::u16string>{c.expected});
        EXPECT_TRUE(t.windows.events.empty());
    }
}

TEST(ToolCommands, MessagesAppearInTheLoadedLanguage) {
    i18n::LanguageState& language = i18n::CurrentLanguage();
    // CurrentLanguage is shared state, so it is saved and put back before the checks. Each entry
    // maps the text in braces to its translation, for the message and for its caption alike.
    const i18n::LanguageState saved = language;
    language = {u"C:\\Languages\\Test.lang.txt",
                {u"{Application is not running!}Uygulama çalışmıyor!", u"{WARNING}UYARI",
                 u"{Application is responding.}Uygulama yanıt veriyor.", u"{INFORMATION}BİLGİ"}};
    Tools t;
    // Handle 0 and a title no window bears: not running.
    const Row gone[] = {{0, u"Gone", u""}};
    tools::CheckResponsiveness1Click(t.context, gone);
    const Row editor[] = {{t.editor, u"editor", u""}}; // found whatever the letter case
    tools::CheckResponsiveness1Click(t.context, editor);
    language = saved;
    EXPECT_EQ(t.prompts.events,
              (std::vector<std::u16string>{u"UYARI: Uygulama çalışmıyor! (warning)",
                                           u"BİLGİ: Uygulama yanıt veriyor. (information)"}));
}

TEST(ToolCommands, CheckResponsivenessSaysWhatTheSystemReports) {
    Tools t;
    const Row rows[] = {{t.editor, u"Editor", u""}};
    tools::CheckResponsiveness1Click(t.context, rows);
    // The second click finds the window not responding, so each message follows what
    // IsWindowResponding answers at that click.
    t.windows.responding = false;
    tools::CheckResponsiveness1Click(t.context, rows);
    EXPECT_EQ(t.prompts.events,
              (std::vector<std::u16string>{u"INFORMATION: Application is responding. (information)",
                                           u"WARNING: Application is not responding! (warning)"}));
}

TEST(ToolCommands, ScreenshotsLookUpFirstAskThenCaptureAndSave) {
    const struct {
        const char* name;
        Command command;
        std::function<void(Tools&)> setUp;
        std::vector<std::u16string> prompts;
        std::vector<std::u16string> windows;
    } cases[] = {
        {"whole window",
         tools::Screenshot2Click,
         [](Tools&) {},
         {u"ask file"},
         {u"capture whole", u"save C:\\shots\\Screenshot.bmp"}},
        {"client area",
         tools::Screenshot1Click,
         [](Tools&) {},
         {u"ask file"},
         {u"capture client", u"save C:\\shots\\Screenshot.bmp"}},
        {"whole window, cancelled",
         tools::Screenshot2Click,
         [](Tools& t) { t.prompts.file.reset(); },
         {u"ask file"},
         {}},
        {"client area, cancelled",
         tools::Screenshot1Click,
         [](Tools& t) { t.prompts.file.reset(); },
         {u"ask file"},
         {}},
        {"client area of no size beeps before asking",
         tools::Screenshot1Click,
         [](Tools& t) {
             t.windows.clientSize = Size{0, 40};
         },
         {u"beep"},
         {}},
        {"client area of a window gone before it is measured",
         tools::Screenshot1Click,
         [](Tools& t) { t.windows.clientSize.reset(); },
         {u"beep"},
         {}},
        {"a failed whole-window capture is reported, not saved",
         tools::Screenshot2Click,
         [](Tools& t) { t.windows.whole.reset(); },
         {u"ask file", u"WARNING: The window could not be captured. (warning)"},
         {u"capture whole"}},
        {"a failed client capture is reported, not saved",
         tools::Screenshot1Click,
         [](Tools& t) { t.windows.client.reset(); },
         {u"ask file", u"WARNING: The window could not be captured. (warning)"},
         {u"capture client"}},
        {"a file that cannot be written shows the reason",
         tools::Screenshot2Click,
         [](Tools& t) { t.windows.saveError = u"C:\\shots\\Screenshot.bmp: Access denied."; },
         {u"ask file", u"error box: C:\\shots\\Screenshot.bmp: Access denied."},
         {u"capture whole", u"save C:\\shots\\Screenshot.bmp"}},
    };
    // Per command: the first row's window is found, and for the client area its size is checked,
    // with a beep on zero or none before any question. Then the file is asked for, the window
    // captured and the picture saved. A cancelled dialog stops before capturing, and a failed
    // capture stops before saving, with a warning.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tools t;
        c.setUp(t);
        // Two rows: the first in list order is the one captured.
        const Row rows[] = {{t.editor, u"Editor", u""}, {t.main, u"Other", u""}};
        c.command(t.context, std::span<const Row>(rows));
        EXPECT_EQ(t.prompts.events, c.prompts);
        EXPECT_EQ(t.windows.events, c.windows);
    }
}

TEST(ToolCommands, TheBackdropOpensForAnotherWindowAndBeepsForOurOwn) {
    Tools t;
    const Row editor[] = {{t.editor, u"Editor", u""}};
    tools::BlackenedBackground1Click(t.context, editor);
    EXPECT_TRUE(t.prompts.events.empty());
    EXPECT_EQ(t.windows.events, std::vector<std::u16string>{u"backdrop"});
    EXPECT_EQ(t.windows.backdropFor, t.editor);

    // For the program's own main window the backdrop is refused with a beep.
    Tools own;
    const Row main[] = {{own.main, u"Panewright", u""}};
    tools::BlackenedBackground1Click(own.context, main);
    EXPECT_EQ(own.prompts.events, std::vector<std::u16string>{u"beep"});
    EXPECT_TRUE(own.windows.events.empty());
}

// End Task ends the process of the first selected row's window by that row's handle. A window
// that has gone names no process, and the title is not looked up: another program's window
// may bear it, and that program is not the one the user picked.
TEST(ToolCommands, EndTaskEndsTheProcessOfTheFirstRowsWindow) {
    const struct {
        const char* name;
        bool closeEditor;
        bool otherBearsTheTitle;
        bool ends; // false: a beep and no call
    } cases[] = {
        {"the window is there", false, false, true},
        {"the window has gone", true, false, false},
        {"gone, another window bears its title", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tools t;
        if (c.closeEditor)
            t.desktop.Close(t.editor);
        if (c.otherBearsTheTitle)
            t.desktop.Add(u"Editor", {0, 0, 100, 100});
        const Row rows[] = {{t.editor, u"Editor", u"C:\\Apps\\ed.exe"},
                            {t.main, u"Panewright", u"C:\\Apps\\pw.exe"}};
        tools::EndTask1Click(t.context, rows);
        if (c.ends) {
            ASSERT_EQ(t.shell.calls.size(), 1u);
            // The expected call is built from the fake's tree for the editor handle, {1000 +
            // editor, 1001 + editor}. Only the first row is ended.
            EXPECT_EQ(t.shell.calls[0], *tools::EndTaskCall(t.windows.ProcessTreeOf(t.editor)));
            EXPECT_TRUE(t.prompts.events.empty());
        } else {
            EXPECT_TRUE(t.shell.calls.empty());
            EXPECT_EQ(t.prompts.events, std::vector<std::u16string>{u"beep"});
        }
    }
}

TEST(ToolCommands, ShellCommandsMakeOneCallPerRowOrForTheFirstRow) {
    Tools t;
    // Handles 1 to 4 are not windows on the fake desktop; these commands go by the rows' file
    // paths alone.
    const Row rows[] = {{1, u"a", u"C:\\Apps\\rep.exe"},
                        {2, u"b", u""}, // no file: no call
                        {3, u"c", u"D:\\Tools\\b.exe"},
                        {4, u"d", u"E:\\x y\\c.exe"}};
    // One call per row with a file. Row b has none and is skipped, so four rows give three calls.
    tools::Openfilelocation1Click(t.context, rows);
    ASSERT_EQ(t.shell.calls.size(), 3u);
    EXPECT_EQ(t.shell.calls[0].parameters, u"/select, \"C:\\Apps\\rep.exe\"");
    EXPECT_EQ(t.shell.calls[1].parameters, u"/select, \"D:\\Tools\\b.exe\"");
    EXPECT_EQ(t.shell.calls[2].parameters, u"/select, \"E:\\x y\\c.exe\"");

    t.shell.calls.clear();
    tools::Run1Click(t.context, rows);
    ASSERT_EQ(t.shell.calls.size(), 3u);
    EXPECT_EQ(t.shell.calls[0].file, u"C:\\Apps\\rep.exe");
    EXPECT_EQ(t.shell.calls[2].file, u"E:\\x y\\c.exe");

    t.shell.calls.clear();
    // Help takes the product name from the context and the site from WebSite, and shows no prompt.
    tools::Help2Click(t.context);
    ASSERT_EQ(t.shell.calls.size(), 1u);
    EXPECT_EQ(t.shell.calls[0].file, u"http://www.panewright.example/help/demo-tool/");
    EXPECT_TRUE(t.prompts.events.empty());
}

} // namespace
