// Global hotkeys: the keys taken from the system at start and after "Hotkeys...", a key another
// program holds reported by name, and what each key does. Where the keys are kept and what the
// keys that act beyond the window in front run are the program's: it hands them in as ports.
#pragma once

#include "hotkeys/global_hotkeys_win32.h"
#include "hotkeys/hotkeys_form.h"
#include "inventory/desktop.h"
#include "placement/apply.h"
#include "placement/presets.h"
#include "placement/undo.h"

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace hotkeys {

enum class HotkeyAction {
    Preset,
    LoadFromMemory,
    SaveToMemory,
    BringWindowsBack,
    UndoLastMove,
    Layout
};

inline constexpr int kLayoutCount = 9;

// One action a key can run: presets 1 to 6, the memory slot, the rescue, the undo, layouts 1
// to 9.
struct HotkeySlot {
    HotkeyAction action;
    int number; // the preset or layout, from 1; 0 for the others
};

// Every slot in the order "Hotkeys..." lists them; the id of slot i is kFirstHotkeyId + i.
std::vector<HotkeySlot> HotkeySlots();
inline constexpr int kFirstHotkeyId = 0x100;

// Where the keys are kept: each slot's key as its text ("Ctrl+Alt+1"), each layout slot's file.
class HotkeySettings {
public:
    virtual ~HotkeySettings() = default;
    virtual std::u16string KeyText(const HotkeySlot& slot) const = 0;
    virtual void SetKeyText(const HotkeySlot& slot, std::u16string_view text) = 0;
    virtual std::u16string LayoutFile(int layout) const = 0;
    virtual void SetLayoutFile(int layout, std::u16string_view file) = 0;
    // Puts the changes on disk; raises what the store raises.
    virtual void Save() = 0;
};

// What the keys that act beyond the window in front run.
class HotkeyActions {
public:
    virtual ~HotkeyActions() = default;
    // The memory slot: whether one is saved, loading it, and saving the desktop as it is now.
    virtual bool HasMemorySlot() const = 0;
    virtual void LoadFromMemory() = 0;
    virtual void SaveToMemory() = 0;
    // Windows off every screen back onto one; false when there were none.
    virtual bool BringWindowsBack() = 0;
    virtual void LoadLayout(const std::wstring& file) = 0;
    // What a preset key places the window in front with.
    virtual placement::ApplySettings PresetSettings() const = 0;
    // Where a moving key keeps the windows it moves, for "Undo Last Move".
    virtual placement::MoveHistory& LastMove() = 0;
    // "Undo Last Move".
    virtual void UndoLastMove() = 0;
    // Says in one line what a key did; the program shows it where the user sees it.
    virtual void Report(std::u16string_view line) = 0;
};

class HotkeyCommands {
public:
    // `owner` is the window the keys reach and the messages stand over; everything given
    // outlives this object.
    HotkeyCommands(HWND owner, inventory::Desktop& desktop, placement::PresetStore& presets,
                   HotkeySettings& settings, HotkeyActions& actions);

    // Takes every assigned key; a key another program holds is reported by name in one
    // message over the owner, never dropped silently.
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

    HWND owner_;
    inventory::Desktop& desktop_;
    placement::PresetStore& presets_;
    HotkeySettings& settings_;
    HotkeyActions& actions_;
    std::vector<HotkeySlot> slots_;
    GlobalHotkeys hotkeys_;
    std::vector<std::wstring> heldElsewhere_;
};

} // namespace hotkeys
