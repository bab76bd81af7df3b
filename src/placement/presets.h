// The six preset sizes kept in the settings file.
#pragma once

#include <cstdint>
#include <string>

namespace placement {

constexpr int kPresetCount = 6;

struct PresetSize {
    std::int32_t width;
    std::int32_t height;
};

// Defaults of presets 1 to 6, used when a key is missing or holds no integer.
constexpr PresetSize kPresetDefaults[kPresetCount] = {
    {1920, 1080}, {1440, 900}, {1366, 768}, {1280, 720}, {1024, 768}, {800, 600},
};

// "Size<n>Width" and "Size<n>Height" for preset n (1 to 6).
std::u16string PresetWidthKey(int preset);
std::u16string PresetHeightKey(int preset);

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
