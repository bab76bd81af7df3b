/*
 * Finds the program's data folder and keeps "settings.ini" in it. The folder is the executable's
 * own when a probe file can be created there, otherwise company\product under the roaming
 * application data. Open reads the file once and lets DecideSettingsStart choose whether its
 * content is kept, left unread or deleted. UpdateFile writes the whole store atomically; when the
 * file could not be read at start, it first lays this run's changes over what the file holds. The
 * preset store maps preset numbers onto setting::Presets and writes the file after each change.
 */
#include "app/settings.h"

#include "app/version_info.h"
#include "i18n/user_files_win32.h"

#include "win32/error.h"
#include "win32/file.h"
#include "win32/module.h"

#include <windows.h>
#include <shlobj.h>

namespace app {

namespace {

std::wstring WithBackslash(std::wstring folder) {
    // Adds the separator only when missing, so "C:\Data" and "C:\Data\" both give "C:\Data\".
    if (folder.empty() || folder.back() != L'\\')
        folder += L'\\';
    return folder;
}

} // namespace

bool IsFolderWritable(const std::wstring& folder) {
    const std::wstring probe = WithBackslash(folder) + L"chk.tmp";
    // CREATE_NEW fails when "chk.tmp" already exists, and that counts as not writable;
    // delete-on-close removes the probe as soon as the handle closes.
    HANDLE file = ::CreateFileW(probe.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_FLAG_DELETE_ON_CLOSE | FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(file);
    return true;
}

std::wstring SettleDataFolder(const std::wstring& exeFolder, const std::wstring& appDataFolder,
                              const std::function<DataFolderNames()>& names,
                              FolderCreation creation) {
    if (IsFolderWritable(exeFolder))
        return WithBackslash(exeFolder);
    // Reached only when the executable's folder is not writable, so the names are looked up only
    // then.
    const DataFolderNames named = names();
    const std::wstring companyFolder = WithBackslash(appDataFolder) + named.company;
    const std::wstring productFolder = companyFolder + L"\\" + named.product;
    // Parent first, since CreateDirectoryW makes only the last level of a path.
    if (creation == FolderCreation::Create) {
        ::CreateDirectoryW(companyFolder.c_str(), nullptr);
        ::CreateDirectoryW(productFolder.c_str(), nullptr);
    }
    // Example: appData "C:\Roaming" with names "Co" and "Prod" gives "C:\Roaming\Co\Prod\".
    return productFolder + L"\\";
}

std::wstring ProgramDataFolder(const std::wstring& exePath, std::wstring appDataFolder,
                               FolderCreation creation) {
    if (appDataFolder.empty())
        appDataFolder = RoamingAppDataFolder();
    return SettleDataFolder(
        win32::FolderOf(exePath), appDataFolder,
        [&exePath] {
            const ProgramIdentity identity = ReadIdentity(exePath);
            return DataFolderNames{identity.CompanyName, identity.ProductName};
        },
        creation);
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
        // A missing file or folder means a first run with the defaults; any other failure leaves
        // the file unread.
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
    fileUnread_ = start.fileUnread;
    // Listeners hear of every key whose text now differs from the store held before.
    replaceStore(std::move(start.store));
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
        auto onDisk = core::IniStore::Parse(bytes);
        // Replayed in order, so this run's writes win over the file's values for the same keys.
        if (onDisk)
            for (const auto& [key, value] : changes_)
                onDisk->WriteString(kSettingsSection, key, value);
        fileUnread_ = false;
        changes_.clear();
        if (onDisk)
            replaceStore(std::move(*onDisk));
    }
    // When the file could not be decoded, the in-memory store is written over it.
    win32::WriteFileAtomically(path_, store_.Serialize());
}

placement::PresetSize SettingsPresetStore::Read(int preset) const {
    // Preset numbers start at 1: preset 1 reads Presets[0].
    return settings_.Read(setting::Presets[preset - 1]);
}

void SettingsPresetStore::Write(int preset, placement::PresetSize size) {
    const SizeSetting& row = setting::Presets[preset - 1];
    settings_.Write(row.width, size.width);
    settings_.Write(row.height, size.height);
    // Unlike the other writes, a preset goes to disk at once.
    settings_.UpdateFile();
}

} // namespace app
