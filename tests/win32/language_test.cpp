#include "app/main_window_ids.h"
#include "i18n/language_win32.h"
#include "support/app_form.h"
#include "support/harness.h"
#include "support/input.h"
#include "support/modal.h"
#include "win32/text.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace {

using testing_support::TempDir;
using testing_support::WriteFileBytes;

// Reports instead of showing a message box, so that a test sees the failure.
class RecordingSystem final : public i18n::Win32LanguageSystem {
public:
    using Win32LanguageSystem::Win32LanguageSystem;
    void ReportFailure(const std::exception& error) override { failures.push_back(error.what()); }
    std::vector<std::string> failures;
};

TEST(SystemLocaleName, NamesSupportedLocalesAndXxForOthers) {
    const struct {
        LCID locale;
        std::u16string expected;
    } cases[] = {
        {MAKELCID(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), SORT_DEFAULT), u"de-DE"},
        {MAKELCID(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN_SWISS), SORT_DEFAULT), u"de-CH"},
        {MAKELCID(MAKELANGID(LANG_TURKISH, SUBLANG_TURKISH_TURKEY), SORT_DEFAULT), u"tr-TR"},
        {MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT), u"en-US"},
        {0x7FFF, u"xx"}, // not a locale
        {0x0C00, u"xx"}, // the user's default, a placeholder rather than a locale
        {0x04FF, u"xx"}, // a language identifier that no locale has
        {0xFFFFFFFF, u"xx"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(i18n::LocaleNameOf(c.locale), c.expected) << std::hex << c.locale;
    // The prefix runs in English unless a test says otherwise.
    EXPECT_EQ(i18n::SystemLocaleName(), i18n::LocaleNameOf(::GetThreadLocale()));
}

TEST(LanguageFilesWin32, ListsFilesOnlyWhateverTheirLetterCaseOrAttributes) {
    TempDir dir;
    const std::wstring folder = dir.path() + L"Languages";
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
    for (const wchar_t* name : {L"German.lang.txt", L"TURKISH.LANG.TXT", L"Xlang.txt", L"notes.txt",
                                L"Hidden.lang.txt", L"LanguageCodes.csv"})
        WriteFileBytes(folder + L"\\" + name, "{Yes}x\n");
    ::SetFileAttributesW((folder + L"\\Hidden.lang.txt").c_str(),
                         FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    ASSERT_TRUE(::CreateDirectoryW((folder + L"\\Folder.lang.txt").c_str(), nullptr));

    RecordingSystem system(dir.path() + L"panewright.exe", nullptr);
    EXPECT_EQ(system.ExecutableFolder(), win32::U16(dir.path()));
    std::vector<std::u16string> names = system.ListFiles(win32::U16(folder), u"*lang.txt");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::u16string>{u"German.lang.txt", u"Hidden.lang.txt",
                                                  u"TURKISH.LANG.TXT", u"Xlang.txt"}));
    EXPECT_TRUE(system.DirectoryExists(win32::U16(folder)));
    EXPECT_FALSE(system.FileExists(win32::U16(folder + L"\\Folder.lang.txt")));
    EXPECT_TRUE(system.FileExists(win32::U16(folder + L"\\German.lang.txt")));
    EXPECT_TRUE(system.ListFiles(win32::U16(dir.path() + L"Missing"), u"*lang.txt").empty());

    // A directory of the chosen name loads nothing.
    i18n::LanguageState state;
    i18n::InitLanguage(state, system, u"Folder.lang.txt");
    EXPECT_TRUE(state.CurrentLanguageFile.empty());
    EXPECT_EQ(state.LanguageFiles.size(), 4u);
}

TEST(LanguageFilesWin32, ALockedLanguageFileIsReportedAndTheStartGoesOn) {
    TempDir dir;
    const std::wstring folder = dir.path() + L"Languages";
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
    WriteFileBytes(folder + L"\\German.lang.txt", "{Yes}Ja\n");
    // Held open without sharing, as another program might while saving it.
    HANDLE lock = ::CreateFileW((folder + L"\\German.lang.txt").c_str(), GENERIC_READ, 0, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    RecordingSystem system(dir.path() + L"panewright.exe", nullptr);
    i18n::LanguageState state;
    EXPECT_NO_THROW(i18n::InitLanguage(state, system, u"German.lang.txt"));
    ::CloseHandle(lock);
    EXPECT_EQ(system.failures.size(), 1u);
    EXPECT_EQ(state.CurrentLanguageName, u"German");
    EXPECT_TRUE(state.LanguageLines.empty());
    EXPECT_EQ(i18n::Translate(state, u"Yes"), u"Yes");

    // The program itself says so in its standard error box.
    i18n::Win32LanguageSystem shown(dir.path() + L"panewright.exe", nullptr);
    testing_support::ModalWatcher box(&testing_support::ModalWatcher::Close);
    shown.ReportFailure(std::runtime_error("German.lang.txt: locked"));
    EXPECT_TRUE(box.seen());
    EXPECT_EQ(box.caption(), L"Panewright");
    EXPECT_TRUE(box.hasText(L"German.lang.txt: locked"));
}

// Copies the shipped "Languages" folder (beside the test) into `folder`.
void CopyLanguagesTo(const std::wstring& folder) {
    const std::wstring from = testing_support::BinaryDir() + L"Languages\\";
    const std::wstring to = folder + L"Languages\\";
    ASSERT_TRUE(::CreateDirectoryW(to.c_str(), nullptr));
    WIN32_FIND_DATAW entry{};
    HANDLE find = ::FindFirstFileW((from + L"*").c_str(), &entry);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            ASSERT_TRUE(::CopyFileW((from + entry.cFileName).c_str(),
                                    (to + entry.cFileName).c_str(), FALSE));
        }
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
}

