// An INI file held in memory. Section and key names compare without regard to letter case;
// keys keep the order in which they were first read or added. Values compare exactly.
#pragma once

#include "core/text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

class IniStore {
public:
    // Reads UTF-8 text, with or without a byte-order mark. Empty when the bytes are not UTF-8.
    static std::optional<IniStore> Parse(std::string_view bytes);

    std::u16string ReadString(std::u16string_view section, std::u16string_view key,
                              std::u16string_view defaultValue) const;
    // The default when the key is missing or its value is not a decimal integer.
    std::int32_t ReadInteger(std::u16string_view section, std::u16string_view key,
                             std::int32_t defaultValue) const;
    void WriteString(std::u16string_view section, std::u16string_view key,
                     std::u16string_view value);
    void WriteInteger(std::u16string_view section, std::u16string_view key, std::int32_t value);

    // The whole file: a UTF-8 byte-order mark, then for each section "[name]", its lines
    // "key=value" and an empty line, all ending in CR LF.
    std::string Serialize() const;

private:
    struct Entry {
        std::u16string key;
        std::u16string value;
        bool hasValue = true; // false for a line without "=" kept as it was read
    };
    struct Section {
        std::u16string name;
        std::vector<Entry> entries;
    };
    const Section* findSection(std::u16string_view name) const;
    Section& sectionFor(std::u16string_view name);
    // Brings sections of equal names together, the first one's place and name kept, and drops
    // every later entry whose key an earlier one has.
    void mergeEqualNames();

    std::vector<Section> sections_;
};

} // namespace core
