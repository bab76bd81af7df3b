/*
 * Reads a setting row from the store's one section by the rules of its type, and gives the text a
 * toggle is written back as; a size is its two number rows read one after the other.
 */
#include "app/settings_model.h"

#include <algorithm>

namespace app {

namespace {

constexpr char16_t kOn[] = u"ON";
constexpr char16_t kOff[] = u"OFF";

} // namespace

bool ReadSetting(const core::IniStore& store, const ToggleSetting& setting) {
    // An empty fallback lets a missing key reach the default below, like any text other than
    // exactly ON or OFF.
    const std::u16string value = store.ReadString(kSettingsSection, setting.key, u"");
    if (value == kOn)
        return true;
    if (value == kOff)
        return false;
    return setting.byDefault;
}

std::int32_t ReadSetting(const core::IniStore& store, const NumberSetting& setting) {
    return std::clamp(store.ReadInteger(kSettingsSection, setting.key, setting.byDefault),
                      setting.min, setting.max);
}

std::u16string ReadSetting(const core::IniStore& store, const TextSetting& setting) {
    return store.ReadString(kSettingsSection, setting.key, setting.byDefault);
}

placement::PresetSize ReadSetting(const core::IniStore& store, const SizeSetting& setting) {
    return {ReadSetting(store, setting.width), ReadSetting(store, setting.height)};
}

std::u16string SettingText(bool on) {
    return on ? kOn : kOff;
}

} // namespace app
