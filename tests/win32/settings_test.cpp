// The data folder, settings.ini, the toggles, the message dialog and the preset windows.
#include "app/command_line.h"
#include "app/main_window_ids.h"
#include "app/settings.h"
#include "placement/preset_forms.h"
#include "support/input.h"
#include "support/app_form.h"
#include "support/harness.h"
#include "support/modal.h"
#include "support/screenshot.h"
#include "ui/controls.h"
#include "ui/menu.h"
#include "ui/message_dialog.h"
#include "win32/error.h"
#include "win32/file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

using testing_support::CreateTestForm;
using testing_support::ModalWatcher;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

// False when the attributes cannot be read and when the path names a file.
bool FolderExists(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TEST(DataFolder, IsTheExecutablesFolderWhenWritableElseTheApplicationData) {
    TempDir exe;
    TempDir appData;
    const auto names = [] { return app::DataFolderNames{L"ZELTANA", L"Panewright"}; };
    // A writable program folder is returned unchanged, and nothing is created under the
    // application data folder.
    EXPECT_EQ(app::SettleDataFolder(exe.path(), appData.path(), names, app::FolderCreation::Create),
              exe.path());
    EXPECT_FALSE(FolderExists(appData.path() + L"ZELTANA"));
    EXPECT_FALSE(win32::FileExists(exe.path() + L"chk.tmp")) << "the probe is deleted at once";

    // A folder where the probe cannot be created counts as read-only.
    WriteFileBytes(exe.path() + L"chk.tmp", "in the way");
    // The leftover probe file makes the folder count as read-only.
    EXPECT_FALSE(app::IsFolderWritable(exe.path()));
    // The fallback is the application data folder plus both names, ending with a backslash, and
    // Create makes that folder.
    EXPECT_EQ(app::SettleDataFolder(exe.path(), appData.path(), names, app::FolderCreation::Create),
              appData.path() + L"ZELTANA\\Panewright\\");
    EXPECT_TRUE(FolderExists(appData.path() + L"ZELTANA\\Panewright"));
}

// The window and the command line find "settings.ini" by the same rule; the command line only
// reads it, so it creates no folder.
TEST(DataFolder, TheWindowAndTheCommandLineFindTheSettingsInTheSameFolder) {
    // Turns on a toggle whose default is off, so reading the file is visible in the menu.
    const std::string ini = "[Settings]\r\nRunMissingApplication=ON\r\n";
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only program folder" : "writable program folder");
        TempDir appData;
        const std::wstring roaming = appData.path() + L"ZELTANA\\Panewright\\";
        // Runs on the folder the program is copied to, before the form opens.
        const auto prepare = [&](const std::wstring& folder) {
            if (readOnly)
                WriteFileBytes(folder + L"chk.tmp", "in the way");
            const std::wstring exe = testing_support::CopyProgramTo(folder);
            // With no settings file yet the toggle reads as off, and reading creates no folder.
            EXPECT_FALSE(app::ReadCommandDefaults(exe, appData.path()).apply.runMissingApplication);
            EXPECT_FALSE(FolderExists(appData.path() + L"ZELTANA"));
            // The command line creates no folder, so the read-only case makes the application data
            // folders by hand.
            if (readOnly) {
                ::CreateDirectoryW((appData.path() + L"ZELTANA").c_str(), nullptr);
                ::CreateDirectoryW(roaming.c_str(), nullptr);
            }
            // The file goes where each rule looks: the roaming folder when the program folder is
            // read-only, else the program folder.
            WriteFileBytes((readOnly ? roaming : folder) + L"settings.ini", ini);
            EXPECT_TRUE(app::ReadCommandDefaults(exe, appData.path()).apply.runMissingApplication);
        };
        auto form =
            CreateTestForm(false, "", {}, testing_support::kTestRunKey, prepare, appData.path());
        // The window chose the same folder, and the checked menu item shows it read the same file.
        EXPECT_EQ(form->DataFolder(), readOnly ? roaming : form.folder());
        EXPECT_TRUE(ui::IsMenuChecked(form->MainMenu(), app::ids::RunMissingApplication1));
    }
}

