/*
 * Builds popup menus from MenuItem tables and reads or changes their items by command id. Item
 * pictures are bitmaps drawn from icons at the small-icon size of a DPI. The menu holds them:
 * RescaleMenuIcons swaps them for new ones when the DPI changes, and DestroyMenuIcons deletes
 * them, so it needs the menu still alive.
 */
#include "ui/menu.h"

#include "ui/controls.h"
#include "ui/dpi.h"
#include "win32/error.h"
#include "win32/handle.h"

namespace ui {

void ShowPicturesInCheckColumn(HMENU menu) {
    MENUINFO style{};
    style.cbSize = sizeof(style);
    style.fMask = MIM_STYLE;
    style.dwStyle = MNS_CHECKORBMP;
    ::SetMenuInfo(menu, &style);
}

win32::UniqueMenu BuildPopupMenu(std::span<const MenuItem> items, UINT dpi) {
    win32::UniqueMenu menu(::CreatePopupMenu());
    if (!menu)
        win32::ThrowLastError(L"CreatePopupMenu");
    ShowPicturesInCheckColumn(menu.get());
    const int iconSize = scaleForDpi(16, dpi);
    // Counts only inserted items, so hidden ones leave no gap in the positions.
    UINT position = 0;
    for (const MenuItem& item : items) {
        if (item.flags & kMenuHidden)
            continue;
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        if (item.flags & kMenuSeparator) {
            info.fMask = MIIM_FTYPE;
            info.fType = MFT_SEPARATOR;
        } else {
            // Caption and shortcut share one string split by a tab, which the menu draws
            // right-aligned; MenuCaption cuts at that tab.
            std::wstring text = item.caption;
            if (item.shortcut != nullptr)
                text += std::wstring(L"\t") + item.shortcut;
            info.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE;
            info.wID = item.id;
            // text lives until the insert below, which copies the string into the menu.
            info.dwTypeData = text.data();
            info.fState = ((item.flags & kMenuChecked) ? MFS_CHECKED : 0u) |
                          ((item.flags & kMenuDisabled) ? MFS_DISABLED : 0u);
            if (item.iconResource != 0) {
                // A missing icon leaves the item without a picture instead of failing the whole
                // menu.
                const win32::UniqueIcon icon = LoadIconAtSize(item.iconResource, iconSize);
                if (icon) {
                    info.fMask |= MIIM_BITMAP;
                    // The menu owns it from here until DestroyMenuIcons.
                    info.hbmpItem = BitmapFromIcon(icon.get(), iconSize).release();
                }
            }
            ::InsertMenuItemW(menu.get(), position++, TRUE, &info);
            continue;
        }
        ::InsertMenuItemW(menu.get(), position++, TRUE, &info);
    }
    return menu;
}

std::wstring ShortcutText(BYTE virtualFlags, WORD key) {
    std::wstring text;
    if (virtualFlags & FCONTROL)
        text += L"Ctrl+";
    if (virtualFlags & FALT)
        text += L"Alt+";
    if (virtualFlags & FSHIFT)
        text += L"Shift+";
    // Function keys are consecutive virtual keys, so VK_F5 - VK_F1 + 1 gives "F5"; modifiers
    // always come in the order Ctrl, Alt, Shift.
    if (key >= VK_F1 && key <= VK_F24)
        text += L"F" + std::to_wstring(key - VK_F1 + 1);
    else
        text += static_cast<wchar_t>(key); // letters and digits are their own virtual keys
    return text;
}

void SetMenuChecked(HMENU menu, UINT id, bool checked) {
    ::CheckMenuItem(menu, id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

bool IsMenuChecked(HMENU menu, UINT id) {
    return (::GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

void SetMenuEnabled(HMENU menu, UINT id, bool enabled) {
    ::EnableMenuItem(menu, id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

bool IsMenuEnabled(HMENU menu, UINT id) {
    const UINT state = ::GetMenuState(menu, id, MF_BYCOMMAND);
    // GetMenuState gives -1 for an id the menu lacks, so a missing item counts as disabled.
    return state != static_cast<UINT>(-1) && (state & (MF_GRAYED | MF_DISABLED)) == 0;
}

void SetMenuCaption(HMENU menu, UINT id, const std::wstring& caption) {
    // A copy, because dwTypeData takes a writable pointer; the new text replaces the whole
    // caption, shortcut part included.
    std::wstring text = caption;
    MENUITEMINFOW item{};
    item.cbSize = sizeof(item);
    item.fMask = MIIM_STRING;
    item.dwTypeData = text.data();
    ::SetMenuItemInfoW(menu, id, FALSE, &item);
}

bool HasMenuItem(HMENU menu, UINT id) {
    return menu != nullptr && ::GetMenuState(menu, id, MF_BYCOMMAND) != static_cast<UINT>(-1);
}

std::wstring MenuCaption(HMENU menu, UINT id) {
    wchar_t buffer[256] = {};
    ::GetMenuStringW(menu, id, buffer, static_cast<int>(std::size(buffer)), MF_BYCOMMAND);
    std::wstring text = buffer;
    // "Open\tCtrl+O" becomes "Open"; text without a tab comes back whole.
    const auto tab = text.find(L'\t');
    return tab == std::wstring::npos ? text : text.substr(0, tab);
}

void DestroyMenuIcons(HMENU menu) {
    const int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_BITMAP | MIIM_SUBMENU;
        if (!::GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info))
            continue;
        // Submenus first, so a picture anywhere in the tree is freed.
        if (info.hSubMenu != nullptr)
            DestroyMenuIcons(info.hSubMenu);
        // Same rule as RescaleMenuIcons: the system's small handle values are not ours to delete.
        if (info.hbmpItem != nullptr && reinterpret_cast<UINT_PTR>(info.hbmpItem) > 11)
            ::DeleteObject(info.hbmpItem);
    }
}

void RescaleMenuIcons(HMENU menu, UINT dpi, int (*iconOf)(UINT id)) {
    // Same size rule as BuildPopupMenu, so a rescaled picture matches a freshly built one.
    const int iconSize = scaleForDpi(16, dpi);
    const int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_BITMAP | MIIM_SUBMENU | MIIM_ID;
        if (!::GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info))
            continue;
        if (info.hSubMenu != nullptr)
            RescaleMenuIcons(info.hSubMenu, dpi, iconOf);
        // Only pictures of our own: the system's (HBMMENU_*) are 11 and below.
        if (info.hbmpItem == nullptr || reinterpret_cast<UINT_PTR>(info.hbmpItem) <= 11)
            continue;
        // An id with no known resource keeps its current picture.
        const int resource = iconOf(info.wID);
        if (resource == 0)
            continue;
        const win32::UniqueIcon icon = LoadIconAtSize(resource, iconSize);
        if (!icon)
            continue;
        win32::UniqueBitmap bitmap = BitmapFromIcon(icon.get(), iconSize);
        if (!bitmap)
            continue;
        // The item owns its picture: the old one goes once the new one is in place.
        win32::UniqueBitmap old(info.hbmpItem);
        MENUITEMINFOW update{};
        update.cbSize = sizeof(update);
        update.fMask = MIIM_BITMAP;
        update.hbmpItem = bitmap.get();
        // On success the menu holds the new bitmap and old deletes the previous one; on failure
        // the item still shows the old one, so old lets go of it and bitmap's destructor frees the
        // unused new one.
        if (::SetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &update))
            bitmap.release();
        else
            old.release();
    }
}

} // namespace ui
