// The data folder and "settings.ini".
#pragma once

#include "core/ini_store.h"

#include <string>

namespace app {

// Whether a file can be created in the folder: "chk.tmp" is created (only if it does not exist
// yet) and deleted again at once.
bool IsFolderWritable(const std::wstring& folder);

// The executable's folder when it is writable, else appData\company\product\ (created when
// missing). Always ends with a backslash.
std::wstring SettleDataFolder(const std::wstring& exeFolder, const std::wstring& appDataFolder,
                              const std::wstring& company, const std::wstring& product);

// The user's roaming application-data folder.
std::wstring RoamingAppDataFolder();

inline constexpr char16_t kSettingsSection[] = u"Settings";

// "settings.ini" held in memory for the whole run and written only when a setting changes.
class SettingsFile {
public:
    // Reads the file now. A file that cannot be read or is not UTF-8 is deleted, and the store
    // starts empty.
    void Open(const std::wstring& path);
    // Writes the whole store to disk at once; raises win32::Win32Error on failure, leaving the
    // earlier file intact.
    void UpdateFile() const;

    core::IniStore& store() { return store_; }
    const core::IniStore& store() const { return store_; }
    const std::wstring& path() const { return path_; }

    std::u16string ReadString(std::u16string_view key,
                              std::u16string_view defaultValue = u"") const {
        return store_.ReadString(kSettingsSection, key, defaultValue);
    }
    std::int32_t ReadInteger(std::u16string_view key, std::int32_t defaultValue) const {
        return store_.ReadInteger(kSettingsSection, key, defaultValue);
    }
    void WriteString(std::u16string_view key, std::u16string_view value) {
        store_.WriteString(kSettingsSection, key, value);
    }
    void WriteInteger(std::u16string_view key, std::int32_t value) {
        store_.WriteInteger(kSettingsSection, key, value);
    }

private:
    std::wstring path_;
    core::IniStore store_;
};

} // namespace app
