/*
 * Tests a language chooser window that lists English plus the names of the language files, shows
 * the chosen file's credit line and, when OK is pressed with a changed language, asks for a
 * restart. On Yes it stores the file name, writes start.bat into the data folder, opens it hidden
 * and terminates, all through callbacks. The fixture builds a temporary "Languages" folder and
 * records those callbacks in vectors and a counter, so no test restarts anything. Other tests
 * drive the window with dialog-key messages or real key input under a deadline that destroys the
 * window if a key is lost. The remaining tests check DPI relayout, the credit box menu,
 * persistence through the settings file, and a picture sheet written as PNG.
 */
#include "app/settings.h"
#include "i18n/language_win32.h"
#include "i18n/pictures.h"
#include "i18n/translation_form.h"
#include "support/harness.h"
#include "support/input.h"
#include "support/modal.h"
#include "support/png.h"
#include "support/screenshot.h"
#include "ui/controls.h"
#include "ui/message_loop.h"
#include "win32/error.h"
#include "win32/file.h"
#include "win32/module.h"
#include "win32/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

using i18n::TTranslateForm;
using testing_support::ModalWatcher;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

// A "Languages" folder with a few files, a data folder, and a chooser that records what it
// asks of the program instead of restarting it.
struct ChooserFixture {
    // Every path below is built under this folder, and dir.path() is joined to names with no
    // separator, so it ends with one.
    TempDir dir;
    // Handed to the chooser by pointer in options(), so tests may still change LanguageFiles after
    // constructing the fixture and before creating the form.
    i18n::LanguageState language;
    std::wstring dataFolder;
    // One entry per call, in order; empty means the chooser never asked for the language to be
    // kept.
    std::vector<std::wstring> setLanguageFiles;
    std::vector<std::pair<std::wstring, std::wstring>> opened; // file, folder
    // Counts terminate calls; 1 means the chooser ended the program after writing start.bat.
    int terminated = 0;

    // currentName becomes CurrentLanguageName; an empty name means no language is loaded, and the
    // tests then expect English to be selected.
    explicit ChooserFixture(std::u16string currentName = u"German") {
        const std::wstring languages = dir.path() + L"Languages";
        ::CreateDirectoryW(languages.c_str(), nullptr);
        // Its credit line separates the names with commas and a tab, with spaces around them; the
        // chooser is expected to trim each name and give it its own line.
        WriteFileBytes(
            languages + L"\\German.lang.txt",
            "\xEF\xBB\xBF{OK}Gut\r\n{INFO:Translated By} Ada ,\tLinus,Grace Hopper \r\n");
        // No credit line at all: the credit box is then expected to show the key text itself.
        WriteFileBytes(languages + L"\\Turkish.lang.txt", "{OK}Tamam\r\n");
        // A credit line with nothing after the closing brace, expected to give an empty credit.
        WriteFileBytes(languages + L"\\Spanish.lang.txt", "{INFO:Translated By}\r\n");
        // Klingon.lang.txt is listed but gone by the time the chooser opens.
        language.LanguagesFolder = win32::U16(languages);
        // The list is unsorted and includes a file that does not exist, so the tests can check
        // both the sorting and that a missing file is still offered.
        language.LanguageFiles = {u"Turkish.lang.txt", u"Klingon.lang.txt", u"German.lang.txt",
                                  u"Spanish.lang.txt"};
        language.CurrentLanguageName = std::move(currentName);
        // The folder name contains a space, which the path given to openHidden must keep.
        dataFolder = dir.path() + L"Data Folder";
        ::CreateDirectoryW(dataFolder.c_str(), nullptr);
    }

