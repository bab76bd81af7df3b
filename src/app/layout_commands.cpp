#include "app/layout_commands.h"

#include "app/layout_settings.h"
#include "app/version_info.h"
#include "layout/layout_file_win32.h"
#include "layout/layout_load.h"
#include "core/scope.h"
#include "layout/layout_csv.h"
#include "layout/run_key_win32.h"
#include "win32/file.h"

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

LayoutCommands::LayoutCommands(AppContext& app, MainView& view, std::wstring runKeyPath,
                               UINT_PTR watchTimerId)
    : app_(app), view_(view),
      runKeyPath_(runKeyPath.empty() ? std::wstring(layout::kRunKeyPath) : std::move(runKeyPath)),
      watch_(watchTimerId) {
    slot_.saved = win32::FileExists(MemoryFile());
    slot_.autoLoad = readAutoLoad();
}

void LayoutCommands::ShowSlotWith(std::function<void(const MemorySlot&)> show) {
    show_ = std::move(show);
    if (show_)
        show_(slot_);
}

void LayoutCommands::setSlot(MemorySlot slot) {
    slot_ = slot;
    if (show_)
        show_(slot_);
}

bool LayoutCommands::readAutoLoad() const {
    return layout::RunKey(runKeyPath_).IsSet(Identity().AppTitle);
}

void LayoutCommands::ListeyiDosyayaKaydet(const std::wstring& fileName) {
    std::vector<layout::LayoutRecord> records;
    for (const WindowRow& r : app_.rows.all())
        records.push_back({r.title, r.filename, r.left, r.top, r.width, r.height});
    layout::WriteLayoutFile(fileName, records);
}

void LayoutCommands::DosyadanYukle(const std::wstring& fileName) {
    const std::vector<layout::LayoutRecord> records = layout::ReadLayoutFile(fileName);
    // Nothing is reported per line here; the command line reports what this finds.
    watch_.Load(*app_.desktop, app_.rows.listedWindows(), app_.CurrentGeometry,
                LoadSettingsFrom(app_.settings.store()), records);
}

void LayoutCommands::Savetofile1Click() {
    const std::wstring file = AskLayoutFile(view_.owner(), true);
    if (!file.empty())
        ListeyiDosyayaKaydet(file);
}

void LayoutCommands::Loadfromfile1Click() {
    const HWND owner = view_.owner();
    const std::wstring file = AskLayoutFile(owner, false);
    if (!file.empty())
        DosyadanYukle(file); // an error skips the refresh below
    if (::IsWindow(owner))
        view_.RefreshList();
}

void LayoutCommands::Save1Click() {
    ListeyiDosyayaKaydet(MemoryFile());
    setSlot({true, slot_.autoLoad});
}

void LayoutCommands::Load1Click() {
    DosyadanYukle(MemoryFile());
}

void LayoutCommands::Clear1Click() {
    ::DeleteFileW(MemoryFile().c_str());
    // The memory is gone even when the logon start below cannot be removed.
    core::ScopeExit cleared([this] { setSlot({false, slot_.autoLoad}); });
    if (slot_.autoLoad)
        AutoLoadatStartup1Click();
}

void LayoutCommands::AutoLoadatStartup1Click() {
    const layout::RunKey runKey(runKeyPath_);
    // The check mark shows what the registry holds afterwards, also when the change failed.
    core::ScopeExit showState([this] { setSlot({slot_.saved, readAutoLoad()}); });
    if (slot_.autoLoad)
        runKey.Delete(Identity().AppTitle);
    else
        runKey.Write(Identity().AppTitle, layout::AutoStartCommand(app_.exePath));
}

} // namespace app
