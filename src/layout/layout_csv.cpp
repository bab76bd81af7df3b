/*
 * Turns layout records into CSV bytes and back. WriteLayout writes one CRLF-ended line per record.
 * It always writes the six base columns, adds every extra column only when the record has extras,
 * and sends the text out as UTF-8 behind a byte-order mark. ReadLayout decodes the bytes, then
 * RecordParser reads them line by line into records, refusing the whole text past a record limit.
 * Extras are read leniently: each group that fails its checks keeps its default and costs nothing
 * else.
 */
#include "layout/layout_csv.h"

#include "core/text.h"

#include <iterator>

namespace layout {

// A value holding no comma, quote, CR or LF is written bare; otherwise it is wrapped in quotes
// with each quote doubled, so a"b becomes "a""b".
std::u16string QuoteField(std::u16string_view value) {
    if (value.find_first_of(u",\"\r\n") == std::u16string_view::npos)
        return std::u16string(value);
    std::u16string quoted = u"\"";
    for (char16_t c : value) {
        if (c == u'"')
            quoted += u'"';
        quoted += c;
    }
    quoted += u'"';
    return quoted;
}

namespace {

// A word's index is its ShowState value: ReadExtras and WriteLayout cast between the two.
constexpr std::u16string_view kStateWords[] = {u"normal", u"maximized", u"minimized"};

// Writes the whole part, a point, then the remainder padded with zeros to six digits. At a million
// per whole, -1500000 gives "-1.500000" and 25 gives "0.000025".
std::u16string FractionText(std::int32_t millionths) {
    // Widened first, so negating the lowest 32-bit value cannot overflow.
    std::int64_t value = millionths;
    std::u16string text;
    if (value < 0) {
        text += u'-';
        value = -value;
    }
    text += core::IntToText(value / kWholeArea);
    std::u16string digits = core::IntToText(value % kWholeArea);
    text += u'.';
    text.append(6 - digits.size(), u'0');
    text += digits;
    return text;
}

// "[-]d{1,3}[.d{1,6}]" in millionths; the bound keeps a window far off its monitor readable
// and every product with a work area's size inside 64 bits.
std::optional<std::int32_t> ParseFraction(std::u16string_view text) {
    const bool negative = !text.empty() && text.front() == u'-';
    if (negative)
        text.remove_prefix(1);
    const auto point = text.find(u'.');
    const std::u16string_view whole = text.substr(0, point);
    const std::u16string_view part =
        point == text.npos ? std::u16string_view() : text.substr(point + 1);
    // Rejects an empty whole part (".5", "-"), a point with nothing after it ("1."), more than
    // three whole digits and more than six fraction digits.
    if (whole.empty() || whole.size() > 3 || (point != text.npos && part.empty()) ||
        part.size() > 6)
        return std::nullopt;
    std::int32_t value = 0;
    for (char16_t c : whole) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    // Each fraction digit adds a tenth of the previous scale. For "1.25": 1 times the whole, then
    // 2 times a tenth of it, then 5 times a hundredth.
    std::int32_t scale = kWholeArea;
    value *= scale;
    for (char16_t c : part) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        scale /= 10;
        value += (c - u'0') * scale;
    }
    return negative ? -value : value;
}

bool IsHex(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Accepts only the 38-character braced form, with dashes at 9, 14, 19 and 24 and hex digits
// everywhere else.
bool IsDesktopId(std::u16string_view text) {
    if (text.size() != 38 || text.front() != u'{' || text.back() != u'}')
        return false;
    for (std::size_t i = 1; i < 37; ++i) {
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash ? text[i] != u'-' : !IsHex(text[i]))
            return false;
    }
    return true;
}

bool HasNul(std::u16string_view text) {
    return text.find(u'\0') != text.npos;
}

void ReadExtras(const std::u16string (&fields)[kColumnCount], LayoutExtras& extras) {
    // The state word is matched without regard to case. With no match, the state stays unset.
    for (std::size_t i = 0; i < std::size(kStateWords); ++i)
        if (core::EqualsIgnoringCase(fields[kStateColumn], kStateWords[i]))
            extras.state = static_cast<inventory::ShowState>(i);
    if (const auto rank = core::ParseInt32(fields[kStackColumn]); rank && *rank >= 0)
        extras.stackRank = rank;
    // Arguments and folder are taken together or not at all: a NUL in either drops both.
    if (!HasNul(fields[kArgumentsColumn]) && !HasNul(fields[kFolderColumn])) {
        extras.arguments = fields[kArgumentsColumn];
        extras.folder = fields[kFolderColumn];
    }
    const auto position = core::ParseInt32(fields[kPositionColumn]);
    const auto left = core::ParseInt32(fields[kMonitorLeftColumn]);
    const auto top = core::ParseInt32(fields[kMonitorTopColumn]);
    const auto right = core::ParseInt32(fields[kMonitorRightColumn]);
    const auto bottom = core::ParseInt32(fields[kMonitorBottomColumn]);
    const auto placeLeft = ParseFraction(fields[kPlaceLeftColumn]);
    const auto placeTop = ParseFraction(fields[kPlaceTopColumn]);
    const auto placeWidth = ParseFraction(fields[kPlaceWidthColumn]);
    const auto placeHeight = ParseFraction(fields[kPlaceHeightColumn]);
    // The monitor and the place inside it go together. Both are dropped unless there is a NUL-free
    // device name, a non-negative position, a monitor rectangle with positive width and height,
    // and four parsable fractions with positive width and height.
    if (!fields[kDeviceColumn].empty() && !HasNul(fields[kDeviceColumn]) && position &&
        *position >= 0 && left && top && right && bottom && *right > *left && *bottom > *top &&
        placeLeft && placeTop && placeWidth && placeHeight && *placeWidth > 0 && *placeHeight > 0) {
        extras.monitor =
            SavedMonitor{fields[kDeviceColumn], *position, {*left, *top, *right, *bottom}};
        extras.place = {*placeLeft, *placeTop, *placeWidth, *placeHeight};
    }
    // Anything but a well-formed desktop id leaves the id empty.
    if (IsDesktopId(fields[kDesktopColumn]))
        extras.desktopId = fields[kDesktopColumn];
}

} // namespace