    // major is the Windows major version; with 5 the batch file gets no timeout line, as the
    // restart test shows.
    i18n::ChooserOptions options(unsigned major = 10) {
        i18n::ChooserOptions o;
        o.dataFolder = dataFolder; // without a trailing separator
        o.exePath = L"C:\\Program Files\\Pane wright\\panewright.exe";
        // The callbacks capture this, so the fixture must outlive every form built from these
        // options.
        o.setLanguageFile = [this](const std::wstring& file) { setLanguageFiles.push_back(file); };
        o.terminate = [this] { ++terminated; };
        o.openHidden = [this](HWND, const std::wstring& file, const std::wstring& folder) {
            opened.emplace_back(file, folder);
        };
        o.language = &language;
        o.windowsMajorVersion = major;
        return o;
    }

    // The backslash is added here because dataFolder has no trailing separator.
    std::wstring batchPath() const { return dataFolder + L"\\start.bat"; }
};

// Returns every combo item in list order; each item is read into a 256-character buffer.
std::vector<std::wstring> Items(HWND combo) {
    std::vector<std::wstring> items;
    const auto count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        items.emplace_back(text);
    }
    return items;
}

// English comes first, then each file name without ".lang.txt", sorted, although LanguageFiles
// starts with Turkish.
TEST(TranslateForm, OffersEnglishAndTheFilesSortedAndSelectsTheLoadedLanguage) {
    ChooserFixture fixture;
    TTranslateForm form(fixture.options());
    form.Create(nullptr);
    EXPECT_EQ(ui::GetText(form.hwnd()), L"Language");
    EXPECT_EQ(ui::GetText(form.Label1()), L"User Interface Language:");
    EXPECT_EQ(ui::GetText(form.Label2()), L"Translated by:");
    EXPECT_EQ(ui::GetText(form.Button1()), L"OK");
    EXPECT_EQ(ui::GetText(form.Label3()), L"Contribute to Translation");
    EXPECT_EQ(Items(form.ComboBox1()), (std::vector<std::wstring>{L"English", L"German", L"Klingon",
                                                                  L"Spanish", L"Turkish"}));
    // German is selected because it matches CurrentLanguageName.
    EXPECT_EQ(form.SelectedLanguage(), L"German");
    EXPECT_EQ(form.InitialLanguage(), L"German");
    // The trimmed names are joined with CRLF, with no trailing line break.
    EXPECT_EQ(form.CreditText(), L"Ada\r\nLinus\r\nGrace Hopper");
    // Client area 622 x 227 at the window's DPI.
    RECT client;
    ::GetClientRect(form.hwnd(), &client);
    // MulDiv scales the 96-DPI size, e.g. at 192 DPI 622 becomes 1244 and 227 becomes 454.
    EXPECT_EQ(client.right, ::MulDiv(622, static_cast<int>(form.dpi()), 96));
    EXPECT_EQ(client.bottom, ::MulDiv(227, static_cast<int>(form.dpi()), 96));
}

TEST(TranslateForm, CreditBoxFollowsTheSelection) {
    ChooserFixture fixture;
    TTranslateForm form(fixture.options());
    form.Create(nullptr);
    // English comes first, so each later case must replace the credit left behind by the case
    // before it.
    const struct {
        const wchar_t* item;
        const wchar_t* credit;
    } cases[] = {
        {L"English", L"Zeltana"},
        {L"Turkish", L"INFO:Translated By"}, // no credit line
        {L"Spanish", L""},                   // a credit line with nothing after the brace
        {L"Klingon", L""},                   // the file is gone
        {L"German", L"Ada\r\nLinus\r\nGrace Hopper"},
    };
    for (const auto& c : cases) {
        // The change handler is called directly after each selection, so the credit is checked
        // exactly as that handler computes it.
        ASSERT_TRUE(form.SelectLanguage(c.item));
        form.ComboBox1Change();
        EXPECT_EQ(form.CreditText(), c.credit) << c.item;
    }
}

