// The program run from a console, a script or a scheduled task: a command runs without the
// main window, writes to the console it came from and ends with an exit code.
#pragma once

#include "cli/commands.h"

#include <string>
#include <vector>

namespace app {

// Whether the arguments name a command; without one the program opens its window, as it
// always has (also for "/auto").
bool IsCommandLine(const std::vector<std::wstring>& arguments);

// The settings file's toggles as the window would start with them, read and never written;
// `appDataFolder` as for the window (empty: the user's roaming one).
layout::LoadSettings ReadCommandDefaults(const std::wstring& exePath,
                                         const std::wstring& appDataFolder);

// Runs the command and returns the exit code. `exePath` is the running executable: its
// version resource names us and its folder may hold the settings file.
int RunCommandLine(const std::vector<std::wstring>& arguments, const std::wstring& exePath);

} // namespace app
