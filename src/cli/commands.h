// The command line's commands over the desktop's ports, so that the fake desktop tests them.
#pragma once

#include "cli/arguments.h"
#include "core/clock.h"
#include "inventory/listed_windows.h"
#include "profiles/keeper.h"
#include "inventory/desktop.h"
#include "layout/layout_csv.h"
#include "layout/layout_load.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

inline constexpr int kExitDone = 0;
inline constexpr int kExitNothingMatched = 1;
inline constexpr int kExitBadArguments = 2; // also a file that cannot be read or written
// Every window was placed, but at least one is not where or as large as asked: the system or
// the window gave it another geometry, which the report line says.
inline constexpr int kExitNotAsAsked = 3;

// The largest width or height the system gives a window; a larger one is cut to this.
inline constexpr std::int32_t kLargestWindowSide = 32767;

// Where a window is or was asked to be: as the fields show it (the visible frame's size, or
// the client area's with --client).
struct Placement {
    std::int32_t left = 0, top = 0, width = 0, height = 0;
    friend bool operator==(const Placement&, const Placement&) = default;
};

// The report line of a window that took another geometry than the one asked.
std::u16string NotAsAskedLine(std::u16string_view title, const Placement& asked,
                              const Placement& got);

// A failure with the line the user is shown (a file's name and the system's reason).
class CommandError : public std::runtime_error {
public:
    explicit CommandError(std::u16string message)
        : std::runtime_error("command failed"), message_(std::move(message)) {}
    const std::u16string& message() const { return message_; }

private:
    std::u16string message_;
};

// Where the commands write: UTF-8 bytes, lines ended by CR LF.
class Output {
public:
    virtual ~Output() = default;
    virtual void Write(std::string_view bytes) = 0;
};

// Layout files on disk. Both raise CommandError; a failed write leaves the earlier file.
class LayoutFiles {
public:
    virtual ~LayoutFiles() = default;
    virtual std::vector<layout::LayoutRecord> Read(const std::u16string& path) = 0;
    virtual void Write(const std::u16string& path, const std::vector<layout::LayoutRecord>&) = 0;
};

struct CommandContext {
    inventory::Desktop& desktop;
    inventory::ListedWindows& windows;
    LayoutFiles& files;
    Output& out;
    Output& err;
    // What the settings file gives, as the window would start with it; a call's options
    // override it.
    layout::LoadSettings defaults;
    std::u16string versionLine; // what --version prints
    core::MonotonicClock nowMs; // a steady clock, for waiting on started programs
    // The monitor profiles: the monitors, window states and snapshot files; none where they
    // cannot be had (the monitor commands then fail with a message).
    const profiles::KeeperPorts* profiles = nullptr;
    int titleBarHeight = 30;
};

// The rows the window list would show, measured now, as layout records.
std::vector<layout::LayoutRecord> ListRows(inventory::Desktop& desktop,
                                           inventory::ListedWindows& windows);

// Runs parsed arguments; returns the exit code.
int RunCommand(const Arguments& arguments, CommandContext& context);

// Parses and runs; bad arguments get one line and where to read the usage on `err`, and exit
// code 2.
int RunCommandLine(const std::vector<std::u16string>& arguments, CommandContext& context);

} // namespace cli
