// The data folder and "settings.ini".
#pragma once

#include "app/settings_model.h"
#include "core/ini_store.h"
#include "core/text.h"
#include "placement/presets.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace app {

// Whether a file can be created in the folder: "chk.tmp" is created (only if it does not exist
// yet) and deleted again at once.
bool IsFolderWritable(const std::wstring& folder);

// The company's and the product's folder names under the application data.
struct DataFolderNames {
    std::wstring company;
    std::wstring product;
};

enum class FolderCreation { Create, DoNotCreate };

// The data folder rule: the executable's folder when it is writable, else
// appData\company\product\, whose two folders are created when missing with
// FolderCreation::Create (a failure is ignored: the later writes report it). `names` is asked
// only when the application data is needed. Always ends with a backslash.
std::wstring SettleDataFolder(const std::wstring& exeFolder, const std::wstring& appDataFolder,
                              const std::function<DataFolderNames()>& names,
                              FolderCreation creation);

// The user's roaming application-data folder.
std::wstring RoamingAppDataFolder();

// The data folder of the program at `exePath`, by the rule above, with `appDataFolder` (empty:
// the user's roaming one) and the names from the program's version resource. The window and the
// command line both find their settings here.
std::wstring ProgramDataFolder(const std::wstring& exePath, std::wstring appDataFolder,
                               FolderCreation creation);

inline constexpr wchar_t kSettingsFileName[] = L"settings.ini";
// Far more than any settings file; a larger one is not ours.
inline constexpr std::size_t kMaxSettingsBytes = 1 << 20;

// How reading "settings.ini" at start went.
enum class SettingsRead {
    Missing,  // there is no file yet
    Failed,   // the file is there but could not be read now (a sharing lock, an I/O error)
    TooLarge, // larger than any settings file of ours
    Read,     // the bytes were read
};

// What the start makes of that read.
struct SettingsStart {
    core::IniStore store;    // the settings of this run
    bool deleteFile = false; // the content cannot be decoded, so nothing in it can be kept
    bool fileUnread = false; // the file may hold the user's settings: never replace it unread
};

// Only content that cannot be decoded costs the user the file. A file that cannot be read now
// (a backup or a virus scanner holding it for a moment) or that is too large to be ours is left
// as it is, and the run starts with the defaults.
inline SettingsStart DecideSettingsStart(SettingsRead read, std::string_view bytes) {
    SettingsStart start;
    switch (read) {
    case SettingsRead::Missing:
        break;
    case SettingsRead::Failed:
    case SettingsRead::TooLarge:
        start.fileUnread = true;
        break;
    case SettingsRead::Read:
        if (auto parsed = core::IniStore::Parse(bytes))
            start.store = std::move(*parsed);
        else
            start.deleteFile = true;
        break;
    }
    return start;
}

// "settings.ini" held in memory for the whole run and written only when a setting changes.
class SettingsFile {
public:
    // Reads the file now (see DecideSettingsStart): a file that is not UTF-8 is deleted; one
    // that cannot be read is left alone, and the store starts empty either way.
    void Open(const std::wstring& path);
    // Writes the whole store to disk at once; raises win32::Win32Error (or win32::UserError for
    // a file too large to be ours) on failure, leaving the earlier file intact. When the file
    // could not be read at start, it is read first and this run's changes are written on top of
    // what it holds; while it still cannot be read, nothing is written.
    void UpdateFile();

    core::IniStore& store() { return store_; }
    const core::IniStore& store() const { return store_; }
    const std::wstring& path() const { return path_; }

    // A setting of the model (app/settings_model.h), by the rules of its type. A write changes
    // the store only; UpdateFile puts it on disk.
    template <class Setting> auto Read(const Setting& setting) const {
        return ReadSetting(store_, setting);
    }
    void Write(const ToggleSetting& setting, bool on) { WriteString(setting.key, SettingText(on)); }
    void Write(const NumberSetting& setting, std::int32_t value) {
        WriteInteger(setting.key, value);
    }
    void Write(const TextSetting& setting, std::u16string_view value) {
        WriteString(setting.key, value);
    }

    // The file's keys as text, for the rows above and the file's own tests.
    std::u16string ReadString(std::u16string_view key,
                              std::u16string_view defaultValue = u"") const {
        return store_.ReadString(kSettingsSection, key, defaultValue);
    }
    std::int32_t ReadInteger(std::u16string_view key, std::int32_t defaultValue) const {
        return store_.ReadInteger(kSettingsSection, key, defaultValue);
    }
    void WriteString(std::u16string_view key, std::u16string_view value) {
        store_.WriteString(kSettingsSection, key, value);
        if (fileUnread_)
            changes_.emplace_back(key, value);
    }
    void WriteInteger(std::u16string_view key, std::int32_t value) {
        WriteString(key, core::IntToText(value));
    }

private:
    std::wstring path_;
    core::IniStore store_;
    bool fileUnread_ = false;
    // This run's writes while the file is unread, to be put on top of its content.
    std::vector<std::pair<std::u16string, std::u16string>> changes_;
};

// The six presets in the settings file.
class SettingsPresetStore final : public placement::PresetStore {
public:
    explicit SettingsPresetStore(SettingsFile& settings) : settings_(settings) {}
    placement::PresetSize Read(int preset) const override;
    void Write(int preset, placement::PresetSize size) override;

private:
    SettingsFile& settings_;
};

} // namespace app
