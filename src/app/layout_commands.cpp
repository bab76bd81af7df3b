// Layout files, the memory slot and the logon start.
#include "app/main_window.h"

#include "app/main_window_ids.h"
#include "app/layout_settings.h"
#include "app/version_info.h"
#include "layout/layout_file_win32.h"
#include "layout/layout_load.h"
#include "core/scope.h"
#include "layout/layout_csv.h"
#include "layout/run_key_win32.h"
#include "ui/menu.h"

#include <commdlg.h>

#include <iterator>

namespace app {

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
    // The current folder stays where it was: programs and DLLs must never be looked up in a
    // folder the user merely picked a file from.
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
    if (save) {
        ofn.Flags |= OFN_OVERWRITEPROMPT;
        return ::GetSaveFileNameW(&ofn) ? std::wstring(file) : std::wstring();
    }
    return ::GetOpenFileNameW(&ofn) ? std::wstring(file) : std::wstring();
}

} // namespace

std::wstring TAppForm::RunKeyPath() const {
    return options_.runKeyPath.empty() ? std::wstring(layout::kRunKeyPath) : options_.runKeyPath;
}

void TAppForm::setMemoryItemsEnabled(bool enabled) {
    for (UINT id : {ids::Load1, ids::AutoLoadatStartup1, ids::Clear1})
        ui::SetMenuEnabled(menus_.bar, id, enabled);
}

void TAppForm::setAutoLoadChecked() {
    ui::SetMenuChecked(menus_.bar, ids::AutoLoadatStartup1,
                       layout::RunKey(RunKeyPath()).IsSet(Identity().AppTitle));
}

void TAppForm::ListeyiDosyayaKaydet(const std::wstring& fileName) {
    std::vector<layout::LayoutRecord> records;
    for (const WindowRow& r : rows_.all())
        records.push_back({r.title, r.filename, r.left, r.top, r.width, r.height});
    layout::WriteLayoutFile(fileName, records);
}

void TAppForm::DosyadanYukle(const std::wstring& fileName) {
    const std::vector<layout::LayoutRecord> records = layout::ReadLayoutFile(fileName);
    // Nothing is reported per line here; the command line reports what this finds.
    layoutWatch_.Load(*desktop_, rows_.listedWindows(), CurrentGeometry,
                      LoadSettingsFrom(settingsFile_.store()), records);
}

void TAppForm::Savetofile1Click() {
    const std::wstring file = AskLayoutFile(hwnd(), true);
    if (!file.empty())
        ListeyiDosyayaKaydet(file);
}

void TAppForm::Loadfromfile1Click() {
    const std::wstring file = AskLayoutFile(hwnd(), false);
    if (!file.empty())
        DosyadanYukle(file); // an error skips the refresh below
    if (::IsWindow(hwnd()))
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
    // The memory is gone even when the logon start below cannot be removed.
    core::ScopeExit disable([this] { setMemoryItemsEnabled(false); });
    if (ui::IsMenuChecked(menus_.bar, ids::AutoLoadatStartup1))
        AutoLoadatStartup1Click();
}

void TAppForm::AutoLoadatStartup1Click() {
    const layout::RunKey runKey(RunKeyPath());
    // The check mark shows what the registry holds afterwards, also when the change failed.
    core::ScopeExit showState([this] { setAutoLoadChecked(); });
    if (ui::IsMenuChecked(menus_.bar, ids::AutoLoadatStartup1))
        runKey.Delete(Identity().AppTitle);
    else
        runKey.Write(Identity().AppTitle, layout::AutoStartCommand(options_.exePath));
}

} // namespace app
