// Settings written into the store read back the same after a write to disk and a fresh read.
#include "core/ini_store.h"
#include "core/text.h"
#include "fuzz_input.h"

#include <cstdint>
#include <tuple>
#include <vector>

namespace {

bool Trimmed(std::u16string_view text) {
    return text.empty() || (text.front() > u' ' && text.back() > u' ');
}

// Names and values the file format cannot carry: line breaks split the line, blanks at either
// end are trimmed on reading, "=" ends a key, a key opening with "[" may read as a section, and
// an unpaired surrogate has no UTF-8 form.
bool Carried(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
    for (std::u16string_view text : {section, key, value})
        if (fuzz::HasLineBreak(text) || fuzz::HasUnpairedSurrogate(text))
            return false;
    return Trimmed(key) && Trimmed(value) && key.find(u'=') == std::u16string_view::npos &&
           (key.empty() || key.front() != u'[');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    core::IniStore store = *core::IniStore::Parse("");
    std::vector<std::tuple<std::u16string, std::u16string, std::int32_t>> integers;
    std::vector<std::pair<std::u16string, std::u16string>> names;
    while (input.remaining_bytes() > 0) {
        const bool integer = input.ConsumeBool();
        std::u16string section = fuzz::ConsumeText(input, 16);
        std::u16string key = fuzz::ConsumeText(input, 16);
        if (integer) {
            const auto value = input.ConsumeIntegral<std::int32_t>();
            if (!Carried(section, key, u""))
                return -1;
            store.WriteInteger(section, key, value);
            integers.emplace_back(section, key, value);
        } else {
            const std::u16string value = fuzz::ConsumeText(input, 32);
            if (!Carried(section, key, value))
                return -1;
            store.WriteString(section, key, value);
        }
        names.emplace_back(std::move(section), std::move(key));
    }

    const std::string written = store.Serialize();
    const std::optional<core::IniStore> read = core::IniStore::Parse(written);
    fuzz::Check(read.has_value(), "the store reads its own file");
    fuzz::Check(read->Serialize() == written, "the file reads back unchanged");
    for (const auto& [section, key] : names)
        fuzz::Check(read->ReadString(section, key, u"\x1F missing") ==
                        store.ReadString(section, key, u"\x1F missing"),
                    "every value reads back");
    // A later write of the same key may have replaced an integer; only the last one counts.
    for (const auto& [section, key, value] : integers)
        if (store.ReadString(section, key, u"") == core::IntToText(value))
            fuzz::Check(read->ReadInteger(section, key, value == 0 ? 1 : 0) == value,
                        "integers read back");
    return 0;
}
