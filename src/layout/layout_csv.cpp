#include "layout/layout_csv.h"

#include "core/text.h"

namespace layout {

std::u16string QuoteField(std::u16string_view value) {
    if (value.find_first_of(u",\"") == std::u16string_view::npos)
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

std::string WriteLayout(const std::vector<LayoutRecord>& records) {
    std::u16string text;
    for (const LayoutRecord& r : records) {
        text += QuoteField(r.title) + u"," + QuoteField(r.filename) + u"," + QuoteField(r.left) +
                u"," + QuoteField(r.top) + u"," + QuoteField(r.width) + u"," +
                QuoteField(r.height) + u"\r\n";
    }
    return "\xEF\xBB\xBF" + core::EncodeUtf8(text);
}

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

std::vector<Field> SplitFields(std::u16string_view line) {
    std::vector<Field> fields;
    if (line.empty())
        return fields;
    std::size_t i = 0;
    for (;;) {
        std::u16string value;
        const bool quoted = i < line.size() && line[i] == u'"';
        if (quoted) {
            ++i;
            while (i < line.size()) {
                if (line[i] == u'"') {
                    if (i + 1 < line.size() && line[i + 1] == u'"') {
                        value += u'"';
                        i += 2;
                        continue;
                    }
                    ++i; // the closing quote
                    break;
                }
                value += line[i++];
            }
            // Anything between the closing quote and the next comma is kept as it stands.
            const std::size_t comma = line.find(u',', i);
            const std::size_t stop = comma == std::u16string_view::npos ? line.size() : comma;
            value += line.substr(i, stop - i);
            i = stop;
        } else {
            const std::size_t comma = line.find(u',', i);
            const std::size_t stop = comma == std::u16string_view::npos ? line.size() : comma;
            value = std::u16string(line.substr(i, stop - i));
            i = stop;
        }
        fields.push_back({std::move(value), quoted});
        if (i >= line.size())
            break;
        ++i; // past the comma; a comma at the very end leaves an empty last field
        if (i == line.size()) {
            fields.emplace_back();
            break;
        }
    }
    return fields;
}

LayoutRecord ParseRecord(std::u16string_view line) {
    std::vector<Field> fields = SplitFields(line);
    fields.resize(6);
    std::u16string values[6];
    for (std::size_t k = 0; k < 6; ++k) {
        std::u16string& value = fields[k].value;
        if (!fields[k].quoted) {
            if (!value.empty() && value.front() == u'"')
                value.erase(0, 1);
            if (!value.empty() && value.back() == u'"')
                value.pop_back();
        }
        values[k] = std::move(value);
    }
    return {values[0], values[1], values[2], values[3], values[4], values[5]};
}

std::vector<LayoutRecord> ReadLayout(std::string_view bytes, const AnsiDecoder& ansi) {
    std::vector<LayoutRecord> records;
    for (const std::u16string& line : core::SplitLines(DecodeLayoutText(bytes, ansi)))
        records.push_back(ParseRecord(line));
    return records;
}

} // namespace layout
