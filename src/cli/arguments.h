// The command line of scripts and scheduled tasks: which command to run and its options.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

enum class CommandKind {
    Window,   // no command: the program opens its window (also for "/auto")
    Help,     // --help, -h, /?
    Version,  // --version
    List,     // list [--csv]
    Apply,    // apply --title TEXT | --exe PATH, the four numbers, forcibly or not
    Load,     // load FILE
    Save,     // save FILE
    Monitors, // monitors: the monitor configuration now and the saved snapshots
    Restore,  // restore: the windows as the snapshot of the configuration now has them
    Rescue,   // rescue: windows that are off every screen brought back
};

struct Arguments {
    CommandKind command = CommandKind::Window;
    bool csv = false;
    std::optional<std::u16string> title;
    std::optional<std::u16string> exe;
    // Each left out keeps the window's own value.
    std::optional<std::int32_t> left, top, width, height;
    // Left out: the settings file decides.
    std::optional<bool> forcibly;
    std::optional<bool> runMissing;
    std::optional<bool> findByProgram;
    bool client = false; // apply: width and height are the client area's
    std::u16string file;
    friend bool operator==(const Arguments&, const Arguments&) = default;
};

struct ParseResult {
    Arguments arguments;
    // One line saying what is wrong; empty when the arguments are good.
    std::u16string error;
};

// Whether the first argument names a command. Anything else (no argument, "/auto", or an
// argument the program never knew) opens the window as it always has.
bool NamesCommand(const std::vector<std::u16string>& arguments);

// The arguments after the program's name. Command words and option names ignore letter case;
// values are taken as they stand (a title may hold spaces, commas, quotes or begin with '-').
// An option's value follows it as the next argument or after '='.
ParseResult ParseArguments(const std::vector<std::u16string>& arguments);

// The text in double quotes, as the messages name a value the user gave.
std::u16string Quoted(std::u16string_view text);

// What --help prints.
std::u16string UsageText();

} // namespace cli
