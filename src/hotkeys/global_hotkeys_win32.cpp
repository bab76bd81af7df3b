/*
 * Takes global hotkeys for one window and gives them back, and keeps the system's hotkey control
 * from losing a finished key. Register records each id it wins in ids_, and UnregisterAll releases
 * exactly those. KeepWholeHotkey stores the control's key in a window property and subclasses the
 * control so that key presses and HKM_SETHOTKEY update the property. WholeHotkeyProc restores the
 * stored key on focus loss, and KeptHotkey reads it. HotkeyFromControl and HotkeyToControl
 * translate between Hotkey and the control's WORD: the virtual key in the low byte and the
 * HOTKEYF_ flags in the high byte.
 */
#include "hotkeys/global_hotkeys_win32.h"

#include <commctrl.h>

namespace hotkeys {

bool GlobalHotkeys::Register(int id, hotkeys::Hotkey key) {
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
    // Only a successful registration adds its id, so UnregisterAll never releases an id this
    // object did not take.
    if (!::RegisterHotKey(owner_, id, modifiers, key.key))
        return false;
    ids_.push_back(id);
    return true;
}

void GlobalHotkeys::UnregisterAll() {
    for (const int id : ids_)
        ::UnregisterHotKey(owner_, id);
    // Clearing makes a second call, or the destructor after an explicit call, release nothing
    // twice.
    ids_.clear();
}

namespace {

constexpr wchar_t kKeptProperty[] = L"PanewrightKeptHotkey";

// The value is stored plus one because GetPropW returns 0 when no property exists. A stored 1
// therefore means "kept: no key", which KeptHotkey can tell apart from "never kept".
void Keep(HWND control, WORD value) {
    ::SetPropW(control, kKeptProperty,
               reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(value) + 1)); // 0: never kept
}

// Lets the control handle the key first and then reads what it now holds. A key with a virtual key
// is kept, and Backspace or Delete keeps 0. A lone modifier (low byte 0) leaves the kept value
// untouched.
LRESULT CALLBACK WholeHotkeyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                 DWORD_PTR) noexcept {
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        const LRESULT result = ::DefSubclassProc(hwnd, message, wParam, lParam);
        const auto value = static_cast<WORD>(::SendMessageW(hwnd, HKM_GETHOTKEY, 0, 0));
        if (LOBYTE(value) != 0 || wParam == VK_BACK || wParam == VK_DELETE)
            Keep(hwnd, LOBYTE(value) != 0 ? value : 0);
        return result;
    }
    case HKM_SETHOTKEY:
        Keep(hwnd, static_cast<WORD>(wParam));
        break;
    case WM_KILLFOCUS: {
        const LRESULT result = ::DefSubclassProc(hwnd, message, wParam, lParam);
        ::DefSubclassProc(hwnd, HKM_SETHOTKEY, KeptHotkey(hwnd), 0);
        return result;
    }
    // The property and subclass are removed here because the window is being destroyed.
    case WM_NCDESTROY:
        ::RemovePropW(hwnd, kKeptProperty);
        ::RemoveWindowSubclass(hwnd, &WholeHotkeyProc, 0);
        break;
    default:
        break;
    }
    return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

} // namespace

// Seeds the property before subclassing, so a focus loss before any key press shows the initial
// key rather than none.
void KeepWholeHotkey(HWND control) {
    if (control == nullptr)
        return;
    Keep(control, static_cast<WORD>(::SendMessageW(control, HKM_GETHOTKEY, 0, 0)));
    ::SetWindowSubclass(control, &WholeHotkeyProc, 0, 0);
}

// For a control never passed to KeepWholeHotkey, there is no property, so the control's own value
// is returned.
WORD KeptHotkey(HWND control) {
    const auto kept = reinterpret_cast<ULONG_PTR>(::GetPropW(control, kKeptProperty));
    if (kept == 0)
        return static_cast<WORD>(::SendMessageW(control, HKM_GETHOTKEY, 0, 0));
    return static_cast<WORD>(kept - 1);
}

// For example, 0x0370 has flags 0x03 (HOTKEYF_SHIFT | HOTKEYF_CONTROL) and key 0x70, giving
// Ctrl+Shift with code 0x70. The control has no Win flag, so win stays false.
hotkeys::Hotkey HotkeyFromControl(WORD value) {
    const BYTE flags = HIBYTE(value);
    hotkeys::Hotkey key;
    key.key = LOBYTE(value);
    key.ctrl = (flags & HOTKEYF_CONTROL) != 0;
    key.alt = (flags & HOTKEYF_ALT) != 0;
    key.shift = (flags & HOTKEYF_SHIFT) != 0;
    return key;
}

// key.win has no HOTKEYF_ flag here and is dropped.
WORD HotkeyToControl(hotkeys::Hotkey key) {
    BYTE flags = 0;
    if (key.ctrl)
        flags |= HOTKEYF_CONTROL;
    if (key.alt)
        flags |= HOTKEYF_ALT;
    if (key.shift)
        flags |= HOTKEYF_SHIFT;
    return MAKEWORD(key.key, flags);
}

} // namespace hotkeys
