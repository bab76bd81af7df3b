// The main window: the window list, the four edit fields, the menus and the timers. This class
// creates the window, routes its messages and shows what the commands hold; the commands own
// their state (layout_commands.h, placement_commands.h, rule_commands.h, hotkeys/), sharing
// what the program holds in one AppContext (app_context.h).
#pragma once

#include "app/app_context.h"
#include "app/commands.h"
#include "app/hotkey_ports.h"
#include "app/layout_commands.h"
#include "app/main_window_ids.h"
#include "app/placement_commands.h"
#include "app/rule_commands.h"
#include "app/settings.h"
#include "hotkeys/hotkey_commands.h"
#include "inventory/desktop_win32.h"
#include "services/commands_win32.h"
#include "ui/controls.h"
#include "ui/tray_icon.h"
#include "ui/window.h"
#include "win32/handle.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace profiles {
class MonitorProfiles;
}

namespace app {

struct AppOptions {
    std::wstring
        exePath; // our executable: its version resource names us, its folder may hold our data
    std::vector<std::wstring> arguments; // command-line arguments after the program's name
    bool quitOnClose = true;             // end the message loop when the window is destroyed
    std::wstring runKeyPath;             // the per-user Run key; empty: the system's
    std::wstring appDataFolder;          // the application data; empty: the user's roaming one
    services::ServicePorts services;     // the maker's service: WinHTTP and the program's key
    // How the window's desktop waits; empty: with the message loop turning (UiWaits), as the
    // program always does. Tests give a wait that lasts until the state they check is there.
    std::optional<inventory::Win32Desktop::Waits> desktopWaits;
};

// Timer intervals.
inline constexpr UINT kTimerStartMs = 1;
inline constexpr UINT kTimerAutoStartMs = 1;
inline constexpr UINT kTimerCheckerMs = 1000;
inline constexpr UINT kTimerGetProcessInfoMs = 10;
inline constexpr UINT kTimerAutoRefreshMs = 1000;

// What the tests reach inside the window (tests/support/app_form.h).
class TAppFormTestView;

class TAppForm : public ui::Window, private MainView {
public:
    static constexpr int kClientWidth96 = 624;
    static constexpr int kClientHeight96 = 356;
    static constexpr wchar_t kClassName[] = L"TAppForm";

    explicit TAppForm(AppOptions options);
    ~TAppForm() override;

    // Creates the window (FormCreate runs here) and shows it centred on its work area.
    void Create();

    // The window's own commands; the table in commands.cpp runs them and those of the command
    // objects the window holds. Start-up and the window (main_window.cpp):
    void Exit1Click();
    void TrayIcon1Click();
    // "Client area" changed: the fields show the selected window's size in its new meaning.
    void ClientAreaChanged();
    // "Minimize to System Tray", "Run Missing Application", "Resize Forcibly (Bypass
    // Limitations)", "Find Windows by Program", ...: turns the setting over and writes the file;
    // whatever shows or follows the setting hears of it from the settings file.
    void SettingToggleClick(const ToggleSetting& setting);
    void ResettoDefaults1Click();
    // Moves every listed window that is off every screen onto the nearest monitor; a beep when
    // none is.
    void BringWindowsBackonScreen1Click();
    void Language1Click();
    void UpdateNotifications1Click();
    void SendFeedback1Click();

    // The window list (window_list.cpp).
    void ButtonRefreshClick();
    void CheckBox1Click();
    void ListView1Click();
    void Removefromlist1Click();

    // Opens the preset picker at the mouse cursor.
    void Button2Click();
    // Enables "Unlock" in both menus only when a selected row is the locked window.
    void LockedKontrolEt();

protected:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    friend class TAppFormTestView;

    // MainView: what the commands ask of the window, handed to them as view().
    MainView& view() { return *this; }
    HWND owner() const override { return hwnd(); }
    std::vector<int> SelectedRows() const override { return listView1_.selectedItems(); }
    placement::GeometryText FieldsText() const override;
    void RefreshList() override { ButtonRefreshClick(); }
    void ShowSelectedWindow() override { ListView1Click(); }
    void RedrawList() override;
    void Report(std::u16string_view line, ReportKind kind) override;

