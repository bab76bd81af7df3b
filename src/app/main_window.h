// The main window: the window list, the four edit fields, the menus and the timers. Its
// handlers are glue: each reads its controls, calls into a subsystem and writes the result back.
#pragma once

#include "inventory/desktop.h"
#include "inventory/geometry.h"
#include "app/settings.h"
#include "placement/lock.h"
#include "ui/controls.h"
#include "ui/tray_icon.h"
#include "ui/window.h"
#include "win32/handle.h"

#include <memory>
#include <string>
#include <vector>

namespace app {

struct AppOptions {
    std::wstring
        exePath; // our executable: its version resource names us, its folder may hold our data
    std::vector<std::wstring> arguments; // command-line arguments after the program's name
    bool quitOnClose = true;             // end the message loop when the window is destroyed
    std::wstring runKeyPath;             // the per-user Run key; empty: the system's
};

// Columns of ListView1; sub-item n is column n.
enum Column : int { kTitle = 0, kFilename, kLeft, kTop, kWidth, kHeight, kHandle };

class TAppForm : public ui::Window {
public:
    static constexpr int kClientWidth96 = 624;
    static constexpr int kClientHeight96 = 356;
    static constexpr wchar_t kClassName[] = L"TAppForm";

    explicit TAppForm(AppOptions options);
    ~TAppForm() override;

    // Creates the window (FormCreate runs here) and shows it centred on the screen.
    void Create();
    HACCEL accelerators() const { return accelerators_.get(); }

    // Controls, for the handlers and for tests that drive them.
    HMENU MainMenu() const { return mainMenu_; }
    HMENU PopupMenu1() const { return popupMenu1_.get(); }
    HMENU PopupMenu2() const { return popupMenu2_.get(); }
    ui::ListView& ListView1() { return listView1_; }
    ui::SpinEdit& SpinEdit1() { return spinEdits_[0]; }
    ui::SpinEdit& SpinEdit2() { return spinEdits_[1]; }
    ui::SpinEdit& SpinEdit3() { return spinEdits_[2]; }
    ui::SpinEdit& SpinEdit4() { return spinEdits_[3]; }
    HWND Button1() const { return button1_; }
    HWND Button2() const { return button2_; }
    HWND ButtonRefresh() const { return buttonRefresh_; }
    HWND CheckBox1() const { return checkBox1_; }
    const ui::TrayIcon& TrayIcon1() const { return trayIcon1_; }
    const ui::Timer& TimerStart() const { return timerStart_; }
    const ui::Timer& TimerAutoStart() const { return timerAutoStart_; }
    const ui::Timer& TimerChecker() const { return timerChecker_; }
    const ui::Timer& TimerGetProcessInfo() const { return timerGetProcessInfo_; }
    const ui::Timer& TimerAutoRefresh() const { return timerAutoRefresh_; }
    const ui::Timer& TimerLock() const { return timerLock_; }
    UINT dpi() const { return dpi_; }

    // Handlers.
    void FormCreate();
    void FormShow();
    void TimerStartTimer();
    void TimerAutoStartTimer();
    void TimerCheckerTimer();
    void Exit1Click();
    void ApplicationEvents1Minimize();
    void TrayIcon1Click();
    void MinimizetoSystemTray1Click();
    void ButtonRefreshClick();
    void Refresh1Execute() { ButtonRefreshClick(); }
    void CheckBox1Click();
    void TimerAutoRefreshTimer() { ButtonRefreshClick(); }
    void TimerGetProcessInfoTimer();
    void ListView1Click();
    void ListView1KeyDown(WORD key);
    void ListView1MouseDown();
    void Removefromlist1Click();
    void SetLanguageFile(const std::wstring&) {}
    void RunMissingApplication1Click();
    void ResizeForcibly1Click();
    void ResettoDefaults1Click();
    void Button1Click() { ApplyDimensions(); }
    void ApplyDimensions();
    void SimdiResizeEt(inventory::WindowHandle handle, const std::wstring& title,
                       const std::wstring& exe, const placement::GeometryText& geometry,
                       bool noMove);
    void LockDimensions1Click() { takeLock(true); }
    void LockDimensionsandPositions1Click() { takeLock(false); }
    void Unlock1Click();
    void LockedKontrolEt();
    void TimerLockTimer();
    void Button1DropDownClick();
    void Button2Click();
    void ListeyiDosyayaKaydet(const std::wstring& fileName);
    void DosyadanYukle(const std::wstring& fileName);
    void Savetofile1Click();
    void Loadfromfile1Click();
    void Save1Click();
    void Load1Click();
    void Clear1Click();
    void AutoLoadatStartup1Click();
    std::wstring MemoryFile() const { return dataFolder_ + L"memory.csv"; }
    std::wstring RunKeyPath() const;

    const std::wstring& DataFolder() const { return dataFolder_; }
    SettingsFile& Settings() { return settingsFile_; }
    const placement::LockedWindow& LockedWindow() const { return lockedWindow_; }
    placement::ApplySettings applySettings() const;

    // Finds the window by handle, else by title, and measures it into CurrentGeometry.
    bool PozisyonHesaplaV2(inventory::WindowHandle handle, const std::wstring& title);
    inventory::WindowGeometry CurrentGeometry;

    // The row every command acts on: the first selected row in list order, or -1.
    int SelectedRow() const { return listView1_.firstSelected(); }
    std::wstring RowTitle(int row) const { return listView1_.itemText(row, kTitle); }
    // The Handle cell; 0 when it is not a number.
    inventory::WindowHandle RowHandle(int row) const;
    inventory::Desktop& desktop() { return *desktop_; }

protected:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void createControls();
    void createMenus();
    void createAccelerators();
    void layoutControls();
    void applyFont();
    void onCommand(UINT id, UINT source, HWND control);
    LRESULT onNotify(const NMHDR& header);
    void onTimer(UINT_PTR id);
    void onDpiChanged(UINT dpi, const RECT& suggested);
    void removeSelectedRows();
    void toggleSetting(UINT id, std::u16string_view key);
    void takeLock(bool dimensionsOnly);
    void setMemoryItemsEnabled(bool enabled);
    void minimizeApplication();
    LRESULT ListView1CustomDrawItem(NMLVCUSTOMDRAW& draw);
    void writeGeometryCells(int row, const inventory::WindowGeometry& geometry);
    bool commandEnabled(UINT id) const;

    AppOptions options_;
    std::unique_ptr<inventory::Desktop> desktop_;
    std::wstring dataFolder_;
    SettingsFile settingsFile_;
    placement::LockedWindow lockedWindow_;
    bool inLockTick_ = false;
    win32::UniqueFont boldFont_;
    UINT dpi_ = 96;
    bool shown_ = false;

    HMENU mainMenu_ = nullptr; // owned by the window once attached
    win32::UniqueMenu popupMenu1_;
    win32::UniqueMenu popupMenu2_;
    win32::UniqueAccel accelerators_;
    win32::UniqueFont font_;
    HICON appIconSmall_ = nullptr; // shared: never destroyed
    win32::UniqueIcon refreshIcon_;
    win32::UniqueIcon applyIcon_;
    win32::UniqueIcon presetIcon_;
    win32::UniqueImageList imageList16Temp_;

    HWND buttonRefresh_ = nullptr;
    HWND checkBox1_ = nullptr;
    ui::ListView listView1_;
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
};

// The program's title before the main window exists.
inline constexpr wchar_t kApplicationTitle[] = L"Panewright";
inline constexpr wchar_t kMutexName[] = L"ZELTANA_Panewright";

} // namespace app
