// Language files and the start-up language: the "Languages" folder beside the executable, its
// "*lang.txt" files and the table "LanguageCodes.csv" that maps a display language to a file.
#pragma once

#include "i18n/translate.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace i18n {

inline constexpr char16_t kLanguageFileSuffix[] = u".lang.txt";
inline constexpr char16_t kLanguageCodesFile[] = u"LanguageCodes.csv";
inline constexpr char16_t kLanguagesFolderName[] = u"Languages";

// What the language start-up needs from the system. Paths use the system's separator "\".
class LanguageSystem {
public:
    virtual ~LanguageSystem() = default;
    // The running executable's folder, with its trailing separator.
    virtual std::u16string ExecutableFolder() = 0;
    virtual bool DirectoryExists(const std::u16string& path) = 0;
    // True only for a file: a directory of that name does not count.
    virtual bool FileExists(const std::u16string& path) = 0;
    // Names (without folder) of the files, not directories, in the folder that match the
    // pattern as the system's directory search matches it (letter case ignored), hidden and
    // system files included, in the order in which the system lists them.
    virtual std::vector<std::u16string> ListFiles(const std::u16string& folder,
                                                  const std::u16string& pattern) = 0;
    // The whole file; raises an exception that carries the system's reason when it cannot be
    // read.
    virtual std::string ReadFile(const std::u16string& path) = 0;
    // The user's default user-interface language identifier.
    virtual std::uint16_t UserDefaultUILanguage() = 0;
    // Text in the machine's ANSI code page.
    virtual std::u16string DecodeAnsi(std::string_view bytes) = 0;
    // Shows a failure that the program's start survives (a language file that exists but
    // cannot be read).
    virtual void ReportFailure(const std::exception& error) = 0;
};

// A language file's lines: UTF-8, a leading byte-order mark skipped, lines ending at CR LF, CR
// or LF, nothing trimmed. Bytes that are not UTF-8 become U+FFFD rather than dropping the
// file, so a file saved in another encoding shows its ASCII keys all the same.
LanguageText DecodeLanguageLines(std::string_view bytes);

// "LanguageCodes.csv" as text: a UTF-8 or UTF-16 (LE or BE) byte-order mark selects that
// encoding; without one the bytes are in the ANSI code page.
using AnsiDecoder = std::function<std::u16string(std::string_view)>;
std::u16string DecodeLanguageCodesText(std::string_view bytes, const AnsiDecoder& ansi);

// The file name that the first line of the table's text with exactly this identifier names,
// trimmed; empty when no line does. The identifier is the text before a line's first comma, the
// file name everything after it, each trimmed; a line without a comma is ignored.
std::u16string FindLanguageCodeFile(std::u16string_view codes, std::u16string_view identifier);

// The first entry equal to `wanted` with ASCII letters compared without regard to case, as the
// file system spells it; empty when none is.
std::u16string MatchLanguageFile(const std::vector<std::u16string>& files,
                                 std::u16string_view wanted);

// The name before the first ".lang.txt"; empty when the name does not contain it.
std::u16string LanguageNameOf(std::u16string_view fileName);

// Appends every file of the folder that matches "*lang.txt" to state.LanguageFiles.
void ScanLanguageFiles(LanguageState& state, LanguageSystem& system, const std::u16string& folder);

// Sets up the language state once at start: lists the language files beside the executable and
// loads `chosenFile` or, when it is not set, the file that "LanguageCodes.csv" names for the
// user's display language. `chosenFile` is set when it is a bare file name (no separator, drive
// or stream); it then loads the listed language file of that name, letter case ignored, spelled
// as listed, and nothing when none is listed. Never raises: anything missing
// leaves the program in English, and a file that cannot be read is reported through the system
// and leaves CurrentLanguageFile set with no lines.
void InitLanguage(LanguageState& state, LanguageSystem& system, std::u16string_view chosenFile);

} // namespace i18n
