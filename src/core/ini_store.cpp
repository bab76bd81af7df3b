#include "core/ini_store.h"

#include "core/text.h"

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

    IniStore store;
    Section* current = nullptr;
    std::size_t start = 0;
    while (start <= text->size()) {
        std::size_t end = text->find_first_of(u"\r\n", start);
        if (end == std::u16string::npos)
            end = text->size();
        const std::u16string line =
            core::Trim(std::u16string_view(*text).substr(start, end - start));
        start =
            end + ((end + 1 < text->size() && (*text)[end] == u'\r' && (*text)[end + 1] == u'\n')
                       ? 2
                       : 1);
        if (line.empty())
            continue;
        if (line.front() == u'[' && line.back() == u']') {
            current = &store.sectionFor(std::u16string_view(line).substr(1, line.size() - 2));
            continue;
        }
        if (current == nullptr)
            continue; // lines before the first section belong to none
        const std::size_t equals = line.find(u'=');
        if (equals == std::u16string::npos) {
            current->entries.push_back({line, u"", false});
            continue;
        }
        const std::u16string key = core::Trim(std::u16string_view(line).substr(0, equals));
        const std::u16string value = core::Trim(std::u16string_view(line).substr(equals + 1));
        bool known = false;
        for (const Entry& entry : current->entries)
            known = known || (entry.hasValue && EqualsIgnoringCase(entry.key, key));
        if (!known) // the first of two equal keys is the one that counts
            current->entries.push_back({key, value, true});
    }
    return store;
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
