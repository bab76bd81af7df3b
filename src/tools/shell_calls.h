// The shell calls of the process and help commands.
#pragma once

#include "tools/shell.h"

#include <optional>
#include <string>
#include <string_view>

namespace tools {

// The part of a path after its last separator ("\" or "/").
std::u16string FileNameOf(std::u16string_view path);

// Ends every process whose image name is the executable's file name: taskkill, hidden, with
// "/F /IM" and the quoted name. Empty when the name could not be an executable's: empty, or
// holding a character that no file name may hold (a quote would end the argument early and a
// wildcard would end other programs too).
std::optional<ShellCall> EndTaskCall(std::u16string_view executablePath);

// Shows the executable in the file manager: explorer with "/select, " and the quoted path.
// Empty for a path that no file could have (see EndTaskCall).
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