// What panewright.exe shows for "Apply" with no row selected, started as a user starts it: from
// a folder of its own, with the shipped "Languages" folder and `settingsIni` beside it.
testing_support::DialogContent WarningOfApplyWithNothingSelected(const std::string& settingsIni) {
    TempDir dir;
    const std::wstring exe = testing_support::CopyProgramTo(dir.path());
    CopyLanguagesTo(dir.path());
    if (!settingsIni.empty())
        WriteFileBytes(dir.path() + L"settings.ini", settingsIni);
    testing_support::ChildProcess program = testing_support::ChildProcess::Start(exe, {});
    testing_support::DialogContent warning;
    HWND window = program.waitForWindow(L"ZELTANA - Panewright");
    HWND list = window != nullptr ? ::GetDlgItem(window, app::ids::ListView1) : nullptr;
    // The first refresh selects the first row (there is always one: the program's own); the
    // user then removes it, which leaves nothing selected.
    const auto selected = [list] { return ListView_GetSelectedCount(list); };
    if (list == nullptr || !testing_support::WaitUntil([&] { return selected() > 0; }, 10000)) {
        ADD_FAILURE() << "no main window with a selected row";
        program.terminate();
        return warning;
    }
    // As a user: the list has the focus at start, Delete removes the row, then a click on "Apply".
    ::SetForegroundWindow(window);
    testing_support::PressKey(VK_DELETE);
    EXPECT_TRUE(testing_support::WaitUntil([&] { return selected() == 0; }, 10000));
    testing_support::ClickCentre(::GetDlgItem(window, app::ids::Button1));
    HWND dialog = nullptr;
    if (testing_support::WaitUntil(
            [&] {
                return (dialog = testing_support::FindDialogOfProcess(program.pid())) != nullptr;
            },
            10000)) {
        warning = testing_support::ReadDialog(dialog);
        ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    if (::WaitForSingleObject(program.handle(), 10000) != WAIT_OBJECT_0)
        program.terminate();
    return warning;
}

// The language chosen in the chooser is kept in the settings file; the next start reads it
// from there, whatever the display language.
TEST(LanguageAtStart, TheProgramSpeaksTheLanguageItsSettingsName) {
    const struct {
        std::string settingsIni;
        std::wstring caption, text;
    } cases[] = {
        {"", L"WARNING", L"No item selected!"},
        {"[Settings]\r\nLanguageFile=French.lang.txt\r\n", L"AVERTISSEMENT",
         L"Aucun \u00e9l\u00e9ment s\u00e9lectionn\u00e9\u00a0!"},
        {"[Settings]\r\nLanguageFile=turkish.LANG.txt\r\n", L"UYARI", L"Hi\u00e7bir"},
        // A chosen file that is not there: English.
        {"[Settings]\r\nLanguageFile=Klingon.lang.txt\r\n", L"WARNING", L"No item selected!"},
    };
    for (const auto& c : cases) {
        const testing_support::DialogContent warning =
            WarningOfApplyWithNothingSelected(c.settingsIni);
        EXPECT_EQ(warning.caption, c.caption) << c.settingsIni;
        EXPECT_TRUE(warning.hasText(c.text)) << c.settingsIni;
    }
}

// What the main window keeps of the chooser's choice is what the next start reads.
TEST(LanguageAtStart, TheLanguageTheMainWindowKeepsIsTheNextStartsLanguage) {
    std::string settingsIni;
    {
        auto form = testing_support::CreateTestForm();
        form->SetLanguageFile(L"French.lang.txt");
        settingsIni = testing_support::ReadFileBytes(form.folder() + L"settings.ini");
    }
    const testing_support::DialogContent warning = WarningOfApplyWithNothingSelected(settingsIni);
    EXPECT_EQ(warning.caption, L"AVERTISSEMENT");
}

// A process's language is fixed when it starts, so this runs in a run of its own whose
// locale is German (Germany), as a German user's Windows starts the program (the test
// "win32_wine_german" sets LC_ALL=de_DE.UTF-8 and PANEWRIGHT_GERMAN_RUN for Wine).
TEST(LanguageInGerman, StartsInGermanAndWarnsInGerman) {
    if (!std::getenv("PANEWRIGHT_GERMAN_RUN"))
        GTEST_SKIP() << "runs only in the German run";
    EXPECT_EQ(::GetUserDefaultUILanguage(), 1031);

    auto form = testing_support::CreateTestForm();
    CopyLanguagesTo(form.folder());
    // As the main window's creation does, last.
    i18n::InitLanguage(u"", form.folder() + L"panewright.exe", form->hwnd());
    EXPECT_EQ(i18n::CurrentLanguage().CurrentLanguageName, u"German");
    EXPECT_EQ(i18n::SystemLocaleName(), u"de-DE");

    form->ListView1().clearSelection();
    testing_support::ModalWatcher watcher(
        [](HWND dialog) { testing_support::ModalWatcher::PressId(dialog, IDOK); });
    form->Button1Click();
    EXPECT_TRUE(watcher.seen());
    EXPECT_EQ(watcher.caption(), L"WARNUNG");
    EXPECT_TRUE(watcher.hasText(L"Kein Eintrag ausgewählt!"));

    // And panewright.exe itself, started by a German user with nothing chosen.
    const testing_support::DialogContent warning = WarningOfApplyWithNothingSelected("");
    EXPECT_EQ(warning.caption, L"WARNUNG");
    EXPECT_TRUE(warning.hasText(L"Kein Eintrag ausgewählt!"));
}

} // namespace
