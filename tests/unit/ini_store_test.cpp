/*
 * Tests core::IniStore by its round trip. Parse turns bytes into a store, or into nothing for text
 * that is not UTF-8. ReadString and ReadInteger find a section and key in any letter case. Writes
 * replace a value in place or append it, and Serialize emits UTF-8 with a byte-order mark and CRLF
 * line ends.
 */
#include "core/ini_store.h"
#include "core/text.h"

#include <gtest/gtest.h>

namespace {

using core::IniStore;

TEST(IniStore, WritesTheExactBytes) {
    IniStore store = *IniStore::Parse("");
    store.WriteString(u"Settings", u"MinimizeToSystemTray", u"ON");
    store.WriteInteger(u"Settings", u"Size6Width", -640);
    // A name in another letter case reaches the existing entry: the value changes, but the
    // spelling written first is the one serialized.
    store.WriteString(u"settings", u"MINIMIZETOSYSTEMTRAY", u"OFF"); // same key, same place
    store.WriteString(u"Other", u"Name", u"Ça va");
    EXPECT_EQ(store.Serialize(), "\xEF\xBB\xBF"
                                 "[Settings]\r\n"
                                 "MinimizeToSystemTray=OFF\r\n"
                                 "Size6Width=-640\r\n"
                                 "\r\n"
                                 "[Other]\r\n"
                                 "Name=\xC3\x87"
                                 "a va\r\n"
                                 "\r\n");
    // A store with no sections serializes to the byte-order mark alone.
    EXPECT_EQ(IniStore::Parse("")->Serialize(), "\xEF\xBB\xBF");
}

TEST(IniStore, ReadsWithOrWithoutAByteOrderMarkAndKeepsTheReadOrder) {
    for (const std::string bom : {"", "\xEF\xBB\xBF"}) {
        // Both LF and CRLF end lines, blanks around key and value are dropped, and the last line
        // needs no line break.
        const auto store = IniStore::Parse(bom + "[SETTINGS]\nb=2\r\n a = 1 \n\n[x]\nb=3");
        ASSERT_TRUE(store.has_value());
        EXPECT_EQ(store->ReadString(u"settings", u"A", u"?"), u"1");
        EXPECT_EQ(store->ReadInteger(u"Settings", u"b", 0), 2);
        EXPECT_EQ(store->ReadInteger(u"x", u"B", 0), 3);
        IniStore copy = *store;
        copy.WriteString(u"Settings", u"c", u"3");
        // The new key goes to the end of its own section, ahead of [x], and the section keeps the
        // SETTINGS spelling it was read with.
        EXPECT_EQ(copy.Serialize(),
                  "\xEF\xBB\xBF[SETTINGS]\r\nb=2\r\na=1\r\nc=3\r\n\r\n[x]\r\nb=3\r\n\r\n");
    }
}

TEST(IniStore, ValuesCompareExactlyAndIntegersFallBackToTheDefault) {
    // W has trailing letters, H is empty and Big exceeds int, so each of them reads as the default
    // 7 in the table below.
    const auto store =
        IniStore::Parse("[Settings]\nResizeForcibly=off\nW=12x\nH=\nN=-5\nBig=99999999999\n");
    ASSERT_TRUE(store.has_value());
    EXPECT_EQ(store->ReadString(u"Settings", u"ResizeForcibly", u""), u"off");
    EXPECT_NE(store->ReadString(u"Settings", u"ResizeForcibly", u""), u"OFF");
    EXPECT_EQ(store->ReadString(u"Settings", u"Missing", u"default"), u"default");
    const struct {
        const char16_t* key;
        int expected;
    } integers[] = {{u"W", 7}, {u"H", 7}, {u"N", -5}, {u"Big", 7}, {u"Missing", 7}};
    for (const auto& c : integers)
        EXPECT_EQ(store->ReadInteger(u"Settings", c.key, 7), c.expected);
}

TEST(IniStore, RejectsTextThatIsNotUtf8) {
    EXPECT_FALSE(IniStore::Parse("[Settings]\nKey=\xFF\xFE\n").has_value());
    // A single non-UTF-8 byte fails Parse just as the invalid pair does, even after a byte-order
    // mark.
    EXPECT_FALSE(IniStore::Parse("\xEF\xBB\xBF[Settings]\nKey=caf\xE9\n").has_value());
}

// The largest file the program reads (1 MiB) of distinct keys and sections: each is found
// among all the others once, not compared with each of them.
TEST(IniStore, AFileOfManyKeysAndSectionsKeepsTheFirstOfEachName) {
    std::string bytes = "[Settings]\r\n";
    int count = 0;
    for (; bytes.size() < (1u << 20) - 64; ++count) {
        bytes += "Key" + std::to_string(count) + "=" + std::to_string(count) + "\r\n";
        // Every thousandth key adds section S<count> holding a lower-case key, then a second
        // [settings] whose KEY0 repeats the first key.
        if (count % 1000 == 0)
            bytes += "[S" + std::to_string(count) + "]\r\nkey=" + std::to_string(count) +
                     "\r\n[settings]\r\nKEY0=later\r\n";
    }
    const std::optional<IniStore> store = IniStore::Parse(bytes);
    ASSERT_TRUE(store.has_value());
    EXPECT_EQ(store->ReadString(u"Settings", u"key0", u"?"), u"0");
    // After the loop, count is one past the last key, which was written under a repeated
    // [settings] that merges into the first.
    EXPECT_EQ(store->ReadInteger(u"SETTINGS", u"Key" + core::IntToText(count - 1), -1), count - 1);
    EXPECT_EQ(store->ReadString(u"s2000", u"Key", u"?"), u"2000");
    // Written back: one section of each name, the first one's place, no key twice.
    const std::string written = store->Serialize();
    EXPECT_EQ(written.find("KEY0=later"), std::string::npos);
    EXPECT_EQ(written.find("[settings]"), std::string::npos);
    // Offset 3 is just past the byte-order mark.
    EXPECT_EQ(written.find("[Settings]"), 3u);
}

} // namespace