TEST(Settings, TogglesAreWrittenAtOnceAsOnAndOff) {
    auto form = CreateTestForm();
    const std::wstring ini = form.folder() + L"settings.ini";
    EXPECT_FALSE(win32::FileExists(ini)) << "nothing is written until a setting changes";
    ::SendMessageW(form->hwnd(), WM_COMMAND, MAKEWPARAM(app::ids::RunMissingApplication1, 0), 0);
    // Written as UTF-8 with a byte order mark, a [Settings] section, the key, and a blank line at
    // the end.
    EXPECT_EQ(ReadFileBytes(ini), "\xEF\xBB\xBF[Settings]\r\nRunMissingApplication=ON\r\n\r\n");
    ::SendMessageW(form->hwnd(), WM_COMMAND, MAKEWPARAM(app::ids::RunMissingApplication1, 0), 0);
    EXPECT_EQ(ReadFileBytes(ini), "\xEF\xBB\xBF[Settings]\r\nRunMissingApplication=OFF\r\n\r\n");
    EXPECT_FALSE(ui::IsMenuChecked(form->MainMenu(), app::ids::RunMissingApplication1));
}

// Section and key names match in any case, but only the exact values ON and OFF count.
TEST(Settings, OnlyTheExactTextsChangeTheBuiltInStates) {
    auto form =
        CreateTestForm(false, "[settings]\r\nResizeForcibly=off\r\nMinimizeToSystemTray=on\r\n"
                              "runmissingapplication=ON\r\n");
    // A lower-case "off" leaves ResizeForcibly at its default, on.
    EXPECT_TRUE(ui::IsMenuChecked(form->MainMenu(), app::ids::ResizeForcibly1));
    // A lower-case "on" leaves MinimizeToSystemTray at its default, off.
    EXPECT_FALSE(ui::IsMenuChecked(form->MainMenu(), app::ids::MinimizetoSystemTray1));
    EXPECT_TRUE(ui::IsMenuChecked(form->MainMenu(), app::ids::RunMissingApplication1));

    auto off =
        CreateTestForm(false, "[Settings]\r\nResizeForcibly=OFF\r\nMinimizeToSystemTray=ON\r\n");
    EXPECT_FALSE(ui::IsMenuChecked(off->MainMenu(), app::ids::ResizeForcibly1));
    EXPECT_TRUE(ui::IsMenuChecked(off->MainMenu(), app::ids::MinimizetoSystemTray1));
}

TEST(Settings, AFileThatIsNotUtf8IsDeletedAndDefaultsApply) {
    // The \xFF byte is not valid UTF-8, so the whole file is ignored, including
    // ResizeForcibly=OFF.
    auto form = CreateTestForm(false, "[Settings]\r\nResizeForcibly=OFF\r\nSize1Width=\xFF\r\n");
    EXPECT_FALSE(win32::FileExists(form.folder() + L"settings.ini"));
    EXPECT_TRUE(ui::IsMenuChecked(form->MainMenu(), app::ids::ResizeForcibly1));
}

TEST(Settings, AFileThatCannotBeReadNowIsKeptAndNeverReplacedUnread) {
    TempDir dir;
    const std::wstring path = dir.path() + L"settings.ini";
    const std::string earlier =
        "\xEF\xBB\xBF[Settings]\r\nResizeForcibly=OFF\r\nSize1Width=640\r\n";
    WriteFileBytes(path, earlier);
    // Held the way a backup program holds it: no sharing at all.
    HANDLE held = ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    // The handle allows no sharing, so the settings object cannot read the file.
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    app::SettingsFile settings;
    settings.Open(path);
    // An unreadable file gives this run the defaults: empty strings and the caller's fallback
    // integers.
    EXPECT_EQ(settings.ReadString(u"ResizeForcibly"), u"") << "the defaults for this run";
    EXPECT_EQ(settings.ReadInteger(u"Size1Width", 1920), 1920);
    // The change is kept in memory until UpdateFile can merge it.
    settings.WriteString(u"RunMissingApplication", u"ON");
    int resizeTold = 0, runMissingTold = 0;
    const auto resize = settings.Subscribe(app::setting::ResizeForcibly, [&] { ++resizeTold; });
    const auto runMissing =
        settings.Subscribe(app::setting::RunMissingApplication, [&] { ++runMissingTold; });
    EXPECT_THROW(settings.UpdateFile(), win32::Win32Error) << "still held: not replaced";
    ::CloseHandle(held);
    // The failed update left the file byte for byte as it was.
    EXPECT_EQ(ReadFileBytes(path), earlier);
    EXPECT_EQ(resizeTold, 0);

    // Once it can be read, the change goes on top of what it holds, and a setting the file
    // holds otherwise than this run's defaults is told to its listeners.
    settings.UpdateFile();
    EXPECT_EQ(resizeTold, 1);
    // The file has no RunMissingApplication, so this run's own value stands and its listener is
    // not called.
    EXPECT_EQ(runMissingTold, 0) << "this run's own value stays";
    // The earlier byte order mark and lines are kept, the new key is appended, and a blank line
    // closes the section.
    EXPECT_EQ(ReadFileBytes(path),
              "\xEF\xBB\xBF[Settings]\r\nResizeForcibly=OFF\r\nSize1Width=640\r\n"
              "RunMissingApplication=ON\r\n\r\n");
    // Reads now come from the file's contents.
    EXPECT_EQ(settings.ReadInteger(u"Size1Width", 1920), 640);
}

