// The main window's commands: one table of what each menu item, shortcut and button runs and
// when it may run, and the menus and shortcuts that send them.
#pragma once

#include "win32/handle.h"

#include <windows.h>

namespace app {

class TAppForm;

struct Command {
    UINT id;
    void (*run)(TAppForm& form);
    // Whether it may run now. Empty: as its menu item shows (a disabled item ignores its
    // shortcut too); a command with no menu item always runs.
    bool (*enabled)(const TAppForm& form) = nullptr;
};

// The command behind a menu item, shortcut or button; a button's runs on its click only.
const Command* FindCommand(UINT id);

struct MainMenus {
    HMENU bar = nullptr; // owned by the window once attached
    win32::UniqueMenu popupMenu1;
    win32::UniqueMenu popupMenu2;
};
// The menu bar, the list's context menu and the drop-down of "Apply", icons at `dpi`.
MainMenus BuildMenus(UINT dpi);
HACCEL CreateAccelerators();

} // namespace app
