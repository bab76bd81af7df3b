#include "layout/layout_csv.h"

#include "core/text.h"

namespace layout {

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

namespace {

bool IsLineBreak(char16_t c) {
    return c == u'\r' || c == u'\n';
}

// One pass over the text. A quoted field that finds no closing quote before the end of the
// file scans to that end once; every later quoted field then closes within its own opening
// run of quotes (the failed scan saw only doubled ones there), so the whole pass stays linear.
class RecordParser {
public:
    explicit RecordParser(std::u16string_view text) : text_(text) {}

    bool AtEnd() const { return pos_ >= text_.size(); }

    LayoutRecord Next() {
        std::u16string values[6];
        std::size_t count = 0;
        if (!IsLineBreak(text_[pos_])) {
            for (;;) {
                std::u16string value;
                const bool quoted = text_[pos_] == u'"';
                if (quoted)
                    readQuoted(value);
                const std::size_t stop = fieldEnd();
                value.append(text_.substr(pos_, stop - pos_));
                pos_ = stop;
                if (!quoted)
                    StripQuotes(value);
                if (count < 6)
                    values[count] = std::move(value);
                ++count;
                if (pos_ >= text_.size() || text_[pos_] != u',')
                    break;
                ++pos_; // past the comma; one at the end of a line leaves an empty last field
                if (pos_ >= text_.size() || IsLineBreak(text_[pos_]))
                    break;
            }
        }
        skipLineBreak();
        return {std::move(values[0]), std::move(values[1]), std::move(values[2]),
                std::move(values[3]), std::move(values[4]), std::move(values[5])};
    }

private:
    // From an opening quote: the value up to the closing one, pos_ past it.
    void readQuoted(std::u16string& value) {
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
            if (IsLineBreak(c) && lineBreak == std::u16string_view::npos) {
                lineBreak = i;
                lengthAtBreak = value.size();
            }
            value += c;
            ++i;
        }
        // Never closed: the value ends with its line.
        if (lineBreak != std::u16string_view::npos) {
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

    void skipLineBreak() {
        if (pos_ < text_.size() && text_[pos_] == u'\r')
            ++pos_;
        else if (pos_ < text_.size() && text_[pos_] == u'\n')
            ++pos_;
        else
            return;
        if (text_[pos_ - 1] == u'\r' && pos_ < text_.size() && text_[pos_] == u'\n')
            ++pos_;
    }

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