std::string WriteLayout(const std::vector<LayoutRecord>& records) {
    std::u16string text;
    for (const LayoutRecord& r : records) {
        std::u16string fields[kColumnCount] = {r.title, r.filename, r.left,
                                               r.top,   r.width,    r.height};
        // A record without extras ends after the height column. One with extras writes every
        // column, leaving absent values empty.
        std::size_t count = kHeightColumn + 1;
        const LayoutExtras& x = r.extras;
        if (!x.empty()) {
            count = kColumnCount;
            if (x.state)
                fields[kStateColumn] = kStateWords[static_cast<std::size_t>(*x.state)];
            if (x.stackRank)
                fields[kStackColumn] = core::IntToText(*x.stackRank);
            fields[kArgumentsColumn] = x.arguments;
            fields[kFolderColumn] = x.folder;
            if (x.monitor) {
                fields[kDeviceColumn] = x.monitor->device;
                fields[kPositionColumn] = core::IntToText(x.monitor->position);
                fields[kMonitorLeftColumn] = core::IntToText(x.monitor->rect.left);
                fields[kMonitorTopColumn] = core::IntToText(x.monitor->rect.top);
                fields[kMonitorRightColumn] = core::IntToText(x.monitor->rect.right);
                fields[kMonitorBottomColumn] = core::IntToText(x.monitor->rect.bottom);
                fields[kPlaceLeftColumn] = FractionText(x.place.left);
                fields[kPlaceTopColumn] = FractionText(x.place.top);
                fields[kPlaceWidthColumn] = FractionText(x.place.width);
                fields[kPlaceHeightColumn] = FractionText(x.place.height);
            }
            fields[kDesktopColumn] = x.desktopId;
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0)
                text += u',';
            text += QuoteField(fields[i]);
        }
        text += u"\r\n";
    }
    // The UTF-8 mark is what DecodeLayoutText strips again before decoding.
    return "\xEF\xBB\xBF" + core::EncodeUtf8(text);
}

// A UTF-16 mark picks the byte order and wins over everything else. Otherwise a UTF-8 mark is
// skipped, and bytes that do not decode as UTF-8 go to the caller's ANSI decoder.
std::u16string DecodeLayoutText(std::string_view bytes, const AnsiDecoder& ansi) {
    if (bytes.substr(0, 2) == "\xFF\xFE")
        return core::DecodeUtf16(bytes.substr(2), false);
    if (bytes.substr(0, 2) == "\xFE\xFF")
        return core::DecodeUtf16(bytes.substr(2), true);
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    if (auto text = core::DecodeUtf8(bytes))
        return std::move(*text);
    return ansi(bytes);
}

namespace {

// One pass over the text. A quoted field that finds no closing quote before the end of the
// file scans to that end once; every later quoted field then closes within its own opening
// run of quotes (the failed scan saw only doubled ones there), so the whole pass stays linear.
class RecordParser {
public:
    explicit RecordParser(std::u16string_view text) : text_(text) {}