TEST(TranslateForm, WithoutLanguageFilesOnlyEnglishIsOfferedAndOkJustCloses) {
    // Empty current name and no files: English is both initial and selected.
    ChooserFixture fixture(u"");
    fixture.language.LanguageFiles.clear();
    TTranslateForm form(fixture.options());
    form.Create(nullptr);
    EXPECT_EQ(Items(form.ComboBox1()), std::vector<std::wstring>{L"English"});
    EXPECT_EQ(form.CreditText(), L"Zeltana");
    // The watcher would answer No if a prompt appeared; seen() staying false proves that OK with
    // an unchanged selection asks nothing.
    ModalWatcher watcher([](HWND dialog) { ModalWatcher::PressId(dialog, IDNO); });
    form.Button1Click();
    EXPECT_FALSE(watcher.seen());
    // The form is destroyed without the program being ended.
    EXPECT_EQ(form.hwnd(), nullptr);
    EXPECT_EQ(fixture.terminated, 0);
}

TEST(TranslateForm, NoLanguageLoadedSelectsEnglishEvenBesideANamelessFile) {
    ChooserFixture fixture(u"");
    // A file name without the ".lang.txt" suffix is added; whatever item it yields, nothing loaded
    // still means English.
    fixture.language.LanguageFiles.push_back(u"Xlang.txt");
    TTranslateForm form(fixture.options());
    form.Create(nullptr);
    EXPECT_EQ(form.SelectedLanguage(), L"English");
}

TEST(TranslateForm, AnsweringNoWritesNothingAndStaysOpen) {
    ChooserFixture fixture;
    TTranslateForm form(fixture.options());
    form.Create(nullptr);
    // Turkish differs from the initial German, so OK must prompt.
    ASSERT_TRUE(form.SelectLanguage(L"Turkish"));
    ModalWatcher watcher([](HWND dialog) { ModalWatcher::PressId(dialog, IDNO); });
    form.Button1Click();
    ASSERT_TRUE(watcher.seen());
    EXPECT_EQ(watcher.caption(), L"Confirmation");
    EXPECT_TRUE(watcher.hasText(L"Restart Application?"));
    EXPECT_TRUE(watcher.hasText(L"Yes"));
    EXPECT_TRUE(watcher.hasText(L"No"));
    EXPECT_NE(form.hwnd(), nullptr);
    EXPECT_EQ(form.SelectedLanguage(), L"Turkish");
    // No means no start.bat, and none of the callbacks.
    EXPECT_FALSE(win32::FileExists(fixture.batchPath()));
    EXPECT_TRUE(fixture.setLanguageFiles.empty());
    EXPECT_TRUE(fixture.opened.empty());
    EXPECT_EQ(fixture.terminated, 0);
}

TEST(TranslateForm, AnsweringYesWritesStartBatRunsItHiddenAndEnds) {
    // Runs once with a version above 5 and once with 5, to cover both forms of the batch file.
    for (unsigned major : {10u, 5u}) {
        SCOPED_TRACE(major);
        ChooserFixture fixture;
        TTranslateForm form(fixture.options(major));
        form.Create(nullptr);
        ASSERT_TRUE(form.SelectLanguage(L"Turkish"));
        ModalWatcher watcher([](HWND dialog) { ModalWatcher::PressId(dialog, IDYES); });
        form.Button1Click();
        ASSERT_TRUE(watcher.seen());
        // The order checked below: the file name is kept, start.bat is written, opened hidden in
        // the data folder, then terminate runs once and the window is gone.
        EXPECT_EQ(fixture.setLanguageFiles, std::vector<std::wstring>{L"Turkish.lang.txt"});
        // The system's own timeout, by its full path: the batch file runs in the data folder.
        wchar_t system[MAX_PATH] = {};
        ::GetSystemDirectoryW(system, MAX_PATH);
        // Above version 5 a line running timeout.exe with argument 1, by the system folder's full
        // path, comes before the program line; at 5 it is left out.
        const std::string timeout =
            major > 5 ? "\"" + win32::NarrowForLog(system) + "\\timeout.exe\" 1\r\n" : "";
        EXPECT_EQ(testing_support::ReadFileBytes(fixture.batchPath()),
                  "@ECHO OFF\r\n"
                  "ECHO This file was created automatically to restart the program.\r\n"
                  "ECHO It is safe to delete this file.\r\n" +
                      timeout + "\"C:\\Program Files\\Pane wright\\panewright.exe\"\r\n");
        ASSERT_EQ(fixture.opened.size(), 1u);
        EXPECT_EQ(fixture.opened[0].first, fixture.batchPath());
        EXPECT_EQ(fixture.opened[0].second, fixture.dataFolder);
        EXPECT_EQ(fixture.terminated, 1);
        EXPECT_EQ(form.hwnd(), nullptr);
    }
}

