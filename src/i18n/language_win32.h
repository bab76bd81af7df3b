// The language start-up and the locale name on Windows.
#pragma once

#include "i18n/language_files.h"

#include <windows.h>

#include <string>

namespace i18n {

class Win32LanguageSystem : public LanguageSystem {
public:
    // `exePath` is the running executable; failures are shown in message boxes owned by
    // `owner`.
    Win32LanguageSystem(std::wstring exePath, HWND owner)
        : exePath_(std::move(exePath)), owner_(owner) {}

    std::u16string ExecutableFolder() override;
    bool DirectoryExists(const std::u16string& path) override;
    bool FileExists(const std::u16string& path) override;
    std::vector<std::u16string> ListFiles(const std::u16string& folder,
                                          const std::u16string& pattern) override;
    std::string ReadFile(const std::u16string& path) override;
    std::uint16_t UserDefaultUILanguage() override;
    std::u16string DecodeAnsi(std::string_view bytes) override;
    void ReportFailure(const std::exception& error) override;

private:
    std::wstring exePath_;
    HWND owner_;
};

// The program's language for this run, from the "Languages" folder beside `exePath`:
// `chosenFile` when it is not blank, else the one for the display language. Call once on the
// main thread before any other thread starts; it also notes the thread's locale for
// SystemLocaleName. A language file that cannot be read is shown in a message box owned by
// `owner`.
void InitLanguage(std::u16string_view chosenFile, const std::wstring& exePath, HWND owner);

// The locale as ISO 639 language and ISO 3166 country joined by "-" (such as "de-DE"), or "xx"
// when the system does not list it as supported.
std::u16string LocaleNameOf(LCID locale);

// The main thread's locale at start (noted by InitLanguage; the calling thread's before
// that) as LocaleNameOf gives it. Safe on any thread.
std::u16string SystemLocaleName();

} // namespace i18n
