// The main window's commands, in one table: where each one stands in the menus, its caption,
// shortcut and picture, what it runs and when it may run. The menus and the shortcuts are
// built from the table, so a new command is one row.
#pragma once

#include "app/settings_model.h"
#include "win32/handle.h"

#include <windows.h>

#include <vector>

namespace hotkeys {
class HotkeyCommands;
}

namespace app {

class TAppForm;
class MainView;
struct AppContext;
class LayoutCommands;
class PlacementCommands;
class RuleCommands;

// What a command runs on: the window, what the program shares, and the command objects.
struct CommandTargets {
    TAppForm& window;
    MainView& view;
    AppContext& app;
    LayoutCommands& layout;
    PlacementCommands& placement;
    hotkeys::HotkeyCommands& hotkeys;
    RuleCommands& rules;
};

// Where a command is offered.
enum class Place { File, Advanced, Help, ListMenu, ApplyMenu, Nowhere };

struct Command {
    UINT id; // 0: a separator in its menu
    Place place;
    const wchar_t* caption;
    BYTE keyFlags;      // FCONTROL, FSHIFT, FALT for the shortcut; FVIRTKEY is added
    WORD key;           // the shortcut's virtual key; 0 for none
    unsigned menuFlags; // ui::kMenuChecked, kMenuDisabled, kMenuHidden at start
    int icon;           // 0 for none
    // Runs while its menu item is enabled (a disabled item ignores its shortcut too); a command
    // with no menu item always runs, a button's on its click only.
    void (*run)(CommandTargets& to);
    // The on/off setting the item's check mark shows and its click turns over; null for none.
    const ToggleSetting* toggle = nullptr;
};

// The command behind a menu item, shortcut or button.
const Command* FindCommand(UINT id);

struct MainMenus {
    HMENU bar = nullptr; // owned by the window once attached
    win32::UniqueMenu popupMenu1;
    win32::UniqueMenu popupMenu2;
};
// The menu bar, the list's context menu and the drop-down of "Apply", pictures at `dpi`.
MainMenus BuildMenus(UINT dpi);
win32::UniqueAccel CreateAccelerators();
// The settings that the toggles' items and check boxes show.
std::vector<const ToggleSetting*> MenuToggles();
// Sets the check mark of every toggle's menu item to the setting's value in `settings`.
void ShowToggles(HMENU bar, const core::IniStore& settings);
// The same for every toggle's check box among `window`'s controls.
void ShowToggleBoxes(HWND window, const core::IniStore& settings);

} // namespace app
