// Keys that reach our window while any program is in front (RegisterHotKey).
#pragma once

#include "hotkeys/hotkey.h"

#include <windows.h>

#include <vector>

namespace hotkeys {

// The hotkeys of one window, each under its own id; all are given back when the object goes.
class GlobalHotkeys {
public:
    explicit GlobalHotkeys(HWND owner) : owner_(owner) {}
    GlobalHotkeys(const GlobalHotkeys&) = delete;
    GlobalHotkeys& operator=(const GlobalHotkeys&) = delete;
    ~GlobalHotkeys() { UnregisterAll(); }

    // Takes the key for `id` (WM_HOTKEY then brings the id). False when the system refuses it,
    // which is when another program holds it already.
    bool Register(int id, hotkeys::Hotkey key);
    void UnregisterAll();

private:
    HWND owner_;
    std::vector<int> ids_;
};

// What the system's hotkey control holds, and the other way round.
hotkeys::Hotkey HotkeyFromControl(WORD value);
WORD HotkeyToControl(hotkeys::Hotkey key);

// The system's hotkey control forgets its key as soon as a modifier alone goes down in it, so
// the Shift of Shift+Tab on the way out of the field would clear it. This makes `control` keep
// its last whole key (a key with its modifiers, or none after Backspace or Delete) and show it
// again when the field loses the keyboard; KeptHotkey reads it.
void KeepWholeHotkey(HWND control);
WORD KeptHotkey(HWND control);

} // namespace hotkeys
