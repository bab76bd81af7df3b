// The layout file: one CSV line per window with its title, executable and geometry.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace layout {

struct LayoutRecord {
    std::u16string title;
    std::u16string filename;
    std::u16string left;
    std::u16string top;
    std::u16string width;
    std::u16string height;
    friend bool operator==(const LayoutRecord&, const LayoutRecord&) = default;
};

// A value holding a comma, a double quote or a line break (CR or LF) is enclosed in double
// quotes, inner ones doubled; the line break stays inside the quotes, so no value, a window
// title least of all, ever makes a record of its own.
std::u16string QuoteField(std::u16string_view value);

// UTF-8 with a byte-order mark, every line ended by CR LF; no header.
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
//   line has none. The first six fields are the columns; further ones are ignored.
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
