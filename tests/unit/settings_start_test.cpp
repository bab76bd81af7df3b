/*
 * Checks two parts of settings handling. DecideSettingsStart turns the outcome of reading the
 * settings file, together with its bytes, into a starting store plus flags saying whether the file
 * should be deleted or was left unread. SettingsFile subscriptions call a listener after writes
 * that change a setting's key. The helpers build file bytes both as the program serializes them
 * and as an editor saves them in UTF-16 with either byte order.
 */
#include "app/settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using app::DecideSettingsStart;
using app::SettingsRead;

// A settings file as the program writes it, with this string setting.
std::string WrittenWith(std::u16string_view value) {
    core::IniStore store;
    // Size1Width is set to 640 so a case can tell whether the file's content reached the store.
    // Note carries the text under test.
    store.WriteString(app::kSettingsSection, u"Size1Width", u"640");
    store.WriteString(app::kSettingsSection, u"Note", value);
    return store.Serialize();
}

// A settings file as an editor saves it in UTF-16, with its byte-order mark.
std::string SavedAsUtf16(std::u16string_view text, bool bigEndian) {
    // The two-byte mark comes first in the chosen order. Each UTF-16 unit is then split into its
    // high and low bytes, written high first for big-endian and low first for little-endian.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t c : text) {
        const char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

TEST(SettingsStart, OnlyContentThatCannotBeDecodedCostsTheFile) {
    const struct {
        const char* name;
        SettingsRead read;
        std::string bytes;
        bool deleteFile;
        bool fileUnread;
        std::int32_t size1Width; // as the run sees it; 1920 is the default
    } cases[] = {
        {"no file yet", SettingsRead::Missing, "", false, false, 1920},
        {"held by another program", SettingsRead::Failed, "", false, true, 1920},
        {"too large to be ours", SettingsRead::TooLarge, "", false, true, 1920},
        {"with a byte-order mark", SettingsRead::Read,
         "\xEF\xBB\xBF[Settings]\r\nSize1Width=800\r\n", false, false, 800},
        {"without one", SettingsRead::Read, "[settings]\nsize1width=1024\n", false, false, 1024},
        {"empty", SettingsRead::Read, "", false, false, 1920},
        {"not UTF-8", SettingsRead::Read, "[Settings]\r\nSize1Width=800\xFF\r\n", true, false,
         1920},
        {"written with an unpaired surrogate", SettingsRead::Read, WrittenWith(u"a\xD83D"), false,
         false, 640},
        // Saved by an editor as UTF-16: decodable, so kept and read.
        {"UTF-16 little-endian", SettingsRead::Read,
         SavedAsUtf16(u"[Settings]\r\nSize1Width=720", false), false, false, 720},
        {"UTF-16 big-endian", SettingsRead::Read, SavedAsUtf16(u"[Settings]\nSize1Width=600", true),
         false, false, 600},
    };
    // Missing, Failed and TooLarge come with no bytes. Only Failed and TooLarge set fileUnread.
    // deleteFile is set only for the bytes that are neither UTF-8 nor marked UTF-16, and the run
    // then uses defaults such as 1920.
    for (const auto& c : cases) {
        const app::SettingsStart start = DecideSettingsStart(c.read, c.bytes);
        EXPECT_EQ(start.deleteFile, c.deleteFile) << c.name;
        EXPECT_EQ(start.fileUnread, c.fileUnread) << c.name;
        // 1920 is the fallback passed to the read, so a store without Size1Width yields it.
        EXPECT_EQ(start.store.ReadInteger(app::kSettingsSection, u"Size1Width", 1920), c.size1Width)
            << c.name;
    }
}

TEST(SettingsStart, AnUnpairedSurrogateReadsBackAsTheReplacementCharacter) {
    // Serialize writes the lone low surrogate as the replacement character, so the reread file
    // decodes and Note comes back with that character in its place.
    const app::SettingsStart start =
        DecideSettingsStart(SettingsRead::Read, WrittenWith(u"x\xDE00y"));
    EXPECT_EQ(start.store.ReadString(app::kSettingsSection, u"Note", u""), u"x\uFFFDy");
}

// A listener tells of the writes that change its setting's value, and of nothing else.
TEST(SettingsSubscription, TellsOfEveryChangeOfItsSettingOnly) {
    const app::ToggleSetting& tray = app::setting::MinimizeToSystemTray;
    const struct {
        const char* name;
        std::function<void(app::SettingsFile&)> write;
        int told;
    } cases[] = {
        {"another value", [&](app::SettingsFile& s) { s.Write(tray, true); }, 1},
        {"the same value again",
         [&](app::SettingsFile& s) {
             s.Write(tray, true);
             s.Write(tray, true);
         },
         1},
        {"on and off",
         [&](app::SettingsFile& s) {
             s.Write(tray, true);
             s.Write(tray, false);
         },
         2},
        {"another setting",
         [](app::SettingsFile& s) { s.Write(app::setting::ResizeForcibly, false); }, 0},
        {"its key by name",
         [](app::SettingsFile& s) { s.WriteString(u"MinimizeToSystemTray", u"ON"); }, 1},
        {"a number on its key's text",
         [](app::SettingsFile& s) { s.WriteInteger(u"MinimizeToSystemTray", 5); }, 1},
    };
    // Each case gets a fresh SettingsFile, so earlier writes do not count. The listener reads the
    // setting inside its call, which shows whether the store was already updated when it was told.
    for (const auto& c : cases) {
        app::SettingsFile settings;
        int told = 0;
        bool valueWhenTold = false;
        const auto subscription = settings.Subscribe(tray, [&] {
            ++told;
            valueWhenTold = settings.Read(tray);
        });
        // In the number case, "5" is neither ON nor OFF, so Read(tray) stays at its default, yet
        // the listener is told once. What counts is the key's text changing, which is also why
        // writing ON twice tells it only the first time.
        c.write(settings);
        EXPECT_EQ(told, c.told) << c.name;
        if (told > 0) {
            EXPECT_EQ(valueWhenTold, settings.Read(tray)) << c.name << ": told after the write";
        }
    }
}

TEST(SettingsSubscription, EndsWithItsHolderAlsoWhileListenersAreTold) {
    const app::ToggleSetting& rules = app::setting::ApplyRulesToNewWindows;
    app::SettingsFile settings;
    int firstTold = 0, secondTold = 0;
    // The second subscription lives in an optional so the first listener can end it while
    // listeners are being told.
    std::optional<app::SettingsFile::Subscription> second;
    // The first listener ends the second's subscription: the second is not told of that write.
    const auto first = settings.Subscribe(rules, [&] {
        ++firstTold;
        second.reset();
    });
    // The expected zero below holds only if the first listener, subscribed earlier, is told before
    // this one and ends it.
    second = settings.Subscribe(rules, [&] { ++secondTold; });
    settings.Write(rules, false);
    EXPECT_EQ(firstTold, 1);
    EXPECT_EQ(secondTold, 0);

    {
        // This subscription ends at the closing brace, so the next write must not reach its
        // listener. The first listener's reset of the already empty optional does nothing.
        const auto ended = settings.Subscribe(rules, [&] { ++secondTold; });
    }
    settings.Write(rules, true);
    EXPECT_EQ(firstTold, 2);
    EXPECT_EQ(secondTold, 0) << "a subscription that has ended";
}

} // namespace
