/*
 * Binds the hotkeys to the program: each slot's key and each layout's file are read and written as
 * rows of the settings file, picked by KeySetting. Saving to memory refreshes the list first, so
 * the layout commands write the windows as they stand.
 */
#include "app/hotkey_ports.h"

#include "app/layout_settings.h"
#include "app/settings_model.h"

namespace app {

namespace {

// The layout rows of the settings and the hotkeys' layout slots cover the same layouts, so their
// counts must agree.
static_assert(setting::kHotkeyLayoutCount == hotkeys::kLayoutCount);

// Presets and layouts index their arrays by number - 1, so the number counts from 1: layout 3
// reads HotkeyLayouts[2].
const TextSetting& KeySetting(const hotkeys::HotkeySlot& slot) {
    using hotkeys::HotkeyAction;
    switch (slot.action) {
    case HotkeyAction::Preset:
        return setting::HotkeyPresets[slot.number - 1];
    case HotkeyAction::LoadFromMemory:
        return setting::HotkeyLoadFromMemory;
    case HotkeyAction::SaveToMemory:
        return setting::HotkeySaveToMemory;
    case HotkeyAction::BringWindowsBack:
        return setting::HotkeyBringWindowsBack;
    case HotkeyAction::UndoLastMove:
        return setting::HotkeyUndoLastMove;
    case HotkeyAction::Layout:
        break;
    }
    return setting::HotkeyLayouts[slot.number - 1];
}

} // namespace

std::u16string SettingsHotkeys::KeyText(const hotkeys::HotkeySlot& slot) const {
    return settings_.Read(KeySetting(slot));
}

void SettingsHotkeys::SetKeyText(const hotkeys::HotkeySlot& slot, std::u16string_view text) {
    settings_.Write(KeySetting(slot), text);
}

std::u16string SettingsHotkeys::LayoutFile(int layout) const {
    return settings_.Read(setting::HotkeyLayoutFiles[layout - 1]);
}

void SettingsHotkeys::SetLayoutFile(int layout, std::u16string_view file) {
    settings_.Write(setting::HotkeyLayoutFiles[layout - 1], file);
}

void AppHotkeyActions::SaveToMemory() {
    view_.RefreshList(); // the memory holds the windows as they are now
    layout_.Save1Click();
}

placement::ApplySettings AppHotkeyActions::PresetSettings() const {
    return FieldSettingsFrom(app_.settings.store());
}

} // namespace app
