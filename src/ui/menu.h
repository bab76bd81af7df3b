// Menus built from tables of items.
#pragma once

#include "win32/handle.h"

#include <windows.h>

#include <initializer_list>
#include <span>
#include <string>

namespace ui {

enum MenuItemFlags : unsigned {
    kMenuChecked = 1u << 0,
    kMenuDisabled = 1u << 1,
    kMenuHidden = 1u << 2, // never inserted: a Win32 menu has no hidden items
    kMenuSeparator = 1u << 3,
};

struct MenuItem {
    UINT id;
    const wchar_t* caption;
    const wchar_t* shortcut; // shown right-aligned; the accelerator table makes it work
    unsigned flags;
    int iconResource; // 0 for none
};

// Pictures stand where a check mark would: one column for both, so that the text and shortcut of
// items with and without a picture line up. For menus whose items never have both.
void ShowPicturesInCheckColumn(HMENU menu);

// A popup menu with the given items, pictures in the check mark's column; icons are drawn at the
// small-icon size of `dpi`. The menu owns its icon bitmaps until DestroyMenuIcons.
win32::UniqueMenu BuildPopupMenu(std::span<const MenuItem> items, UINT dpi);
inline win32::UniqueMenu BuildPopupMenu(std::initializer_list<MenuItem> items, UINT dpi) {
    return BuildPopupMenu(std::span<const MenuItem>(items.begin(), items.size()), dpi);
}

// The text a menu shows for an accelerator: "Ctrl+O", "F1", "Ctrl+Shift+S".
std::wstring ShortcutText(BYTE virtualFlags, WORD key);

void SetMenuChecked(HMENU menu, UINT id, bool checked);
bool IsMenuChecked(HMENU menu, UINT id);
void SetMenuEnabled(HMENU menu, UINT id, bool enabled);
bool IsMenuEnabled(HMENU menu, UINT id);
// Whether the menu or one of its submenus holds the item.
bool HasMenuItem(HMENU menu, UINT id);
// The item's caption without its shortcut text.
std::wstring MenuCaption(HMENU menu, UINT id);
// Gives the item another caption and keeps its picture, which ModifyMenu would drop.
void SetMenuCaption(HMENU menu, UINT id, const std::wstring& caption);

// Releases the icon bitmaps that BuildPopupMenu attached to a menu and its submenus.
void DestroyMenuIcons(HMENU menu);

// Draws the icons of `menu` and its submenus again at the small-icon size of `dpi`, after the
// window moved to a monitor of another DPI; `iconOf` names the icon resource of an item's id.
void RescaleMenuIcons(HMENU menu, UINT dpi, int (*iconOf)(UINT id));

} // namespace ui