    bool AtEnd() const { return pos_ >= text_.size(); }

    // An empty line gives a record with six empty fields. Fields past kColumnCount are counted but
    // dropped, and extras are read only when the line had more than six fields. For a,"b,c",d the
    // values are a, b,c and d.
    LayoutRecord Next() {
        std::u16string values[kColumnCount];
        std::size_t count = 0;
        if (!core::IsLineBreak(text_[pos_])) {
            for (;;) {
                std::u16string value;
                // After a quoted part, any text up to the next comma or line break is appended as
                // it stands, so "ab"c reads as abc.
                const bool quoted = text_[pos_] == u'"';
                if (quoted)
                    readQuoted(value);
                const std::size_t stop = fieldEnd();
                value.append(text_.substr(pos_, stop - pos_));
                pos_ = stop;
                // An unquoted field loses one leading and one trailing quote, if it has them.
                if (!quoted)
                    StripQuotes(value);
                if (count < kColumnCount)
                    values[count] = std::move(value);
                ++count;
                if (pos_ >= text_.size() || text_[pos_] != u',')
                    break;
                ++pos_; // past the comma; one at the end of a line leaves an empty last field
                // A comma at the very end of the text also ends the record there.
                if (pos_ >= text_.size() || core::IsLineBreak(text_[pos_]))
                    break;
            }
        }
        // Moves past the line break that ended the record, so the next call starts on the next
        // line.
        skipLineBreak();
        LayoutRecord record{std::move(values[0]),
                            std::move(values[1]),
                            std::move(values[2]),
                            std::move(values[3]),
                            std::move(values[4]),
                            std::move(values[5]),
                            {}};
        if (count > kHeightColumn + 1)
            ReadExtras(values, record.extras);
        return record;
    }

private:
    // From an opening quote: the value up to the closing one, pos_ past it.
    void readQuoted(std::u16string& value) {
        // A doubled quote adds one quote and scanning goes on. The first line break inside the
        // value is remembered, in case no closing quote ever comes.
        std::size_t i = pos_ + 1;
        std::size_t lineBreak = std::u16string_view::npos; // the first inside the value
        std::size_t lengthAtBreak = 0;
        while (i < text_.size()) {
            const char16_t c = text_[i];
            if (c == u'"') {
                if (i + 1 < text_.size() && text_[i + 1] == u'"') {
                    value += u'"';
                    i += 2;
                    continue;
                }
                pos_ = i + 1;
                return;
            }
            if (core::IsLineBreak(c) && lineBreak == std::u16string_view::npos) {
                lineBreak = i;
                lengthAtBreak = value.size();
            }
            value += c;
            ++i;
        }
        // Never closed: the value ends with its line.
        if (lineBreak != std::u16string_view::npos) {
            // With no closing quote, the value is cut back to what preceded its first line break,
            // and parsing resumes at that break as the end of the record.
            value.resize(lengthAtBreak);
            pos_ = lineBreak;
        } else {
            pos_ = text_.size();
        }
    }

    std::size_t fieldEnd() const {
        const std::size_t stop = text_.find_first_of(u",\r\n", pos_);
        return stop == std::u16string_view::npos ? text_.size() : stop;
    }

    void skipLineBreak() { pos_ += core::LineBreakLength(text_, pos_); }

    // Takes off at most one quote at each end: "x" becomes x, and a lone " becomes empty.
    static void StripQuotes(std::u16string& value) {
        if (!value.empty() && value.front() == u'"')
            value.erase(0, 1);
        if (!value.empty() && value.back() == u'"')
            value.pop_back();
    }

    std::u16string_view text_;
    std::size_t pos_ = 0;
};

} // namespace

// The limit is checked before each record is added, so exactly maxRecords records pass, and one
// more makes the whole result none. Empty text gives an empty list.
std::optional<std::vector<LayoutRecord>> ParseLayoutText(std::u16string_view text,
                                                         std::size_t maxRecords) {
    std::vector<LayoutRecord> records;
    RecordParser parser(text);
    while (!parser.AtEnd()) {
        if (records.size() == maxRecords)
            return std::nullopt;
        records.push_back(parser.Next());
    }
    return records;
}

std::optional<std::vector<LayoutRecord>> ReadLayout(std::string_view bytes,
                                                    const AnsiDecoder& ansi) {
    return ParseLayoutText(DecodeLayoutText(bytes, ansi), kMaxLayoutRecords);
}

} // namespace layout
