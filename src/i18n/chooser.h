// The language chooser's decisions: the credit box, the items, and the restart batch file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace i18n {

// The item that is always offered, whether or not a file for it exists.
inline constexpr char16_t kEnglishItem[] = u"English";
inline constexpr char16_t kEnglishCredit[] = u"Zeltana";
inline constexpr char16_t kCreditKey[] = u"INFO:Translated By";
inline constexpr char16_t kStartBatchFile[] = u"start.bat";

// What follows the first "}" of the first line that begins with "{" + key + "}", even when
// that is nothing; the key itself when no line does.
std::u16string ReadLanguageInfo(std::u16string_view key, const std::vector<std::u16string>& lines);

// One line of the credit box per comma-separated part, trimmed; no line for an empty credit.
std::vector<std::u16string> CreditLines(std::u16string_view credit);

// The item texts for the language files, "English" first; the list control sorts them.
std::vector<std::u16string> ChooserItems(const std::vector<std::u16string>& languageFiles);

// "start.bat": the lines that restart `exePath`, each ended by CR LF. The wait of one second,
// "timeout.exe" of `systemFolder`, exists only from Windows major version 6 on.
std::u16string StartBatchText(std::u16string_view exePath, unsigned windowsMajorVersion,
                              std::u16string_view systemFolder);

} // namespace i18n
