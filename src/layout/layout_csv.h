// The layout file: one CSV line per window with its title, executable and geometry, and after
// those six columns what a load needs to bring the window back as it was.
#pragma once

#include "inventory/desktop.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace layout {

// The monitor a window was saved on. The device name alone is not enough: the system numbers
// monitors anew after a driver update or a dock, and a laptop's panel alone and docked may both
// be \\.\DISPLAY1 at different sizes. The name together with the monitor's rectangle says that
// the pixels saved mean the same place today; anything less, and the window goes by fractions.
struct SavedMonitor {
    std::u16string device;
    std::int32_t position = 0; // 0-based, among the monitors ordered by left edge, then top
    inventory::Rect rect;
    friend bool operator==(const SavedMonitor&, const SavedMonitor&) = default;
};

// Millionths of the monitor's work area: 0 is its left (top) edge, 1000000 its width (height).
inline constexpr std::int32_t kWholeArea = 1000000;
struct AreaFractions {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const AreaFractions&, const AreaFractions&) = default;
};

// The columns after the sixth. Each group is read on its own: a damaged group reads as absent
// (its default here), and the rest of the line still counts.
struct LayoutExtras {
    std::optional<inventory::ShowState> state;
    // 0 for the front window of the layout, counting back.
    std::optional<std::int32_t> stackRank;
    // For "Run Missing Application": what follows the program in its command line, and the
    // folder it ran in.
    std::u16string arguments;
    std::u16string folder;
    // The monitor and the window's place on its work area, together or not at all.
    std::optional<SavedMonitor> monitor;
    AreaFractions place;
    // The virtual desktop, as {xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}; empty when unknown.
    std::u16string desktopId;
    bool empty() const { return *this == LayoutExtras{}; }
    friend bool operator==(const LayoutExtras&, const LayoutExtras&) = default;
};

struct LayoutRecord {
    std::u16string title;
    std::u16string filename;
    std::u16string left;
    std::u16string top;
    std::u16string width;
    std::u16string height;
    LayoutExtras extras{};
    friend bool operator==(const LayoutRecord&, const LayoutRecord&) = default;
};

// The columns, in file order. A reader that takes the first six (every one before these
// columns existed) still finds the window and its geometry.
enum Column : std::size_t {
    kTitleColumn,
    kFilenameColumn,
    kLeftColumn,
    kTopColumn,
    kWidthColumn,
    kHeightColumn,
    kStateColumn,       // normal, maximized or minimized
    kStackColumn,       // the stack rank, a whole number from 0
    kArgumentsColumn,   // free text
    kFolderColumn,      // free text
    kDeviceColumn,      // the monitor: its device name,
    kPositionColumn,    //   its place in the arrangement,
    kMonitorLeftColumn, //  and its rectangle (left, top, right, bottom)
    kMonitorTopColumn,
    kMonitorRightColumn,
    kMonitorBottomColumn,
    kPlaceLeftColumn, // the window on that monitor's work area, as fractions: 0.250000
    kPlaceTopColumn,
    kPlaceWidthColumn,
    kPlaceHeightColumn,
    kDesktopColumn, // the virtual desktop's id
    kColumnCount,
};

// A value holding a comma, a double quote or a line break (CR or LF) is enclosed in double
// quotes, inner ones doubled; the line break stays inside the quotes, so no value, a window
// title least of all, ever makes a record of its own.
std::u16string QuoteField(std::u16string_view value);

// UTF-8 with a byte-order mark, every line ended by CR LF; no header. A record without extras
// is written as its six columns, as before; one with extras gets every column, empty ones
// for the groups it lacks.
std::string WriteLayout(const std::vector<LayoutRecord>& records);

// Decodes text in the machine's ANSI code page.
using AnsiDecoder = std::function<std::u16string(std::string_view)>;

// The file's text: a byte-order mark decides (UTF-8, UTF-16 LE or BE); without one UTF-8, and
// the whole file in the ANSI code page when the bytes are not valid UTF-8.
std::u16string DecodeLayoutText(std::string_view bytes, const AnsiDecoder& ansi);

// More records than a desktop can hold windows: such a file is not a layout. The bound keeps
// the records of a hostile file (megabytes of empty lines, 192 bytes a record) from taking
// gigabytes; every file the program writes stays far below it.
inline constexpr std::size_t kMaxLayoutRecords = 65536;

// The records of the text, empty lines included (as records of empty values), read in one pass:
// - Records end at CR LF, a lone CR or a lone LF; a final line end starts no further record.
// - Fields are split at commas; a line ending with a comma has an empty last field, an empty
//   line has none. The first kColumnCount fields are the columns; further ones are ignored.
// - The columns after the sixth are checked group by group (state; stack rank; arguments and
//   folder; the monitor with the fractions; the virtual desktop): a group that does not read
//   whole (a word that is not a state, a number out of range, a fraction that is not
//   "digits.digits") is left out of that record alone. Text holding a NUL is never a
//   program's arguments or folder.
// - A field that begins with a double quote runs to the next single double quote ("" stands
//   for one), line breaks inside included; text between that quote and the next comma is kept
//   as it stands. When no quote closes it before the end of the file, it runs to the end of
//   its line, as files written before line breaks were quoted expect.
// - A field that was not enclosed in quotes loses one leading and one trailing double quote, as
//   hand-written files expect; a quoted one is kept as it stands, so that a title beginning or
//   ending with a double quote reads back as the writer wrote it.
// Empty when the text holds more than `maxRecords` records.
std::optional<std::vector<LayoutRecord>> ParseLayoutText(std::u16string_view text,
                                                         std::size_t maxRecords);

// The records of a layout file (DecodeLayoutText, then ParseLayoutText with
// kMaxLayoutRecords); empty when the file holds more.
std::optional<std::vector<LayoutRecord>> ReadLayout(std::string_view bytes,
                                                    const AnsiDecoder& ansi);

} // namespace layout
