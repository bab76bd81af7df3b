// The command line's layout files: those of layout/ on disk, their failures as CommandError.
#pragma once

#include "cli/commands.h"
#include "layout/layout_csv.h"

#include <string>
#include <vector>

namespace cli {

class Win32LayoutFiles final : public LayoutFiles {
public:
    std::vector<layout::LayoutRecord> Read(const std::u16string& path) override;
    void Write(const std::u16string& path,
               const std::vector<layout::LayoutRecord>& records) override;
};

} // namespace cli
