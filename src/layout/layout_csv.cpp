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

namespace {

std::u16string DecodeUtf16(std::string_view bytes, bool bigEndian) {
    std::u16string text;
    text.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        text.push_back(
            static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first));
    }
    return text;
}

} // namespace

std::u16string DecodeLayoutText(std::string_view bytes, const AnsiDecoder& ansi) {
    if (bytes.substr(0, 2) == "\xFF\xFE")
        return DecodeUtf16(bytes.substr(2), false);
    if (bytes.substr(0, 2) == "\xFE\xFF")
        return DecodeUtf16(bytes.substr(2), true);
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    if (auto text = core::DecodeUtf8(bytes))
        return std::move(*text);
    return ansi(bytes);
}

std::vector<std::u16string> SplitLines(std::u16string_view text) {
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of(u"\r\n", start);
        if (end == std::u16string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start =
            end + ((text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ? 2 : 1);
    }
    return lines;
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
    for (const std::u16string& line : SplitLines(DecodeLayoutText(bytes, ansi)))
        records.push_back(ParseRecord(line));
    return records;
}

} // namespace layout
