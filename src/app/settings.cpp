#include "app/settings.h"

#include "i18n/user_files_win32.h"

#include "win32/error.h"
#include "win32/file.h"

#include <windows.h>
#include <shlobj.h>

namespace app {

namespace {

// Far more than any settings file; a larger one is not ours.
constexpr std::size_t kMaxSettingsBytes = 1 << 20;

std::wstring WithBackslash(std::wstring folder) {
    if (folder.empty() || folder.back() != L'\\')
        folder += L'\\';
    return folder;
}

} // namespace

bool IsFolderWritable(const std::wstring& folder) {
    const std::wstring probe = WithBackslash(folder) + L"chk.tmp";
    HANDLE file = ::CreateFileW(probe.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_FLAG_DELETE_ON_CLOSE | FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(file);
    return true;
}

std::wstring SettleDataFolder(const std::wstring& exeFolder, const std::wstring& appDataFolder,
                              const std::wstring& company, const std::wstring& product) {
    if (IsFolderWritable(exeFolder))
        return WithBackslash(exeFolder);
    const std::wstring companyFolder = WithBackslash(appDataFolder) + company;
    ::CreateDirectoryW(companyFolder.c_str(), nullptr);
    const std::wstring productFolder = companyFolder + L"\\" + product;
    ::CreateDirectoryW(productFolder.c_str(), nullptr);
    return productFolder + L"\\";
}

std::wstring RoamingAppDataFolder() {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path)))
        return {};
    return path;
}

namespace {

// The file's bytes and how the read went.
SettingsRead ReadSettingsBytes(const std::wstring& path, std::string& bytes) {
    try {
        bytes = win32::ReadWholeFile(path, kMaxSettingsBytes);
        return SettingsRead::Read;
    } catch (const win32::Win32Error& e) {
        if (e.code() == ERROR_FILE_NOT_FOUND || e.code() == ERROR_PATH_NOT_FOUND)
            return SettingsRead::Missing;
        return SettingsRead::Failed;
    } catch (const win32::FileTooLargeError&) {
        return SettingsRead::TooLarge;
    } catch (const std::exception&) {
        return SettingsRead::Failed;
    }
}

} // namespace

void SettingsFile::Open(const std::wstring& path) {
    path_ = path;
    changes_.clear();
    std::string bytes;
    const SettingsRead read = ReadSettingsBytes(path, bytes);
    SettingsStart start = DecideSettingsStart(read, bytes);
    store_ = std::move(start.store);
    fileUnread_ = start.fileUnread;
    if (start.deleteFile)
        ::DeleteFileW(path.c_str());
}

void SettingsFile::UpdateFile() {
    if (fileUnread_) {
        std::string bytes;
        try {
            bytes = i18n::ReadUserFile(path_, kMaxSettingsBytes);
        } catch (const win32::Win32Error& e) {
            // Still unreadable: report it rather than replace what the file may hold.
            if (e.code() != ERROR_FILE_NOT_FOUND && e.code() != ERROR_PATH_NOT_FOUND)
                throw;
        }
        // Content that cannot be decoded is replaced, as it would have been at start.
        if (auto onDisk = core::IniStore::Parse(bytes)) {
            for (const auto& [key, value] : changes_)
                onDisk->WriteString(kSettingsSection, key, value);
            store_ = std::move(*onDisk);
        }
        fileUnread_ = false;
        changes_.clear();
    }
    win32::WriteFileAtomically(path_, store_.Serialize());
}

placement::PresetSize SettingsPresetStore::Read(int preset) const {
    const placement::PresetSize fallback = placement::kPresetDefaults[preset - 1];
    return {settings_.ReadInteger(placement::PresetWidthKey(preset), fallback.width),
            settings_.ReadInteger(placement::PresetHeightKey(preset), fallback.height)};
}

void SettingsPresetStore::Write(int preset, placement::PresetSize size) {
    settings_.WriteInteger(placement::PresetWidthKey(preset), size.width);
    settings_.WriteInteger(placement::PresetHeightKey(preset), size.height);
    settings_.UpdateFile();
}

} // namespace app
