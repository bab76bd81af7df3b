/*
 * Runs each command-line command against the desktop, window-list, file and profile ports held in
 * a CommandContext, writing results to its out stream and problems to its err stream as UTF-8
 * lines ended by CR LF. RunCommandLine parses the arguments, rejects bad or absent commands with a
 * short message, and hands good arguments to RunCommand, which dispatches on the command kind and
 * turns any CommandError into exit code 2. Apply matches windows by exact title and executable,
 * places each through placement::ApplyDimensions, then reads the geometry back until it matches or
 * the settle time runs out. List and Save share ListRows; Load hands the records to
 * layout::LoadLayoutAndWait and reports its lines; the monitor commands need context.profiles.
 */
#include "cli/commands.h"

#include "layout/layout_load.h"
#include "core/text.h"
#include "inventory/geometry.h"
#include "placement/apply.h"

namespace cli {

namespace {

// How often a window that has not yet taken its placement is read again.
constexpr int kReadBackStepMs = 50;

// Encodes the UTF-16 text as UTF-8 and ends it with CR LF, the line form Output expects; every
// report and error line in this file goes out through here.
void WriteLine(Output& output, std::u16string_view text) {
    output.Write(core::EncodeUtf8(text));
    output.Write("\r\n");
}

// Splits the usage text at each line feed and writes each piece as its own CR LF line, so "a\nb\n"
// becomes "a\r\n" then "b\r\n"; a trailing line feed empties the view and ends the loop without
// writing an empty line.
void WriteUsage(Output& output) {
    const std::u16string text = UsageText();
    std::u16string_view usage = text;
    while (!usage.empty()) {
        const auto end = usage.find(u'\n');
        WriteLine(output, usage.substr(0, end));
        // With no line feed left, find gives npos and the last piece has just been written whole,
        // so the view is emptied to stop the loop.
        usage = end == usage.npos ? std::u16string_view() : usage.substr(end + 1);
    }
}

// Uses each option the call gave and the settings file's default for each it left out; only these
// two fields are set, so every other field keeps ApplySettings' own initial value rather than the
// defaults'.
placement::ApplySettings SettingsFor(const Arguments& arguments,
                                     const placement::ApplySettings& defaults) {
    placement::ApplySettings settings;
    settings.resizeForcibly = arguments.forcibly.value_or(defaults.resizeForcibly);
    settings.runMissingApplication = arguments.runMissing.value_or(defaults.runMissingApplication);
    return settings;
}

// With --csv the rows go out as one block written by WriteLayout; otherwise each row is one
// tab-separated line of title, program path and the four numbers as text.
int List(const Arguments& arguments, CommandContext& context) {
    const std::vector<layout::LayoutRecord> rows = ListRows(context.desktop, context.windows);
    if (arguments.csv) {
        context.out.Write(layout::WriteLayout(rows));
        return kExitDone;
    }
    for (const layout::LayoutRecord& r : rows)
        WriteLine(context.out, r.title + u'\t' + r.filename + u'\t' + r.left + u'\t' + r.top +
                                   u'\t' + r.width + u'\t' + r.height);
    return kExitDone;
}

// A window matches when every given criterion holds: the title, compared exactly or ignoring case,
// and the executable through SameExecutable; with neither option given, every window matches.
bool Matches(const Arguments& arguments, const inventory::ListedWindow& w, bool ignoringCase) {
    if (arguments.title && !(ignoringCase ? core::EqualsIgnoringCase(w.title, *arguments.title)
                                          : w.title == *arguments.title))
        return false;
    return !arguments.exe || layout::SameExecutable(w.exePath, *arguments.exe);
}

// No window bears the title exactly. Layouts and rules ignore letter case, so a user may well
// have typed the title in another case: name the windows it would have found.
void ReportNoMatch(const Arguments& arguments, const std::vector<inventory::ListedWindow>& all,
                   Output& err) {
    // Filled only when a title was given, and the case-insensitive pass still requires the
    // executable to match when --exe was given too.
    std::vector<std::u16string> near;
    if (arguments.title)
        for (const inventory::ListedWindow& w : all)
            if (Matches(arguments, w, true))
                near.push_back(w.title);
    // Near also stays empty when no window bears the title in any case, so this one line covers
    // both that and an --exe-only call.
    if (near.empty()) {
        WriteLine(err, u"panewright: no window matched");
        return;
    }
    // The title is set here, since near is only filled when a title was given.
    WriteLine(err, u"panewright: no window is titled exactly " + Quoted(*arguments.title) +
                       u" (letter case counts); these differ only in letter case:");
    for (const std::u16string& title : near)
        WriteLine(err, u"  " + Quoted(title));
    WriteLine(err, u"panewright: \"panewright list\" shows every window's exact title");
}

// Fills the shared current record through PozisyonHesaplaV2 and copies its four numbers; with
// client, width and height are replaced by the client area's size so the result compares with a
// placement asked with --client. A failed measurement or client-size query gives nullopt.
std::optional<Placement> Measure(CommandContext& context, inventory::WindowGeometry& current,
                                 const inventory::ListedWindow& w, bool client) {
    if (!inventory::PozisyonHesaplaV2(context.desktop, current, w.handle, w.title))
        return std::nullopt;
    Placement placement{current.Left, current.Top, current.Width, current.Height};
    if (client) {
        const auto size = context.desktop.GetClientSize(w.handle);
        if (!size)
            return std::nullopt;
        placement.width = size->width;
        placement.height = size->height;
    }
    return placement;
}

// What the window took: another program's window may take a placement a moment after it was
// asked, so a geometry other than the one asked is read again until the settle time is over.
std::optional<Placement> ReadBack(CommandContext& context, inventory::WindowGeometry& current,
                                  const inventory::ListedWindow& w, bool client,
                                  const Placement& asked) {
    // The deadline is taken once, before the first read, so the read-back lasts about kSettleMs at
    // most; with steps of kReadBackStepMs (50 ms) each further 50 ms of settle time allows about
    // one more read.
    const std::int64_t deadline = context.nowMs() + placement::kSettleMs;
    for (;;) {
        const std::optional<Placement> got = Measure(context, current, w, client);
        // Stops on a failed measurement, on the asked geometry, at the deadline, or when Wait
        // returns false; the last measurement is returned in each case, so a geometry that never
        // settles is reported as last read.
        if (!got || *got == asked || context.nowMs() >= deadline ||
            !context.desktop.Wait(kReadBackStepMs))
            return got;
    }
}

// Places every window whose title and executable match exactly, using the given numbers and the
// window's own for the rest; exit code 1 when nothing matched or nothing could be placed, 3 when a
// placed window took another geometry.
int Apply(const Arguments& arguments, CommandContext& context) {
    const std::vector<inventory::ListedWindow> all = context.windows.List();
    std::vector<inventory::ListedWindow> targets;
    for (const inventory::ListedWindow& w : all)
        if (Matches(arguments, w, false))
            targets.push_back(w);
    // Only the exact pass selects targets; the case-insensitive pass inside ReportNoMatch serves
    // only to word the error.
    if (targets.empty()) {
        ReportNoMatch(arguments, all, context.err);
        return kExitNothingMatched;
    }
    placement::ApplySettings settings = SettingsFor(arguments, context.defaults.apply);
    // The windows are there: a window that closes meanwhile is not started again.
    settings.runMissingApplication = false;
    // With --client the numbers are the client area's, and Measure reports the client area too, so
    // asked and got compare like with like.
    settings.clientArea = arguments.client;
    // One measurement record for all targets: Measure fills it, and ApplyDimensions and ReadBack
    // are handed the same record for the current window.
    inventory::WindowGeometry current;
    // Counts windows handed to ApplyDimensions; refused and closed ones are not counted, so when
    // every target is skipped the exit code is 1 even though titles matched.
    int placed = 0;
    bool allAsAsked = true;
    for (const inventory::ListedWindow& w : targets) {
        // A refusing window is named on err and skipped without touching it.
        if (context.windows.source().RefusesPlacement(w.handle)) {
            WriteLine(context.err,
                      layout::OutcomeText(layout::LineOutcome::Refused) + u": " + w.title);
            continue;
        }
        // A number left out keeps the window's own, read now. A minimised window's own is its
        // restored geometry, not the system's -32000 and icon size: restore it first.
        const bool keepsSome =
            !arguments.left || !arguments.top || !arguments.width || !arguments.height;
        // Only a call that keeps some number needs the restored geometry, since four given numbers
        // replace all of the window's own; if the wait after restoring fails, the loop stops and
        // no later target is tried.
        if (keepsSome && context.desktop.IsIconic(w.handle)) {
            context.desktop.Restore(w.handle);
            if (!context.desktop.Wait(placement::kSettleMs))
                break;
        }
        // Measuring and placing fall back to a lookup by title when the handle is gone, which
        // could reach another program's window of that title: a closed window is not placed.
        const std::optional<Placement> own = context.desktop.IsWindow(w.handle)
                                                 ? Measure(context, current, w, arguments.client)
                                                 : std::nullopt;
        // Nullopt covers both a handle that is no longer a window and a failed measurement;
        // neither is placed or counted.
        if (!own) {
            WriteLine(context.err, u"closed before it was placed: " + w.title);
            continue;
        }
        // E.g. with only --left 100 and a window at 10, 20, 800 x 600, asked is 100, 20, 800 x
        // 600.
        const Placement asked{arguments.left.value_or(own->left), arguments.top.value_or(own->top),
                              arguments.width.value_or(own->width),
                              arguments.height.value_or(own->height)};
        // The target list holds only this window, with an empty third field, and an empty lambda
        // goes last; the numbers are passed as the text ToText makes of them.
        placement::ApplyDimensions(
            context.desktop, current, settings, {{w.handle, w.title, u""}},
            placement::ToText(asked.left, asked.top, asked.width, asked.height), [] {});
        ++placed;
        // A read-back of nullopt, the window gone or unmeasurable after placing, is reported as
        // placed rather than as a difference.
        const std::optional<Placement> got = ReadBack(context, current, w, arguments.client, asked);
        if (got && *got != asked) {
            allAsAsked = false;
            WriteLine(context.out, NotAsAskedLine(w.title, asked, *got));
        } else {
            WriteLine(context.out, u"placed: " + w.title);
        }
    }
    if (placed == 0)
        return kExitNothingMatched;
    return allAsAsked ? kExitDone : kExitNotAsAsked;
}

// Reads the file, where a failure raises CommandError and so exit code 2, lays the call's options
// over the settings file's load settings, and lets LoadLayoutAndWait place the records.
int Load(const Arguments& arguments, CommandContext& context) {
    const std::vector<layout::LayoutRecord> records = context.files.Read(arguments.file);
    inventory::WindowGeometry current;
    layout::LoadSettings settings = context.defaults;
    settings.apply = SettingsFor(arguments, context.defaults.apply);
    settings.findByProgram = arguments.findByProgram.value_or(context.defaults.findByProgram);
    const std::vector<layout::LineReport> lines = layout::LoadLayoutAndWait(
        context.desktop, context.windows, current, settings, records, context.nowMs);
    bool anyLine = false, anyPlaced = false;
    for (const layout::LineReport& line : lines) {
        // Skipped lines print nothing and do not count toward anyLine.
        if (line.outcome == layout::LineOutcome::Skipped)
            continue;
        anyLine = true;
        anyPlaced = anyPlaced || layout::IsPlaced(line.outcome);
        // Each report line is the line number, ": ", the outcome's text, ": " and the line's
        // title, e.g. "3: " then the outcome and the title, with " (found: ...)" appended when the
        // report names a found window.
        std::u16string text = core::IntToText(static_cast<std::int64_t>(line.line)) + u": " +
                              layout::OutcomeText(line.outcome) + u": " + line.title;
        if (!line.found.empty())
            text += u" (found: " + line.found + u")";
        WriteLine(context.out, text);
    }
    // Exit 1 only when some line was reported and none was placed; a file with no reported lines,
    // or with at least one placed line, exits 0.
    return anyLine && !anyPlaced ? kExitNothingMatched : kExitDone;
}

// Gives the profile ports, or raises CommandError, which RunCommand turns into one err line and
// exit code 2.
const profiles::KeeperPorts& ProfilePorts(const CommandContext& context) {
    if (context.profiles == nullptr)
        throw CommandError(u"the monitor profiles are not available here");
    return *context.profiles;
}

// "now\t<key>\t<n> windows\t<name>" for the configuration now, then one line per other saved
// one: each configuration once.
int Monitors(CommandContext& context) {
    const profiles::KeeperPorts& ports = ProfilePorts(context);
    const profiles::Configuration now = profiles::MakeConfiguration(ports.monitors.Monitors());
    const std::u16string key = profiles::ConfigurationKey(now);
    // The snapshot found for the configuration now decides whether the "now" line shows a window
    // count or "not kept".
    const auto saved = profiles::LoadSnapshot(ports.store, now);
    // E.g. 1 gives "1 window", while 0 and 3 give "0 windows" and "3 windows".
    auto windows = [](std::size_t count) {
        return core::IntToText(static_cast<std::int64_t>(count)) +
               (count == 1 ? u" window" : u" windows");
    };
    WriteLine(context.out, u"now\t" + key + u"\t" +
                               (saved ? windows(saved->windows.size()) : u"not kept") + u"\t" +
                               profiles::ConfigurationName(now));
    // Every other stored key gets a "saved" line; a key whose bytes cannot be read or decoded
    // shows "unreadable" in place of a count and name.
    for (const std::u16string& other : ports.store.Keys()) {
        if (other == key)
            continue; // the line "now" names it already
        const auto bytes = ports.store.Read(other);
        const auto snapshot = bytes ? profiles::DecodeSnapshot(*bytes) : std::nullopt;
        WriteLine(context.out,
                  u"saved\t" + other + u"\t" +
                      (snapshot ? windows(snapshot->windows.size()) + u"\t" + snapshot->name
                                : std::u16string(u"unreadable")));
    }
    return kExitDone;
}

// Without a snapshot for the monitors now it says so on err and exits 1; otherwise it hands the
// snapshot and the windows listed now to profiles::Restore and prints the four counts.
int Restore(CommandContext& context) {
    const profiles::KeeperPorts& ports = ProfilePorts(context);
    const profiles::Configuration now = profiles::MakeConfiguration(ports.monitors.Monitors());
    const auto snapshot = profiles::LoadSnapshot(ports.store, now);
    if (!snapshot) {
        std::u16string line = u"panewright: nothing kept for ";
        line += profiles::ConfigurationName(now);
        WriteLine(context.err, line);
        return kExitNothingMatched;
    }
    const profiles::RestoreReport report = profiles::Restore(
        ports, now, *snapshot, profiles::ListWindows(ports.windows), context.titleBarHeight);
    WriteLine(context.out, core::IntToText(report.placed) + u" put back, " +
                               core::IntToText(report.already) + u" already in place, " +
                               core::IntToText(report.failed) + u" not answering, " +
                               core::IntToText(report.rescued) + u" brought back on screen");
    // Rescued windows are not in this sum, so a restore whose only effect was bringing windows
    // back on screen still exits 1.
    return report.placed + report.already + report.failed == 0 ? kExitNothingMatched : kExitDone;
}

// Exits 0 whenever the profiles are there, even when no window was moved.
int Rescue(CommandContext& context) {
    const profiles::KeeperPorts& ports = ProfilePorts(context);
    const int moved = profiles::RescueWindows(
        ports, profiles::MakeConfiguration(ports.monitors.Monitors()), context.titleBarHeight);
    WriteLine(context.out, core::IntToText(moved) + u" brought back on screen");
    return kExitDone;
}

// Measures the windows now as List does and writes them; a write failure arrives as CommandError,
// exit code 2.
int Save(const Arguments& arguments, CommandContext& context) {
    context.files.Write(arguments.file, ListRows(context.desktop, context.windows));
    return kExitDone;
}

} // namespace

// Builds "placed, but not as asked: <title> is at L, T, W x H, not L, T, W x H" and adds which
// side refused.
std::u16string NotAsAskedLine(std::u16string_view title, const Placement& asked,
                              const Placement& got) {
    auto geometry = [](const Placement& p) {
        return core::IntToText(p.left) + u", " + core::IntToText(p.top) + u", " +
               core::IntToText(p.width) + u" x " + core::IntToText(p.height);
    };
    // E.g. a width asked as 40000 that came back 32767 is blamed on the system's limit; a width
    // asked as 300 that came back 400 is not, since 300 is within the limit.
    auto beyond = [](std::int32_t value) {
        return value > kLargestWindowSide || value < -kLargestWindowSide;
    };
    // Only a value the system cannot give is blamed on it; anything else the window decided
    // (its own minimum or maximum size without --forcibly) or the system for reasons of its own.
    const bool systemLimit = (asked.width != got.width && beyond(asked.width)) ||
                             (asked.height != got.height && beyond(asked.height)) ||
                             (asked.left != got.left && beyond(asked.left)) ||
                             (asked.top != got.top && beyond(asked.top));
    std::u16string line = u"placed, but not as asked: " + std::u16string(title) + u" is at " +
                          geometry(got) + u", not " + geometry(asked);
    line += systemLimit
                ? u" (the system's limit is " + core::IntToText(kLargestWindowSide) + u" pixels)"
                : std::u16string(u" (the window or the system would not take it)");
    return line;
}

// Measures each listed window through PozisyonHesaplaV2 into one shared record; a failed
// measurement leaves all four fields "0", so each listed window gives exactly one row, in list
// order.
std::vector<layout::LayoutRecord> ListRows(inventory::Desktop& desktop,
                                           inventory::ListedWindows& windows) {
    std::vector<layout::LayoutRecord> rows;
    inventory::WindowGeometry current;
    for (const inventory::ListedWindow& w : windows.List()) {
        layout::LayoutRecord row{w.title, w.exePath, u"0", u"0", u"0", u"0"};
        // As the list's geometry pass: a window gone meanwhile keeps "0".
        if (inventory::PozisyonHesaplaV2(desktop, current, w.handle, w.title)) {
            row.left = core::IntToText(current.Left);
            row.top = core::IntToText(current.Top);
            row.width = core::IntToText(current.Width);
            row.height = core::IntToText(current.Height);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Dispatches on the command kind; a CommandError from any command becomes one err line and exit
// code 2, while other exceptions are not caught here. The Window kind falls out of the switch to
// exit code 2 as well.
int RunCommand(const Arguments& arguments, CommandContext& context) {
    try {
        switch (arguments.command) {
        case CommandKind::Help:
            WriteUsage(context.out);
            return kExitDone;
        case CommandKind::Version:
            WriteLine(context.out, context.versionLine);
            return kExitDone;
        case CommandKind::List:
            return List(arguments, context);
        case CommandKind::Apply:
            return Apply(arguments, context);
        case CommandKind::Load:
            return Load(arguments, context);
        case CommandKind::Save:
            return Save(arguments, context);
        case CommandKind::Monitors:
            return Monitors(context);
        case CommandKind::Restore:
            return Restore(context);
        case CommandKind::Rescue:
            return Rescue(context);
        case CommandKind::Window:
            break;
        }
    } catch (const CommandError& e) {
        WriteLine(context.err, u"panewright: " + e.message());
        return kExitBadArguments;
    }
    return kExitBadArguments;
}

int RunCommandLine(const std::vector<std::u16string>& arguments, CommandContext& context) {
    const ParseResult parsed = ParseArguments(arguments);
    // A parse error, or arguments that name no command, give the error or "no command" and a
    // pointer to --help on err, and exit 2 without running anything.
    if (!parsed.error.empty() || parsed.arguments.command == CommandKind::Window) {
        // The whole usage would bury the one line that says what is wrong.
        WriteLine(context.err,
                  u"panewright: " + (parsed.error.empty() ? u"no command" : parsed.error));
        WriteLine(context.err, u"panewright: \"panewright --help\" shows the usage");
        return kExitBadArguments;
    }
    return RunCommand(parsed.arguments, context);
}

} // namespace cli
