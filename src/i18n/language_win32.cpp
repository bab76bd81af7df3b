/*
 * Implements the LanguageSystem interface on the Win32 API and wires it into the language
 * start-up, plus turning locale identifiers into "language-country" names. The Windows
 * InitLanguage notes the thread's locale in an atomic, then runs the portable InitLanguage with a
 * Win32LanguageSystem over the shared CurrentLanguage state. LocaleNameOf accepts a locale only if
 * it appears in a sorted list of supported locales enumerated once on first use, and falls back to
 * "xx" on any failure. SystemLocaleName reads the noted locale from any thread.
 */
#include "i18n/language_win32.h"

#include "ui/message_box.h"
#include "win32/error.h"
#include "win32/file.h"
#include "win32/handle.h"
#include "win32/module.h"
#include "win32/text.h"

#include <algorithm>
#include <atomic>
#include <cwchar>

namespace i18n {

namespace {

// Language files are a few hundred lines; anything far larger is not one.
constexpr std::size_t kMaxLanguageFileBytes = 16u << 20;

// Zero means InitLanguage has not run yet; atomic so SystemLocaleName may read it from other
// threads.
std::atomic<LCID> startLocale{0};

// The enumeration callback gets no context argument, so the list being filled is reached through
// this pointer, which is non-null only while SupportedLocales enumerates.
std::vector<LCID>* enumerating = nullptr;

// Each locale arrives as hexadecimal text; the callback is noexcept, so an exception from
// push_back is turned into FALSE, which stops the enumeration.
BOOL CALLBACK AddSupportedLocale(LPWSTR text) noexcept {
    try {
        const LCID locale = static_cast<LCID>(std::wcstoul(text, nullptr, 16));
        wchar_t name[16] = {};
        // A locale without an abbreviated language name is of no use for a name.
        if (locale != 0 && ::GetLocaleInfoW(locale, LOCALE_SABBREVLANGNAME, name,
                                            static_cast<int>(std::size(name))) > 1)
            enumerating->push_back(locale);
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

// Enumerated on first use, which the static's guarded initialisation keeps to one thread, and
// only read afterwards.
const std::vector<LCID>& SupportedLocales() {
    static const std::vector<LCID> locales = [] {
        std::vector<LCID> list;
        enumerating = &list;
        ::EnumSystemLocalesW(&AddSupportedLocale, LCID_SUPPORTED);
        enumerating = nullptr;
        // Sorted so LocaleNameOf can use binary_search.
        std::sort(list.begin(), list.end());
        return list;
    }();
    return locales;
}

std::wstring LocaleInfo(LCID locale, LCTYPE type) {
    wchar_t text[16] = {};
    // GetLocaleInfoW counts the terminating null and returns 0 on failure or when the text does
    // not fit in 16 characters, so only a length above 1 yields non-empty text.
    const int length = ::GetLocaleInfoW(locale, type, text, static_cast<int>(std::size(text)));
    return length > 1 ? std::wstring(text, static_cast<std::size_t>(length - 1)) : std::wstring();
}

} // namespace

std::u16string Win32LanguageSystem::ExecutableFolder() {
    return win32::U16(win32::FolderOf(exePath_));
}

bool Win32LanguageSystem::DirectoryExists(const std::u16string& path) {
    const DWORD attributes = ::GetFileAttributesW(win32::W(path).c_str());
    // INVALID_FILE_ATTRIBUTES has the directory bit set, so it must be ruled out first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Win32LanguageSystem::FileExists(const std::u16string& path) {
    return win32::FileExists(win32::W(path));
}

std::vector<std::u16string> Win32LanguageSystem::ListFiles(const std::u16string& folder,
                                                           const std::u16string& pattern) {
    std::vector<std::u16string> names;
    WIN32_FIND_DATAW entry{};
    const std::wstring search = win32::W(folder) + L"\\" + win32::W(pattern);
    // No match returns INVALID_HANDLE_VALUE, giving an empty list; FindExInfoBasic leaves out
    // short names.
    HANDLE find = ::FindFirstFileExW(search.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                     nullptr, 0);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    using UniqueFind = win32::UniqueAny<HANDLE, &::FindClose>;
    // Closes the search handle on every exit, including an exception from push_back.
    const UniqueFind owner(find);
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(win32::U16(entry.cFileName));
    } while (::FindNextFileW(find, &entry));
    return names;
}

std::string Win32LanguageSystem::ReadFile(const std::u16string& path) {
    // The limit is 16u << 20 = 16,777,216 bytes.
    return win32::ReadWholeFile(win32::W(path), kMaxLanguageFileBytes);
}

std::uint16_t Win32LanguageSystem::UserDefaultUILanguage() {
    return ::GetUserDefaultUILanguage();
}

std::u16string Win32LanguageSystem::DecodeAnsi(std::string_view bytes) {
    return win32::DecodeAnsi(bytes);
}

// Swallows any failure of the message box itself, so reporting never stops start-up.
void Win32LanguageSystem::ReportFailure(const std::exception& error) {
    try {
        ui::ShowError(owner_, win32::DescribeException(error));
    } catch (...) {
    }
}

void InitLanguage(std::u16string_view chosenFile, const std::wstring& exePath, HWND owner) {
    // Noted before loading so SystemLocaleName reports the locale the program started with.
    startLocale.store(::GetThreadLocale(), std::memory_order_relaxed);
    Win32LanguageSystem system(exePath, owner);
    InitLanguage(CurrentLanguage(), system, chosenFile);
}

std::u16string LocaleNameOf(LCID locale) {
    try {
        const std::vector<LCID>& supported = SupportedLocales();
        if (!std::binary_search(supported.begin(), supported.end(), locale))
            return u"xx";
        const std::wstring language = LocaleInfo(locale, LOCALE_SISO639LANGNAME);
        const std::wstring country = LocaleInfo(locale, LOCALE_SISO3166CTRYNAME);
        if (language.empty() || country.empty())
            return u"xx";
        return win32::U16(language + L"-" + country);
    } catch (...) {
        return u"xx";
    }
}

std::u16string SystemLocaleName() {
    LCID locale = startLocale.load(std::memory_order_relaxed);
    if (locale == 0)
        locale = ::GetThreadLocale();
    // When neither the noted nor the current thread locale is available, a fixed identifier is
    // named instead.
    return LocaleNameOf(locale == 0 ? 1033 : locale);
}

} // namespace i18n