TEST(TranslateForm, AStartBatThatCannotBeWrittenLeavesTheChooserOpen) {
    ChooserFixture fixture;
    auto options = fixture.options();
    // A folder that does not exist, so writing start.bat fails.
    options.dataFolder = fixture.dir.path() + L"missing\\folder\\";
    TTranslateForm form(std::move(options));
    form.Create(nullptr);
    ASSERT_TRUE(form.SelectLanguage(L"Spanish"));
    ModalWatcher watcher([](HWND dialog) { ModalWatcher::PressId(dialog, IDYES); });
    // The Win32Error leaves Button1Click before openHidden and terminate, and the form stays open.
    EXPECT_THROW(form.Button1Click(), win32::Win32Error);
    EXPECT_NE(form.hwnd(), nullptr);
    EXPECT_TRUE(fixture.opened.empty());
    EXPECT_EQ(fixture.terminated, 0);
}

TEST(TranslateForm, ProgramPathsOutsideTheCodePageAreWrittenShort) {
    TempDir dir;
    // The folder name uses characters outside the code page.
    const std::wstring folder = dir.path() + L"\x65E5\x672C";
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring exe = folder + L"\\pw.exe";
    WriteFileBytes(exe, "MZ");
    // value() throws if StartBatchBytes refuses, so a refusal fails this test; 10 is the Windows
    // major version, as in options().
    const std::string bytes = i18n::StartBatchBytes(exe, 10).value();
    // No '?' means no character was replaced by the code page conversion.
    EXPECT_EQ(bytes.find('?'), std::string::npos) << bytes;
    wchar_t shortPath[MAX_PATH] = {};
    ASSERT_GT(::GetShortPathNameW(exe.c_str(), shortPath, MAX_PATH), 0u);
    // The program line must carry the 8.3 short path instead.
    EXPECT_NE(bytes.find(win32::NarrowForLog(shortPath)), std::string::npos) << bytes;
}

// The code page's best fit turns a full-width quote into a plain one, which would end the
// quoted path early and let the rest of the folder's name run as a command.
TEST(TranslateForm, AFullWidthQuoteInTheProgramPathNeverBecomesAQuote) {
    TempDir dir;
    // Besides the full-width quote, the name has an ampersand and full-width percent signs around
    // a variable name.
    const std::wstring folder = dir.path() + L"pw\xFF02 & echo x \xFF05PATH\xFF05";
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring exe = folder + L"\\pw.exe";
    WriteFileBytes(exe, "MZ");
    const std::optional<std::string> bytes = i18n::StartBatchBytes(exe, 10);
    // A refusal is accepted only if no short path exists, it is too long, it equals the long path,
    // or it cannot be encoded exactly.
    if (!bytes) { // refused, which is right only when the short name cannot help either
        wchar_t shortPath[MAX_PATH] = {};
        const DWORD length = ::GetShortPathNameW(exe.c_str(), shortPath, MAX_PATH);
        EXPECT_TRUE(length == 0 || length >= MAX_PATH || shortPath == exe ||
                    !win32::EncodeAnsiExactly(win32::U16(shortPath)))
            << "refused although the short path fits";
        return;
    }
    // The search starts at size() - 3 to skip the final CRLF, so it finds the line break before
    // the program line; + 2 steps past it. E.g. for "1\r\n\"X\"\r\n" it lands on the opening
    // quote.
    const std::string lastLine = bytes->substr(bytes->rfind("\r\n", bytes->size() - 3) + 2);
    // Exactly the opening and closing quote; a converted full-width quote would make a third.
    EXPECT_EQ(std::count(lastLine.begin(), lastLine.end(), '"'), 2) << *bytes;
    // No percent sign, so cmd has no variable to expand.
    EXPECT_EQ(lastLine.find('%'), std::string::npos) << *bytes;
    // The first quote after a line break must open the timeout line, so the system folder starts
    // right after it (find + 3).
    EXPECT_EQ(bytes->find(win32::NarrowForLog(win32::SystemFolder()) + "\\timeout.exe\" 1\r\n"),
              bytes->find("\r\n\"") + 3)
        << *bytes;
}