    void FormCreate();
    void FormShow();
    void TimerStartTimer();
    void TimerAutoStartTimer();
    void TimerCheckerTimer();
    // The update check has finished (posted by its thread).
    void CheckerDone();
    // Keeps the language file the chooser picked, for the next start.
    void SetLanguageFile(const std::wstring& fileName);
    void ApplicationEvents1Minimize();
    void TimerGetProcessInfoTimer();
    void ListView1KeyDown(WORD key);
    // Opens the list's context menu at `at` (screen coordinates).
    void ListView1MouseDown(POINT at);
    void Button1DropDownClick();
    // Whether a menu item of ours, or the command behind a shortcut, may run now: as its menu
    // item shows (a disabled item ignores its shortcut too); a command with no item always runs.
    bool CommandEnabled(UINT id) const;
    // The check marks and check boxes of the toggles, from the settings.
    void showToggles();
    // The memory slot's items: enabled while there is a memory, the logon start's check mark.
    void showMemorySlot(const MemorySlot& slot);
    // Windows moved back onto a screen; none before the start's first tick.
    int rescueWindows();

    // main_layout.cpp
    void createControls();
    void layoutControls();
    void applyFont();
    void applyButtonIcons();
    void onDpiChanged(UINT dpi, const RECT& suggested);
    void onGetMinMaxInfo(MINMAXINFO& info) const;

    void onCommand(UINT id, UINT source, HWND control);
    LRESULT onNotify(const NMHDR& header);
    bool onDialogKey(WPARAM key, HWND focus);
    void onContextMenu(HWND source, POINT at);
    void removeSelectedRows();
    // Reads the selected row's window into the fields when they hold another window's numbers.
    void followSelection();
    void minimizeApplication();
    LRESULT ListView1CustomDrawItem(NMLVCUSTOMDRAW& draw);
    services::ProgramIdentity serviceIdentity() const;

    AppOptions options_;
    // First made, last gone: every command below keeps a reference to it.
    AppContext app_;
    PlacementCommands placement_{app_, view(), ids::TimerLock};
    std::unique_ptr<LayoutCommands> layout_;
    // Windows kept per monitor configuration and put back ("Restore Windows When Monitors
    // Change"): a sink of the window events, made at the start's first tick.
    std::unique_ptr<profiles::MonitorProfiles> monitorProfiles_;
    SettingsFile::Subscription restoreSwitch_;
    SettingsHotkeys hotkeySettings_{app_.settings};
    std::unique_ptr<AppHotkeyActions> hotkeyActions_;
    std::unique_ptr<hotkeys::HotkeyCommands> hotkeyCommands_;
    std::unique_ptr<RuleCommands> ruleCommands_;          // a sink of the window events
    std::vector<SettingsFile::Subscription> toggleViews_; // the check marks follow the settings
    SettingsFile::Subscription clientAreaView_;           // the fields follow "Client area"
    win32::UniqueFont boldFont_;
    UINT dpi_ = 96;
    bool shown_ = false;
    ui::FocusMemory focusMemory_;
    inventory::WindowHandle fieldsWindow_ = 0; // the window the fields were last read from
    bool selectionMovedPosted_ = false;
    bool changingRows_ = false; // the rows change under our hand, which follows the selection
    services::MainWindowServices services_{options_.services};
    std::unique_ptr<services::TNewVer> updateNotice_; // lives until the program ends
    // "Update Notifications": on until the check's answer says otherwise.
    bool updateNotifications_ = true;

    MainMenus menus_;
    win32::UniqueAccel accelerators_;
    win32::UniqueFont font_;
    HICON appIconSmall_ = nullptr; // shared: never destroyed
    win32::UniqueIcon refreshIcon_;
    win32::UniqueIcon applyIcon_;
    win32::UniqueIcon presetIcon_;
    win32::UniqueImageList imageList16Temp_; // the list view shares it: this is its one owner

    HWND buttonRefresh_ = nullptr;
    HWND checkBox1_ = nullptr;
    HWND checkBoxClientArea_ = nullptr;
    ui::ListView listView1_;
    HWND labels_[4] = {};
    ui::SpinEdit spinEdits_[4];
    HWND button1_ = nullptr;
    HWND button2_ = nullptr;
    HWND statusBar1_ = nullptr;
    ui::TrayIcon trayIcon1_;
    // The icon is there only for a notification: the window is minimised to the taskbar.
    bool trayIconForNotice_ = false;
    UINT taskbarCreatedMessage_ = 0;

    ui::Timer timerStart_;
    ui::Timer timerAutoStart_;
    ui::Timer timerChecker_;
    ui::Timer timerGetProcessInfo_;
    ui::Timer timerAutoRefresh_;
};

// The program's title before the main window exists.
inline constexpr wchar_t kApplicationTitle[] = L"Panewright";
inline constexpr wchar_t kMutexName[] = L"ZELTANA_Panewright";

} // namespace app
