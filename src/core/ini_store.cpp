#include "core/ini_store.h"

#include "core/text.h"

#include <algorithm>
#include <iterator>

namespace core {

std::optional<IniStore> IniStore::Parse(std::string_view bytes) {
    // Ours are UTF-8; a file an editor saved as UTF-16 says so with its byte-order mark and is
    // read as that, to be written back as UTF-8.
    std::optional<std::u16string> text;
    if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") {
        text = core::DecodeUtf16(bytes.substr(2), bytes[0] == '\xFE');
    } else {
        if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
            bytes.remove_prefix(3);
        text = core::DecodeUtf8(bytes);
    }
    if (!text)
        return std::nullopt;

    // Sections and entries are taken as they come; equal names are brought together once at
    // the end by one sort, rather than by comparing each name with every one before it.
    IniStore store;
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t current = kNone;
    for (const std::u16string_view raw : core::Lines(*text)) {
        const std::u16string line = core::Trim(raw);
        if (line.empty())
            continue;
        if (line.front() == u'[' && line.back() == u']') {
            current = store.sections_.size();
            store.sections_.push_back({line.substr(1, line.size() - 2), {}});
            continue;
        }
        if (current == kNone)
            continue; // lines before the first section belong to none
        std::vector<Entry>& entries = store.sections_[current].entries;
        const std::size_t equals = line.find(u'=');
        if (equals == std::u16string::npos) {
            entries.push_back({line, u"", false});
            continue;
        }
        entries.push_back({core::Trim(std::u16string_view(line).substr(0, equals)),
                           core::Trim(std::u16string_view(line).substr(equals + 1)), true});
    }
    store.mergeEqualNames();
    return store;
}

namespace {

// The positions of the items in the order of their names (letter case ignored), equal names in
// the order of their positions.
template <typename T, typename NameOf>
std::vector<std::size_t> ByName(const std::vector<T>& items, NameOf nameOf) {
    std::vector<std::size_t> order(items.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return LessIgnoringCase(nameOf(items[a]), nameOf(items[b]));
    });
    return order;
}

// Drops the marked items, the others kept in their order.
template <typename T> void KeepUnmarked(std::vector<T>& items, const std::vector<bool>& marked) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (marked[i])
            continue;
        if (kept != i)
            items[kept] = std::move(items[i]);
        ++kept;
    }
    items.resize(kept);
}

} // namespace

void IniStore::mergeEqualNames() {
    // A section named again goes on where the first of its name left off.
    std::vector<bool> merged(sections_.size(), false);
    const auto sectionOrder =
        ByName(sections_, [](const Section& s) -> std::u16string_view { return s.name; });
    for (std::size_t i = 0; i < sectionOrder.size();) {
        Section& first = sections_[sectionOrder[i]];
        std::size_t j = i + 1;
        for (; j < sectionOrder.size() &&
               EqualsIgnoringCase(sections_[sectionOrder[j]].name, first.name);
             ++j) {
            Section& again = sections_[sectionOrder[j]];
            first.entries.insert(first.entries.end(),
                                 std::make_move_iterator(again.entries.begin()),
                                 std::make_move_iterator(again.entries.end()));
            merged[sectionOrder[j]] = true;
        }
        i = j;
    }
    KeepUnmarked(sections_, merged);

    // The first of two equal keys is the one that counts; lines without "=" all stay.
    for (Section& section : sections_) {
        std::vector<bool> later(section.entries.size(), false);
        const auto entryOrder =
            ByName(section.entries, [](const Entry& e) -> std::u16string_view { return e.key; });
        const Entry* first = nullptr;
        for (const std::size_t index : entryOrder) {
            const Entry& entry = section.entries[index];
            if (!entry.hasValue)
                continue;
            if (first != nullptr && EqualsIgnoringCase(first->key, entry.key))
                later[index] = true;
            else
                first = &entry;
        }
        KeepUnmarked(section.entries, later);
    }
}

const IniStore::Section* IniStore::findSection(std::u16string_view name) const {
    for (const Section& section : sections_)
        if (EqualsIgnoringCase(section.name, name))
            return &section;
    return nullptr;
}

IniStore::Section& IniStore::sectionFor(std::u16string_view name) {
    for (Section& section : sections_)
        if (EqualsIgnoringCase(section.name, name))
            return section;
    sections_.push_back({std::u16string(name), {}});
    return sections_.back();
}

std::u16string IniStore::ReadString(std::u16string_view section, std::u16string_view key,
                                    std::u16string_view defaultValue) const {
    if (const Section* found = findSection(section))
        for (const Entry& entry : found->entries)
            if (entry.hasValue && EqualsIgnoringCase(entry.key, key))
                return entry.value;
    return std::u16string(defaultValue);
}

std::int32_t IniStore::ReadInteger(std::u16string_view section, std::u16string_view key,
                                   std::int32_t defaultValue) const {
    return core::ParseInt32(ReadString(section, key, u"")).value_or(defaultValue);
}

void IniStore::WriteString(std::u16string_view section, std::u16string_view key,
                           std::u16string_view value) {
    Section& target = sectionFor(section);
    for (Entry& entry : target.entries) {
        if (entry.hasValue && EqualsIgnoringCase(entry.key, key)) {
            entry.value = std::u16string(value);
            return;
        }
    }
    target.entries.push_back({std::u16string(key), std::u16string(value), true});
}

void IniStore::WriteInteger(std::u16string_view section, std::u16string_view key,
                            std::int32_t value) {
    WriteString(section, key, core::IntToText(value));
}

std::string IniStore::Serialize() const {
    std::u16string text;
    for (const Section& section : sections_) {
        text += u"[" + section.name + u"]\r\n";
        for (const Entry& entry : section.entries)
            text += entry.hasValue ? entry.key + u"=" + entry.value + u"\r\n" : entry.key + u"\r\n";
        text += u"\r\n";
    }
    return "\xEF\xBB\xBF" + core::EncodeUtf8(text);
}

} // namespace core
