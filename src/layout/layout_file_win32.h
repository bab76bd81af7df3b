// Layout files on disk, for the main window's commands and the command line alike.
#pragma once

#include "layout/layout_csv.h"

#include <string>
#include <vector>

namespace layout {

// Every line of the file as a record. Raises win32::Win32Error with the system's reason when
// the file cannot be read, and win32::UserError when it is too large or is no text file.
std::vector<LayoutRecord> ReadLayoutFile(const std::wstring& fileName);

// Writes the records whole, or leaves the earlier file as it was (win32::Win32Error).
void WriteLayoutFile(const std::wstring& fileName, const std::vector<LayoutRecord>& records);

} // namespace layout
