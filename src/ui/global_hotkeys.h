// Keys that reach our window while any program is in front (RegisterHotKey).
#pragma once

#include "core/hotkey.h"

#include <windows.h>

#include <vector>

namespace ui {

// The hotkeys of one window, each under its own id; all are given back when the object goes.
class GlobalHotkeys {
public:
    explicit GlobalHotkeys(HWND owner) : owner_(owner) {}
    GlobalHotkeys(const GlobalHotkeys&) = delete;
    GlobalHotkeys& operator=(const GlobalHotkeys&) = delete;
    ~GlobalHotkeys() { UnregisterAll(); }

    // Takes the key for `id` (WM_HOTKEY then brings the id). False when the system refuses it,
    // which is when another program holds it already.
    bool Register(int id, core::Hotkey key);
    void UnregisterAll();

private:
    HWND owner_;
    std::vector<int> ids_;
};

// What the system's hotkey control holds, and the other way round.
core::Hotkey HotkeyFromControl(WORD value);
WORD HotkeyToControl(core::Hotkey key);

} // namespace ui
