// Global hotkeys: the keys of settings.ini taken from the system at start and after "Hotkeys...",
// a key another program holds reported by name, and what each key does.
#pragma once

#include "app/hotkeys_form.h"
#include "app/settings.h"
#include "ui/global_hotkeys.h"

#include <windows.h>

#include <string>
#include <vector>

namespace app {

class TAppForm;

enum class HotkeyAction { Preset, LoadFromMemory, SaveToMemory, BringWindowsBack, Layout };

// One action a key can run: presets 1 to 6, the memory slot, the rescue, layouts 1 to 9.
struct HotkeySlot {
    HotkeyAction action;
    int number; // the preset or layout, from 1; 0 for the others
};

// Every slot in the order "Hotkeys..." lists them; the id of slot i is kFirstHotkeyId + i.
std::vector<HotkeySlot> HotkeySlots();
inline constexpr int kFirstHotkeyId = 0x100;

class HotkeyCommands {
public:
    HotkeyCommands(TAppForm& form, SettingsFile& settings);

    // Takes every assigned key; a key another program holds is reported by name in one
    // message over `form`, never dropped silently.
    void RegisterAll();
    // "Hotkeys...".
    void Hotkeys1Click();
    // WM_HOTKEY.
    void OnHotkey(int id);

    // The keys that could not be taken at the last RegisterAll, as "Ctrl+Alt+1 (Preset 1)".
    const std::vector<std::wstring>& heldElsewhere() const { return heldElsewhere_; }

private:
    std::wstring slotCaption(const HotkeySlot& slot) const;
    void sizeWindowInFront(int preset);

    TAppForm& form_;
    SettingsFile& settings_;
    std::vector<HotkeySlot> slots_;
    ui::GlobalHotkeys hotkeys_;
    std::vector<std::wstring> heldElsewhere_;
};

} // namespace app