TEST(Settings, AFileTooLargeToBeOursIsLeftAlone) {
    TempDir dir;
    const std::wstring path = dir.path() + L"settings.ini";
    // 2u << 20 is 2,097,152 semicolons, just over 2 MiB of padding.
    const std::string large = "[Settings]\r\nResizeForcibly=OFF\r\n" + std::string(2u << 20, ';');
    WriteFileBytes(path, large);
    app::SettingsFile settings;
    settings.Open(path);
    EXPECT_EQ(settings.ReadString(u"ResizeForcibly"), u"");
    settings.WriteString(u"RunMissingApplication", u"ON");
    // The refusal is a UserError, not a Win32Error, and the file is left untouched.
    EXPECT_THROW(settings.UpdateFile(), win32::UserError);
    EXPECT_EQ(ReadFileBytes(path), large);
}

// The names in a folder, sorted.
std::vector<std::wstring> FolderEntries(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    // The folder must end with a backslash, since "*" is appended straight to it; a missing folder
    // gives an empty list.
    HANDLE find = ::FindFirstFileW((folder + L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = data.cFileName;
        // The "." and ".." entries that FindFirstFileW lists are skipped.
        if (name != L"." && name != L"..")
            names.push_back(name);
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    // Sorted so the comparison does not depend on the order the file system returns.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(AtomicWrite, LeavesAUsersFilesAloneAndNoTemporaryFileBehind) {
    TempDir dir;
    const std::wstring path = dir.path() + L"settings.ini";
    WriteFileBytes(path, "earlier");
    // A file of the user's under a name that a temporary file might take.
    WriteFileBytes(path + L".tmp~", "the user's");
    // Replaces the contents even though a file already uses the ".tmp~" name next to the target.
    win32::WriteFileAtomically(path, "new contents");
    EXPECT_EQ(ReadFileBytes(path), "new contents");
    // The user's file keeps its contents, and the listing shows no other temporary file.
    EXPECT_EQ(ReadFileBytes(path + L".tmp~"), "the user's");
    const std::vector<std::wstring> files = {L"settings.ini", L"settings.ini.tmp~"};
    EXPECT_EQ(FolderEntries(dir.path()), files);

    // A target that cannot be replaced (a folder) keeps no temporary file behind.
    const std::wstring folder = dir.path() + L"target";
    ::CreateDirectoryW(folder.c_str(), nullptr);
    // Replacing a folder fails with Win32Error, and the listing below shows nothing was left
    // behind.
    EXPECT_THROW(win32::WriteFileAtomically(folder, "x"), win32::Win32Error);
    const std::vector<std::wstring> withFolder = {L"settings.ini", L"settings.ini.tmp~", L"target"};
    EXPECT_EQ(FolderEntries(dir.path()), withFolder);

    // Nor does a target held open by another program.
    HANDLE held = ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    // The handle shares nothing, so replacing the file must fail while it is open.
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_THROW(win32::WriteFileAtomically(path, "held"), win32::Win32Error);
    ::CloseHandle(held);
    EXPECT_EQ(FolderEntries(dir.path()), withFolder);

    // Nor does a folder that does not exist.
    EXPECT_THROW(win32::WriteFileAtomically(dir.path() + L"none\\settings.ini", "x"),
                 win32::Win32Error);
    // The failed writes left the folder's entries and the earlier contents as they were.
    EXPECT_EQ(FolderEntries(dir.path()), withFolder);
    EXPECT_EQ(ReadFileBytes(path), "new contents");
}

TEST(AtomicWrite, TwoWritesAtOnceNeverMixNorLeaveTemporaryFiles) {
    TempDir dir;
    const std::wstring path = dir.path() + L"memory.csv";
    // Each writer uses one repeated letter, so any mix of the two would show up in the result.
    const std::string first(100000, 'a');
    const std::string second(100000, 'b');
    // Atomic because both threads increment it.
    std::atomic<int> written{0};
    const auto writeMany = [&](const std::string& bytes) {
        for (int i = 0; i < 20; ++i) {
            // Replacing a file that the other write is replacing this instant may be refused
            // (access denied, or a sharing violation); that is reported, and never mixes the two.
            try {
                win32::WriteFileAtomically(path, bytes);
                ++written;
            } catch (const win32::Win32Error& e) {
                // Only these two refusals are allowed when the writes collide.
                EXPECT_TRUE(e.code() == ERROR_ACCESS_DENIED || e.code() == ERROR_SHARING_VIOLATION)
                    << e.code();
            }
        }
    };
    // std::cref passes `first` by reference; the thread is joined before it goes out of scope.
    std::thread other(writeMany, std::cref(first));
    writeMany(second);
    other.join();
    // At least one of the 40 writes succeeded.
    EXPECT_GT(written.load(), 0);
    const std::string result = ReadFileBytes(path);
    // The file holds one write whole, never part of both.
    EXPECT_TRUE(result == first || result == second);
    // Only the target is left; no temporary file from either thread.
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::wstring>{L"memory.csv"});
}

TEST(MessageDialog, UsesTheCallersCaptionsAndClosingIsNeverYes) {
    // The watcher closes the dialog without pressing any button.
    ModalWatcher closing([](HWND dialog) { ModalWatcher::Close(dialog); });
    const int closed = ui::CustomMessageDialog(
        nullptr, L"Restart Application?", ui::DialogKind::Confirmation,
        core::kButtonYes | core::kButtonNo, {u"Evet", u"Hay\u0131r"}, L"Confirmation");
    EXPECT_TRUE(closing.seen());
    EXPECT_EQ(closing.caption(), L"Confirmation");
    EXPECT_TRUE(closing.hasText(L"Evet"));
    EXPECT_TRUE(closing.hasText(L"Hay\u0131r"));
    // Closing the dialog must not count as Yes.
    EXPECT_NE(closed, core::kResultYes);

    // Pressing the first caller label returns kResultYes, so that label stands for the Yes button.
    ModalWatcher yes([](HWND dialog) { ModalWatcher::PressText(dialog, L"Evet"); });
    EXPECT_EQ(ui::CustomMessageDialog(nullptr, L"?", ui::DialogKind::Confirmation,
                                      core::kButtonYes | core::kButtonNo, {u"Evet"},
                                      L"Confirmation"),
              core::kResultYes);
}

TEST(Settings, ResetAnsweredNoChangesNothing) {
    auto form = CreateTestForm(true, "[Settings]\r\nResizeForcibly=OFF\r\n");
    // The reset asks for confirmation; the watcher answers No.
    ModalWatcher no([](HWND dialog) { ModalWatcher::PressText(dialog, L"No"); });
    ::SendMessageW(form->hwnd(), WM_COMMAND, MAKEWPARAM(app::ids::ResettoDefaults1, 0), 0);
    EXPECT_TRUE(no.seen());
    EXPECT_EQ(no.caption(), L"Confirmation");
    // After No, the settings file is still there and the main window is still open.
    EXPECT_TRUE(win32::FileExists(form.folder() + L"settings.ini"));
    EXPECT_NE(form->hwnd(), nullptr);
}

HWND FindThreadWindow(const wchar_t* className) {
    HWND found = nullptr;
    // Polls for up to three seconds for a top-level window of that class; on timeout it returns
    // nullptr, which the tests assert against.
    testing_support::WaitUntil(
        [&] { return (found = ::FindWindowW(className, nullptr)) != nullptr; }, 3000);
    return found;
}

TEST(Presets, ThePickerShowsTheSixSizesAndFillsWidthAndHeight) {
    auto form = CreateTestForm();
    // Values that picking a preset must leave alone.
    form->SpinEdit1().setValue(11);
    form->SpinEdit2().setValue(22);
    form->Button2Click();
    HWND picker = FindThreadWindow(placement::TFormSelectDimension::kClassName);
    ASSERT_NE(picker, nullptr);
    const wchar_t* captions[] = {L"1920 x 1080", L"1440 x 900", L"1366 x 768",
                                 L"1280 x 720",  L"1024 x 768", L"800 x 600"};
    // Buttons 201 to 206 hold the six sizes in order, and 200 is Cancel.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(ui::GetText(::GetDlgItem(picker, 201 + i)), captions[i]);
    EXPECT_EQ(ui::GetText(::GetDlgItem(picker, 200)), L"Cancel");
    testing_support::SaveScreenshotPng(picker, testing_support::ScreenshotPath(L"preset_picker"));

    ::SendMessageW(picker, WM_COMMAND, MAKEWPARAM(203, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(picker, 203)));
    // Picking the third preset closes the picker, fills width and height with 1366 and 768, and
    // moves focus to Button1.
    EXPECT_FALSE(::IsWindow(picker));
    EXPECT_EQ(form->SpinEdit3().value(), 1366);
    EXPECT_EQ(form->SpinEdit4().value(), 768);
    EXPECT_EQ(form->SpinEdit1().value(), 11);
    EXPECT_EQ(form->SpinEdit2().value(), 22);
    EXPECT_EQ(::GetFocus(), form->Button1());
}

TEST(Presets, EditingPresetSixSavesBothKeysAtOnce) {
    auto form = CreateTestForm();
    form->Button2Click();
    HWND picker = FindThreadWindow(placement::TFormSelectDimension::kClassName);
    ASSERT_NE(picker, nullptr);
    {
        // The drop-down arrow of the sixth button picks the preset to edit; its menu is closed.
        testing_support::MenuDismisser dismiss;
        // A BCN_DROPDOWN notification built by hand, as the split button would send it for its
        // arrow.
        NMBCDROPDOWN drop{};
        drop.hdr.hwndFrom = ::GetDlgItem(picker, 206);
        drop.hdr.idFrom = 206;
        drop.hdr.code = BCN_DROPDOWN;
        ::SendMessageW(picker, WM_NOTIFY, 206, reinterpret_cast<LPARAM>(&drop));
    }
    // The arrow of button 206 marks the sixth preset as the one to edit.
    EXPECT_EQ(form->Presets().EditedPreset, 6);
    ::SendMessageW(picker, WM_COMMAND, MAKEWPARAM(100, 0), 0); // "Edit..."
    HWND editor = FindThreadWindow(placement::TFormCustomSize::kClassName);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(ui::GetText(editor), L"Edit");
    // Field 2 is the width and field 5 the height, filled from the sixth preset, 800 by 600.
    EXPECT_EQ(ui::GetText(::GetDlgItem(editor, 2)), L"800");
    EXPECT_EQ(ui::GetText(::GetDlgItem(editor, 5)), L"600");
    // The editor opens with the width selected, so typing replaces it; Tab selects the height.
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(editor, 2));
    // Typing replaces the width because the editor opens with it selected.
    testing_support::TypeText(L"640");
    EXPECT_EQ(ui::GetText(::GetDlgItem(editor, 2)), L"640");
    // Enter in the Width field does nothing; in the Height field it saves.
    testing_support::PressKey(VK_RETURN);
    // Enter in the width field leaves the editor open.
    EXPECT_TRUE(::IsWindow(editor));
    // Tab moves to the height with its text selected, so typing replaces it as well.
    testing_support::PressKey(VK_TAB);
    testing_support::TypeText(L"480");
    EXPECT_EQ(ui::GetText(::GetDlgItem(editor, 5)), L"480");
    testing_support::PressKey(VK_RETURN);
    testing_support::WaitUntil([&] { return !::IsWindow(editor); }, 3000);
    EXPECT_FALSE(::IsWindow(editor));
    // Both keys are written together, width then height, in a single update of the file.
    const std::string ini = ReadFileBytes(form.folder() + L"settings.ini");
    EXPECT_NE(ini.find("Size6Width=640\r\nSize6Height=480\r\n"), std::string::npos) << ini;

    form->Button2Click();
    HWND next = FindThreadWindow(placement::TFormSelectDimension::kClassName);
    ASSERT_NE(next, nullptr);
    // A fresh picker shows the edited size on the sixth button.
    EXPECT_EQ(ui::GetText(::GetDlgItem(next, 206)), L"640 x 480");
    ::SendMessageW(next, WM_COMMAND, MAKEWPARAM(200, BN_CLICKED), 0); // Cancel
    EXPECT_FALSE(::IsWindow(next));

    // Esc closes an editor without saving.
    placement::TFormCustomSize* again =
        placement::TFormCustomSize::Open(form->Presets(), form->hwnd());
    // An editor opened directly on the same presets, without the picker.
    HWND againWindow = again->hwnd();
    ::SetWindowTextW(::GetDlgItem(againWindow, 2), L"1");
    // The width was changed to 1 before Esc, so any save would alter the file.
    testing_support::FocusControl(againWindow, ::GetDlgItem(againWindow, 2));
    testing_support::PressKey(VK_ESCAPE);
    testing_support::WaitUntil([&] { return !::IsWindow(againWindow); }, 3000);
    EXPECT_FALSE(::IsWindow(againWindow));
    // Esc saved nothing: the file is byte for byte what the earlier save wrote.
    EXPECT_EQ(ReadFileBytes(form.folder() + L"settings.ini"), ini);
}

} // namespace