// Sends a key down and up as real input, which goes to the window with focus; callers set the
// foreground first.
void PressKey(WORD key) {
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = inputs[1].ki.wVk = key;
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(2, inputs, sizeof(INPUT));
}

// The modal window with real keys: arrows change the language and its credit, Tab leaves the
// credit box, Escape closes, and the owner is usable again afterwards.
TEST(TranslateForm, ShowModalAnswersTheKeyboardAndGivesTheOwnerBack) {
    // English is current, so a single Down moves to German, the next sorted item.
    ChooserFixture fixture(u"English");
    HWND owner =
        ::CreateWindowExW(0, L"STATIC", L"PW chooser owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10,
                          10, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    ::SetForegroundWindow(owner);
    // Filled in by the deadline callback and checked only after the modal chooser has returned.
    struct Seen {
        bool disabled = false;
        std::wstring creditAfterDown;
        bool screenshot = false;
        bool tabLeftTheCreditBox = false;
    } seen;
    // step 1 does nothing, which gives the Down key one more tick to be handled before the credit
    // is read at step 2.
    int step = 0;
    const auto chooserWindow = [] { return ::FindWindowW(TTranslateForm::kClassName, nullptr); };
    // The first callback runs repeatedly while the chooser's modal loop waits; the second destroys
    // the chooser if the 10000 ms deadline passes.
    testing_support::ModalDeadline deadline(
        [&] {
            HWND chooser = chooserWindow();
            if (chooser == nullptr)
                return;
            switch (step++) {
            case 0:
                // While the chooser is modal its owner must be disabled.
                seen.disabled = !::IsWindowEnabled(owner);
                ::SetForegroundWindow(chooser);
                PressKey(VK_DOWN); // English -> German in the closed list
                break;
            case 2: {
                HWND edit = ::FindWindowExW(chooser, nullptr, L"RICHEDIT50W", nullptr);
                seen.creditAfterDown = ui::GetText(edit);
                testing_support::SaveScreenshotPng(chooser,
                                                   testing_support::ScreenshotPath(L"chooser"));
                seen.screenshot = true;
                ::SetFocus(edit);
                PressKey(VK_TAB);
                break;
            }
            case 3:
                // Tab from the credit box must put the focus on the first Button child.
                seen.tabLeftTheCreditBox =
                    ::GetFocus() == ::FindWindowExW(chooser, nullptr, L"Button", nullptr);
                PressKey(VK_ESCAPE);
                break;
            default:
                break;
            }
        },
        [&] { ::DestroyWindow(chooserWindow()); }, 10000, 200);
    // Runs the chooser modally for owner; it returns once Esc closes the window.
    i18n::Language1Click(owner, fixture.options());
    ASSERT_FALSE(deadline.expired()) << "the chooser still ran after 10 s: a key was lost";
    EXPECT_TRUE(seen.disabled);
    EXPECT_EQ(seen.creditAfterDown, L"Ada\r\nLinus\r\nGrace Hopper");
    EXPECT_TRUE(seen.screenshot);
    EXPECT_TRUE(seen.tabLeftTheCreditBox);
    // The owner must be enabled again after the chooser closes.
    EXPECT_TRUE(::IsWindowEnabled(owner));
    EXPECT_EQ(::FindWindowW(TTranslateForm::kClassName, nullptr), nullptr);
    EXPECT_EQ(fixture.terminated, 0);
    ::DestroyWindow(owner);
}

} // namespace

