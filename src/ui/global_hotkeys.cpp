/*
 * Turns a core::Hotkey into a system-wide hotkey of the owner window, keeping each accepted id for
 * UnregisterAll, and converts keys to and from the WORD a hotkey control holds.
 */
#include "ui/global_hotkeys.h"

#include <commctrl.h>

namespace ui {

bool GlobalHotkeys::Register(int id, core::Hotkey key) {
    if (key.empty())
        return false;
    UINT modifiers = MOD_NOREPEAT; // a held key sizes the window once, not forty times
    if (key.ctrl)
        modifiers |= MOD_CONTROL;
    if (key.alt)
        modifiers |= MOD_ALT;
    if (key.shift)
        modifiers |= MOD_SHIFT;
    if (key.win)
        modifiers |= MOD_WIN;
    if (!::RegisterHotKey(owner_, id, modifiers, key.key))
        return false;
    // Kept only on success, so UnregisterAll frees just the keys actually held.
    ids_.push_back(id);
    return true;
}

void GlobalHotkeys::UnregisterAll() {
    for (const int id : ids_)
        ::UnregisterHotKey(owner_, id);
    ids_.clear();
}

core::Hotkey HotkeyFromControl(WORD value) {
    const BYTE flags = HIBYTE(value);
    core::Hotkey key;
    key.key = LOBYTE(value);
    key.ctrl = (flags & HOTKEYF_CONTROL) != 0;
    key.alt = (flags & HOTKEYF_ALT) != 0;
    key.shift = (flags & HOTKEYF_SHIFT) != 0;
    return key;
}

WORD HotkeyToControl(core::Hotkey key) {
    BYTE flags = 0;
    if (key.ctrl)
        flags |= HOTKEYF_CONTROL;
    if (key.alt)
        flags |= HOTKEYF_ALT;
    if (key.shift)
        flags |= HOTKEYF_SHIFT;
    // Ctrl+Shift+S packs 'S' in the low byte and HOTKEYF_CONTROL|HOTKEYF_SHIFT in the high byte;
    // key.win has no control flag and is lost.
    return MAKEWORD(key.key, flags);
}

} // namespace ui
