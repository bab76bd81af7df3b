/*
 * Holds the main window's commands as one constexpr table and derives everything from it. From the
 * table come the menu bar and the two context menus, the accelerator table, lookup by id for
 * dispatch, and the checks of toggle items and check boxes. Each row's handler reaches the window,
 * the view and the command groups through CommandTargets. Row order within a place is menu order,
 * so moving a row moves its menu item.
 */
#include "app/commands.h"

#include "app/app_context.h"
#include "app/layout_commands.h"
#include "app/main_window.h"
#include "app/placement_commands.h"
#include "app/rule_commands.h"
#include "hotkeys/hotkey_commands.h"
#include "app/main_window_ids.h"
#include "app/resource.h"
#include "about/about_box.h"
#include "app/version_info.h"
#include "win32/module.h"
#include "tools/commands_win32.h"
#include "tools/shell_win32.h"
#include "win32/text.h"
#include "ui/menu.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <vector>

namespace app {

namespace {

using namespace ids;

// The selected rows, in list order, as the window tools take them.
std::vector<tools::Row> SelectedToolRows(CommandTargets& t) {
    // Indexes from SelectedRows go straight into app.rows, so the view's selection must match the
    // current rows. Each tool row takes the window handle, title and file name.
    std::vector<tools::Row> rows;
    for (int i : t.view.SelectedRows())
        rows.push_back({t.app.rows[i].handle, t.app.rows[i].title, t.app.rows[i].filename});
    return rows;
}

// Builds a shell and a tool context for each run, both tied to the owner window so a tool's
// dialogs stand over it. Both live only for the call.
void RunTool(CommandTargets& t, void (*command)(tools::ToolContext&, std::span<const tools::Row>)) {
    tools::Win32Shell shell(t.view.owner());
    tools::Win32ToolContext context(t.view.owner(), *t.app.desktop, shell);
    command(context, SelectedToolRows(t));
}

// A menu item that shows a toggle of the settings and turns it over.
template <const ToggleSetting& kSetting>
constexpr Command ToggleRow(UINT id, Place place, const wchar_t* caption) {
    // The setting comes in as a template argument, so the lambda needs no capture. The same
    // address is stored as the row's toggle for MenuToggles, ShowToggles and ShowToggleBoxes.
    return {
        id,       place, caption, 0,
        0,        0,     0,       [](CommandTargets& t) { t.window.SettingToggleClick(kSetting); },
        &kSetting};
}

// Every command, in menu order within its place; rows with id 0 are separators.
constexpr UINT kSep = 0;
// Only FCONTROL is set here. CreateAccelerators adds FVIRTKEY to every row, so 'O' and '0' name
// the O and 0 keys as virtual-key codes.
constexpr BYTE kCtrl = FCONTROL;
// Separator rows have id 0 and no handler, and FindCommand skips them. Rows in Place::Nowhere
// serve keys and buttons only and never appear in a menu. ClientArea backs two rows: an item of
// the Apply drop-down and a check box.
constexpr Command kCommands[] = {
    // "File"
    {Loadfromfile1, Place::File, L"Load from File...", kCtrl, 'O', 0, 0,
     [](CommandTargets& t) { t.layout.Loadfromfile1Click(); }},
    {Savetofile1, Place::File, L"Save to File...", kCtrl, 'S', 0, 0,
     [](CommandTargets& t) { t.layout.Savetofile1Click(); }},
    {kSep, Place::File, nullptr, 0, 0, 0, 0, nullptr},
    {Exit1, Place::File, L"Exit", kCtrl, 'W', 0, IDI_EXIT,
     [](CommandTargets& t) { t.window.Exit1Click(); }},
    // "Advanced"
    {AutoLoadatStartup1, Place::Advanced, L"Auto-Load at Startup", 0, 0, ui::kMenuDisabled, 0,
     [](CommandTargets& t) { t.layout.AutoLoadatStartup1Click(); }},
    ToggleRow<setting::MinimizeToSystemTray>(MinimizetoSystemTray1, Place::Advanced,
                                             L"Minimize to System Tray"),
    ToggleRow<setting::ResizeForcibly>(ResizeForcibly1, Place::Advanced,
                                       L"Resize Forcibly (Bypass Limitations)"),
    ToggleRow<setting::RunMissingApplication>(RunMissingApplication1, Place::Advanced,
                                              L"Run Missing Application"),
    ToggleRow<setting::FindByProgram>(FindWindowsbyProgram1, Place::Advanced,
                                      L"Find Windows by Program"),
    ToggleRow<setting::RestoreWindowsWhenMonitorsChange>(RestoreWindowsWhenMonitorsChange1,
                                                         Place::Advanced,
                                                         L"Restore Windows When Monitors Change"),
    {BringWindowsBackonScreen1, Place::Advanced, L"Bring Windows Back on Screen", 0, 0, 0, 0,
     [](CommandTargets& t) { t.window.BringWindowsBackonScreen1Click(); }},
    {UndoLastMove1, Place::Advanced, L"Undo Last Move", kCtrl, 'Z', 0, 0,
     [](CommandTargets& t) { t.placement.UndoLastMove1Click(ReportKind::Action); }},
    {kSep, Place::Advanced, nullptr, 0, 0, 0, 0, nullptr},
    {Clear1, Place::Advanced, L"Clear Memory", kCtrl, '0', ui::kMenuDisabled, 0,
     [](CommandTargets& t) { t.layout.Clear1Click(); }},
    {Load1, Place::Advanced, L"Load from Memory", kCtrl, '1', ui::kMenuDisabled, 0,
     [](CommandTargets& t) { t.layout.Load1Click(); }},
    {Save1, Place::Advanced, L"Save to Memory", kCtrl, '2', 0, 0,
     [](CommandTargets& t) { t.layout.Save1Click(); }},
    {kSep, Place::Advanced, nullptr, 0, 0, 0, 0, nullptr},
    {Hotkeys1, Place::Advanced, L"Hotkeys...", 0, 0, 0, 0,
     [](CommandTargets& t) { t.hotkeys.Hotkeys1Click(); }},
    {EditRules1, Place::Advanced, L"Edit Rules...", 0, 0, 0, 0,
     [](CommandTargets& t) { t.rules.EditRules1Click(); }},
    ToggleRow<setting::ApplyRulesToNewWindows>(ApplyRulestoNewWindows1, Place::Advanced,
                                               L"Apply Rules to New Windows"),
    {kSep, Place::Advanced, nullptr, 0, 0, 0, 0, nullptr},
    {ResettoDefaults1, Place::Advanced, L"Reset to Defaults...", 0, 0, 0, 0,
     [](CommandTargets& t) { t.window.ResettoDefaults1Click(); }},
    // "Help"
    {Help2, Place::Help, L"Online Help", 0, VK_F1, 0, IDI_HELP,
     [](CommandTargets& t) {
         // Unlike RunTool, this context also carries the product name from the version resource
         // and passes no rows.
         tools::Win32Shell shell(t.view.owner());
         tools::Win32ToolContext context(t.view.owner(), *t.app.desktop, shell,
                                         win32::U16(Identity().ProductName));
         tools::Help2Click(context);
     }},
    {kSep, Place::Help, nullptr, 0, 0, 0, 0, nullptr},
    {UpdateNotifications1, Place::Help, L"Update Notifications", 0, 0,
     ui::kMenuChecked | ui::kMenuDisabled, 0,
     [](CommandTargets& t) { t.window.UpdateNotifications1Click(); }},
    {kSep, Place::Help, nullptr, 0, 0, 0, 0, nullptr},
    {Language1, Place::Help, L"Language...", 0, 0, ui::kMenuHidden, IDI_FLAG,
     [](CommandTargets& t) { t.window.Language1Click(); }},
    {SendFeedback1, Place::Help, L"Send Feedback...", 0, 0, 0, IDI_FEEDBACK,
     [](CommandTargets& t) { t.window.SendFeedback1Click(); }},
    {About1, Place::Help, L"About...", 0, 0, 0, IDI_ABOUT,
     [](CommandTargets& t) {
         // Hands over the name and version from the version resource. It also passes the running
         // module's folder, from which the box reads its licence file.
         about::ShowAboutBox(t.view.owner(), {Identity().ProductName, Identity().VersionText,
                                              win32::FolderOf(win32::ModulePath())});
     }},
    // The list's context menu
    {Run1, Place::ListMenu, L"Run", 0, 0, 0, 0,
     [](CommandTargets& t) { RunTool(t, tools::Run1Click); }},
    {Openfilelocation1, Place::ListMenu, L"Open File Location", 0, 0, 0, 0,
     [](CommandTargets& t) { RunTool(t, tools::Openfilelocation1Click); }},
    {Removefromlist1, Place::ListMenu, L"Remove from List", 0, 0, 0, 0,
     [](CommandTargets& t) { t.window.Removefromlist1Click(); }},
    {Unlock1, Place::ListMenu, L"Unlock", 0, 0, 0, 0,
     [](CommandTargets& t) { t.placement.Unlock1Click(); }},
    {kSep, Place::ListMenu, nullptr, 0, 0, 0, 0, nullptr},
    {Screenshot2, Place::ListMenu, L"Save Screenshot...", 0, 0, 0, 0,
     [](CommandTargets& t) { RunTool(t, tools::Screenshot2Click); }},
    {Screenshot1, Place::ListMenu, L"Save Screenshot (Client Area Only)...", 0, 0, 0, 0,
     [](CommandTargets& t) { RunTool(t, tools::Screenshot1Click); }},
    {kSep, Place::ListMenu, nullptr, 0, 0, 0, 0, nullptr},
    {BlackenedBackground1, Place::ListMenu, L"Blackened Background", 0, 0, 0, 0,
     [](CommandTargets& t) { RunTool(t, tools::BlackenedBackground1Click); }},
    {CheckResponsiveness1, Place::ListMenu, L"Check Responsiveness", 0, 0, 0, 0,
     [](CommandTargets& t) { RunTool(t, tools::CheckResponsiveness1Click); }},
    {EndTask1, Place::ListMenu, L"End Task", 0, 0, 0, 0,
     [](CommandTargets& t) { RunTool(t, tools::EndTask1Click); }},
    // The drop-down of "Apply"
    {LockDimensions1, Place::ApplyMenu, L"Lock Dimensions", 0, 0, 0, 0,
     [](CommandTargets& t) { t.placement.TakeLock(true); }},
    {LockDimensionsandPositions1, Place::ApplyMenu, L"Lock Dimensions and Positions", 0, 0, 0, 0,
     [](CommandTargets& t) { t.placement.TakeLock(false); }},
    {Unlock2, Place::ApplyMenu, L"Unlock", 0, 0, 0, 0,
     [](CommandTargets& t) { t.placement.Unlock1Click(); }},
    {kSep, Place::ApplyMenu, nullptr, 0, 0, 0, 0, nullptr},
    ToggleRow<setting::ClientArea>(ClientArea1, Place::ApplyMenu, L"Client area"),
    // F5, and the buttons
    {Refresh1, Place::Nowhere, nullptr, 0, VK_F5, 0, 0,
     [](CommandTargets& t) { t.window.ButtonRefreshClick(); }},
    {ButtonRefresh, Place::Nowhere, nullptr, 0, 0, 0, 0,
     [](CommandTargets& t) { t.window.ButtonRefreshClick(); }},
    {CheckBox1, Place::Nowhere, nullptr, 0, 0, 0, 0,
     [](CommandTargets& t) { t.window.CheckBox1Click(); }},
    ToggleRow<setting::ClientArea>(CheckBoxClientArea, Place::Nowhere, nullptr),
    {Button1, Place::Nowhere, nullptr, 0, 0, 0, 0,
     [](CommandTargets& t) { t.placement.ApplyDimensions(); }},
    {Button2, Place::Nowhere, nullptr, 0, 0, 0, 0,
     [](CommandTargets& t) { t.window.Button2Click(); }},
};

// The menu of one place, built from its rows.
win32::UniqueMenu BuildPlace(Place place, UINT dpi) {
    // Reserved to the table's size so push_back never reallocates. The items keep c_str() pointers
    // into these strings, and a reallocation could move the characters of short strings.
    std::vector<std::wstring> shortcuts;
    shortcuts.reserve(std::size(kCommands));
    std::vector<ui::MenuItem> items;
    for (const Command& c : kCommands) {
        if (c.place != place)
            continue;
        // A separator carries no id, caption, shortcut or icon.
        if (c.id == kSep) {
            items.push_back({0, nullptr, nullptr, ui::kMenuSeparator, 0});
            continue;
        }
        const wchar_t* shortcut = nullptr;
        // Only rows with a key show shortcut text, made from the same flags and key the
        // accelerator table uses, so menu and key agree.
        if (c.key != 0) {
            shortcuts.push_back(ui::ShortcutText(c.keyFlags, c.key));
            shortcut = shortcuts.back().c_str();
        }
        items.push_back({c.id, c.caption, shortcut, c.menuFlags, c.icon});
    }
    // The shortcut strings are still alive here, because BuildPopupMenu reads them while this
    // function's locals exist.
    return ui::BuildPopupMenu(items, dpi);
}

} // namespace

// Matches on both id and handler, so separator rows never match. The first matching row wins. The
// result points into the static table, and it is null for an id with no command.
const Command* FindCommand(UINT id) {
    const auto found = std::find_if(std::begin(kCommands), std::end(kCommands),
                                    [id](const Command& c) { return c.id == id && c.run; });
    return found != std::end(kCommands) ? &*found : nullptr;
}

// Built for one dpi on each call. The three submenus are released to the bar, which then owns
// them. The two context menus come back owned by MainMenus.
MainMenus BuildMenus(UINT dpi) {
    MainMenus menus;
    // Access keys: Alt+F, Alt+A and Alt+H open the menus; the captions read as declared.
    menus.bar = ::CreateMenu();
    // The bar owns its menus once they are appended.
    ::AppendMenuW(menus.bar, MF_POPUP,
                  reinterpret_cast<UINT_PTR>(BuildPlace(Place::File, dpi).release()), L"&File");
    ::AppendMenuW(menus.bar, MF_POPUP,
                  reinterpret_cast<UINT_PTR>(BuildPlace(Place::Advanced, dpi).release()),
                  L"&Advanced");
    ::AppendMenuW(menus.bar, MF_POPUP,
                  reinterpret_cast<UINT_PTR>(BuildPlace(Place::Help, dpi).release()), L"&Help");
    // Not attached to the bar: the list's menu and the Apply drop-down are shown on demand.
    menus.popupMenu1 = BuildPlace(Place::ListMenu, dpi);
    menus.popupMenu2 = BuildPlace(Place::ApplyMenu, dpi);
    return menus;
}

// Has one entry per row with a key, including rows outside any menu, such as F5 for Refresh1. Each
// entry carries the row's id, so a key reaches FindCommand the same way a click does.
win32::UniqueAccel CreateAccelerators() {
    std::vector<ACCEL> table;
    for (const Command& c : kCommands)
        if (c.key != 0)
            table.push_back(
                {static_cast<BYTE>(c.keyFlags | FVIRTKEY), c.key, static_cast<WORD>(c.id)});
    return win32::UniqueAccel(
        ::CreateAcceleratorTableW(table.data(), static_cast<int>(table.size())));
}

// Lists each setting once even when several rows share it, as ClientArea does, in order of first
// appearance.
std::vector<const ToggleSetting*> MenuToggles() {
    std::vector<const ToggleSetting*> toggles;
    for (const Command& c : kCommands)
        if (c.toggle && std::find(toggles.begin(), toggles.end(), c.toggle) == toggles.end())
            toggles.push_back(c.toggle);
    return toggles;
}

// Sets the check of every toggle row from the stored setting, looking the item up by command id in
// the given menu.
void ShowToggles(HMENU bar, const core::IniStore& settings) {
    for (const Command& c : kCommands)
        if (c.toggle)
            ui::SetMenuChecked(bar, c.id, ReadSetting(settings, *c.toggle));
}

// The check boxes share ids with their table rows. GetDlgItem finds only those that exist as child
// windows, such as CheckBoxClientArea, and menu-only ids return null and are passed over.
void ShowToggleBoxes(HWND window, const core::IniStore& settings) {
    for (const Command& c : kCommands)
        if (c.toggle)
            if (HWND box = ::GetDlgItem(window, static_cast<int>(c.id)))
                ::SendMessageW(box, BM_SETCHECK,
                               ReadSetting(settings, *c.toggle) ? BST_CHECKED : BST_UNCHECKED, 0);
}

} // namespace app
