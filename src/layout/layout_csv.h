// The layout file: one CSV line per window with its title, executable and geometry.
#pragma once

#include <functional>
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

// A value holding a comma or a double quote is enclosed in double quotes, inner ones doubled.
std::u16string QuoteField(std::u16string_view value);

// UTF-8 with a byte-order mark, every line ended by CR LF; no header.
std::string WriteLayout(const std::vector<LayoutRecord>& records);

// Decodes text in the machine's ANSI code page.
using AnsiDecoder = std::function<std::u16string(std::string_view)>;

// The file's text: a byte-order mark decides (UTF-8, UTF-16 LE or BE); without one UTF-8, and
// the whole file in the ANSI code page when the bytes are not valid UTF-8.
std::u16string DecodeLayoutText(std::string_view bytes, const AnsiDecoder& ansi);

// Lines end at CR LF, a lone CR or a lone LF; a final line end starts no further line.
std::vector<std::u16string> SplitLines(std::u16string_view text);

struct Field {
    std::u16string value;
    bool quoted = false; // began with a double quote in the file
    friend bool operator==(const Field&, const Field&) = default;
};

// Fields at commas; a field that begins with a double quote runs to the next single double
// quote ("" stands for one), or to the end of the line when none closes it.
std::vector<Field> SplitFields(std::u16string_view line);

// The first six fields. A field that was not enclosed in quotes loses one leading and one
// trailing double quote, as hand-written files expect; a quoted one is kept as it stands, so
// that a title beginning or ending with a double quote reads back as the writer wrote it.
LayoutRecord ParseRecord(std::u16string_view line);

// Every line of the file as a record, empty lines included.
std::vector<LayoutRecord> ReadLayout(std::string_view bytes, const AnsiDecoder& ansi);

} // namespace layout