namespace {

// A sheet of every picture at 16, 24, 32 and 48 pixels (96 to 288 DPI) on white, for a person
// to look at.
TEST(TranslateForm, PictureSheetForReview) {
    // Each name takes half a row with its four sizes side by side; 16 to 48 pixels are 16 at 96,
    // 144, 192 and 288 DPI.
    const std::vector<std::u16string_view>& names = i18n::PictureNames();
    const int sizes[] = {16, 24, 32, 48};
    const int cell = 56;
    const int width = cell * static_cast<int>(std::size(sizes));
    // Two names per row plus one spare row, e.g. 7 names give 56 * 7 / 2 + 56 = 252 rows.
    const int height = cell * static_cast<int>(names.size()) / 2 + cell;
    // Four bytes per pixel, all 0xFF, so the sheet starts white and the fourth byte stays 0xFF.
    std::vector<std::uint8_t> bgrx(static_cast<std::size_t>(width * 2 * height) * 4, 0xFF);
    for (std::size_t n = 0; n < names.size(); ++n) {
        for (std::size_t s = 0; s < std::size(sizes); ++s) {
            const i18n::Picture picture = i18n::RenderPicture(names[n], sizes[s]);
            // Column is (n % 2) * 4 + s plus a 4-pixel margin, e.g. n = 3, s = 2 gives (4 + 2) *
            // 56 + 4 = 340.
            const int left = static_cast<int>((n % 2) * std::size(sizes) + s) * cell + 4;
            const int top = static_cast<int>(n / 2) * cell + 4;
            for (int y = 0; y < picture.size; ++y) {
                for (int x = 0; x < picture.size; ++x) {
                    const std::uint32_t p = picture.at(x, y);
                    // Alpha is the top byte of the packed pixel; c = 0 to 2 take the three lower
                    // bytes.
                    const std::uint32_t a = p >> 24;
                    std::uint8_t* out = &bgrx[(static_cast<std::size_t>(top + y) *
                                                   static_cast<std::size_t>(width * 2) +
                                               static_cast<std::size_t>(left + x)) *
                                              4];
                    for (int c = 0; c < 3; ++c) {
                        const std::uint32_t v = (p >> (8 * c)) & 0xFF;
                        // Blends onto white: v = 0 at a = 128 gives (0 + 255 * 127) / 255 = 127.
                        out[c] = static_cast<std::uint8_t>((v * a + 255 * (255 - a)) / 255);
                    }
                }
            }
        }
    }
    const std::wstring path = testing_support::ScreenshotPath(L"chooser_pictures");
    testing_support::WriteFileBytes(path, testing_support::EncodePng(width * 2, height, bgrx));
    // Bytes 1 to 3 of a PNG signature spell "PNG".
    EXPECT_EQ(testing_support::ReadFileBytes(path).substr(1, 3), "PNG");
}

} // namespace

