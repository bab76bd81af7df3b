// The main window: the window list, the four edit fields, the menus and the timers. This class
// creates the window and routes its messages; what each command does lives beside it, by
// concern (commands.cpp, main_layout.cpp, window_list.cpp, placement_commands.cpp,
// layout_commands.cpp), and each handler is glue into a subsystem.
#pragma once

#include "app/commands.h"
#include "app/hotkey_ports.h"
#include "app/rule_commands.h"
#include "layout/layout_watch_win32.h"
#include "app/main_window_ids.h"
#include "app/settings.h"
#include "app/window_rows.h"
#include "hotkeys/hotkey_commands.h"
#include "inventory/desktop.h"
#include "inventory/desktop_win32.h"
#include "inventory/geometry.h"
#include "inventory/window_events_win32.h"
#include "placement/apply.h"
#include "placement/lock.h"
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
inline constexpr UINT kTimerLockMs = 500;

class TAppForm : public ui::Window {
public:
    static constexpr int kClientWidth96 = 624;
    static constexpr int kClientHeight96 = 356;
    static constexpr wchar_t kClassName[] = L"TAppForm";

    explicit TAppForm(AppOptions options);
    ~TAppForm() override;

    // Creates the window (FormCreate runs here) and shows it centred on its work area.
    void Create();

    // Controls, for the handlers and for tests that drive them.
    HMENU MainMenu() const { return menus_.bar; }
    HMENU PopupMenu1() const { return menus_.popupMenu1.get(); }
    HMENU PopupMenu2() const { return menus_.popupMenu2.get(); }
    ui::ListView& ListView1() { return listView1_; }
    ui::SpinEdit& SpinEdit1() { return spinEdits_[0]; }
    ui::SpinEdit& SpinEdit2() { return spinEdits_[1]; }
    ui::SpinEdit& SpinEdit3() { return spinEdits_[2]; }
    ui::SpinEdit& SpinEdit4() { return spinEdits_[3]; }
    HWND Button1() const { return button1_; }
    HWND Button2() const { return button2_; }
    const ui::TrayIcon& TrayIcon1() const { return trayIcon1_; }
    // The update notice, once the check has raised one.
    const services::TNewVer* UpdateNotice() const { return updateNotice_.get(); }
    const ui::Timer& TimerStart() const { return timerStart_; }
    const ui::Timer& TimerAutoStart() const { return timerAutoStart_; }
    const ui::Timer& TimerChecker() const { return timerChecker_; }
    const ui::Timer& TimerGetProcessInfo() const { return timerGetProcessInfo_; }
    const ui::Timer& TimerAutoRefresh() const { return timerAutoRefresh_; }
    const ui::Timer& TimerLock() const { return timerLock_; }
    UINT dpi() const { return dpi_; }

    // The commands of the table in commands.cpp, and the events tests raise directly.
    // Start-up and the window (main_window.cpp).
    void TimerAutoStartTimer();
    void Exit1Click();
    void TrayIcon1Click();
    // "Minimize to System Tray", "Run Missing Application", "Resize Forcibly (Bypass
    // Limitations)", "Find Windows by Program": turns the setting over and writes the file.
    void SettingToggleClick(const ToggleSetting& setting);
    void ResettoDefaults1Click();
    // Moves every listed window that is off every screen onto the nearest monitor; a beep when
    // none is.
    void BringWindowsBackonScreen1Click();
    // Windows kept per monitor configuration and put back ("Restore Windows When Monitors
    // Change"); none before the start's first tick.
    profiles::MonitorProfiles* monitorProfiles() { return monitorProfiles_.get(); }
    // Keeps the language file the chooser picked, for the next start.
    void SetLanguageFile(const std::wstring& fileName);
    void Language1Click();
    void UpdateNotifications1Click();
    void SendFeedback1Click();
    // The update check has finished (posted by its thread).
    void CheckerDone();

    // The window list (window_list.cpp).
    void ButtonRefreshClick();
    void Refresh1Execute() { ButtonRefreshClick(); }
    void CheckBox1Click();
    void TimerGetProcessInfoTimer();
    void ListView1Click();
    void Removefromlist1Click();

    // Placing, locking and presets (placement_commands.cpp).
    void Button1Click() { ApplyDimensions(); }
    void LockDimensions1Click() { takeLock(true); }
    void LockDimensionsandPositions1Click() { takeLock(false); }
    void Unlock1Click();
    // Enables "Unlock" in both menus only when a selected row is the locked window.
    void LockedKontrolEt();
    void TimerLockTimer();
    // Opens the preset picker at the mouse cursor.
    void Button2Click();

    // Layout files and the memory slot (layout_commands.cpp).
    // Writes every listed row to `fileName` as a layout file, whole or not at all.
    void ListeyiDosyayaKaydet(const std::wstring& fileName);
    // Reads the layout file `fileName` and places each of its windows in file order.
    void DosyadanYukle(const std::wstring& fileName);
    void Savetofile1Click();
    void Loadfromfile1Click();
    void Save1Click();
    void Load1Click();
    void Clear1Click();
    void AutoLoadatStartup1Click();
    std::wstring MemoryFile() const { return dataFolder_ + L"memory.csv"; }
    // The lines of the last layout load and the watch of their started programs.
    layout::LayoutWatch& layoutWatch() { return layoutWatch_; }
    const std::wstring& DataFolder() const { return dataFolder_; }

