// The six preset sizes; the settings file keeps them (their keys and defaults are settings).
#pragma once

#include <cstdint>
#include <string>

namespace placement {

constexpr int kPresetCount = 6;

struct PresetSize {
    std::int32_t width;
    std::int32_t height;
};

// "1920 x 1080".
std::u16string PresetCaption(PresetSize size);

// Where the presets are kept, as the preset windows see it.
class PresetStore {
public:
    virtual ~PresetStore() = default;
    // Preset n (1 to 6); its default where the stored value is missing or no integer.
    virtual PresetSize Read(int preset) const = 0;
    // Stores preset n and writes it to disk at once; raises on failure.
    virtual void Write(int preset, PresetSize size) = 0;

    // The preset whose drop-down arrow was pressed last (1 to 6); 0 until then. "Save" in the
    // editor writes to this preset, whichever picker set it.
    int EditedPreset = 0;
};

} // namespace placement
