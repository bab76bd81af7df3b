#include "app/main_window.h"

#include "app/layout_settings.h"
#include "app/main_window_ids.h"
#include "app/resource.h"
#include "app/ui_waits.h"
#include "profiles/monitor_profiles_win32.h"
#include "app/version_info.h"
#include "i18n/language_files.h"
#include "i18n/language_win32.h"
#include "i18n/translate.h"
#include "i18n/translation_form.h"
#include "inventory/desktop_win32.h"
#include "layout/run_key_win32.h"
#include "ui/dpi.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "ui/message_loop.h"
#include "win32/file.h"
#include "win32/module.h"
#include "win32/text.h"

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>

namespace app {

namespace {

constexpr UINT kTrayMessage = WM_APP + 1;
constexpr UINT kTrayId = 1;

} // namespace

TAppForm::TAppForm(AppOptions options)
    : options_(std::move(options)),
      timerStart_(ids::TimerStart, kTimerStartMs, [this] { TimerStartTimer(); }),
      timerAutoStart_(ids::TimerAutoStart, kTimerAutoStartMs, [this] { TimerAutoStartTimer(); }),
      timerChecker_(ids::TimerChecker, kTimerCheckerMs, [this] { TimerCheckerTimer(); }),
      timerGetProcessInfo_(ids::TimerGetProcessInfo, kTimerGetProcessInfoMs,
                           [this] { TimerGetProcessInfoTimer(); }),
      timerAutoRefresh_(ids::TimerAutoRefresh, kTimerAutoRefreshMs,
                        [this] { ButtonRefreshClick(); }) {
    app_.exePath = options_.exePath;
}

TAppForm::~TAppForm() {
    // The window's last messages (WM_DESTROY frees the menus' pictures) find us whole.
    destroyWindow();
}

void TAppForm::Create() {
    // The class outlives this window, so its icons are the shared ones that are never freed.
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    const auto sharedIcon = [instance](int metric) {
        const int size = ::GetSystemMetrics(metric);
        return static_cast<HICON>(
            ::LoadImageW(instance, MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON, size, size, LR_SHARED));
    };
    appIconSmall_ = sharedIcon(SM_CXSMICON);
    registerClass(kClassName, sharedIcon(SM_CXICON), appIconSmall_);
    create(kClassName, kApplicationTitle, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, CW_USEDEFAULT,
           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr);
    // Centred on the work area of the monitor the window was created on, at its DPI.
    dpi_ = ui::dpiOf(hwnd());
    const SIZE size =
        ui::FrameSizeForClient(kClientWidth96, kClientHeight96, dpi_, WS_OVERLAPPEDWINDOW, 0, true);
    const POINT corner = ui::CentredIn(ui::WorkAreaOf(hwnd()), size);
    ::SetWindowPos(hwnd(), nullptr, corner.x, corner.y, size.cx, size.cy,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    FormCreate();
    ::ShowWindow(hwnd(), SW_SHOW);
    ::UpdateWindow(hwnd());
    ::SetFocus(listView1_.hwnd());
    // Only now: a box that FormCreate shows (a language file that cannot be read) runs a message
    // loop, and the start's timers must not fire inside it, before the window is complete.
    timerStart_.setEnabled(true);
    timerAutoStart_.setEnabled(true);
    timerChecker_.setEnabled(true);
}

void TAppForm::FormCreate() {
    app_.desktop = std::make_unique<inventory::Win32Desktop>(
        hwnd(), options_.desktopWaits ? *options_.desktopWaits : UiWaits());
    createControls();
    menus_ = BuildMenus(dpi_);
    ::SetMenu(hwnd(), menus_.bar);
    accelerators_ = CreateAccelerators();
    ui::SetAccelerators(hwnd(), accelerators_.get());
    ui::EnableDialogKeys(hwnd());
    applyFont();
    layoutControls();

    // Identity: step 1 raises when our own version resource cannot be read.
    Identity() = ReadIdentity(options_.exePath);
    ::SetWindowTextW(hwnd(), Identity().AppTitle.c_str());

    app_.dataFolder =
        ProgramDataFolder(options_.exePath, options_.appDataFolder, FolderCreation::Create);
    app_.settings.Open(app_.dataFolder + kSettingsFileName);
    // The check marks and check boxes show each toggle now and whenever it changes.
    showToggles();
    for (const ToggleSetting* toggle : MenuToggles())
        toggleViews_.push_back(app_.settings.Subscribe(*toggle, [this] { showToggles(); }));
    clientAreaView_ = app_.settings.Subscribe(setting::ClientArea, [this] { ClientAreaChanged(); });
    layout_ =
        std::make_unique<LayoutCommands>(app_, view(), options_.runKeyPath, ids::TimerLayoutWatch);
    layout_->ShowSlotWith([this](const MemorySlot& slot) { showMemorySlot(slot); });
    hotkeyActions_ = std::make_unique<AppHotkeyActions>(app_, view(), *layout_, placement_,
                                                        [this] { return rescueWindows() > 0; });
    hotkeyCommands_ = std::make_unique<hotkeys::HotkeyCommands>(hwnd(), *app_.desktop, app_.presets,
                                                                hotkeySettings_, *hotkeyActions_);
    ruleCommands_ = std::make_unique<RuleCommands>(app_, view());

    trayIcon1_.attach(hwnd(), kTrayId, kTrayMessage, appIconSmall_);
    taskbarCreatedMessage_ = ::RegisterWindowMessageW(L"TaskbarCreated");

    for (ui::Timer* timer : {&timerStart_, &timerAutoStart_, &timerChecker_, &timerGetProcessInfo_,
                             &timerAutoRefresh_})
        timer->attach(hwnd());
    placement_.attach(hwnd());
    layout_->attach(hwnd());

    // Before any other thread starts: the update check reads the language.
    i18n::InitLanguage(app_.settings.Read(setting::LanguageFile), options_.exePath, hwnd());
}

void TAppForm::SetLanguageFile(const std::wstring& fileName) {
    app_.settings.Write(setting::LanguageFile, win32::U16(fileName));
    app_.settings.UpdateFile();
}

void TAppForm::Language1Click() {
    i18n::ChooserOptions chooser;
    chooser.dataFolder = app_.dataFolder;
    chooser.exePath = options_.exePath;
    chooser.setLanguageFile = [this](const std::wstring& file) { SetLanguageFile(file); };
    chooser.terminate = [this] { Exit1Click(); };
    i18n::Language1Click(hwnd(), std::move(chooser));
}

void TAppForm::FormShow() {
    // The status bar always sits below the bottom panel.
    layoutControls();
}

void TAppForm::TimerStartTimer() {
    timerStart_.setEnabled(false);
    // After the window shows, so that a key another program holds is reported over it.
    hotkeyCommands_->RegisterAll();
    ButtonRefreshClick();
    if (listView1_.itemCount() > 0) {
        listView1_.selectAndFocus(0);
        ListView1Click();
    }
    // After the window is up: the first snapshot lists and reads every window once.
    monitorProfiles_ = std::make_unique<profiles::MonitorProfiles>(
        hwnd(), ids::TimerMonitorProfiles, app_.dataFolder, *app_.desktop, app_.windowEvents);
    const ToggleSetting& restore = setting::RestoreWindowsWhenMonitorsChange;
    monitorProfiles_->SetEnabled(app_.settings.Read(restore));
    restoreSwitch_ = app_.settings.Subscribe(restore, [this] {
        monitorProfiles_->SetEnabled(app_.settings.Read(setting::RestoreWindowsWhenMonitorsChange));
    });
}

int TAppForm::rescueWindows() {
    return monitorProfiles_ != nullptr ? monitorProfiles_->Rescue() : 0;
}

void TAppForm::BringWindowsBackonScreen1Click() {
    if (rescueWindows() == 0)
        ::MessageBeep(MB_OK);
}

void TAppForm::TimerAutoStartTimer() {
    timerAutoStart_.setEnabled(false);
    if (options_.arguments.empty())
        return;
    std::wstring first = options_.arguments.front();
    ::CharLowerBuffW(first.data(), static_cast<DWORD>(first.size()));
    if (first != L"/auto")
        return;
    // As "Load from Memory": nothing while there is no memory. An unreadable memory file is
    // reported, and the start still ends as it would without it.
    if (layout_->HasMemorySlot()) {
        try {
            layout_->Load1Click();
        } catch (...) {
            ui::ShowException(hwnd());
        }
    }
    minimizeApplication();
}

services::ProgramIdentity TAppForm::serviceIdentity() const {
    return {win32::U16(Identity().AppTitle), win32::U16(Identity().VersionText),
            win32::U16(Identity().ProductName)};
}

void TAppForm::TimerCheckerTimer() {
    // Fires once: the check runs on its own thread and posts kCheckerDoneMessage when it has
    // finished, so nothing wakes the program while it waits.
    timerChecker_.setEnabled(false);
    services_.TimerCheckerTick(hwnd(), serviceIdentity(), i18n::SystemLocaleName());
}

void TAppForm::CheckerDone() {
    auto done = services_.CheckerDoneMessage(serviceIdentity());
    if (!done.finish.done)
        return;
    updateNotifications_ = done.finish.menuChecked;
    ui::SetMenuEnabled(menus_.bar, ids::UpdateNotifications1, true);
    ui::SetMenuChecked(menus_.bar, ids::UpdateNotifications1, updateNotifications_);
    if (done.notice)
        updateNotice_ = std::move(done.notice);
}

void TAppForm::UpdateNotifications1Click() {
    updateNotifications_ = services_.UpdateNotificationsCommand(updateNotifications_);
    ui::SetMenuChecked(menus_.bar, ids::UpdateNotifications1, updateNotifications_);
}

void TAppForm::SendFeedback1Click() {
    services_.SendFeedbackCommand(hwnd(), serviceIdentity());
}

void TAppForm::minimizeApplication() {
    ::ShowWindow(hwnd(), SW_MINIMIZE);
}

void TAppForm::Exit1Click() {
    layout_->layoutWatch().End();
    ::DestroyWindow(hwnd());
}

void TAppForm::ApplicationEvents1Minimize() {
    if (!app_.settings.Read(setting::MinimizeToSystemTray))
        return;
    ::ShowWindow(hwnd(), SW_HIDE);
    trayIcon1_.setHint(Identity().AppTitle);
    trayIcon1_.show();
    trayIconForNotice_ = false; // the icon stands for the window now
}

void TAppForm::TrayIcon1Click() {
    trayIcon1_.hide();
    trayIconForNotice_ = false;
    ::ShowWindow(hwnd(), SW_RESTORE);
    ::SetForegroundWindow(hwnd());
}

void TAppForm::ClientAreaChanged() {
    // Only the fields of a window still there: a closed one would only beep at a tick of a
    // check box.
    const int row = listView1_.firstSelected();
    if (row >= 0 &&
        inventory::FindTarget(*app_.desktop, app_.rows[row].handle, app_.rows[row].title) != 0)
        ListView1Click();
}

void TAppForm::Report(std::u16string_view line, ReportKind kind) {
    // Our own texts hold no line ends, and the titles in them are made one line already.
    const std::wstring text = win32::W(line);
    ::SetWindowTextW(statusBar1_, text.c_str());
    const bool hidden = !::IsWindowVisible(hwnd()) || ::IsIconic(hwnd());
    if (kind != ReportKind::Background || !hidden)
        return;
    // Minimised to the taskbar, the icon comes only for the notification and goes with it.
    if (!trayIcon1_.visible()) {
        trayIcon1_.setHint(Identity().AppTitle);
        trayIcon1_.show();
        trayIconForNotice_ = true;
    }
    trayIcon1_.notify(Identity().ProductName, text);
}

void TAppForm::showToggles() {
    ShowToggles(menus_.bar, app_.settings.store());
    ShowToggles(menus_.popupMenu2.get(), app_.settings.store());
    ShowToggleBoxes(hwnd(), app_.settings.store());
}

void TAppForm::showMemorySlot(const MemorySlot& slot) {
    for (UINT id : {ids::Load1, ids::AutoLoadatStartup1, ids::Clear1})
        ui::SetMenuEnabled(menus_.bar, id, slot.saved);
    ui::SetMenuChecked(menus_.bar, ids::AutoLoadatStartup1, slot.autoLoad);
}

void TAppForm::SettingToggleClick(const ToggleSetting& setting) {
    // The menu shows the new value also when the file cannot be written.
    app_.settings.Write(setting, !app_.settings.Read(setting));
    app_.settings.UpdateFile();
}

void TAppForm::ResettoDefaults1Click() {
    if (!i18n::ConfirmRestart(hwnd()))
        return;
    ::DeleteFileW((app_.dataFolder + kSettingsFileName).c_str());
    ui::ProcessMessages();
    ::ShellExecuteW(hwnd(), nullptr, options_.exePath.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    Exit1Click();
}

bool TAppForm::CommandEnabled(UINT id) const {
    for (HMENU menu : {menus_.bar, menus_.popupMenu1.get(), menus_.popupMenu2.get()})
        if (ui::HasMenuItem(menu, id))
            return ui::IsMenuEnabled(menu, id);
    return true;
}

void TAppForm::onCommand(UINT id, UINT source, HWND control) {
    // A button runs its command on a click; a menu item or a shortcut only while enabled.
    if (control != nullptr ? source != BN_CLICKED : !CommandEnabled(id))
        return;
    const Command* command = FindCommand(id);
    if (command == nullptr)
        return;
    CommandTargets targets{*this,      view(),           app_,          *layout_,
                           placement_, *hotkeyCommands_, *ruleCommands_};
    command->run(targets);
}

LRESULT TAppForm::onNotify(const NMHDR& header) {
    if (ui::HandleSpinDelta(header))
        return 1;
    if (header.idFrom == ids::Button1 && header.code == BCN_DROPDOWN) {
        Button1DropDownClick();
        return 0;
    }
    if (header.idFrom == ids::ListView1) {
        switch (header.code) {
        case NM_CLICK: // a double click also arrives as a click first, and does nothing more
            ListView1Click();
            return 0;
        case NM_RCLICK: {
            POINT cursor;
            ::GetCursorPos(&cursor);
            ListView1MouseDown(cursor);
            return 0;
        }
        case NM_CUSTOMDRAW:
            return ListView1CustomDrawItem(
                *reinterpret_cast<NMLVCUSTOMDRAW*>(const_cast<NMHDR*>(&header)));
        case LVN_KEYDOWN:
            ListView1KeyDown(reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey);
            return 0;
        case LVN_ITEMCHANGED: {
            // Keys, clicks, a drag over the rows: the fields follow once the list has settled.
            const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
            if ((change.uChanged & LVIF_STATE) &&
                ((change.uOldState ^ change.uNewState) & LVIS_SELECTED) && !selectionMovedPosted_ &&
                !changingRows_)
                selectionMovedPosted_ =
                    ::PostMessageW(hwnd(), ids::ListSelectionMoved, 0, 0) != FALSE;
            return 0;
        }
        default:
            break;
        }
    }
    return 0;
}

bool TAppForm::onDialogKey(WPARAM key, HWND focus) {
    // Enter in an edit field has no meaning here; taking it keeps the field from beeping.
    if (key == VK_RETURN)
        for (const ui::SpinEdit& spin : spinEdits_)
            if (focus == spin.edit())
                return true;
    return false;
}

void TAppForm::onContextMenu(HWND source, POINT at) {
    if (source != listView1_.hwnd())
        return;
    if (at.x == -1 && at.y == -1) {
        // From the keyboard: below the selected row, scrolled into view, else at the list's
        // corner; never outside the list.
        RECT place{};
        const int row = listView1_.firstSelected();
        if (row >= 0)
            ListView_EnsureVisible(listView1_.hwnd(), row, FALSE);
        if (row < 0 || !ListView_GetItemRect(listView1_.hwnd(), row, &place, LVIR_LABEL))
            place = {0, 0, 0, 0};
        RECT client{};
        ::GetClientRect(listView1_.hwnd(), &client);
        at = {std::clamp(place.left, client.left, client.right),
              std::clamp(place.bottom, client.top, client.bottom)};
        ::ClientToScreen(listView1_.hwnd(), &at);
        ListView1MouseDown(at);
    }
    // A right click opened the menu already, through NM_RCLICK.
}

LRESULT TAppForm::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Display, work-area, DPI, power and session messages tell of monitors that may change.
    if (monitorProfiles_)
        monitorProfiles_->OnMessage(message, wParam);
    switch (message) {
    case WM_COMMAND:
        onCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_NOTIFY:
        return onNotify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_CONTEXTMENU:
        onContextMenu(reinterpret_cast<HWND>(wParam), {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case ids::ListSelectionMoved:
        selectionMovedPosted_ = false;
        followSelection();
        return 0;
    case services::kCheckerDoneMessage:
        CheckerDone();
        return 0;
    case WM_HOTKEY:
        if (hotkeyCommands_)
            hotkeyCommands_->OnHotkey(static_cast<int>(wParam));
        return 0;
    case kRunRulesMessage:
        if (ruleCommands_)
            ruleCommands_->RunPending();
        return 0;
    case ui::kDialogKeyMessage:
        return onDialogKey(wParam, reinterpret_cast<HWND>(lParam)) ? 1 : 0;
    case WM_SIZE:
        if (wParam == SIZE_MINIMIZED) {
            ApplicationEvents1Minimize();
            return 0;
        }
        if (trayIconForNotice_) { // back from the taskbar: the notifications' icon goes
            trayIcon1_.hide();
            trayIconForNotice_ = false;
        }
        layoutControls();
        return 0;
    case WM_GETMINMAXINFO:
        onGetMinMaxInfo(*reinterpret_cast<MINMAXINFO*>(lParam));
        return 0;
    case WM_ACTIVATE:
        if (focusMemory_.onActivate(hwnd(), wParam, listView1_.hwnd()))
            return 0;
        break;
    case WM_SHOWWINDOW:
        if (wParam && !shown_) {
            shown_ = true;
            FormShow();
        }
        break;
    case WM_DPICHANGED:
        onDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case kTrayMessage:
        switch (LOWORD(lParam)) {
        case WM_LBUTTONUP:
        case NIN_SELECT:
        case NIN_KEYSELECT:
        case NIN_BALLOONUSERCLICK:
            TrayIcon1Click();
            break;
        case NIN_BALLOONTIMEOUT:
            if (trayIconForNotice_) {
                trayIcon1_.hide();
                trayIconForNotice_ = false;
            }
            break;
        default:
            break;
        }
        return 0;
    case WM_CLOSE:
        Exit1Click();
        return 0;
    case WM_DESTROY:
        restoreSwitch_ = {};
        monitorProfiles_.reset();
        trayIcon1_.hide();
        ui::ClearAccelerators(hwnd());
        // The menus go with the window; their pictures are ours to free.
        ui::DestroyMenuIcons(menus_.bar);
        ui::DestroyMenuIcons(menus_.popupMenu1.get());
        ui::DestroyMenuIcons(menus_.popupMenu2.get());
        menus_.bar = nullptr;
        if (options_.quitOnClose)
            ::PostQuitMessage(0);
        return 0;
    default:
        if (message == taskbarCreatedMessage_ && message != 0) {
            trayIcon1_.onTaskbarCreated();
            return 0;
        }
        break;
    }
    return defaultProc(message, wParam, lParam);
}

} // namespace app
