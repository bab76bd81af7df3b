// The layout reader on any file: each byte-order mark, plain UTF-8 and the ANSI fallback.
#include "fuzz_input.h"
#include "core/text.h"
#include "layout/layout_csv.h"
#include "layout_fields.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace {

std::size_t LineCount(std::u16string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        if (text[i] == u'\r' || text[i] == u'\n')
            ++count;
    }
    const bool endsWithBreak = !text.empty() && (text.back() == u'\r' || text.back() == u'\n');
    return endsWithBreak ? count : count + 1 - (text.empty() ? 1 : 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks the mark put in front, so every decoder sees every input.
    static constexpr std::string_view marks[] = {"", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};
    const std::size_t markIndex = data[0] % 4;
    const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string file = std::string(marks[markIndex]) + std::string(body);

    bool ansiUsed = false;
    const layout::AnsiDecoder ansi = [&](std::string_view bytes) {
        ansiUsed = true;
        return fuzz::Latin1(bytes);
    };
    const std::u16string text = layout::DecodeLayoutText(file, ansi);

    if (markIndex >= 2) {
        fuzz::Check(!ansiUsed && text.size() == body.size() / 2, "UTF-16 length");
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto hi = static_cast<unsigned char>(body[2 * i + (markIndex == 2 ? 1 : 0)]);
            const auto lo = static_cast<unsigned char>(body[2 * i + (markIndex == 2 ? 0 : 1)]);
            fuzz::Check(text[i] == ((hi << 8) | lo), "UTF-16 code unit");
        }
    } else if (markIndex == 1 ||
               (body.substr(0, 2) != "\xFF\xFE" && body.substr(0, 2) != "\xFE\xFF")) {
        std::string_view utf8 = body;
        if (markIndex == 0 && utf8.substr(0, 3) == "\xEF\xBB\xBF")
            utf8.remove_prefix(3);
        // Valid UTF-8 never reaches the code page, and what it decodes to encodes back to it.
        if (ansiUsed)
            fuzz::Check(text == fuzz::Latin1(utf8), "ANSI fallback reads the whole text");
        else
            fuzz::Check(core::EncodeUtf8(text) == utf8, "UTF-8 decodes exactly");
    }

    const std::optional<std::vector<layout::LayoutRecord>> records = layout::ReadLayout(file, ansi);
    if (!records) {
        fuzz::Check(LineCount(text) > layout::kMaxLayoutRecords, "refused with few lines");
        return 0;
    }
    // A quoted field may hold line breaks, so a record takes one line or more.
    fuzz::Check(records->size() <= LineCount(text), "no more records than lines");
    // Whatever was read is written so that it reads back the same, line breaks included.
    std::vector<layout::LayoutRecord> expected = *records;
    for (layout::LayoutRecord& r : expected)
        r = fuzz::WithReplacedSurrogates(r);
    fuzz::Check(layout::ReadLayout(layout::WriteLayout(*records), ansi) == expected,
                "records written and read again stay equal");
    return 0;
}
