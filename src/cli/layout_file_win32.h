// Layout files on disk, for the main window's commands and the command line alike.
#pragma once

#include "cli/commands.h"
#include "layout/layout_csv.h"

#include <string>
#include <vector>

namespace cli {

// Every line of the file as a record. Raises win32::Win32Error with the system's reason when
// the file cannot be read, and win32::UserError when it is too large or is no text file.
std::vector<layout::LayoutRecord> ReadLayoutFile(const std::wstring& fileName);

// Writes the records whole, or leaves the earlier file as it was (win32::Win32Error).
void WriteLayoutFile(const std::wstring& fileName,
                     const std::vector<layout::LayoutRecord>& records);

// The same, with the failures as CommandError for the command line.
class Win32LayoutFiles final : public LayoutFiles {
public:
    std::vector<layout::LayoutRecord> Read(const std::u16string& path) override;
    void Write(const std::u16string& path,
               const std::vector<layout::LayoutRecord>& records) override;
};

} // namespace cli
