/*
 * Tests that HotkeyText and ParseHotkey round-trip named, function, keypad and unnamed keys. It
 * also checks that ParseHotkey tolerates case and spacing but returns no value for text that names
 * no single key.
 */
#include "hotkeys/hotkey.h"
#include "core/text.h"

#include <gtest/gtest.h>

namespace {

using hotkeys::Hotkey;

// Modifiers are written in Ctrl, Alt, Shift, Win order, matching the Hotkey fields after the key
// code. Keys without a name are written as Key with two hex digits, and the empty hotkey as empty
// text.
TEST(HotkeyText, WritesAndReadsBackEveryKindOfKey) {
    struct Case {
        Hotkey hotkey;
        const char16_t* text;
    };
    const Case cases[] = {
        {{}, u""},
        {{'1', true, true}, u"Ctrl+Alt+1"},
        {{'Z', false, false, true, true}, u"Shift+Win+Z"},
        {{0x70, true}, u"Ctrl+F1"},
        {{0x87, false, true}, u"Alt+F24"},
        {{0x60, true, false, true}, u"Ctrl+Shift+Num 0"},
        {{0x6B, true}, u"Ctrl+Num +"},
        {{0x6B}, u"Num +"},
        {{0x25, true, true, true, true}, u"Ctrl+Alt+Shift+Win+Left"},
        {{0x22, false, true}, u"Alt+PgDn"},
        {{0xBB, true}, u"Ctrl+Key 0xBB"},
        {{0x01}, u"Key 0x01"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hotkeys::HotkeyText(c.hotkey), c.text);
        EXPECT_EQ(hotkeys::ParseHotkey(c.text), c.hotkey) << core::EncodeUtf8(c.text);
    }
}

// The plus in Num + belongs to the key name, yet Ctrl++ is refused. A repeated or unknown
// modifier, a missing key, F0, F25 and Key 0x00 are also refused.
TEST(ParseHotkey, ForgivesCaseAndSpacesAndRefusesWhatNamesNoKey) {
    EXPECT_EQ(hotkeys::ParseHotkey(u" ctrl + alt + f12 "), (Hotkey{0x7B, true, true}));
    EXPECT_EQ(hotkeys::ParseHotkey(u"alt+num +"), (Hotkey{0x6B, false, true}));
    EXPECT_EQ(hotkeys::ParseHotkey(u"key 0xbb"), (Hotkey{0xBB}));
    for (const char16_t* bad :
         {u"Ctrl+", u"Ctrl+Ctrl+A", u"Hyper+A", u"Ctrl+F25", u"Ctrl+F0", u"Ctrl+AB", u"+",
          u"Key 0x00", u"Key 0xZZ", u"A+B", u"Ctrl++", u"F-1", u"Ctrl+Alt"})
        EXPECT_FALSE(hotkeys::ParseHotkey(bad).has_value()) << core::EncodeUtf8(bad);
}

} // namespace
