// What the hotkeys need of the program: their keys and layout files as rows of "settings.ini".
#pragma once

#include "app/settings.h"
#include "hotkeys/hotkey_commands.h"

namespace app {

class SettingsHotkeys final : public hotkeys::HotkeySettings {
public:
    explicit SettingsHotkeys(SettingsFile& settings) : settings_(settings) {}
    std::u16string KeyText(const hotkeys::HotkeySlot& slot) const override;
    void SetKeyText(const hotkeys::HotkeySlot& slot, std::u16string_view text) override;
    std::u16string LayoutFile(int layout) const override;
    void SetLayoutFile(int layout, std::u16string_view file) override;
    void Save() override { settings_.UpdateFile(); }

private:
    SettingsFile& settings_;
};

} // namespace app
