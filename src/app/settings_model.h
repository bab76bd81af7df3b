// Every setting of "settings.ini" once: its key, its type and its default, and how each type is
// read from and written to the file's text. The window, the command line and the tests read
// and write settings through these rows only; a new setting is one row in `setting` below, read
// and written where it is used.
#pragma once

#include "core/ini_store.h"
#include "placement/presets.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace app {

// The one section of "settings.ini".
inline constexpr char16_t kSettingsSection[] = u"Settings";

// On or off, written "ON" and "OFF". Only these exact texts count, letter case included: any
// other value, or none, is the default.
struct ToggleSetting {
    std::u16string_view key;
    bool byDefault;
};

// A decimal integer. A missing value, or one that is no 32-bit decimal integer, is the default;
// a value outside [min, max] is held to the nearer end.
struct NumberSetting {
    std::u16string_view key;
    std::int32_t byDefault;
    std::int32_t min = std::numeric_limits<std::int32_t>::min();
    std::int32_t max = std::numeric_limits<std::int32_t>::max();
};

// Text, kept as written; a missing value is the default.
struct TextSetting {
    std::u16string_view key;
    std::u16string_view byDefault;
};

// A preset size: two numbers.
struct SizeSetting {
    NumberSetting width;
    NumberSetting height;
};

// The rows. A menu item shows a toggle through its command's row (app/commands.cpp).
namespace setting {

inline constexpr ToggleSetting MinimizeToSystemTray{u"MinimizeToSystemTray", false};
inline constexpr ToggleSetting RunMissingApplication{u"RunMissingApplication", false};
inline constexpr ToggleSetting ResizeForcibly{u"ResizeForcibly", true};
inline constexpr ToggleSetting FindByProgram{u"FindByProgram", true};
// Keep where the windows are per monitor configuration, and put them back when it returns.
inline constexpr ToggleSetting RestoreWindowsWhenMonitorsChange{u"RestoreWindowsWhenMonitorsChange",
                                                                true};
// Seconds a program started by a layout load is waited for; there is no menu item for it.
inline constexpr NumberSetting WaitForWindowSeconds{u"WaitForWindowSeconds", 15, 0, 600};
// The language file the chooser picked, for the next start; empty chooses by the display
// language.
inline constexpr TextSetting LanguageFile{u"LanguageFile", u""};
// Presets 1 to 6 of the preset picker and editor.
inline constexpr SizeSetting Presets[placement::kPresetCount] = {
    {{u"Size1Width", 1920}, {u"Size1Height", 1080}}, {{u"Size2Width", 1440}, {u"Size2Height", 900}},
    {{u"Size3Width", 1366}, {u"Size3Height", 768}},  {{u"Size4Width", 1280}, {u"Size4Height", 720}},
    {{u"Size5Width", 1024}, {u"Size5Height", 768}},  {{u"Size6Width", 800}, {u"Size6Height", 600}},
};

// Width and height mean the client area for "Apply" and the hotkeys ("Client area").
inline constexpr ToggleSetting ClientArea{u"ClientArea", false};
// Rules of rules.csv place new windows ("Apply Rules to New Windows").
inline constexpr ToggleSetting ApplyRulesToNewWindows{u"ApplyRulesToNewWindows", true};
// Global hotkeys ("Hotkeys..."), as "Ctrl+Alt+F1"; none by default.
inline constexpr TextSetting HotkeyPresets[placement::kPresetCount] = {
    {u"HotkeyPreset1", u""}, {u"HotkeyPreset2", u""}, {u"HotkeyPreset3", u""},
    {u"HotkeyPreset4", u""}, {u"HotkeyPreset5", u""}, {u"HotkeyPreset6", u""},
};
inline constexpr TextSetting HotkeyLoadFromMemory{u"HotkeyLoadFromMemory", u""};
inline constexpr TextSetting HotkeySaveToMemory{u"HotkeySaveToMemory", u""};
inline constexpr TextSetting HotkeyBringWindowsBack{u"HotkeyBringWindowsBack", u""};
inline constexpr TextSetting HotkeyUndoLastMove{u"HotkeyUndoLastMove", u""};
inline constexpr int kHotkeyLayoutCount = 9;
inline constexpr TextSetting HotkeyLayouts[kHotkeyLayoutCount] = {
    {u"HotkeyLayout1", u""}, {u"HotkeyLayout2", u""}, {u"HotkeyLayout3", u""},
    {u"HotkeyLayout4", u""}, {u"HotkeyLayout5", u""}, {u"HotkeyLayout6", u""},
    {u"HotkeyLayout7", u""}, {u"HotkeyLayout8", u""}, {u"HotkeyLayout9", u""},
};
// The layout file each layout hotkey loads.
inline constexpr TextSetting HotkeyLayoutFiles[kHotkeyLayoutCount] = {
    {u"HotkeyLayout1File", u""}, {u"HotkeyLayout2File", u""}, {u"HotkeyLayout3File", u""},
    {u"HotkeyLayout4File", u""}, {u"HotkeyLayout5File", u""}, {u"HotkeyLayout6File", u""},
    {u"HotkeyLayout7File", u""}, {u"HotkeyLayout8File", u""}, {u"HotkeyLayout9File", u""},
};

} // namespace setting

// A setting's value in `store`, by the rules of its type.
bool ReadSetting(const core::IniStore& store, const ToggleSetting& setting);
std::int32_t ReadSetting(const core::IniStore& store, const NumberSetting& setting);
std::u16string ReadSetting(const core::IniStore& store, const TextSetting& setting);
placement::PresetSize ReadSetting(const core::IniStore& store, const SizeSetting& setting);

// The text a value is written as.
std::u16string SettingText(bool on);

} // namespace app
