// The language chooser's decisions: the credit box, the items, and the restart batch file.
#pragma once

#include "i18n/translate.h"

#include <functional>
#include <optional>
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
std::u16string ReadLanguageInfo(std::u16string_view key, const LanguageText& lines);

// One line of the credit box per comma-separated part, trimmed; no line for an empty credit.
std::vector<std::u16string> CreditLines(std::u16string_view credit);

// The item texts for the language files, "English" first; the list control sorts them.
std::vector<std::u16string> ChooserItems(const std::vector<std::u16string>& languageFiles);

// "start.bat": the lines that restart `exePath`, each ended by CR LF. The wait of one second,
// "timeout.exe" of `systemFolder`, exists only from Windows major version 6 on.
std::u16string StartBatchText(std::u16string_view exePath, unsigned windowsMajorVersion,
                              std::u16string_view systemFolder);

// The text in the ANSI code page, or nothing when a character has no exact form there. A
// best-fit stand-in is not exact: a full-width quote must not become a quote in a batch file.
using ExactAnsiEncoder = std::function<std::optional<std::string>(std::u16string_view)>;

// "start.bat" as written: naming the program by `exePath` or, when the code page cannot hold
// that exactly, by `shortExePath` (its 8.3 form; empty when it has none). Nothing when neither
// can be written exactly: the batch file would start another program, or run a command that a
// folder's name spells, so the restart must not happen.
std::optional<std::string> StartBatchBytes(std::u16string_view exePath,
                                           std::u16string_view shortExePath,
                                           unsigned windowsMajorVersion,
                                           std::u16string_view systemFolder,
                                           const ExactAnsiEncoder& encode);

// Shown instead of a restart that cannot be written; passes through Translate.
inline constexpr char16_t kRestartByHandMessage[] =
    u"The program cannot restart itself. Please start it again yourself.";

} // namespace i18n
