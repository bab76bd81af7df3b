#include "app/main_window.h"

#include "app/main_window_ids.h"
#include "app/resource.h"
#include "app/version_info.h"
#include "core/text.h"
#include "inventory/desktop_win32.h"
#include "inventory/window_list_win32.h"
#include "layout/layout_csv.h"
#include "layout/run_key_win32.h"
#include "placement/preset_forms.h"
#include "win32/file.h"
#include "ui/message_box.h"
#include "ui/message_dialog.h"
#include "i18n/translate.h"
#include "win32/module.h"
#include "ui/dpi.h"
#include "ui/menu.h"
#include "ui/message_loop.h"
#include "win32/error.h"
#include "win32/text.h"

#include <commdlg.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <unordered_map>

namespace app {

namespace {

// A layout file is a few kilobytes; anything this large is not one, and reading it line by
// line would keep the program busy for minutes.
constexpr std::size_t kMaxLayoutBytes = 8u << 20;

constexpr UINT kTrayMessage = WM_APP + 1;
constexpr UINT kTrayId = 1;

// Sizes at 96 DPI.
constexpr int kTopPanelHeight96 = 36;
constexpr int kBottomPanelHeight96 = 35;
constexpr int kMargin96 = 8;
constexpr int kRefreshWidth96 = 190;
constexpr int kRefreshHeight96 = 25;
constexpr int kCheckBoxWidth96 = 100;
constexpr int kCheckBoxHeight96 = 17;
constexpr int kSpinWidth96 = 64;
constexpr int kSpinHeight96 = 21;
constexpr int kPresetWidth96 = 23;
constexpr int kPresetHeight96 = 24;
constexpr int kApplyWidth96 = 92;
constexpr int kApplyHeight96 = 30;
constexpr int kFontPoints = 8;

struct ColumnSpec {
    const wchar_t* caption;
    int width96;
    int format;
};
constexpr ColumnSpec kColumns[] = {
    {L"Title", 200, LVCFMT_LEFT}, {L"Filename", 200, LVCFMT_LEFT}, {L"Left", 50, LVCFMT_CENTER},
    {L"Top", 50, LVCFMT_CENTER},  {L"Width", 50, LVCFMT_CENTER},   {L"Height", 50, LVCFMT_CENTER},
    {L"Handle", 0, LVCFMT_LEFT},
};

struct LabelSpec {
    const wchar_t* caption;
    int width96;
};
constexpr LabelSpec kLabels[] = {{L"Left:", 26}, {L"Top:", 24}, {L"Width:", 36}, {L"Height:", 40}};

} // namespace

TAppForm::TAppForm(AppOptions options)
    : options_(std::move(options)), timerStart_(ids::TimerStart, 1),
      timerAutoStart_(ids::TimerAutoStart, 1), timerChecker_(ids::TimerChecker, 1000),
      timerGetProcessInfo_(ids::TimerGetProcessInfo, 10),
      timerAutoRefresh_(ids::TimerAutoRefresh, 1000), timerLock_(ids::TimerLock, 500) {}

TAppForm::~TAppForm() {
    trayIcon1_.hide();
    if (mainMenu_ != nullptr)
        ui::DestroyMenuIcons(mainMenu_);
    if (popupMenu1_)
        ui::DestroyMenuIcons(popupMenu1_.get());
    if (popupMenu2_)
        ui::DestroyMenuIcons(popupMenu2_.get());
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
    // Centred on the monitor the window was created on, at that monitor's DPI.
    dpi_ = ui::dpiOf(hwnd());
    RECT frame{0, 0, ui::scaleForDpi(kClientWidth96, dpi_), ui::scaleForDpi(kClientHeight96, dpi_)};
    ::AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, TRUE, 0);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromWindow(hwnd(), MONITOR_DEFAULTTOPRIMARY), &monitor);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const RECT& work = monitor.rcWork;
    ::SetWindowPos(hwnd(), nullptr, work.left + (work.right - work.left - width) / 2,
                   work.top + (work.bottom - work.top - height) / 2, width, height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    FormCreate();
    ::ShowWindow(hwnd(), SW_SHOW);
    ::UpdateWindow(hwnd());
}

