/*
 * Adapts the layout file reader and writer to the LayoutFiles port, turning any std::exception
 * they raise into a CommandError carrying the exception's description as UTF-16.
 */
#include "cli/layout_file_win32.h"

#include "layout/layout_file_win32.h"
#include "win32/error.h"
#include "win32/text.h"

namespace cli {

namespace {

// Must run inside a catch block, as the bare throw rethrows the exception being handled; one not
// derived from std::exception passes on unchanged.
[[noreturn]] void RethrowAsCommandError() {
    try {
        throw;
    } catch (const std::exception& e) {
        throw CommandError(win32::U16(win32::DescribeException(e)));
    }
}

} // namespace

std::vector<layout::LayoutRecord> Win32LayoutFiles::Read(const std::u16string& path) {
    try {
        return layout::ReadLayoutFile(win32::W(path));
    } catch (...) {
        RethrowAsCommandError();
    }
}

void Win32LayoutFiles::Write(const std::u16string& path,
                             const std::vector<layout::LayoutRecord>& records) {
    try {
        layout::WriteLayoutFile(win32::W(path), records);
    } catch (...) {
        RethrowAsCommandError();
    }
}

} // namespace cli