namespace {

// Choosing German keeps "German.lang.txt" in the settings file (the main window's
// SetLanguageFile), and the next start hands it to InitLanguage, whatever the display language.
TEST(TranslateForm, TheChosenLanguageOutlivesTheRestart) {
    // No language loaded, so English is initially selected and German counts as a change.
    ChooserFixture fixture(u"");
    const std::wstring settingsPath = fixture.dataFolder + L"\\settings.ini";
    app::SettingsFile settings;
    settings.Open(settingsPath);
    auto options = fixture.options();
    // Writes the chosen file under LanguageFile and flushes at once, because the form then
    // terminates.
    options.setLanguageFile = [&settings](const std::wstring& file) {
        settings.Write(app::setting::LanguageFile, win32::U16(file));
        settings.UpdateFile();
    };
    TTranslateForm form(std::move(options));
    form.Create(nullptr);
    ASSERT_EQ(form.SelectedLanguage(), L"English");
    ASSERT_TRUE(form.SelectLanguage(L"German"));
    ModalWatcher watcher([](HWND dialog) { ModalWatcher::PressId(dialog, IDYES); });
    form.Button1Click();
    ASSERT_EQ(fixture.terminated, 1);

    // The next process: its settings file as read at start, the "Languages" folder beside it.
    app::SettingsFile next;
    // A fresh SettingsFile on the same path reads what the first one wrote.
    next.Open(settingsPath);
    // The exe path lies in the temporary folder, so the "Languages" folder beside it is the
    // fixture's.
    i18n::Win32LanguageSystem system(fixture.dir.path() + L"panewright.exe", nullptr);
    i18n::LanguageState state;
    i18n::InitLanguage(state, system, next.Read(app::setting::LanguageFile));
    EXPECT_EQ(state.CurrentLanguageName, u"German");
    EXPECT_EQ(i18n::Translate(state, u"OK"), u"Gut");

    // Choosing English there keeps "English.lang.txt", which no file answers: English.
    i18n::LanguageState english;
    i18n::InitLanguage(english, system, u"English.lang.txt");
    // With no file for the stored name, no language file is loaded.
    EXPECT_TRUE(english.CurrentLanguageFile.empty());
}

} // namespace

