#include "cli/commands.h"

#include "layout/layout_load.h"
#include "core/text.h"
#include "inventory/geometry.h"
#include "placement/apply.h"

namespace cli {

namespace {

void WriteLine(Output& output, std::u16string_view text) {
    output.Write(core::EncodeUtf8(text));
    output.Write("\r\n");
}

void WriteUsage(Output& output) {
    const std::u16string text = UsageText();
    std::u16string_view usage = text;
    while (!usage.empty()) {
        const auto end = usage.find(u'\n');
        WriteLine(output, usage.substr(0, end));
        usage = end == usage.npos ? std::u16string_view() : usage.substr(end + 1);
    }
}

placement::ApplySettings SettingsFor(const Arguments& arguments,
                                     const placement::ApplySettings& defaults) {
    placement::ApplySettings settings;
    settings.resizeForcibly = arguments.forcibly.value_or(defaults.resizeForcibly);
    settings.runMissingApplication = arguments.runMissing.value_or(defaults.runMissingApplication);
    return settings;
}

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

int Apply(const Arguments& arguments, CommandContext& context) {
    std::vector<inventory::ListedWindow> targets;
    for (inventory::ListedWindow& w : context.windows.List()) {
        if (arguments.title && w.title != *arguments.title)
            continue;
        if (arguments.exe && !layout::SameExecutable(w.exePath, *arguments.exe))
            continue;
        targets.push_back(std::move(w));
    }
    if (targets.empty()) {
        WriteLine(context.err, u"panewright: no window matched");
        return kExitNothingMatched;
    }
    placement::ApplySettings settings = SettingsFor(arguments, context.defaults.apply);
    // The windows are there: a window that closes meanwhile is not started again.
    settings.runMissingApplication = false;
    settings.clientArea = arguments.client;
    inventory::WindowGeometry current;
    int placed = 0;
    for (const inventory::ListedWindow& w : targets) {
        if (context.windows.source().RefusesPlacement(w.handle)) {
            WriteLine(context.err,
                      layout::OutcomeText(layout::LineOutcome::Refused) + u": " + w.title);
            continue;
        }
        // A number left out keeps the window's own, read now. A minimised window's own is its
        // restored geometry, not the system's -32000 and icon size: restore it first.
        const bool keepsSome =
            !arguments.left || !arguments.top || !arguments.width || !arguments.height;
        if (keepsSome && context.desktop.IsIconic(w.handle)) {
            context.desktop.Restore(w.handle);
            if (!context.desktop.Wait(placement::kSettleMs))
                break;
        }
        // Measuring and placing fall back to a lookup by title when the handle is gone, which
        // could reach another program's window of that title: a closed window is not placed.
        if (!context.desktop.IsWindow(w.handle) ||
            !inventory::PozisyonHesaplaV2(context.desktop, current, w.handle, w.title)) {
            WriteLine(context.err, u"closed before it was placed: " + w.title);
            continue;
        }
        // With --client a size left out is the client area's own.
        inventory::Size own{current.Width, current.Height};
        if (arguments.client)
            if (const auto client = context.desktop.GetClientSize(w.handle))
                own = *client;
        const placement::GeometryText geometry = placement::ToText(
            arguments.left.value_or(current.Left), arguments.top.value_or(current.Top),
            arguments.width.value_or(own.width), arguments.height.value_or(own.height));
        placement::ApplyDimensions(context.desktop, current, settings, {{w.handle, w.title, u""}},
                                   geometry, [] {});
        WriteLine(context.out, u"placed: " + w.title);
        ++placed;
    }
    return placed > 0 ? kExitDone : kExitNothingMatched;
}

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
        if (line.outcome == layout::LineOutcome::Skipped)
            continue;
        anyLine = true;
        anyPlaced = anyPlaced || layout::IsPlaced(line.outcome);
        std::u16string text = core::IntToText(static_cast<std::int64_t>(line.line)) + u": " +
                              layout::OutcomeText(line.outcome) + u": " + line.title;
        if (!line.found.empty())
            text += u" (found: " + line.found + u")";
        WriteLine(context.out, text);
    }
    return anyLine && !anyPlaced ? kExitNothingMatched : kExitDone;
}

const profiles::KeeperPorts& ProfilePorts(const CommandContext& context) {
    if (context.profiles == nullptr)
        throw CommandError(u"the monitor profiles are not available here");
    return *context.profiles;
}

// "now\t<key>\t<n> windows\t<name>" for the configuration now, then one line per saved one.
int Monitors(CommandContext& context) {
    const profiles::KeeperPorts& ports = ProfilePorts(context);
    const profiles::Configuration now = profiles::MakeConfiguration(ports.monitors.Monitors());
    const std::u16string key = profiles::ConfigurationKey(now);
    const auto saved = profiles::LoadSnapshot(ports.store, now);
    auto windows = [](std::size_t count) {
        return core::IntToText(static_cast<std::int64_t>(count)) +
               (count == 1 ? u" window" : u" windows");
    };
    WriteLine(context.out, u"now\t" + key + u"\t" +
                               (saved ? windows(saved->windows.size()) : u"not kept") + u"\t" +
                               profiles::ConfigurationName(now));
    for (const std::u16string& other : ports.store.Keys()) {
        const auto bytes = ports.store.Read(other);
        const auto snapshot = bytes ? profiles::DecodeSnapshot(*bytes) : std::nullopt;
        WriteLine(context.out,
                  u"saved\t" + other + u"\t" +
                      (snapshot ? windows(snapshot->windows.size()) + u"\t" + snapshot->name
                                : std::u16string(u"unreadable")));
    }
    return kExitDone;
}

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
    return report.placed + report.already + report.failed == 0 ? kExitNothingMatched : kExitDone;
}

int Rescue(CommandContext& context) {
    const profiles::KeeperPorts& ports = ProfilePorts(context);
    const int moved = profiles::RescueWindows(
        ports, profiles::MakeConfiguration(ports.monitors.Monitors()), context.titleBarHeight);
    WriteLine(context.out, core::IntToText(moved) + u" brought back on screen");
    return kExitDone;
}

int Save(const Arguments& arguments, CommandContext& context) {
    context.files.Write(arguments.file, ListRows(context.desktop, context.windows));
    return kExitDone;
}

} // namespace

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
    if (!parsed.error.empty() || parsed.arguments.command == CommandKind::Window) {
        WriteLine(context.err,
                  u"panewright: " + (parsed.error.empty() ? u"no command" : parsed.error));
        WriteUsage(context.err);
        return kExitBadArguments;
    }
    return RunCommand(parsed.arguments, context);
}

} // namespace cli