void TAppForm::FormCreate() {
    desktop_ = std::make_unique<inventory::Win32Desktop>(hwnd());
    createControls();
    createMenus();
    createAccelerators();
    applyFont();
    layoutControls();

    // Identity: step 1 raises when our own version resource cannot be read.
    Identity() = ReadIdentity(options_.exePath);
    ::SetWindowTextW(hwnd(), Identity().AppTitle.c_str());

    dataFolder_ = SettleDataFolder(win32::FolderOf(options_.exePath), RoamingAppDataFolder(),
                                   Identity().CompanyName, Identity().ProductName);
    settingsFile_.Open(dataFolder_ + L"settings.ini");
    // Exact, case-sensitive texts: anything but "ON" (or "OFF") keeps the built-in state.
    if (settingsFile_.ReadString(u"MinimizeToSystemTray") == u"ON")
        ui::SetMenuChecked(mainMenu_, ids::MinimizetoSystemTray1, true);
    if (settingsFile_.ReadString(u"RunMissingApplication") == u"ON")
        ui::SetMenuChecked(mainMenu_, ids::RunMissingApplication1, true);
    if (settingsFile_.ReadString(u"ResizeForcibly") == u"OFF")
        ui::SetMenuChecked(mainMenu_, ids::ResizeForcibly1, false);

    ui::SetMenuChecked(mainMenu_, ids::AutoLoadatStartup1,
                       !layout::RunKey(RunKeyPath()).Read(Identity().AppTitle).empty());
    if (win32::FileExists(MemoryFile()))
        setMemoryItemsEnabled(true);
    trayIcon1_.attach(hwnd(), kTrayId, kTrayMessage, appIconSmall_);
    taskbarCreatedMessage_ = ::RegisterWindowMessageW(L"TaskbarCreated");

    for (ui::Timer* timer : {&timerStart_, &timerAutoStart_, &timerChecker_, &timerGetProcessInfo_,
                             &timerAutoRefresh_, &timerLock_})
        timer->attach(hwnd());
    timerStart_.setEnabled(true);
    timerAutoStart_.setEnabled(true);
    timerChecker_.setEnabled(true);
}

void TAppForm::createControls() {
    HWND parent = hwnd();
    buttonRefresh_ = ui::CreateControl(WC_BUTTONW, L"Refresh Window List (F5)",
                                       WS_TABSTOP | BS_PUSHBUTTON, 0, parent, ids::ButtonRefresh);
    checkBox1_ = ui::CreateControl(WC_BUTTONW, L"Auto-Refresh", WS_TABSTOP | BS_AUTOCHECKBOX, 0,
                                   parent, ids::CheckBox1);

    HWND list = ui::CreateControl(WC_LISTVIEWW, L"", WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS,
                                  WS_EX_CLIENTEDGE, parent, ids::ListView1);
    listView1_ = ui::ListView(list);
    ListView_SetExtendedListViewStyle(list, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT |
                                                LVS_EX_DOUBLEBUFFER);
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i)
        listView1_.insertColumn(i, kColumns[i].caption, ui::scaleForDpi(kColumns[i].width96, dpi_),
                                kColumns[i].format);
    imageList16Temp_.reset(ui::CreateIconImageList(ui::scaleForDpi(16, dpi_), 32));
    listView1_.setImageList(imageList16Temp_.get());

    for (int i = 0; i < 4; ++i) {
        labels_[i] =
            ui::CreateControl(WC_STATICW, kLabels[i].caption, SS_RIGHT, 0, parent, ids::Label1 + i);
        spinEdits_[i].create(parent, ids::SpinEdit1 + i, ids::SpinEdit1UpDown + i);
    }
    button2_ = ui::CreateControl(WC_BUTTONW, L"", WS_TABSTOP | BS_PUSHBUTTON | BS_ICON, 0, parent,
                                 ids::Button2);
    button1_ = ui::CreateControl(WC_BUTTONW, L"Apply", WS_TABSTOP | BS_SPLITBUTTON, 0, parent,
                                 ids::Button1);
    ::EnableWindow(button1_, FALSE);
    statusBar1_ =
        ui::CreateControl(STATUSCLASSNAMEW, L"", SBARS_SIZEGRIP, 0, parent, ids::StatusBar1);

    const int iconSize = ui::scaleForDpi(16, dpi_);
    refreshIcon_.reset(ui::LoadIconAtSize(IDI_ARROW_REFRESH, iconSize));
    applyIcon_.reset(ui::LoadIconAtSize(IDI_ARROW, iconSize));
    presetIcon_.reset(ui::LoadIconAtSize(IDI_FULL_SCREEN, iconSize));
    ::SendMessageW(buttonRefresh_, BM_SETIMAGE, IMAGE_ICON,
                   reinterpret_cast<LPARAM>(refreshIcon_.get()));
    ::SendMessageW(button1_, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(applyIcon_.get()));
    ::SendMessageW(button2_, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(presetIcon_.get()));
}

