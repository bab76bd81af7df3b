// The data folder and "settings.ini".
#pragma once

#include "app/settings_model.h"
#include "core/ini_store.h"
#include "core/text.h"
#include "placement/presets.h"

#include <functional>
#include <memory>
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

    const core::IniStore& store() const { return store_; }
    const std::wstring& path() const { return path_; }

    // Held by whoever listens to a setting; the listening ends with it.
    class Subscription {
    public:
        Subscription() = default;

    private:
        friend class SettingsFile;
        std::shared_ptr<const void> listener_;
    };
    // Calls `changed` after every change of the setting's text in the store: a write of other
    // text, or the file's own content taking the place of the defaults this run started with
    // when the file could not be read. Not for a write of the text the setting already holds.
    template <class Setting>
    [[nodiscard]] Subscription Subscribe(const Setting& setting, std::function<void()> changed) {
        return SubscribeKey(setting.key, std::move(changed));
    }
    [[nodiscard]] Subscription SubscribeKey(std::u16string_view key,
                                            std::function<void()> changed) {
        auto listener =
            std::make_shared<Listener>(Listener{std::u16string(key), std::move(changed)});
        listeners_.push_back(listener);
        Subscription subscription;
        subscription.listener_ = std::move(listener);
        return subscription;
    }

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
        const std::u16string before = store_.ReadString(kSettingsSection, key, kUnset);
        store_.WriteString(kSettingsSection, key, value);
        if (fileUnread_)
            changes_.emplace_back(key, value);
        if (before != value)
            notifyChanges([key](std::u16string_view k) { return k == key; });
    }
    void WriteInteger(std::u16string_view key, std::int32_t value) {
        WriteString(key, core::IntToText(value));
    }

private:
    struct Listener {
        std::u16string key;
        std::function<void()> changed;
    };
    // What a missing key reads as, unlike any text of a file.
    static constexpr char16_t kUnset[] = u"\x01";
    // Tells every listener whose key `changed` says changed. A listener may subscribe, or end
    // its subscription or another's, while it is told.
    template <class Changed> void notifyChanges(const Changed& changed) {
        std::erase_if(listeners_, [](const std::weak_ptr<Listener>& l) { return l.expired(); });
        std::vector<std::shared_ptr<Listener>> told;
        for (const std::weak_ptr<Listener>& weak : listeners_)
            if (std::shared_ptr<Listener> listener = weak.lock();
                listener && changed(listener->key))
                told.push_back(std::move(listener));
        for (const std::shared_ptr<Listener>& listener : told)
            if (listener.use_count() > 1) // still subscribed: `told` holds one, the holder one
                listener->changed();
    }
    // The store is replaced by `next`; its listeners hear of the keys that read otherwise now.
    void replaceStore(core::IniStore next) {
        const core::IniStore before = std::exchange(store_, std::move(next));
        notifyChanges([&](std::u16string_view key) {
            return store_.ReadString(kSettingsSection, key, kUnset) !=
                   before.ReadString(kSettingsSection, key, kUnset);
        });
    }

    std::wstring path_;
    core::IniStore store_;
    std::vector<std::weak_ptr<Listener>> listeners_;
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
