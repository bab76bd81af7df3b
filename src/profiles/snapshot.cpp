/*
 * Turns a Snapshot into UTF-8 text and back: a header line, a configuration record, a name record
 * and one 14-field record per window, lines ended by CRLF. Decoding reads one record at a time
 * with ReadRecord, capping the fields of each, checks every field of a window record, and rejects
 * the whole file on the first record it does not know. SnapshotFileName gives the file's path
 * under the profiles folder.
 */
#include "profiles/snapshot.h"

#include "core/text.h"
#include "layout/layout_csv.h"

#include <array>

namespace profiles {

namespace {

constexpr char16_t kHeader[] = u"Panewright window snapshot 1";
// kind, handle, state, four of the restore rectangle, restoreToMaximized, four of the monitor,
// exe, title.
constexpr std::size_t kWindowFields = 14;

// Normal, and any value outside the enum, are written as "normal".
std::u16string StateText(ShowState state) {
    switch (state) {
    case ShowState::Maximized:
        return u"maximized";
    case ShowState::Minimized:
        return u"minimized";
    case ShowState::Normal:
        break;
    }
    return u"normal";
}

// Only these exact lower-case words; anything else fails the whole decode.
std::optional<ShowState> ParseState(std::u16string_view text) {
    if (text == u"normal")
        return ShowState::Normal;
    if (text == u"maximized")
        return ShowState::Maximized;
    if (text == u"minimized")
        return ShowState::Minimized;
    return std::nullopt;
}

// Each coordinate goes after a comma, so this appends four fields.
void AppendRect(std::u16string& line, const Rect& r) {
    for (std::int32_t v : {r.left, r.top, r.right, r.bottom}) {
        line += u',';
        line += core::IntToText(v);
    }
}

// One record of the file: fields split at commas, a field in double quotes running to the next
// single quote ("" for one) with commas and line breaks inside. Moves `pos` past the record's
// line end; empty when a quote is never closed or a quoted field is followed by anything but a
// comma or the line's end.
std::optional<std::vector<std::u16string>> ReadRecord(std::u16string_view text, std::size_t& pos,
                                                      std::size_t maxFields) {
    // Starts with one empty field, so an empty line reads as one empty field, which DecodeSnapshot
    // passes over.
    std::vector<std::u16string> fields(1);
    bool quotedDone = false;
    while (pos < text.size()) {
        const char16_t c = text[pos];
        // Only a line break outside quotes ends the record; inside quotes the loop below takes it
        // as text.
        if (core::IsLineBreak(c)) {
            pos += core::LineBreakLength(text, pos);
            return fields;
        }
        ++pos;
        if (c == u',') {
            // A comma that would exceed maxFields fails at once, bounding each record: for the
            // header, with maxFields 1, any comma fails.
            if (fields.size() == maxFields)
                return std::nullopt;
            fields.emplace_back();
            quotedDone = false;
        } else if (quotedDone) {
            return std::nullopt;
        } else if (c == u'"' && fields.back().empty()) {
            for (;;) {
                if (pos >= text.size())
                    return std::nullopt;
                const char16_t q = text[pos++];
                if (q != u'"') {
                    fields.back() += q;
                } else if (pos < text.size() && text[pos] == u'"') {
                    fields.back() += u'"';
                    ++pos;
                } else {
                    break;
                }
            }
            quotedDone = true;
        } else {
            fields.back() += c;
        }
    }
    // Text that ends without a line break still gives its last record.
    return fields;
}

// Reads f[at] to f[at+3]; callers call it only on records of kWindowFields fields.
bool ParseRect(const std::vector<std::u16string>& f, std::size_t at, Rect& rect) {
    std::array<std::int32_t, 4> v{};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto n = core::ParseInt32(f[at + i]);
        if (!n)
            return false;
        v[i] = *n;
    }
    rect = Rect{v[0], v[1], v[2], v[3]};
    return true;
}

} // namespace

// Configuration, name, exe and title go through QuoteField; the numbers, state and flag are
// written bare.
std::string EncodeSnapshot(const Snapshot& snapshot) {
    std::u16string text = kHeader;
    auto field = [&](std::u16string_view value) {
        text += u',';
        text += value;
    };
    text += u"\r\nconfiguration";
    field(layout::QuoteField(snapshot.configuration));
    text += u"\r\nname";
    field(layout::QuoteField(snapshot.name));
    for (const SavedWindow& w : snapshot.windows) {
        text += u"\r\nwindow";
        field(core::IntToText(w.handle));
        field(StateText(w.state.state));
        AppendRect(text, w.state.normal);
        field(w.state.restoreToMaximized ? u"1" : u"0");
        AppendRect(text, w.monitor);
        field(layout::QuoteField(w.exe));
        field(layout::QuoteField(w.title));
    }
    text += u"\r\n";
    return core::EncodeUtf8(text);
}

std::optional<Snapshot> DecodeSnapshot(std::string_view bytes) {
    // The size bound is checked before any decoding work.
    if (bytes.size() > kMaxSnapshotBytes)
        return std::nullopt;
    const auto decoded = core::DecodeUtf8(bytes);
    if (!decoded)
        return std::nullopt;
    const std::u16string_view text = *decoded;
    std::size_t pos = 0;
    // The header must be a record of one unquoted-equal field; a header with a comma fails in
    // ReadRecord.
    const auto header = ReadRecord(text, pos, 1);
    if (!header || header->size() != 1 || (*header)[0] != kHeader)
        return std::nullopt;
    Snapshot snapshot;
    bool haveConfiguration = false;
    while (pos < text.size()) {
        const auto f = ReadRecord(text, pos, kWindowFields);
        if (!f)
            return std::nullopt;
        const std::u16string& kind = (*f)[0];
        // A second configuration record falls through to the last branch and rejects the file; a
        // second name record replaces the first.
        if (kind == u"configuration" && f->size() == 2 && !haveConfiguration) {
            snapshot.configuration = (*f)[1];
            haveConfiguration = true;
        } else if (kind == u"name" && f->size() == 2) {
            snapshot.name = (*f)[1];
        } else if (kind == u"window" && f->size() == kWindowFields) {
            // Record kMaxSavedWindows + 1 rejects the file rather than dropping windows.
            if (snapshot.windows.size() == kMaxSavedWindows)
                return std::nullopt;
            SavedWindow w;
            const auto handle = core::ParseInt32((*f)[1]);
            const auto state = ParseState((*f)[2]);
            // The flag must be exactly "0" or "1".
            if (!handle || !state || !ParseRect(*f, 3, w.state.normal) ||
                ((*f)[7] != u"0" && (*f)[7] != u"1") || !ParseRect(*f, 8, w.monitor))
                return std::nullopt;
            w.handle = *handle;
            w.state.state = *state;
            w.state.restoreToMaximized = (*f)[7] == u"1";
            w.exe = (*f)[12];
            w.title = (*f)[13];
            snapshot.windows.push_back(std::move(w));
        } else if (!(f->size() == 1 && kind.empty())) {
            return std::nullopt; // an empty line is harmless; anything else is not ours
        }
    }
    // The name record may be absent; the configuration record may not.
    if (!haveConfiguration)
        return std::nullopt;
    return snapshot;
}

// e.g. key "abc" gives "Profiles\abc.csv".
std::u16string SnapshotFileName(std::u16string_view key) {
    std::u16string name = kProfilesFolder;
    name += u'\\';
    name += key;
    name += u".csv";
    return name;
}

} // namespace profiles
