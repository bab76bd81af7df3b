#include "app/command_line.h"

#include "app/layout_settings.h"
#include "app/settings.h"
#include "app/ui_waits.h"
#include "app/version_info.h"
#include "cli/layout_file_win32.h"
#include "inventory/listed_windows.h"
#include "inventory/window_list_win32.h"
#include "core/clock.h"
#include "core/ini_store.h"
#include "core/text.h"
#include "inventory/desktop_win32.h"
#include "profiles/profiles_win32.h"
#include "ui/message_loop.h"
#include "win32/file.h"
#include "win32/module.h"
#include "win32/text.h"

#include <windows.h>
#include <objbase.h>

#include <optional>

namespace app {

namespace {

// One of the standard handles. A program without a console of its own (panewright.exe started
// from a console) writes to its parent's console; output redirected to a file or a pipe goes
// there as it is.
class StandardOutput final : public cli::Output {
public:
    explicit StandardOutput(DWORD which) {
        handle_ = ::GetStdHandle(which);
        if (handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE) {
            if (::AttachConsole(ATTACH_PARENT_PROCESS) ||
                ::GetLastError() == ERROR_ACCESS_DENIED) // attached already
                handle_ = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        0, nullptr);
            owned_ = handle_ != INVALID_HANDLE_VALUE;
        }
        DWORD mode = 0;
        console_ = handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr &&
                   ::GetConsoleMode(handle_, &mode);
    }
    ~StandardOutput() override {
        if (owned_)
            ::CloseHandle(handle_);
    }
    StandardOutput(const StandardOutput&) = delete;
    StandardOutput& operator=(const StandardOutput&) = delete;

    void Write(std::string_view bytes) override {
        if (handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE || bytes.empty())
            return;
        if (console_) {
            // A console shows text, not bytes: the byte-order mark of a layout is no text.
            if (bytes.starts_with("\xEF\xBB\xBF"))
                bytes.remove_prefix(3);
            if (const auto text = core::DecodeUtf8(bytes)) {
                const std::wstring wide = win32::W(*text);
                DWORD written = 0;
                ::WriteConsoleW(handle_, wide.data(), static_cast<DWORD>(wide.size()), &written,
                                nullptr);
                return;
            }
        }
        while (!bytes.empty()) {
            DWORD written = 0;
            if (!::WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                             nullptr) ||
                written == 0)
                return;
            bytes.remove_prefix(written);
        }
    }

private:
    HANDLE handle_ = nullptr;
    bool owned_ = false;
    bool console_ = false;
};

} // namespace

bool IsCommandLine(const std::vector<std::wstring>& arguments) {
    std::vector<std::u16string> wide;
    for (const std::wstring& a : arguments)
        wide.push_back(win32::U16(a));
    return cli::NamesCommand(wide);
}

layout::LoadSettings ReadCommandDefaults(const std::wstring& exePath,
                                         const std::wstring& appDataFolder) {
    try {
        // Read, never written: no folder is created and an undecodable file is left as it is.
        const std::wstring folder =
            ProgramDataFolder(exePath, appDataFolder, FolderCreation::DoNotCreate);
        if (const auto store = core::IniStore::Parse(
                win32::ReadWholeFile(folder + kSettingsFileName, kMaxSettingsBytes)))
            return LoadSettingsFrom(*store);
    } catch (const std::exception&) {
        // No settings file, or one we cannot read: the built-in defaults, as the window starts.
    }
    return LoadSettingsFrom({});
}

int RunCommandLine(const std::vector<std::wstring>& arguments, const std::wstring& exePath) {
    // The shell starts missing programs through COM.
    const HRESULT com =
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    StandardOutput out(STD_OUTPUT_HANDLE);
    StandardOutput err(STD_ERROR_HANDLE);
    inventory::Win32Desktop desktop(nullptr, UiWaits());
    inventory::Win32WindowSource source;
    inventory::ListedWindows windows(source);
    cli::Win32LayoutFiles files;

    std::u16string version = u"Panewright";
    try {
        const ProgramIdentity identity = ReadIdentity(exePath);
        version = win32::U16(identity.ProductName + L" " + identity.VersionText);
    } catch (const std::exception&) {
        // Without a version resource the name alone says who we are.
    }
    cli::CommandContext context{desktop, windows,
                                files,   out,
                                err,     ReadCommandDefaults(exePath, {}),
                                version, core::SteadyMilliseconds};
    // The monitor profiles read the snapshots the window keeps; a command never writes one.
    profiles::Win32Monitors monitors;
    profiles::Win32WindowStates states;
    std::optional<profiles::FileSnapshotStore> store;
    std::optional<profiles::KeeperPorts> profilePorts;
    try {
        store.emplace(ProgramDataFolder(exePath, {}, FolderCreation::DoNotCreate));
        profilePorts.emplace(profiles::KeeperPorts{monitors, windows, desktop, states, *store});
        context.profiles = &*profilePorts;
        context.titleBarHeight = profiles::TitleBarHeight();
    } catch (const std::exception&) {
        // No data folder: the monitor commands say they are not available.
    }
    std::vector<std::u16string> wide;
    for (const std::wstring& a : arguments)
        wide.push_back(win32::U16(a));
    int code = cli::kExitBadArguments;
    try {
        code = cli::RunCommandLine(wide, context);
    } catch (const std::exception& e) {
        err.Write("panewright: ");
        err.Write(e.what());
        err.Write("\r\n");
    }
    if (SUCCEEDED(com))
        ::CoUninitialize();
    return code;
}

} // namespace app