namespace {

// Esc in the open list closes the list and leaves the chooser; the next Esc closes the chooser.
// Enter in the closed list means "OK".
TEST(TranslateForm, EscClosesAnOpenListFirstAndEnterInTheListMeansOk) {
    ChooserFixture fixture;
    {
        TTranslateForm form(fixture.options());
        form.Create(nullptr);
        ::ShowWindow(form.hwnd(), SW_SHOW);
        ::SetFocus(form.ComboBox1());
        ::SendMessageW(form.ComboBox1(), CB_SHOWDROPDOWN, TRUE, 0);
        // The list must really be open before the first Esc.
        ASSERT_NE(::SendMessageW(form.ComboBox1(), CB_GETDROPPEDSTATE, 0, 0), FALSE);
        // A nonzero return means the form handled the key; this first Esc only closes the list.
        EXPECT_NE(::SendMessageW(form.hwnd(), ui::kDialogKeyMessage, VK_ESCAPE,
                                 reinterpret_cast<LPARAM>(form.ComboBox1())),
                  0);
        EXPECT_EQ(::SendMessageW(form.ComboBox1(), CB_GETDROPPEDSTATE, 0, 0), FALSE);
        ASSERT_NE(form.hwnd(), nullptr);
        ::SendMessageW(form.hwnd(), ui::kDialogKeyMessage, VK_ESCAPE,
                       reinterpret_cast<LPARAM>(form.ComboBox1()));
        EXPECT_EQ(form.hwnd(), nullptr);
    }
    {
        TTranslateForm form(fixture.options());
        // German is the initial language, so Enter in the closed list acts as OK with no prompt.
        form.Create(nullptr);
        // The initial language: "OK" closes without asking.
        EXPECT_NE(::SendMessageW(form.hwnd(), ui::kDialogKeyMessage, VK_RETURN,
                                 reinterpret_cast<LPARAM>(form.ComboBox1())),
                  0);
        EXPECT_EQ(form.hwnd(), nullptr);
        EXPECT_EQ(fixture.terminated, 0);
    }
}

// Moving to a monitor of another DPI lays the window out again from its 96-DPI sizes.
TEST(TranslateForm, FollowsADpiChange) {
    ChooserFixture fixture;
    TTranslateForm form(fixture.options());
    form.Create(nullptr);
    // The client rectangle the window should have at 144 DPI, turned into a frame rectangle below.
    RECT frame{0, 0, 933, 340}; // 622 x 227 at 144 DPI
    ::AdjustWindowRectExForDpi(
        &frame, static_cast<DWORD>(::GetWindowLongPtrW(form.hwnd(), GWL_STYLE)), FALSE,
        static_cast<DWORD>(::GetWindowLongPtrW(form.hwnd(), GWL_EXSTYLE)), 144);
    ::OffsetRect(&frame, 50 - frame.left, 50 - frame.top);
    ::SendMessageW(form.hwnd(), WM_DPICHANGED, MAKEWPARAM(144, 144),
                   reinterpret_cast<LPARAM>(&frame));
    EXPECT_EQ(form.dpi(), 144u);
    // The combo's item height is checked at the new DPI: 27 at 144.
    EXPECT_EQ(::SendMessageW(form.ComboBox1(), CB_GETITEMHEIGHT, 0, 0), 27);
    RECT button;
    ::GetWindowRect(form.Button1(), &button);
    // 258 = 172 * 1.5.
    EXPECT_EQ(button.right - button.left, 258); // 172 at 144 DPI
    // 33 * 1.5 = 49.5, which comes out as 50.
    EXPECT_EQ(button.bottom - button.top, 50);  // 33 at 144 DPI, rounded
    // The texts are still there and readable with the new fonts.
    EXPECT_EQ(ui::GetText(form.Button1()), L"OK");
    EXPECT_EQ(form.CreditText(), L"Ada\r\nLinus\r\nGrace Hopper");
    // For a look at the window laid out again.
    ::ShowWindow(form.hwnd(), SW_SHOWNOACTIVATE);
    ::RedrawWindow(form.hwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    testing_support::SaveScreenshotPng(form.hwnd(),
                                       testing_support::ScreenshotPath(L"chooser_144dpi"));
}

} // namespace

namespace {

// A right click into the credit box opens its menu, whose "Copy" shows its picture once the
// captions are translated.
TEST(TranslateForm, ARightClickInTheCreditBoxOpensItsMenuWithCopysPicture) {
    ChooserFixture fixture(u"German");
    TTranslateForm form(fixture.options());
    form.Create(nullptr);
    MENUITEMINFOW copy{};
    copy.cbSize = sizeof(copy);
    copy.fMask = MIIM_BITMAP;
    // TRUE addresses the item by position, so item 0 is the menu's first item.
    ASSERT_TRUE(::GetMenuItemInfoW(form.PopupMenu1(), 0, TRUE, &copy));
    EXPECT_NE(copy.hbmpItem, nullptr);

    ::ShowWindow(form.hwnd(), SW_SHOW);
    ::SetForegroundWindow(form.hwnd());
    // The credit box is the form's rich edit child.
    HWND edit = ::FindWindowExW(form.hwnd(), nullptr, L"RICHEDIT50W", nullptr);
    ASSERT_NE(edit, nullptr);
    bool opened = false;
    // The menu runs its own loop inside the wait below; the deadline ends it if Esc is lost.
    testing_support::ModalDeadline deadline(
        [&] {
            // "#32768" is the window class of a popup menu.
            HWND menu = ::FindWindowW(L"#32768", nullptr);
            // The opened flag makes the screenshot and the Esc happen only once.
            if (opened || menu == nullptr || !::IsWindowVisible(menu))
                return;
            opened = true;
            testing_support::SaveScreenshotPng(
                ::GetDesktopWindow(), testing_support::ScreenshotPath(L"chooser_credit_menu"),
                false);
            PressKey(VK_ESCAPE);
        },
        {}, 10000, 200);
    // The right click starts the menu's own loop; the deadline callback runs inside it.
    testing_support::RightClickCentre(edit);
    EXPECT_TRUE(testing_support::WaitUntil([&] { return opened; }, 10000))
        << "no menu opened on a right click";
    // The menu counts as closed once its window is gone or hidden.
    EXPECT_TRUE(testing_support::WaitUntil(
        [] {
            HWND menu = ::FindWindowW(L"#32768", nullptr);
            return menu == nullptr || !::IsWindowVisible(menu);
        },
        10000))
        << "Esc did not close the menu";
    EXPECT_FALSE(deadline.expired()) << "the menu was still open after 10 s";
}

} // namespace