    placement::PresetStore& Presets() { return presets_; }
    const placement::LockedWindow& LockedWindow() const { return lockedWindow_; }

    // The row every command acts on: the first selected row in list order, or -1.
    int SelectedRow() const { return listView1_.firstSelected(); }
    const WindowRows& Rows() const { return rows_; }
    std::wstring RowTitle(int row) const;
    inventory::WindowHandle RowHandle(int row) const { return rows_[row].handle; }
    inventory::Desktop& desktop() { return *desktop_; }
    // What happens to the desktop's top-level windows: the program's one set of window-event
    // hooks, there while at least one sink listens.
    inventory::WindowEventHub& windowEvents() { return windowEvents_; }
    // Global hotkeys and rules for new windows (hotkey_commands.cpp, rule_commands.cpp).
    hotkeys::HotkeyCommands& hotkeys() { return *hotkeyCommands_; }
    app::RuleCommands& rules() { return *ruleCommands_; }
    // What "Apply" and the hotkeys place with: applySettings() and "Client area".
    placement::ApplySettings fieldSettings() const;

protected:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void FormCreate();
    void FormShow();
    void TimerStartTimer();
    void TimerCheckerTimer();
    void ApplicationEvents1Minimize();
    void TimerAutoRefreshTimer() { ButtonRefreshClick(); }
    void ListView1KeyDown(WORD key);
    // Opens the list's context menu at `at` (screen coordinates).
    void ListView1MouseDown(POINT at);
    void ApplyDimensions();
    void Button1DropDownClick();
    // Whether a menu item of ours, or the command behind a shortcut, may run now: as its menu
    // item shows (a disabled item ignores its shortcut too); a command with no item always runs.
    bool CommandEnabled(UINT id) const;
    placement::ApplySettings applySettings() const;
    // The check marks and check boxes of the toggles, from the settings.
    void showToggles();
    std::wstring RunKeyPath() const;

    // main_layout.cpp
    void createControls();
    void layoutControls();
    void applyFont();
    void applyButtonIcons();
    void onDpiChanged(UINT dpi, const RECT& suggested);
    void onGetMinMaxInfo(MINMAXINFO& info) const;

    void onCommand(UINT id, UINT source, HWND control);
    LRESULT onNotify(const NMHDR& header);
    void onTimer(UINT_PTR id);
    bool onDialogKey(WPARAM key, HWND focus);
    void onContextMenu(HWND source, POINT at);
    void removeSelectedRows();
    // Reads the selected row's window into the fields when they hold another window's numbers.
    void followSelection();
    void takeLock(bool dimensionsOnly);
    void setMemoryItemsEnabled(bool enabled);
    void setAutoLoadChecked();
    void minimizeApplication();
    LRESULT ListView1CustomDrawItem(NMLVCUSTOMDRAW& draw);
    placement::GeometryText fieldsAsText() const;
    services::ProgramIdentity serviceIdentity() const;

    AppOptions options_;
    // The last window measured, with its border deltas; the handlers' waits pass it on.
    inventory::WindowGeometry CurrentGeometry;
    std::unique_ptr<inventory::Desktop> desktop_;
    inventory::Win32WindowEvents windowEvents_;
    std::unique_ptr<profiles::MonitorProfiles> monitorProfiles_; // a sink of windowEvents_
    std::unique_ptr<hotkeys::HotkeyActions> hotkeyActions_;
    std::unique_ptr<hotkeys::HotkeyCommands> hotkeyCommands_;
    std::unique_ptr<app::RuleCommands> ruleCommands_; // a sink of windowEvents_: after it
    std::wstring dataFolder_;
    SettingsFile settingsFile_;
    SettingsPresetStore presets_{settingsFile_};
    SettingsHotkeys hotkeySettings_{settingsFile_};
    placement::LockedWindow lockedWindow_;
    bool inLockTick_ = false;
    bool inApply_ = false;
    win32::UniqueFont boldFont_;
    UINT dpi_ = 96;
    bool shown_ = false;
    ui::FocusMemory focusMemory_;
    inventory::WindowHandle fieldsWindow_ = 0; // the window the fields were last read from
    bool selectionMovedPosted_ = false;
    bool changingRows_ = false; // the rows change under our hand, which follows the selection
    services::MainWindowServices services_{options_.services};
    std::unique_ptr<services::TNewVer> updateNotice_; // lives until the program ends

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
    WindowRows rows_;
    HWND labels_[4] = {};
    ui::SpinEdit spinEdits_[4];
    HWND button1_ = nullptr;
    HWND button2_ = nullptr;
    HWND statusBar1_ = nullptr;
    ui::TrayIcon trayIcon1_;
    UINT taskbarCreatedMessage_ = 0;

    ui::Timer timerStart_;
    ui::Timer timerAutoStart_;
    ui::Timer timerChecker_;
    ui::Timer timerGetProcessInfo_;
    ui::Timer timerAutoRefresh_;
    ui::Timer timerLock_;
    layout::LayoutWatch layoutWatch_{ids::TimerLayoutWatch};
};

// The program's title before the main window exists.
inline constexpr wchar_t kApplicationTitle[] = L"Panewright";
inline constexpr wchar_t kMutexName[] = L"ZELTANA_Panewright";

} // namespace app
