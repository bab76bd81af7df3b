#include "app/commands.h"

#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/resource.h"
#include "ui/menu.h"

#include <algorithm>
#include <iterator>

namespace app {

namespace {

using namespace ids;

// What each command runs. Commands of later windows and tools join this table.
constexpr Command kCommands[] = {
    // "File"
    {Loadfromfile1, [](TAppForm& f) { f.Loadfromfile1Click(); }},
    {Savetofile1, [](TAppForm& f) { f.Savetofile1Click(); }},
    {Exit1, [](TAppForm& f) { f.Exit1Click(); }},
    // "Advanced"
    {AutoLoadatStartup1, [](TAppForm& f) { f.AutoLoadatStartup1Click(); }},
    {MinimizetoSystemTray1, [](TAppForm& f) { f.MinimizetoSystemTray1Click(); }},
    {ResizeForcibly1, [](TAppForm& f) { f.ResizeForcibly1Click(); }},
    {RunMissingApplication1, [](TAppForm& f) { f.RunMissingApplication1Click(); }},
    {FindWindowsbyProgram1, [](TAppForm& f) { f.FindWindowsbyProgram1Click(); }},
    {Clear1, [](TAppForm& f) { f.Clear1Click(); }},
    {Load1, [](TAppForm& f) { f.Load1Click(); }},
    {Save1, [](TAppForm& f) { f.Save1Click(); }},
    {ResettoDefaults1, [](TAppForm& f) { f.ResettoDefaults1Click(); }},
    // The list's context menu and the drop-down of "Apply"
    {Removefromlist1, [](TAppForm& f) { f.Removefromlist1Click(); }},
    {Unlock1, [](TAppForm& f) { f.Unlock1Click(); }},
    {Unlock2, [](TAppForm& f) { f.Unlock1Click(); }},
    {LockDimensions1, [](TAppForm& f) { f.LockDimensions1Click(); }},
    {LockDimensionsandPositions1, [](TAppForm& f) { f.LockDimensionsandPositions1Click(); }},
    // F5
    {Refresh1, [](TAppForm& f) { f.Refresh1Execute(); }},
    // Buttons
    {ButtonRefresh, [](TAppForm& f) { f.ButtonRefreshClick(); }},
    {CheckBox1, [](TAppForm& f) { f.CheckBox1Click(); }},
    {Button1, [](TAppForm& f) { f.Button1Click(); }},
    {Button2, [](TAppForm& f) { f.Button2Click(); }},
};

} // namespace

std::span<const Command> Commands() {
    return kCommands;
}

const Command* FindCommand(UINT id) {
    const auto found = std::find_if(std::begin(kCommands), std::end(kCommands),
                                    [id](const Command& c) { return c.id == id; });
    return found != std::end(kCommands) ? &*found : nullptr;
}

MainMenus BuildMenus(UINT dpi) {
    using ui::kMenuChecked, ui::kMenuDisabled, ui::kMenuHidden, ui::kMenuSeparator;
    MainMenus menus;
    HMENU file = ui::BuildPopupMenu({{Loadfromfile1, L"Load from File...", L"Ctrl+O", 0, 0},
                                     {Savetofile1, L"Save to File...", L"Ctrl+S", 0, 0},
                                     {0, nullptr, nullptr, kMenuSeparator, 0},
                                     {Exit1, L"Exit", L"Ctrl+W", 0, IDI_EXIT}},
                                    dpi);
    HMENU advanced = ui::BuildPopupMenu(
        {{AutoLoadatStartup1, L"Auto-Load at Startup", nullptr, kMenuDisabled, 0},
         {MinimizetoSystemTray1, L"Minimize to System Tray", nullptr, 0, 0},
         {ResizeForcibly1, L"Resize Forcibly (Bypass Limitations)", nullptr, kMenuChecked, 0},
         {RunMissingApplication1, L"Run Missing Application", nullptr, 0, 0},
         {FindWindowsbyProgram1, L"Find Windows by Program", nullptr, kMenuChecked, 0},
         {0, nullptr, nullptr, kMenuSeparator, 0},
         {Clear1, L"Clear Memory", L"Ctrl+0", kMenuDisabled, 0},
         {Load1, L"Load from Memory", L"Ctrl+1", kMenuDisabled, 0},
         {Save1, L"Save to Memory", L"Ctrl+2", 0, 0},
         {0, nullptr, nullptr, kMenuSeparator, 0},
         {ResettoDefaults1, L"Reset to Defaults...", nullptr, 0, 0}},
        dpi);
    HMENU help = ui::BuildPopupMenu(
        {{Help2, L"Online Help", L"F1", 0, IDI_HELP},
         {0, nullptr, nullptr, kMenuSeparator, 0},
         {UpdateNotifications1, L"Update Notifications", nullptr, kMenuChecked | kMenuDisabled, 0},
         {0, nullptr, nullptr, kMenuSeparator, 0},
         {Language1, L"Language...", nullptr, kMenuHidden, IDI_FLAG},
         {SendFeedback1, L"Send Feedback...", nullptr, 0, IDI_FEEDBACK},
         {About1, L"About...", nullptr, 0, IDI_ABOUT}},
        dpi);
    // Access keys: Alt+F, Alt+A and Alt+H open the menus; the captions read as declared.
    menus.bar = ::CreateMenu();
    ::AppendMenuW(menus.bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
    ::AppendMenuW(menus.bar, MF_POPUP, reinterpret_cast<UINT_PTR>(advanced), L"&Advanced");
    ::AppendMenuW(menus.bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help), L"&Help");

    menus.popupMenu1.reset(
        ui::BuildPopupMenu({{Run1, L"Run", nullptr, 0, 0},
                            {Openfilelocation1, L"Open File Location", nullptr, 0, 0},
                            {Removefromlist1, L"Remove from List", nullptr, 0, 0},
                            {Unlock1, L"Unlock", nullptr, 0, 0},
                            {0, nullptr, nullptr, kMenuSeparator, 0},
                            {Screenshot2, L"Save Screenshot...", nullptr, 0, 0},
                            {Screenshot1, L"Save Screenshot (Client Area Only)...", nullptr, 0, 0},
                            {0, nullptr, nullptr, kMenuSeparator, 0},
                            {BlackenedBackground1, L"Blackened Background", nullptr, 0, 0},
                            {CheckResponsiveness1, L"Check Responsiveness", nullptr, 0, 0},
                            {EndTask1, L"End Task", nullptr, 0, 0}},
                           dpi));
    menus.popupMenu2.reset(ui::BuildPopupMenu(
        {{LockDimensions1, L"Lock Dimensions", nullptr, 0, 0},
         {LockDimensionsandPositions1, L"Lock Dimensions and Positions", nullptr, 0, 0},
         {Unlock2, L"Unlock", nullptr, 0, 0}},
        dpi));
    return menus;
}

HACCEL CreateAccelerators() {
    ACCEL table[] = {
        {FCONTROL | FVIRTKEY, 'O', Loadfromfile1},
        {FCONTROL | FVIRTKEY, 'S', Savetofile1},
        {FCONTROL | FVIRTKEY, 'W', Exit1},
        {FCONTROL | FVIRTKEY, '0', Clear1},
        {FCONTROL | FVIRTKEY, '1', Load1},
        {FCONTROL | FVIRTKEY, '2', Save1},
        {FVIRTKEY, VK_F1, Help2},
        {FVIRTKEY, VK_F5, Refresh1},
    };
    return ::CreateAcceleratorTableW(table, static_cast<int>(std::size(table)));
}

} // namespace app
