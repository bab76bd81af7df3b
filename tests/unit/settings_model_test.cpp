/*
 * Checks how settings are read from and written to the settings store. Each setting carries a key
 * and a default. ReadSetting looks the key up in the [Settings] section and falls back to the
 * default when the key is absent or its text does not parse. LoadSettingsFrom turns the same
 * values into the load options. The tests build stores from text through FileWith and read them
 * back, and they also pin the exact text Serialize produces after writes, so comments, unknown
 * keys and other sections must survive.
 */
#include "app/layout_settings.h"
#include "app/settings_model.h"

#include <gtest/gtest.h>

#include <vector>

#include <optional>
#include <string>

namespace {

using app::ReadSetting;
namespace setting = app::setting;

// "settings.ini" as a user or an earlier version left it.
core::IniStore FileWith(const std::string& lines) {
    // The section header is put in front so callers pass only key lines. A parse failure is
    // reported through EXPECT_TRUE, and an empty store is returned so the test still runs against
    // the defaults.
    auto store = core::IniStore::Parse("[Settings]\r\n" + lines);
    EXPECT_TRUE(store.has_value());
    return store.value_or(core::IniStore{});
}

TEST(SettingsModel, AFileWithoutSettingsGivesTheBuiltInDefaults) {
    // The store has no section at all, so each read below takes the setting's default.
    const core::IniStore empty;
    EXPECT_FALSE(ReadSetting(empty, setting::MinimizeToSystemTray));
    EXPECT_FALSE(ReadSetting(empty, setting::RunMissingApplication));
    EXPECT_TRUE(ReadSetting(empty, setting::ResizeForcibly));
    EXPECT_TRUE(ReadSetting(empty, setting::FindByProgram));
    EXPECT_EQ(ReadSetting(empty, setting::WaitForWindowSeconds), 15);
    EXPECT_EQ(ReadSetting(empty, setting::LanguageFile), u"");
    EXPECT_FALSE(ReadSetting(empty, setting::ClientArea));
    // No hotkey is assigned until the user assigns one.
    std::vector<const app::TextSetting*> keys = {
        &setting::HotkeyLoadFromMemory, &setting::HotkeySaveToMemory,
        &setting::HotkeyBringWindowsBack, &setting::HotkeyUndoLastMove};
    // The hotkey groups are ranges of TextSetting. Pointers to every entry go into one list so a
    // single loop checks all of them.
    for (const app::TextSetting& key : setting::HotkeyPresets)
        keys.push_back(&key);
    for (const app::TextSetting& key : setting::HotkeyLayouts)
        keys.push_back(&key);
    for (const app::TextSetting& file : setting::HotkeyLayoutFiles)
        keys.push_back(&file);
    for (const app::TextSetting* key : keys) {
        EXPECT_EQ(ReadSetting(empty, *key), u"");
    }
    // The expected sizes are in preset order. Index i pairs with Presets[i], whose keys count from
    // one (Presets[0] is Size1Width), hence i + 1 in the failure message.
    const placement::PresetSize presets[] = {{1920, 1080}, {1440, 900}, {1366, 768},
                                             {1280, 720},  {1024, 768}, {800, 600}};
    for (int i = 0; i < placement::kPresetCount; ++i) {
        const placement::PresetSize size = ReadSetting(empty, setting::Presets[i]);
        EXPECT_EQ(size.width, presets[i].width) << i + 1;
        EXPECT_EQ(size.height, presets[i].height) << i + 1;
    }

    // The window's apply and load, and the command line, start from these.
    const layout::LoadSettings load = app::LoadSettingsFrom(empty);
    EXPECT_TRUE(load.apply.resizeForcibly);
    EXPECT_FALSE(load.apply.runMissingApplication);
    EXPECT_TRUE(load.findByProgram);
    // Seconds become milliseconds: the default of 15 seconds gives 15000.
    EXPECT_EQ(load.watchMs, 15000);
}

TEST(SettingsModel, OnlyTheExactTextsOnAndOffTurnAToggleFromItsDefault) {
    const struct {
        const char* value;            // nullptr: the key is missing
        std::optional<bool> expected; // empty: the default
    } cases[] = {
        {nullptr, std::nullopt},
        {"ON", true},
        {"OFF", false},
        {"on", std::nullopt},
        {"off", std::nullopt},
        {"On", std::nullopt},
        {"", std::nullopt},
        {" ON", true},
        {"OFF ", false}, // the file trims

        {"1", std::nullopt},
        {"0", std::nullopt},
        {"yes", std::nullopt},
        {"ONE", std::nullopt},
        {"\xC3\x96N", std::nullopt},
    };
    // Every toggle is checked against every case. For a missing key an unrelated key is written,
    // so the section exists but the toggle's key does not.
    for (const app::ToggleSetting& toggle :
         {setting::MinimizeToSystemTray, setting::RunMissingApplication, setting::ResizeForcibly,
          setting::FindByProgram}) {
        for (const auto& c : cases) {
            // The key is a UTF-16 view. It is narrowed by copying each code unit, which only reads
            // right for keys made of ASCII characters.
            const std::string key(toggle.key.begin(), toggle.key.end());
            const core::IniStore store =
                FileWith(c.value ? key + "=" + c.value + "\r\n" : "Other=ON\r\n");
            // An empty expectation means the toggle's own byDefault, so "on" reads as true for a
            // toggle whose default is true and as false for the others.
            EXPECT_EQ(ReadSetting(store, toggle), c.expected.value_or(toggle.byDefault))
                << key << "=" << (c.value ? c.value : "(missing)");
        }
    }
}

TEST(SettingsModel, KeysAreFoundInAnyLetterCase) {
    const core::IniStore store =
        FileWith("findbyprogram=OFF\r\nMINIMIZETOSYSTEMTRAY=ON\r\nsize6width=640\r\n");
    // Keys match without regard to case, so size6width reaches Presets[5]. Its height is absent
    // here and stays at the default 600.
    EXPECT_FALSE(ReadSetting(store, setting::FindByProgram));
    EXPECT_TRUE(ReadSetting(store, setting::MinimizeToSystemTray));
    EXPECT_EQ(ReadSetting(store, setting::Presets[5]).width, 640);
    EXPECT_EQ(ReadSetting(store, setting::Presets[5]).height, 600);
}

TEST(SettingsModel, NumbersThatAreNoIntegerAreTheDefaultAndBoundsHoldTheRest) {
    const struct {
        const char* value;
        std::int32_t seconds; // WaitForWindowSeconds: 15 by default, 0 to 600
        std::int32_t width;   // Size1Width: 1920 by default, any 32-bit integer
    } cases[] = {
        {"30", 30, 30},
        {"0", 0, 0},
        {"600", 600, 600},
        {"601", 600, 601},
        {"-1", 0, -1},
        {"+7", 7, 7},
        {" 42", 42, 42},
        {"2147483647", 600, 2147483647},
        {"-2147483648", 0, -2147483647 - 1},
        {"2147483648", 15, 1920},
        {"99999999999999999999", 15, 1920},
        {"", 15, 1920},
        {"-", 15, 1920},
        {"12s", 15, 1920},
        {"1.5", 15, 1920},
        {"0x10", 15, 1920},
    };
    // Each value goes to both keys. WaitForWindowSeconds is clamped to 0..600, so "601" reads as
    // 600 and "-1" as 0, while Size1Width takes any 32-bit value. Text that is no 32-bit integer,
    // such as "2147483648" or "12s", gives each key its default, 15 and 1920.
    for (const auto& c : cases) {
        const core::IniStore store = FileWith(std::string("WaitForWindowSeconds=") + c.value +
                                              "\r\nSize1Width=" + c.value + "\r\n");
        EXPECT_EQ(ReadSetting(store, setting::WaitForWindowSeconds), c.seconds) << c.value;
        EXPECT_EQ(ReadSetting(store, setting::Presets[0]).width, c.width) << c.value;
        // watchMs follows the clamped seconds: "601" gives 600 * 1000 = 600000.
        EXPECT_EQ(app::LoadSettingsFrom(store).watchMs, c.seconds * 1000) << c.value;
    }
}

TEST(SettingsModel, WhatIsWrittenReadsBackAndKeepsTheFileAsItWas) {
    // A file with a comment, an unknown key and another section, all kept in place.
    core::IniStore store =
        FileWith("; mine\r\nUnknown=x\r\nResizeForcibly=OFF\r\n[Other]\r\nA=1\r\n");
    // Each toggle is written ON and then OFF, and the store is reread from its serialized text
    // each time, so all four end as OFF in the file.
    for (const app::ToggleSetting& toggle :
         {setting::MinimizeToSystemTray, setting::RunMissingApplication, setting::ResizeForcibly,
          setting::FindByProgram}) {
        for (const bool on : {true, false}) {
            store.WriteString(app::kSettingsSection, toggle.key, app::SettingText(on));
            const auto reread = core::IniStore::Parse(store.Serialize());
            ASSERT_TRUE(reread.has_value());
            EXPECT_EQ(ReadSetting(*reread, toggle), on);
        }
    }
    // Presets[2] is the third preset, so its height key is Size3Height. A negative value is stored
    // as given.
    store.WriteInteger(app::kSettingsSection, setting::Presets[2].height.key, -768);
    store.WriteString(app::kSettingsSection, setting::LanguageFile.key, u"Deutsch.lang.txt");
    // The existing ResizeForcibly line is changed in place. New keys are appended to the end of
    // [Settings] in the order they were first written, the comment and the unknown key stay, and
    // each section ends with a blank line. The output starts with the three bytes that the start
    // test calls a byte-order mark.
    EXPECT_EQ(store.Serialize(), "\xEF\xBB\xBF[Settings]\r\n; mine\r\nUnknown=x\r\n"
                                 "ResizeForcibly=OFF\r\nMinimizeToSystemTray=OFF\r\n"
                                 "RunMissingApplication=OFF\r\nFindByProgram=OFF\r\n"
                                 "Size3Height=-768\r\nLanguageFile=Deutsch.lang.txt\r\n\r\n"
                                 "[Other]\r\nA=1\r\n\r\n");
    const auto reread = core::IniStore::Parse(store.Serialize());
    ASSERT_TRUE(reread.has_value());
    EXPECT_EQ(ReadSetting(*reread, setting::Presets[2]).height, -768);
    EXPECT_EQ(ReadSetting(*reread, setting::LanguageFile), u"Deutsch.lang.txt");
}

} // namespace
