#include "layout/layout_file_win32.h"

#include "i18n/translate.h"
#include "i18n/user_files_win32.h"
#include "win32/error.h"
#include "win32/file.h"
#include "win32/text.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace layout {

namespace {

// A layout file is a few kilobytes; anything this large is not one, and reading it line by
// line would keep the program busy for minutes.
constexpr std::size_t kMaxLayoutBytes = 8u << 20;

} // namespace

std::vector<LayoutRecord> ReadLayoutFile(const std::wstring& fileName) {
    const std::string bytes = i18n::ReadUserFile(fileName, kMaxLayoutBytes);
    const auto notALayout = [&fileName] {
        return win32::UserError(fileName + L": " +
                                win32::W(i18n::Translate(u"The file is not a layout file.")));
    };
    std::optional<std::vector<LayoutRecord>> records = ReadLayout(bytes, &win32::DecodeAnsi);
    if (!records)
        throw notALayout();
    for (const LayoutRecord& r : *records) {
        // Text files hold no NUL characters; this one is something else.
        std::u16string_view fields[] = {r.title, r.filename, r.left, r.top, r.width, r.height};
        if (std::any_of(std::begin(fields), std::end(fields),
                        [](std::u16string_view f) { return f.find(u'\0') != f.npos; }))
            throw notALayout();
    }
    return std::move(*records);
}

void WriteLayoutFile(const std::wstring& fileName, const std::vector<LayoutRecord>& records) {
    win32::WriteFileAtomically(fileName, WriteLayout(records));
}

} // namespace layout
