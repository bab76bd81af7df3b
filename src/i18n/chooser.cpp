#include "i18n/chooser.h"

#include "core/text.h"
#include "i18n/language_files.h"

namespace i18n {

std::u16string ReadLanguageInfo(std::u16string_view key, const LanguageText& lines) {
    const std::optional<std::u16string_view> found = lines.Find(key);
    return std::u16string(found ? *found : key);
}

std::vector<std::u16string> CreditLines(std::u16string_view credit) {
    std::vector<std::u16string> lines;
    if (credit.empty())
        return lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = credit.find(u',', start);
        lines.push_back(core::Trim(credit.substr(start, comma - start)));
        if (comma == std::u16string_view::npos)
            return lines;
        start = comma + 1;
    }
}

std::vector<std::u16string> ChooserItems(const std::vector<std::u16string>& languageFiles) {
    std::vector<std::u16string> items{kEnglishItem};
    for (const std::u16string& file : languageFiles)
        items.push_back(LanguageNameOf(file));
    return items;
}

namespace {

// A path for cmd: quoted, and with "%" doubled, since cmd expands %...% also inside quotes and a
// folder named with "%" would name another file.
std::u16string BatchPath(std::u16string_view path) {
    std::u16string text = u"\"";
    for (const char16_t c : path) {
        text += c;
        if (c == u'%')
            text += u'%';
    }
    return text + u"\"";
}

} // namespace

std::u16string StartBatchText(std::u16string_view exePath, unsigned windowsMajorVersion,
                              std::u16string_view systemFolder) {
    std::u16string text = u"@ECHO OFF\r\n"
                          u"ECHO This file was created automatically to restart the program.\r\n"
                          u"ECHO It is safe to delete this file.\r\n";
    // The system's timeout by its full path: by its bare name cmd would look in the current
    // folder first, the data folder, where anything may lie.
    if (windowsMajorVersion > 5)
        text += BatchPath(std::u16string(systemFolder) + u"\\timeout.exe") + u" 1\r\n";
    text += BatchPath(exePath) + u"\r\n";
    return text;
}

std::optional<std::string> StartBatchBytes(std::u16string_view exePath,
                                           std::u16string_view shortExePath,
                                           unsigned windowsMajorVersion,
                                           std::u16string_view systemFolder,
                                           const ExactAnsiEncoder& encode) {
    if (auto bytes = encode(StartBatchText(exePath, windowsMajorVersion, systemFolder)))
        return bytes;
    if (shortExePath.empty() || shortExePath == exePath)
        return std::nullopt;
    return encode(StartBatchText(shortExePath, windowsMajorVersion, systemFolder));
}

} // namespace i18n
