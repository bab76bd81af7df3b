// The shell calls of the process and help commands.
#pragma once

#include "tools/shell.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tools {

// Ends the given processes (a program's process and the processes it started): taskkill of the
// system folder, hidden, with "/F" and one "/PID" each. Naming the processes rather than their
// image name leaves the program's other processes running (another document's window, with its
// unsaved text). Empty when no process is given; process 0, which names none, is left out.
std::optional<ShellCall> EndTaskCall(std::span<const std::uint32_t> processes);

// More processes than one end task names: the command line of taskkill has room for them.
inline constexpr std::size_t kMaxEndedProcesses = 1000;

// Shows the executable in the file manager: explorer with "/select, " and the quoted path.
// Empty for a path that no file could have: empty, or holding a character that no file name may
// hold (a quote would end the argument early).
std::optional<ShellCall> OpenFileLocationCall(std::u16string_view executablePath);

// Starts the executable with its default action. Empty for an empty path.
std::optional<ShellCall> RunCall(std::u16string_view executablePath);

// The maker's web site that the build names (host only).
std::u16string_view WebSite();

// "http://" + site + "/help/" + the product name in lower case with spaces as "-" + "/".
std::u16string HelpAddress(std::u16string_view productName, std::u16string_view site);

// Opens the help page in the default browser.
ShellCall OnlineHelpCall(std::u16string_view productName, std::u16string_view site);

} // namespace tools
