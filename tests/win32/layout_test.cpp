// Layout files and the memory slot against real fixture windows under Wine.
#include "app/main_window_ids.h"
#include "app/ui_waits.h"
#include "layout/layout_csv.h"
#include "layout/run_key_win32.h"
#include "support/app_form.h"
#include "support/harness.h"
#include "support/modal.h"
#include "ui/menu.h"
#include "win32/error.h"
#include "win32/file.h"
#include "win32/registry.h"
#include "win32/text.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using testing_support::ChildProcess;
using testing_support::CreateTestForm;
using testing_support::FindRow;
using testing_support::FixtureAt;
using testing_support::FixtureOptions;
using testing_support::FixtureProcess;
using testing_support::IsAt;
using testing_support::ReadFileBytes;
using testing_support::SelectRows;
using testing_support::TempDir;
using testing_support::WaitUntil;
using testing_support::WriteFileBytes;

void Move(HWND hwnd, int left, int top, int width, int height) {
    ::SetWindowPos(hwnd, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

std::string Utf8(const std::wstring& text) {
    return win32::NarrowForLog(text);
}

TEST(LayoutFile, SavedWindowsGoBackWhereTheyWere) {
    FixtureProcess a(FixtureAt(L"PW layout, A", 10, 20, 300, 200));
    FixtureProcess b(FixtureAt(L"PW \"layout\" B", 40, 50, 320, 210));
    auto form = CreateTestForm();
    form->ButtonRefreshClick();
    form->TimerGetProcessInfoTimer();
    const std::wstring file = form.folder() + L"layout.csv";
    form->ListeyiDosyayaKaydet(file);
    const std::string bytes = ReadFileBytes(file);
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(bytes.find("\"PW layout, A\"," + Utf8(FixtureProcess::DefaultPath()) +
                         ",10,20,300,200\r\n"),
              std::string::npos);
    EXPECT_NE(bytes.find("\"PW \"\"layout\"\" B\","), std::string::npos);

    Move(a.window(), 500, 400, 100, 100);
    Move(b.window(), 600, 300, 150, 120);
    form->DosyadanYukle(file);
    EXPECT_TRUE(IsAt(a.window(), 10, 20, 300, 200));
    EXPECT_TRUE(IsAt(b.window(), 40, 50, 320, 210));
}

TEST(LayoutFile, RunMissingApplicationStartsTheProgramOfALine) {
    TempDir dir;
    // Started without arguments, the fixture opens its default window "Fixture".
    ASSERT_EQ(::FindWindowW(nullptr, L"Fixture"), nullptr);
    const std::wstring file = dir.path() + L"start.csv";
    WriteFileBytes(file, "Fixture," + Utf8(FixtureProcess::DefaultPath()) + ",33,44,250,150\r\n");
    // Without the program lookup, whose watch places a started program's window later. The
    // load looks once after its wait for a started program; under Wine on a loaded machine the
    // program takes longer than the program's 500 ms to show its window, so the wait here lasts
    // until the window is there (at most 10 s more), and the test checks what the look does.
    inventory::Win32Desktop::Waits waits = app::UiWaits();
    waits.wait = [programs = waits.wait](int milliseconds) {
        const bool going = programs(milliseconds);
        WaitUntil([] { return ::FindWindowW(nullptr, L"Fixture") != nullptr; }, 10000);
        return going;
    };
    auto form = CreateTestForm(true, "[Settings]\r\nFindByProgram=OFF\r\n", {},
                               testing_support::kTestRunKey, {}, {}, waits);
    ::SendMessageW(form->hwnd(), WM_COMMAND, MAKEWPARAM(app::ids::RunMissingApplication1, 0), 0);
    form->DosyadanYukle(file);
    HWND started = nullptr;
    WaitUntil([&] { return (started = ::FindWindowW(nullptr, L"Fixture")) != nullptr; }, 10000);
    ASSERT_NE(started, nullptr);
    EXPECT_TRUE(IsAt(started, 33, 44, 250, 150)) << "placed in the same load, after the wait";
    testing_support::EndProcessOf(started);
}

TEST(LayoutFile, BadFilesReportTheirReasonAndApplyNothing) {
    FixtureProcess a(FixtureAt(L"PW untouched", 10, 20, 300, 200));
    auto form = CreateTestForm();
    TempDir dir;
    try {
        form->DosyadanYukle(dir.path() + L"missing.csv");
        ADD_FAILURE() << "no error for a missing file";
    } catch (const win32::Win32Error& e) {
        EXPECT_EQ(e.code(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    }
    // Binary: a NUL byte in a would-be line for the window.
    const std::wstring binary = dir.path() + L"binary.csv";
    WriteFileBytes(binary, std::string("PW untouched,,1,2,3,4\r\n\x00\x01\x02", 27));
    EXPECT_THROW(form->DosyadanYukle(binary), win32::UserError);
    // Huge: refused before anything is read line by line.
    const std::wstring huge = dir.path() + L"huge.csv";
    WriteFileBytes(huge, "PW untouched,,1,2,3,4\r\n" + std::string(9u << 20, 'x'));
    EXPECT_THROW(form->DosyadanYukle(huge), win32::UserError);
    EXPECT_TRUE(IsAt(a.window(), 10, 20, 300, 200));

    // Lines with bad numbers place nothing, and later lines still run.
    const std::wstring mixed = dir.path() + L"mixed.csv";
    WriteFileBytes(mixed, "PW untouched,,1,2,x,4\r\n,,5,5,5,5\r\nPW untouched,,70,80,310,220\r\n");
    form->DosyadanYukle(mixed);
    EXPECT_TRUE(IsAt(a.window(), 70, 80, 310, 220));
}

TEST(LayoutFile, LoadFromFileRefreshesEvenWhenCancelled) {
    FixtureProcess a(FixtureAt(L"PW cancel", 10, 20, 300, 200));
    auto form = CreateTestForm();
    form->ButtonRefreshClick();
    SelectRows(*form, {FindRow(*form, L"PW cancel")});
    form->Removefromlist1Click();
    ASSERT_EQ(FindRow(*form, L"PW cancel"), -1);
    testing_support::ModalWatcher cancel(
        [](HWND dialog) { testing_support::ModalWatcher::PressId(dialog, IDCANCEL); });
    form->Loadfromfile1Click();
    EXPECT_TRUE(cancel.seen());
    EXPECT_GE(FindRow(*form, L"PW cancel"), 0);
}

std::wstring CurrentFolder() {
    wchar_t folder[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, folder);
    return folder;
}

// A file picked in another folder (a download folder, say) leaves the current folder where it
// was: programs started by name would otherwise be looked up there first.
TEST(LayoutFile, TheFileDialogsLeaveTheCurrentFolderAlone) {
    auto form = CreateTestForm();
    TempDir elsewhere;
    const std::wstring file = elsewhere.path() + L"picked.csv";
    const std::wstring before = CurrentFolder();
    ASSERT_NE(before + L"\\", elsewhere.path());
    for (const bool save : {true, false}) {
        testing_support::ModalWatcher pick([&](HWND dialog) {
            constexpr int kFileNameCombo = 0x47c; // cmb13 of the explorer-style dialog
            ::SetDlgItemTextW(dialog, kFileNameCombo, file.c_str());
            testing_support::ModalWatcher::PressId(dialog, IDOK);
        });
        if (save)
            form->Savetofile1Click();
        else
            form->Loadfromfile1Click();
        ASSERT_TRUE(pick.seen()) << (save ? "save" : "load");
        EXPECT_TRUE(win32::FileExists(file));
        EXPECT_EQ(CurrentFolder(), before) << (save ? "save" : "load");
    }
}

TEST(MemorySlot, FollowsTheEnablingRuleAndClearRemovesTheRunValue) {
    const layout::RunKey runKey(testing_support::kTestRunKey);
    auto form = CreateTestForm();
    HMENU menu = form->MainMenu();
    using namespace app::ids;
    for (UINT id : {AutoLoadatStartup1, Clear1, Load1})
        EXPECT_FALSE(ui::IsMenuEnabled(menu, id));
    // A disabled item ignores its shortcut: a slot that appeared after the start (the file is
    // not watched) is neither cleared nor loaded.
    FixtureProcess a(FixtureAt(L"PW slot untouched", 10, 20, 300, 200));
    WriteFileBytes(form->MemoryFile(), "PW slot untouched,,70,80,310,220\r\n");
    ::SendMessageW(form->hwnd(), WM_COMMAND, MAKEWPARAM(Clear1, 1), 0); // Ctrl+0
    EXPECT_TRUE(win32::FileExists(form->MemoryFile()));
    ::SendMessageW(form->hwnd(), WM_COMMAND, MAKEWPARAM(Load1, 1), 0); // Ctrl+1
    EXPECT_TRUE(IsAt(a.window(), 10, 20, 300, 200));

    ::SendMessageW(form->hwnd(), WM_COMMAND, MAKEWPARAM(Save1, 1), 0); // Ctrl+2
    EXPECT_TRUE(win32::FileExists(form->MemoryFile()));
    EXPECT_EQ(form->MemoryFile(), form.folder() + L"memory.csv");
    for (UINT id : {AutoLoadatStartup1, Clear1, Load1})
        EXPECT_TRUE(ui::IsMenuEnabled(menu, id));

    ::SendMessageW(form->hwnd(), WM_COMMAND, MAKEWPARAM(AutoLoadatStartup1, 0), 0);
    EXPECT_TRUE(ui::IsMenuChecked(menu, AutoLoadatStartup1));
    EXPECT_EQ(runKey.Read(L"ZELTANA - Panewright"),
              L"\"" + form.folder() + L"panewright.exe\" /auto");

    ::SendMessageW(form->hwnd(), WM_COMMAND, MAKEWPARAM(Clear1, 1), 0); // Ctrl+0
    EXPECT_FALSE(win32::FileExists(form->MemoryFile()));
    EXPECT_EQ(runKey.Read(L"ZELTANA - Panewright"), L"");
    EXPECT_FALSE(ui::IsMenuChecked(menu, AutoLoadatStartup1));
    for (UINT id : {AutoLoadatStartup1, Clear1, Load1})
        EXPECT_FALSE(ui::IsMenuEnabled(menu, id));
}

TEST(MemorySlot, TheLogonCheckMarkShowsWhatTheRegistryHoldsAfterAFailure) {
    // A Run key the registry refuses: the logon start cannot be written.
    auto form =
        CreateTestForm(true, "", {}, L"Software\\PanewrightTests\\" + std::wstring(300, L'k'));
    using namespace app::ids;
    ::SendMessageW(form->hwnd(), WM_COMMAND, MAKEWPARAM(Save1, 1), 0); // Ctrl+2
    ASSERT_TRUE(ui::IsMenuEnabled(form->MainMenu(), AutoLoadatStartup1));
    testing_support::ModalWatcher box(&testing_support::ModalWatcher::Close);
    ::SendMessageW(form->hwnd(), WM_COMMAND, MAKEWPARAM(AutoLoadatStartup1, 0), 0);
    EXPECT_TRUE(box.seen()) << "the failure is reported";
    EXPECT_EQ(box.caption(), L"Panewright");
    EXPECT_FALSE(ui::IsMenuChecked(form->MainMenu(), AutoLoadatStartup1));
}

TEST(MemorySlot, TheStartReadsTheRunValueAndTheMemoryFile) {
    const layout::RunKey runKey(testing_support::kTestRunKey);
    runKey.Write(L"ZELTANA - Panewright", L"\"C:\\old\\panewright.exe\" /auto");
    auto form = CreateTestForm(false);
    EXPECT_TRUE(ui::IsMenuChecked(form->MainMenu(), app::ids::AutoLoadatStartup1));
    EXPECT_FALSE(ui::IsMenuEnabled(form->MainMenu(), app::ids::AutoLoadatStartup1));
    runKey.Delete(L"ZELTANA - Panewright");
}

TEST(RunKey, ReadsBackWhatItHoldsAndReportsFailuresWithTheSystemsReason) {
    const layout::RunKey runKey(testing_support::kTestRunKey);
    const std::wstring name = L"PW run value";
    runKey.Delete(name);
    EXPECT_FALSE(runKey.IsSet(name));
    EXPECT_NO_THROW(runKey.Delete(name)) << "a value already gone counts as deleted";
    runKey.Write(name, L"\"C:\\Tools\\app.exe\" /auto");
    EXPECT_TRUE(runKey.IsSet(name));
    runKey.Write(name, L"");
    EXPECT_FALSE(runKey.IsSet(name)) << "empty data starts nothing";
    runKey.Delete(name);
    EXPECT_FALSE(runKey.IsSet(name));

    // A key name the registry refuses: neither the write nor the delete can succeed.
    const layout::RunKey refused(L"Software\\PanewrightTests\\" + std::wstring(300, L'k'));
    const std::function<void()> operations[] = {
        [&] { refused.Write(name, L"x"); },
        [&] { refused.Delete(name); },
    };
    for (const auto& operation : operations) {
        try {
            operation();
            ADD_FAILURE() << "a failure went unreported";
        } catch (const win32::Win32Error& e) {
            EXPECT_NE(e.code(), static_cast<DWORD>(ERROR_SUCCESS));
            const std::wstring reason = win32::SystemMessage(e.code());
            EXPECT_FALSE(reason.empty());
            EXPECT_NE(e.message().find(reason), std::wstring::npos) << Utf8(e.message());
        }
    }
    EXPECT_FALSE(refused.IsSet(name));
}

// What a logon would start, as other programs store it: an expandable string is read as stored,
// data without its terminator whole and no further, and a value of another type as missing.
TEST(RunKey, ReadsTheValueTypesALogonStarts) {
    const layout::RunKey runKey(testing_support::kTestRunKey);
    const std::wstring path = std::wstring(L"HKEY_CURRENT_USER\\") + testing_support::kTestRunKey;
    runKey.Write(L"PW create", L"x"); // makes the key
    const win32::UniqueKey key =
        win32::CreateKey(HKEY_CURRENT_USER, testing_support::kTestRunKey, KEY_SET_VALUE, path);
    const wchar_t expandable[] = L"%ProgramFiles%\\app.exe /auto";
    const DWORD number = 1;
    const struct {
        const wchar_t* name;
        DWORD type;
        const void* data;
        DWORD size;
        std::wstring read;
    } cases[] = {
        {L"PW expand", REG_EXPAND_SZ, expandable, sizeof(expandable), expandable},
        {L"PW unterminated", REG_SZ, L"abcX", 3 * sizeof(wchar_t), L"abc"},
        {L"PW number", REG_DWORD, &number, sizeof(number), L""},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(::RegSetValueExW(key.get(), c.name, 0, c.type, static_cast<const BYTE*>(c.data),
                                   c.size),
                  ERROR_SUCCESS);
        EXPECT_EQ(runKey.Read(c.name), c.read) << Utf8(c.name);
        runKey.Delete(c.name);
    }
    runKey.Delete(L"PW create");
}

// Any program may put line breaks in its title. Split into lines, this one would give the slot
// a line of its own that starts a program of the title's choosing at every logon.
TEST(MemorySlot, ATitleWithLineBreaksStaysOneRecordAndFindsItsWindow) {
    const std::wstring title = L"PW slot report\r\nInjected,C:\\x\\marker.exe,0,0,100,100\nend";
    FixtureProcess a(FixtureAt(title, 10, 20, 300, 200));
    auto form = CreateTestForm();
    form->ButtonRefreshClick();
    form->TimerGetProcessInfoTimer();
    ASSERT_GE(FindRow(*form, title), 0);
    ::SendMessageW(form->hwnd(), WM_COMMAND, MAKEWPARAM(app::ids::Save1, 0), 0);

    const std::string bytes = ReadFileBytes(form->MemoryFile());
    EXPECT_NE(bytes.find("\"PW slot report\r\nInjected,C:\\x\\marker.exe,0,0,100,100\nend\"," +
                         Utf8(FixtureProcess::DefaultPath()) + ",10,20,300,200\r\n"),
              std::string::npos)
        << bytes;
    const std::vector<layout::LayoutRecord> records =
        layout::ReadLayout(bytes, &win32::DecodeAnsi).value();
    for (const layout::LayoutRecord& r : records)
        EXPECT_NE(r.title, u"Injected") << "a line of the title's own";

    Move(a.window(), 500, 400, 100, 100);
    ::SendMessageW(form->hwnd(), WM_COMMAND, MAKEWPARAM(app::ids::Load1, 0), 0);
    EXPECT_TRUE(IsAt(a.window(), 10, 20, 300, 200));
}

// The start's check of the command line, run as its timer runs it once a slot exists.
TEST(MemorySlot, OnlyAFirstArgumentOfAutoAppliesTheSlot) {
    FixtureProcess a(FixtureAt(L"PW auto only first", 10, 20, 300, 200));
    const std::vector<std::vector<std::wstring>> others = {
        {L"/x", L"/auto"}, {L"auto"}, {L"/autox"}, {L"-auto"}, {}};
    for (const std::vector<std::wstring>& arguments : others) {
        auto form = CreateTestForm(true, "", arguments);
        form->ButtonRefreshClick();
        form->TimerGetProcessInfoTimer();
        form->Save1Click();
        ASSERT_TRUE(ui::IsMenuEnabled(form->MainMenu(), app::ids::Load1));
        Move(a.window(), 500, 400, 100, 100);
        form->TimerAutoStartTimer();
        EXPECT_TRUE(IsAt(a.window(), 500, 400, 100, 100)) << arguments.size();
        EXPECT_FALSE(::IsIconic(form->hwnd())) << arguments.size();
        Move(a.window(), 10, 20, 300, 200);
    }
}

TEST(MemorySlot, AnUnreadableMemoryFileIsReportedAndTheStartStillEnds) {
    auto started = CreateTestForm(false, "", {L"/auto"});
    started->Save1Click(); // a memory file, and "Load from Memory" enabled
    const std::wstring memory = started->MemoryFile();
    // A sync program holds the file open without sharing.
    win32::UniqueHandle lock(::CreateFileW(memory.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(lock);
    testing_support::ModalWatcher ok(
        [](HWND dialog) { testing_support::ModalWatcher::PressId(dialog, IDOK); });
    started->TimerAutoStartTimer();
    EXPECT_TRUE(ok.seen());
    EXPECT_EQ(ok.caption(), L"Panewright");
    EXPECT_TRUE(::IsIconic(started->hwnd()));
}

// panewright.exe itself, started as the logon start would start it.
TEST(MemorySlot, AutoAppliesTheSlotAndMinimises) {
    FixtureProcess a(FixtureAt(L"PW auto A", 10, 20, 300, 200));
    FixtureProcess b(FixtureAt(L"PW auto B", 40, 50, 320, 210));
    TempDir dir;
    const std::wstring exe = testing_support::CopyProgramTo(dir.path());
    WriteFileBytes(dir.path() + L"memory.csv",
                   "\xEF\xBB\xBFPW auto A,,111,122,333,244\r\nPW auto B,,155,166,277,188\r\n");

    ChildProcess program = ChildProcess::Start(exe, {L"/AUTO"});
    EXPECT_TRUE(WaitUntil(
        [&] {
            return IsAt(a.window(), 111, 122, 333, 244) && IsAt(b.window(), 155, 166, 277, 188);
        },
        15000));
    HWND main = nullptr;
    EXPECT_TRUE(WaitUntil(
        [&] {
            main = testing_support::FindProcessWindow(program.pid(), L"ZELTANA - Panewright");
            return main != nullptr && ::IsIconic(main);
        },
        15000));
}

} // namespace
