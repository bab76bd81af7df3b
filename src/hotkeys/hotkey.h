// A global hotkey: a key with its modifiers, and its text in settings.ini and on screen
// ("Ctrl+Alt+F1").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hotkeys {

struct Hotkey {
    std::uint8_t key = 0; // the system's virtual-key code; 0: none assigned
    bool ctrl = false, alt = false, shift = false, win = false;
    bool empty() const { return key == 0; }
    friend bool operator==(const Hotkey&, const Hotkey&) = default;
};

// "Ctrl+Alt+Shift+Win+" (those held, in this order) and the key's name: A to Z, 0 to 9, F1 to
// F24, "Num 0" to "Num 9", "Num *", "Num +", "Num -", "Num .", "Num /", "Left", "Up",
// "Right", "Down", "Home", "End", "PgUp", "PgDn", "Insert", "Delete", "Space", "Pause",
// "Tab", "Enter", "Backspace"; any other key as "Key 0x" and its code in two hex digits.
// Empty for no hotkey.
std::u16string HotkeyText(Hotkey hotkey);

// The text back, letter case and spaces around '+' ignored; empty text is no hotkey. None for
// text that names no key, a key twice, or an unknown modifier.
std::optional<Hotkey> ParseHotkey(std::u16string_view text);

} // namespace hotkeys