void TAppForm::createMenus() {
    using namespace ids;
    using ui::kMenuChecked, ui::kMenuDisabled, ui::kMenuHidden, ui::kMenuSeparator;
    HMENU file = ui::BuildPopupMenu({{Loadfromfile1, L"Load from File...", L"Ctrl+O", 0, 0},
                                     {Savetofile1, L"Save to File...", L"Ctrl+S", 0, 0},
                                     {0, nullptr, nullptr, kMenuSeparator, 0},
                                     {Exit1, L"Exit", L"Ctrl+W", 0, IDI_EXIT}},
                                    dpi_);
    HMENU advanced = ui::BuildPopupMenu(
        {{AutoLoadatStartup1, L"Auto-Load at Startup", nullptr, kMenuDisabled, 0},
         {MinimizetoSystemTray1, L"Minimize to System Tray", nullptr, 0, 0},
         {ResizeForcibly1, L"Resize Forcibly (Bypass Limitations)", nullptr, kMenuChecked, 0},
         {RunMissingApplication1, L"Run Missing Application", nullptr, 0, 0},
         {0, nullptr, nullptr, kMenuSeparator, 0},
         {Clear1, L"Clear Memory", L"Ctrl+0", kMenuDisabled, 0},
         {Load1, L"Load from Memory", L"Ctrl+1", kMenuDisabled, 0},
         {Save1, L"Save to Memory", L"Ctrl+2", 0, 0},
         {0, nullptr, nullptr, kMenuSeparator, 0},
         {ResettoDefaults1, L"Reset to Defaults...", nullptr, 0, 0}},
        dpi_);
    HMENU help = ui::BuildPopupMenu(
        {{Help2, L"Online Help", L"F1", 0, IDI_HELP},
         {0, nullptr, nullptr, kMenuSeparator, 0},
         {UpdateNotifications1, L"Update Notifications", nullptr, kMenuChecked | kMenuDisabled, 0},
         {0, nullptr, nullptr, kMenuSeparator, 0},
         {Language1, L"Language...", nullptr, kMenuHidden, IDI_FLAG},
         {SendFeedback1, L"Send Feedback...", nullptr, 0, IDI_FEEDBACK},
         {About1, L"About...", nullptr, 0, IDI_ABOUT}},
        dpi_);
    mainMenu_ = ::CreateMenu();
    ::AppendMenuW(mainMenu_, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"File");
    ::AppendMenuW(mainMenu_, MF_POPUP, reinterpret_cast<UINT_PTR>(advanced), L"Advanced");
    ::AppendMenuW(mainMenu_, MF_POPUP, reinterpret_cast<UINT_PTR>(help), L"Help");
    ::SetMenu(hwnd(), mainMenu_);

    popupMenu1_.reset(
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
                           dpi_));
    popupMenu2_.reset(ui::BuildPopupMenu(
        {{LockDimensions1, L"Lock Dimensions", nullptr, 0, 0},
         {LockDimensionsandPositions1, L"Lock Dimensions and Positions", nullptr, 0, 0},
         {Unlock2, L"Unlock", nullptr, 0, 0}},
        dpi_));
}

void TAppForm::createAccelerators() {
    using namespace ids;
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
    accelerators_.reset(::CreateAcceleratorTableW(table, static_cast<int>(std::size(table))));
}

void TAppForm::applyFont() {
    // The controls get the new font before the old one is deleted under them.
    win32::UniqueFont font(::CreateFontW(-::MulDiv(kFontPoints, static_cast<int>(dpi_), 72), 0, 0,
                                         0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                                         DEFAULT_PITCH, L"Tahoma"));
    ::EnumChildWindows(
        hwnd(),
        [](HWND child, LPARAM f) -> BOOL {
            ::SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(f), TRUE);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(font.get()));
    font_ = std::move(font);
    boldFont_.reset(); // made again from the new font when a locked row is drawn
}

void TAppForm::layoutControls() {
    if (listView1_.hwnd() == nullptr)
        return;
    const auto s = [this](int length96) { return ui::scaleForDpi(length96, dpi_); };
    RECT client;
    ::GetClientRect(hwnd(), &client);
    const int width = client.right;

    ::SendMessageW(statusBar1_, WM_SIZE, 0, 0);
    RECT status;
    ::GetWindowRect(statusBar1_, &status);
    const int statusHeight = status.bottom - status.top;

    const int top = s(kTopPanelHeight96);
    ::MoveWindow(buttonRefresh_, s(kMargin96), (top - s(kRefreshHeight96)) / 2, s(kRefreshWidth96),
                 s(kRefreshHeight96), TRUE);
    ::MoveWindow(checkBox1_, s(kMargin96 * 2 + kRefreshWidth96), (top - s(kCheckBoxHeight96)) / 2,
                 s(kCheckBoxWidth96), s(kCheckBoxHeight96), TRUE);

    const int bottomTop = client.bottom - statusHeight - s(kBottomPanelHeight96);
    ::MoveWindow(listView1_.hwnd(), 0, top, width, std::max(0, bottomTop - top), TRUE);

    const int panelMiddle = bottomTop + s(kBottomPanelHeight96) / 2;
    int x = s(kMargin96);
    for (int i = 0; i < 4; ++i) {
        const int labelHeight = s(14);
        ::MoveWindow(labels_[i], x, panelMiddle - labelHeight / 2, s(kLabels[i].width96),
                     labelHeight, TRUE);
        x += s(kLabels[i].width96 + 4);
        spinEdits_[i].move(x, panelMiddle - s(kSpinHeight96) / 2, s(kSpinWidth96),
                           s(kSpinHeight96));
        x += s(kSpinWidth96 + 8);
    }
    ::MoveWindow(button2_, x, panelMiddle - s(kPresetHeight96) / 2, s(kPresetWidth96),
                 s(kPresetHeight96), TRUE);
    ::MoveWindow(button1_, width - s(kMargin96 + kApplyWidth96),
                 panelMiddle - s(kApplyHeight96) / 2, s(kApplyWidth96), s(kApplyHeight96), TRUE);
}

