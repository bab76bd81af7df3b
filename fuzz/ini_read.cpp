// The settings reader on any file: what it reads, it writes back in a form that reads the same.
#include "core/ini_store.h"
#include "fuzz_input.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<core::IniStore> store = core::IniStore::Parse(bytes);
    if (!store)
        return 0;
    const std::string written = store->Serialize();
    const std::optional<core::IniStore> again = core::IniStore::Parse(written);
    fuzz::Check(again.has_value(), "the store reads its own file");
    fuzz::Check(again->Serialize() == written, "a second write changes nothing");
    return 0;
}
