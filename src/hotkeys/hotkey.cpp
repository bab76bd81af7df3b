/*
 * Turns a Hotkey into its settings text and back. HotkeyText writes the held modifiers in a fixed
 * order, followed by KeyName. ParseHotkey trims the text, splits it at the last '+' (or before a
 * trailing "Num +"), matches each modifier once, and hands the key name to KeyOfName. Every name
 * KeyName writes for a nonzero code is read back by KeyOfName as the same code, in any ASCII
 * letter case, so saved text round-trips.
 */
#include "hotkeys/hotkey.h"

#include "core/text.h"

namespace hotkeys {

namespace {

// Pairs a virtual-key code with the name used both on screen and in settings text.
struct Named {
    std::uint8_t key;
    const char16_t* name;
};

// Keys with a name of their own; letters, digits and F-keys are made below.
constexpr Named kNamed[] = {
    {0x6A, u"Num *"}, {0x6B, u"Num +"}, {0x6D, u"Num -"}, {0x6E, u"Num ."},  {0x6F, u"Num /"},
    {0x25, u"Left"},  {0x26, u"Up"},    {0x27, u"Right"}, {0x28, u"Down"},   {0x24, u"Home"},
    {0x23, u"End"},   {0x21, u"PgUp"},  {0x22, u"PgDn"},  {0x2D, u"Insert"}, {0x2E, u"Delete"},
    {0x20, u"Space"}, {0x13, u"Pause"}, {0x09, u"Tab"},   {0x0D, u"Enter"},  {0x08, u"Backspace"},
};

// The checks run in order: letters and digits are their own character, then F-keys, then pad
// digits, then the table, then hex. For example, 0x7B gives 0x7B - 0x70 + 1 = 12, so "F12", and
// 0x65 gives "Num 5".
std::u16string KeyName(std::uint8_t key) {
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        return std::u16string(1, static_cast<char16_t>(key));
    if (key >= 0x70 && key <= 0x87) { // F1 to F24
        std::u16string name(1, u'F');
        name += core::IntToText(key - 0x70 + 1);
        return name;
    }
    if (key >= 0x60 && key <= 0x69) { // the number pad's digits
        std::u16string name = u"Num ";
        name += static_cast<char16_t>(u'0' + key - 0x60);
        return name;
    }
    for (const Named& n : kNamed)
        if (n.key == key)
            return n.name;
    // Any other code is written as two uppercase hex digits, for example 0xBA as "Key 0xBA", which
    // KeyOfName parses back.
    constexpr char16_t kHex[] = u"0123456789ABCDEF";
    std::u16string name = u"Key 0x";
    name += kHex[key >> 4];
    name += kHex[key & 0xF];
    return name;
}

std::optional<std::uint8_t> KeyOfName(std::u16string_view name) {
    // The name is uppercased once here, so every comparison below ignores ASCII case.
    const std::u16string upper = [&] {
        std::u16string u(name);
        for (char16_t& c : u)
            c = core::AsciiUpper(c);
        return u;
    }();
    if (upper.size() == 1 &&
        ((upper[0] >= u'A' && upper[0] <= u'Z') || (upper[0] >= u'0' && upper[0] <= u'9')))
        return static_cast<std::uint8_t>(upper[0]);
    if (upper.size() >= 2 && upper.size() <= 3 && upper[0] == u'F') {
        const auto n = core::ParseInt32(upper.substr(1));
        // ParseInt32 alone would accept "F01" or "F+1" as 1. Rejecting a '0', '+' or '-' after the
        // F keeps these from counting as F1.
        if (n && *n >= 1 && *n <= 24 && upper[1] != u'0' && upper[1] != u'+' && upper[1] != u'-')
            return static_cast<std::uint8_t>(0x70 + *n - 1);
    }
    // "NUM 5" is exactly five characters and maps to 0x60 + 5 = 0x65.
    if (upper.size() == 5 && upper.starts_with(u"NUM ") && upper[4] >= u'0' && upper[4] <= u'9')
        return static_cast<std::uint8_t>(0x60 + (upper[4] - u'0'));
    for (const Named& n : kNamed)
        if (core::EqualsIgnoringCase(upper, n.name))
            return n.key;
    // Exactly two hex digits must follow. They are already uppercase, so only A to F need
    // checking. "Key 0x00" is refused because code 0 means no key.
    if (upper.size() == 8 && upper.starts_with(u"KEY 0X")) {
        const auto digit = [](char16_t c) -> int {
            if (c >= u'0' && c <= u'9')
                return c - u'0';
            if (c >= u'A' && c <= u'F')
                return c - u'A' + 10;
            return -1;
        };
        const int high = digit(upper[6]), low = digit(upper[7]);
        if (high >= 0 && low >= 0 && (high != 0 || low != 0))
            return static_cast<std::uint8_t>(high * 16 + low);
    }
    return std::nullopt;
}

} // namespace

// A hotkey with code 0 is no hotkey, so its text is empty even when modifier flags are set.
std::u16string HotkeyText(Hotkey hotkey) {
    if (hotkey.empty())
        return {};
    std::u16string text;
    if (hotkey.ctrl)
        text += u"Ctrl+";
    if (hotkey.alt)
        text += u"Alt+";
    if (hotkey.shift)
        text += u"Shift+";
    if (hotkey.win)
        text += u"Win+";
    return text + KeyName(hotkey.key);
}

// Blank text returns an empty Hotkey, meaning "none assigned". Text that is not a hotkey returns
// nullopt, so callers can tell the two apart.
std::optional<Hotkey> ParseHotkey(std::u16string_view text) {
    const std::u16string trimmed = core::Trim(text);
    if (trimmed.empty())
        return Hotkey{};
    // The key's name follows the last '+', except "Num +", whose name ends with one.
    std::u16string_view modifiers, keyName;
    const std::u16string_view all(trimmed);
    // A trailing '+' is valid only for "Num +". For "Ctrl + Num +", the head is "Ctrl + Num". The
    // rfind locates that "Num" at 7, so the modifiers are "Ctrl + " and the key is "Num +".
    if (all.back() == u'+') {
        const std::u16string_view before = all.substr(0, all.size() - 1);
        const std::u16string head = core::Trim(before);
        if (head.size() < 3 ||
            !core::EqualsIgnoringCase(std::u16string_view(head).substr(head.size() - 3), u"Num"))
            return std::nullopt;
        const std::size_t numAt = before.rfind(head.substr(head.size() - 3));
        modifiers = all.substr(0, numAt);
        keyName = u"Num +";
    } else {
        const std::size_t plus = all.rfind(u'+');
        // The modifiers keep their last '+', so each one is followed by a '+' in the loop below.
        // For "Ctrl+Alt+F1", plus is 8, the modifiers are "Ctrl+Alt+" and the key is "F1".
        modifiers = plus == all.npos ? std::u16string_view() : all.substr(0, plus + 1);
        keyName = plus == all.npos ? all : all.substr(plus + 1);
    }
    // Each modifier is followed by its '+'.
    Hotkey hotkey;
    std::size_t start = 0;
    while (start < modifiers.size()) {
        const std::size_t plus = modifiers.find(u'+', start);
        if (plus == modifiers.npos)
            return std::nullopt; // text before "Num" that is not a modifier with its '+'
        const std::u16string part = core::Trim(modifiers.substr(start, plus - start));
        bool* flag = core::EqualsIgnoringCase(part, u"Ctrl")    ? &hotkey.ctrl
                     : core::EqualsIgnoringCase(part, u"Alt")   ? &hotkey.alt
                     : core::EqualsIgnoringCase(part, u"Shift") ? &hotkey.shift
                     : core::EqualsIgnoringCase(part, u"Win")   ? &hotkey.win
                                                                : nullptr;
        // An unknown part, an empty part such as the one in "+F1", or a repeated modifier such as
        // "Ctrl+Ctrl+A" rejects the whole text.
        if (flag == nullptr || *flag)
            return std::nullopt;
        *flag = true;
        start = plus + 1;
    }
    // In "Ctrl+", the key name is empty, which KeyOfName rejects, so a modifier with no key is
    // refused.
    const auto key = KeyOfName(core::Trim(keyName));
    if (!key)
        return std::nullopt;
    hotkey.key = *key;
    return hotkey;
}

} // namespace hotkeys