void TAppForm::FormShow() {
    // The status bar always sits below the bottom panel.
    layoutControls();
}

void TAppForm::onDpiChanged(UINT dpi, const RECT& suggested) {
    const UINT old = dpi_;
    dpi_ = dpi;
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i)
        listView1_.setColumnWidth(
            i, ::MulDiv(listView1_.columnWidth(i), static_cast<int>(dpi), static_cast<int>(old)));
    applyFont();
    ::SetWindowPos(hwnd(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                   suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    layoutControls();
}

void TAppForm::TimerStartTimer() {
    timerStart_.setEnabled(false);
    ButtonRefreshClick();
    if (listView1_.itemCount() > 0) {
        listView1_.selectAndFocus(0);
        ListView1Click();
    }
}

void TAppForm::TimerAutoStartTimer() {
    timerAutoStart_.setEnabled(false);
    if (options_.arguments.empty())
        return;
    std::wstring first = options_.arguments.front();
    ::CharLowerBuffW(first.data(), static_cast<DWORD>(first.size()));
    if (first != L"/auto")
        return;
    // A click on the menu item: it does nothing while the item is disabled (no memory file).
    if (ui::IsMenuEnabled(mainMenu_, ids::Load1))
        Load1Click();
    minimizeApplication();
}

void TAppForm::minimizeApplication() {
    ::ShowWindow(hwnd(), SW_MINIMIZE);
}

std::wstring TAppForm::RunKeyPath() const {
    return options_.runKeyPath.empty() ? std::wstring(layout::kRunKeyPath) : options_.runKeyPath;
}

void TAppForm::setMemoryItemsEnabled(bool enabled) {
    for (UINT id : {ids::Load1, ids::AutoLoadatStartup1, ids::Clear1})
        ui::SetMenuEnabled(mainMenu_, id, enabled);
}

void TAppForm::ListeyiDosyayaKaydet(const std::wstring& fileName) {
    std::vector<layout::LayoutRecord> records;
    for (int row = 0; row < listView1_.itemCount(); ++row) {
        const auto cell = [&](int column) { return win32::U16(listView1_.itemText(row, column)); };
        records.push_back(
            {cell(kTitle), cell(kFilename), cell(kLeft), cell(kTop), cell(kWidth), cell(kHeight)});
    }
    win32::WriteFileAtomically(fileName, layout::WriteLayout(records));
}

void TAppForm::DosyadanYukle(const std::wstring& fileName) {
    const std::string bytes = win32::ReadWholeFile(fileName, kMaxLayoutBytes);
    const std::vector<layout::LayoutRecord> records = layout::ReadLayout(bytes, &win32::DecodeAnsi);
    for (const layout::LayoutRecord& r : records) {
        // Text files hold no NUL characters; this one is something else.
        std::u16string_view fields[] = {r.title, r.filename, r.left, r.top, r.width, r.height};
        if (std::any_of(std::begin(fields), std::end(fields),
                        [](std::u16string_view f) { return f.find(u'\0') != f.npos; }))
            throw win32::UserError(fileName + L": " +
                                   win32::W(i18n::Translate(u"The file is not a layout file.")));
    }
    for (const layout::LayoutRecord& record : records) {
        // No listed window has an empty title: such a line would move whatever untitled
        // window the system found first.
        if (record.title.empty())
            continue;
        SimdiResizeEt(0, win32::W(record.title), win32::W(record.filename),
                      {record.left, record.top, record.width, record.height}, false);
    }
}

namespace {

constexpr wchar_t kLayoutFilter[] = L"CSV File (*.csv)\0*.csv\0Any File (*.*)\0*.*\0";

// Runs a layout-file dialog; empty when the user cancels.
std::wstring AskLayoutFile(HWND owner, bool save) {
    wchar_t file[MAX_PATH * 4] = {};
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = kLayoutFilter;
    ofn.lpstrFile = file;
    ofn.nMaxFile = static_cast<DWORD>(std::size(file));
    ofn.lpstrDefExt = L"csv";
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING;
    if (save) {
        ofn.Flags |= OFN_OVERWRITEPROMPT;
        return ::GetSaveFileNameW(&ofn) ? std::wstring(file) : std::wstring();
    }
    return ::GetOpenFileNameW(&ofn) ? std::wstring(file) : std::wstring();
}

} // namespace

void TAppForm::Savetofile1Click() {
    const std::wstring file = AskLayoutFile(hwnd(), true);
    if (!file.empty())
        ListeyiDosyayaKaydet(file);
}

void TAppForm::Loadfromfile1Click() {
    const std::wstring file = AskLayoutFile(hwnd(), false);
    if (!file.empty())
        DosyadanYukle(file); // an error skips the refresh below
    ButtonRefreshClick();
}

void TAppForm::Save1Click() {
    ListeyiDosyayaKaydet(MemoryFile());
    setMemoryItemsEnabled(true);
}

void TAppForm::Load1Click() {
    DosyadanYukle(MemoryFile());
}

void TAppForm::Clear1Click() {
    ::DeleteFileW(MemoryFile().c_str());
    if (ui::IsMenuChecked(mainMenu_, ids::AutoLoadatStartup1))
        AutoLoadatStartup1Click();
    setMemoryItemsEnabled(false);
}

void TAppForm::AutoLoadatStartup1Click() {
    const layout::RunKey runKey(RunKeyPath());
    if (ui::IsMenuChecked(mainMenu_, ids::AutoLoadatStartup1)) {
        ui::SetMenuChecked(mainMenu_, ids::AutoLoadatStartup1, false);
        runKey.Delete(Identity().AppTitle);
    } else {
        ui::SetMenuChecked(mainMenu_, ids::AutoLoadatStartup1, true);
        runKey.Write(Identity().AppTitle, layout::AutoStartCommand(options_.exePath));
    }
}

void TAppForm::TimerCheckerTimer() {}

void TAppForm::Exit1Click() {
    ::DestroyWindow(hwnd());
}

void TAppForm::ApplicationEvents1Minimize() {
    if (!ui::IsMenuChecked(mainMenu_, ids::MinimizetoSystemTray1))
        return;
    ::ShowWindow(hwnd(), SW_HIDE);
    trayIcon1_.setHint(Identity().AppTitle);
    trayIcon1_.show();
}

void TAppForm::TrayIcon1Click() {
    trayIcon1_.hide();
    ::ShowWindow(hwnd(), SW_RESTORE);
    ::SetForegroundWindow(hwnd());
}

void TAppForm::toggleSetting(UINT id, std::u16string_view key) {
    const bool checked = !ui::IsMenuChecked(mainMenu_, id);
    ui::SetMenuChecked(mainMenu_, id, checked);
    settingsFile_.WriteString(key, checked ? u"ON" : u"OFF");
    settingsFile_.UpdateFile();
}

void TAppForm::MinimizetoSystemTray1Click() {
    toggleSetting(ids::MinimizetoSystemTray1, u"MinimizeToSystemTray");
}

void TAppForm::RunMissingApplication1Click() {
    toggleSetting(ids::RunMissingApplication1, u"RunMissingApplication");
}

void TAppForm::ResizeForcibly1Click() {
    toggleSetting(ids::ResizeForcibly1, u"ResizeForcibly");
}

void TAppForm::ResettoDefaults1Click() {
    using i18n::Translate;
    const int answer = ui::CustomMessageDialog(hwnd(), win32::W(Translate(u"Restart Application?")),
                                               ui::DialogKind::Confirmation, core::kButtonYes | core::kButtonNo,
                                               {Translate(u"Yes"), Translate(u"No")},
                                               win32::W(Translate(u"Confirmation")));
    if (answer != core::kResultYes)
        return;
    ::DeleteFileW((dataFolder_ + L"settings.ini").c_str());
    ui::ProcessMessages();
    ::ShellExecuteW(hwnd(), nullptr, options_.exePath.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    Exit1Click();
}

placement::ApplySettings TAppForm::applySettings() const {
    placement::ApplySettings settings;
    settings.resizeForcibly = ui::IsMenuChecked(mainMenu_, ids::ResizeForcibly1);
    settings.runMissingApplication = ui::IsMenuChecked(mainMenu_, ids::RunMissingApplication1);
    return settings;
}

void TAppForm::SimdiResizeEt(inventory::WindowHandle handle, const std::wstring& title,
                             const std::wstring& exe, const placement::GeometryText& geometry,
                             bool noMove) {
    placement::SimdiResizeEt(*desktop_, CurrentGeometry, applySettings(), handle, win32::U16(title),
                             win32::U16(exe), geometry, noMove);
}

void TAppForm::ApplyDimensions() {
    const placement::GeometryText geometry = placement::ToText(
        spinEdits_[0].value(), spinEdits_[1].value(), spinEdits_[2].value(), spinEdits_[3].value());
    const std::vector<int> selected = listView1_.selectedItems();
    if (selected.empty()) {
        ui::ShowMessage(hwnd(), win32::W(i18n::Translate(u"No item selected!")),
                        win32::W(i18n::Translate(u"WARNING")), MB_OK | MB_ICONWARNING);
        return;
    }
    // The rows are read before anything runs: a refresh inside the waits rebuilds the list.
    std::vector<placement::RowTarget> rows;
    for (int row : selected)
        rows.push_back({RowHandle(row), win32::U16(RowTitle(row)),
                        win32::U16(listView1_.itemText(row, kFilename))});
    placement::ApplyDimensions(*desktop_, CurrentGeometry, applySettings(), rows, geometry, [this] {
        desktop_->ProcessMessages();
        ListView1Click();
    });
}

void TAppForm::takeLock(bool dimensionsOnly) {
    const int row = SelectedRow();
    if (row < 0)
        return;
    lockedWindow_.dimensionsOnly = dimensionsOnly;
    lockedWindow_.title = win32::U16(RowTitle(row));
    lockedWindow_.executable = win32::U16(listView1_.itemText(row, kFilename));
    lockedWindow_.handle = RowHandle(row);
    lockedWindow_.geometry = placement::ToText(spinEdits_[0].value(), spinEdits_[1].value(),
                                               spinEdits_[2].value(), spinEdits_[3].value());
    ::InvalidateRect(listView1_.hwnd(), nullptr, TRUE);
    timerLock_.setEnabled(lockedWindow_.active());
}

void TAppForm::Unlock1Click() {
    timerLock_.setEnabled(false);
    const bool dimensionsOnly = lockedWindow_.dimensionsOnly;
    lockedWindow_ = placement::LockedWindow{};
    lockedWindow_.dimensionsOnly = dimensionsOnly;
    ::InvalidateRect(listView1_.hwnd(), nullptr, TRUE);
}

void TAppForm::TimerLockTimer() {
    // The applies wait 500 ms with the message loop running, so this timer falls due again
    // inside them. That tick is skipped: a nested pass would place the same window against a
    // half-finished one and refresh the list under it.
    if (inLockTick_ || !lockedWindow_.active())
        return;
    inLockTick_ = true;
    try {
        placement::LockTick(*desktop_, CurrentGeometry, applySettings(), lockedWindow_,
                            [this] { ButtonRefreshClick(); });
    } catch (...) {
        inLockTick_ = false;
        throw;
    }
    inLockTick_ = false;
}

void TAppForm::LockedKontrolEt() {
    bool lockedSelected = false;
    for (int row : listView1_.selectedItems())
        lockedSelected =
            lockedSelected || (lockedWindow_.active() && RowHandle(row) == lockedWindow_.handle);
    ui::SetMenuEnabled(popupMenu1_.get(), ids::Unlock1, lockedSelected);
    ui::SetMenuEnabled(popupMenu2_.get(), ids::Unlock2, lockedSelected);
}

void TAppForm::Button1DropDownClick() {
    LockedKontrolEt();
    RECT button;
    ::GetWindowRect(button1_, &button);
    ::TrackPopupMenu(popupMenu2_.get(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, button.left,
                     button.bottom, 0, hwnd(), nullptr);
}

void TAppForm::Button2Click() {
    POINT cursor;
    ::GetCursorPos(&cursor);
    placement::TFormSelectDimension::Open(cursor, settingsFile_, spinEdits_[2], spinEdits_[3],
                                          button1_);
}

LRESULT TAppForm::ListView1CustomDrawItem(NMLVCUSTOMDRAW& draw) {
    switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: {
        const int row = static_cast<int>(draw.nmcd.dwItemSpec);
        if (!lockedWindow_.active() || RowHandle(row) != lockedWindow_.handle)
            return CDRF_DODEFAULT;
        if (!boldFont_) {
            LOGFONTW font{};
            ::GetObjectW(font_.get(), sizeof(font), &font);
            font.lfWeight = FW_BOLD;
            boldFont_.reset(::CreateFontIndirectW(&font));
        }
        ::SelectObject(draw.nmcd.hdc, boldFont_.get());
        return CDRF_NEWFONT;
    }
    default:
        return CDRF_DODEFAULT;
    }
}

void TAppForm::ButtonRefreshClick() {
    const int selected = SelectedRow();
    const std::wstring remembered = selected >= 0 ? RowTitle(selected) : std::wstring();

    // Redrawing is off while the rows are rebuilt, so the list never flickers.
    listView1_.setRedraw(false);
    listView1_.deleteAllItems();
    ImageList_RemoveAll(imageList16Temp_.get());

    inventory::ExePathLookup paths;
    const std::vector<inventory::ListedWindow> windows = inventory::ListWindows(paths);
    // Windows of one executable share its icon: the shell is asked once per path.
    std::unordered_map<std::wstring, int> iconIndex;
    for (const inventory::ListedWindow& window : windows) {
        int image = -1;
        if (!window.exePath.empty()) {
            const auto known = iconIndex.find(window.exePath);
            if (known != iconIndex.end()) {
                image = known->second;
            } else {
                SHFILEINFOW info{};
                if (::SHGetFileInfoW(window.exePath.c_str(), 0, &info, sizeof(info),
                                     SHGFI_ICON | SHGFI_SMALLICON) &&
                    info.hIcon != nullptr) {
                    win32::UniqueIcon icon(info.hIcon);
                    image = ImageList_AddIcon(imageList16Temp_.get(), icon.get());
                }
                iconIndex.emplace(window.exePath, image);
            }
        }
        const int row = listView1_.appendItem(window.title, image);
        listView1_.setItemText(row, kFilename, window.exePath);
        for (int column : {kLeft, kTop, kWidth, kHeight})
            listView1_.setItemText(row, column, L"0");
        listView1_.setItemText(row, kHandle, std::to_wstring(window.handle));
    }

    timerGetProcessInfo_.setEnabled(true);

    // The rows are the windows in order, so their titles need not be read back from the list.
    const auto match =
        std::find_if(windows.begin(), windows.end(),
                     [&](const inventory::ListedWindow& w) { return w.title == remembered; });
    int reselect = match != windows.end() ? static_cast<int>(match - windows.begin()) : -1;
    if (reselect < 0 && !windows.empty())
        reselect = 0;
    if (reselect >= 0)
        listView1_.selectAndFocus(reselect);
    listView1_.setRedraw(true);
    ::InvalidateRect(listView1_.hwnd(), nullptr, TRUE);
}

inventory::WindowHandle TAppForm::RowHandle(int row) const {
    return core::ParseInt32OrZero(win32::U16(listView1_.itemText(row, kHandle)));
}

bool TAppForm::PozisyonHesaplaV2(inventory::WindowHandle handle, const std::wstring& title) {
    return inventory::PozisyonHesaplaV2(*desktop_, CurrentGeometry, handle, win32::U16(title));
}

void TAppForm::writeGeometryCells(int row, const inventory::WindowGeometry& geometry) {
    listView1_.setItemText(row, kLeft, std::to_wstring(geometry.Left));
    listView1_.setItemText(row, kTop, std::to_wstring(geometry.Top));
    listView1_.setItemText(row, kWidth, std::to_wstring(geometry.Width));
    listView1_.setItemText(row, kHeight, std::to_wstring(geometry.Height));
}

void TAppForm::CheckBox1Click() {
    timerAutoRefresh_.setEnabled(Button_GetCheck(checkBox1_) == BST_CHECKED);
}

void TAppForm::TimerGetProcessInfoTimer() {
    timerGetProcessInfo_.setEnabled(false);
    for (int row = 0; row < listView1_.itemCount(); ++row) {
        try {
            const std::wstring title = RowTitle(row);
            if (core::Trim(win32::U16(title)).empty())
                continue;
            if (!PozisyonHesaplaV2(RowHandle(row), title))
                continue;
            writeGeometryCells(row, CurrentGeometry);
        } catch (const std::exception&) {
            for (int column : {kLeft, kTop, kWidth, kHeight})
                listView1_.setItemText(row, column, L"");
        }
    }
}

void TAppForm::ListView1Click() {
    const int row = SelectedRow();
    if (row < 0)
        return;
    const std::wstring title = RowTitle(row);
    inventory::WindowHandle handle = RowHandle(row);
    if (!desktop_->IsWindow(handle)) {
        handle = desktop_->FindWindowByTitle(win32::U16(title));
        if (handle > 0)
            listView1_.setItemText(row, kHandle, std::to_wstring(handle));
    }
    if (!desktop_->IsWindow(handle)) {
        ui::Beep();
        return;
    }
    PozisyonHesaplaV2(handle, title);
    const inventory::WindowGeometry geometry = CurrentGeometry;
    spinEdits_[0].setValue(geometry.Left);
    spinEdits_[1].setValue(geometry.Top);
    spinEdits_[2].setValue(geometry.Width);
    spinEdits_[3].setValue(geometry.Height);
    writeGeometryCells(row, geometry);
    ::EnableWindow(button1_, TRUE);
}

void TAppForm::removeSelectedRows() {
    const std::vector<int> rows = listView1_.selectedItems();
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        listView1_.deleteItem(*it);
}

void TAppForm::ListView1KeyDown(WORD key) {
    if (key == VK_DELETE)
        removeSelectedRows();
}

void TAppForm::Removefromlist1Click() {
    removeSelectedRows();
}

void TAppForm::ListView1MouseDown() {
    LockedKontrolEt();
    POINT cursor;
    ::GetCursorPos(&cursor);
    ::SetForegroundWindow(hwnd());
    ::TrackPopupMenu(popupMenu1_.get(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, cursor.x,
                     cursor.y, 0, hwnd(), nullptr);
}

bool TAppForm::commandEnabled(UINT id) const {
    for (HMENU menu : {mainMenu_, popupMenu1_.get(), popupMenu2_.get()}) {
        const UINT state = ::GetMenuState(menu, id, MF_BYCOMMAND);
        if (state != static_cast<UINT>(-1))
            return (state & (MF_GRAYED | MF_DISABLED)) == 0;
    }
    return true;
}

void TAppForm::onCommand(UINT id, UINT source, HWND control) {
    using namespace app;
    // A disabled item ignores its shortcut too.
    if (control == nullptr && !commandEnabled(id))
        return;
    switch (id) {
    case ids::Exit1:
        Exit1Click();
        break;
    case ids::MinimizetoSystemTray1:
        MinimizetoSystemTray1Click();
        break;
    case ids::Refresh1:
        Refresh1Execute();
        break;
    case ids::Removefromlist1:
        Removefromlist1Click();
        break;
    case ids::Savetofile1:
        Savetofile1Click();
        break;
    case ids::Loadfromfile1:
        Loadfromfile1Click();
        break;
    case ids::Save1:
        Save1Click();
        break;
    case ids::Load1:
        Load1Click();
        break;
    case ids::Clear1:
        Clear1Click();
        break;
    case ids::AutoLoadatStartup1:
        AutoLoadatStartup1Click();
        break;
    case ids::RunMissingApplication1:
        RunMissingApplication1Click();
        break;
    case ids::ResizeForcibly1:
        ResizeForcibly1Click();
        break;
    case ids::ResettoDefaults1:
        ResettoDefaults1Click();
        break;
    case ids::LockDimensions1:
        LockDimensions1Click();
        break;
    case ids::LockDimensionsandPositions1:
        LockDimensionsandPositions1Click();
        break;
    case ids::Unlock1:
    case ids::Unlock2:
        Unlock1Click();
        break;
    case ids::Button1:
        if (source == BN_CLICKED)
            Button1Click();
        break;
    case ids::Button2:
        if (source == BN_CLICKED)
            Button2Click();
        break;
    case ids::ButtonRefresh:
        if (source == BN_CLICKED)
            ButtonRefreshClick();
        break;
    case ids::CheckBox1:
        if (source == BN_CLICKED)
            CheckBox1Click();
        break;
    default:
        break;
    }
}

LRESULT TAppForm::onNotify(const NMHDR& header) {
    if (header.idFrom == ids::Button1 && header.code == BCN_DROPDOWN) {
        Button1DropDownClick();
        return 0;
    }
    if (header.idFrom == ids::ListView1) {
        switch (header.code) {
        case NM_CLICK: // a double click also arrives as a click first, and does nothing more
            ListView1Click();
            return 0;
        case NM_RCLICK:
            ListView1MouseDown();
            return 0;
        case NM_CUSTOMDRAW:
            return ListView1CustomDrawItem(
                *reinterpret_cast<NMLVCUSTOMDRAW*>(const_cast<NMHDR*>(&header)));
        case LVN_KEYDOWN:
            ListView1KeyDown(reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey);
            return 0;
        default:
            break;
        }
    }
    return 0;
}

void TAppForm::onTimer(UINT_PTR id) {
    switch (id) {
    case ids::TimerStart:
        TimerStartTimer();
        break;
    case ids::TimerAutoStart:
        TimerAutoStartTimer();
        break;
    case ids::TimerChecker:
        TimerCheckerTimer();
        break;
    case ids::TimerGetProcessInfo:
        TimerGetProcessInfoTimer();
        break;
    case ids::TimerAutoRefresh:
        TimerAutoRefreshTimer();
        break;
    case ids::TimerLock:
        TimerLockTimer();
        break;
    default:
        break;
    }
}

LRESULT TAppForm::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        onCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_NOTIFY:
        return onNotify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_TIMER:
        onTimer(wParam);
        return 0;
    case WM_SIZE:
        if (wParam == SIZE_MINIMIZED)
            ApplicationEvents1Minimize();
        else
            layoutControls();
        return 0;
    case WM_SHOWWINDOW:
        if (wParam && !shown_) {
            shown_ = true;
            FormShow();
        }
        break;
    case WM_DPICHANGED:
        onDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_GETMINMAXINFO:
        break;
    case kTrayMessage:
        switch (LOWORD(lParam)) {
        case WM_LBUTTONUP:
        case NIN_SELECT:
        case NIN_KEYSELECT:
            TrayIcon1Click();
            break;
        default:
            break;
        }
        return 0;
    case WM_CLOSE:
        Exit1Click();
        return 0;
    case WM_DESTROY:
        trayIcon1_.hide();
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
