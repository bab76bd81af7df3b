// The command line run as scripts run it: panewright.com and panewright.exe in processes of
// their own, with their output in files, against fixture windows under Wine.
#include "support/app_form.h"
#include "support/harness.h"
#include "win32/error.h"
#include "win32/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing_support::CreateTestForm;
using testing_support::FixtureAt;
using testing_support::FixtureOptions;
using testing_support::FixtureProcess;
using testing_support::IsAt;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WaitUntil;
using testing_support::WriteFileBytes;

// Exit code and both outputs of one run; the exit code starts with all bits set until the child's
// code is read into it.
struct CommandRun {
    DWORD exitCode = 0xFFFFFFFF;
    std::string out;
    std::string err;
};

// A file the child writes its output to; our handle is not inherited by anyone else.
HANDLE OutputFile(const std::wstring& path) {
    // CREATE_ALWAYS empties any file left at the path; the write sharing lets a second handle to
    // it exist alongside this one.
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        win32::ThrowLastError(L"CreateFile(" + path + L")");
    ::SetHandleInformation(file, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    // The inherit flag set above is what lets CreateProcessW hand this handle to the child as a
    // standard handle.
    return file;
}

// The output so far. Wine signals a process's end a moment before it has closed the handles
// it inherited, so the reading shares the file with a writer.
std::string ReadOutput(const std::wstring& path) {
    // OPEN_EXISTING: OutputFile made the file before the run, so a missing file means something
    // went wrong, and it throws.
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        win32::ThrowLastError(L"CreateFile(" + path + L")");
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    // Reads in 4096-byte pieces until ReadFile fails or reports zero bytes, the end of the file.
    while (::ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    ::CloseHandle(file);
    return bytes;
}

// Runs the program with its standard output and error in files, pumping our messages while it
// runs: it reads our windows' titles, which our thread answers.
CommandRun RunProgram(const std::wstring& exe, const std::vector<std::wstring>& arguments) {
    // Static, so every run in the test program shares one folder and gets the next numbered stem:
    // the first run writes 1.out and 1.err, the second 2.out and 2.err.
    static TempDir dir;
    static int count = 0;
    const std::wstring stem = dir.path() + std::to_wstring(++count);
    HANDLE out = OutputFile(stem + L".out");
    HANDLE err = OutputFile(stem + L".err");
    // Each argument is quoted on its own and joined by spaces into the one string the child
    // parses.
    std::wstring commandLine = win32::QuoteArgument(exe);
    for (const std::wstring& a : arguments)
        commandLine += L" " + win32::QuoteArgument(a);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    // STARTF_USESTDHANDLES makes the child use the two files as its standard output and error;
    // hStdInput stays zero from the initializer.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION info{};
    // TRUE lets the child inherit the two handles; CREATE_NO_WINDOW gives a console program no
    // console window. The command line is passed as a writable buffer, as CreateProcessW may
    // change it.
    const BOOL started = ::CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                          CREATE_NO_WINDOW, nullptr, nullptr, &startup, &info);
    ::CloseHandle(out);
    ::CloseHandle(err);
    // Our copies are closed before the check, so neither file stays open on failure, and after a
    // start the child's copies are the only writers.
    if (!started)
        win32::ThrowLastError(L"CreateProcess(" + exe + L")");
    ::CloseHandle(info.hThread);
    CommandRun run;
    // WaitUntil keeps this thread answering the child's title queries; if the child runs past 60 s
    // the wait gives up, and the code read next is then STILL_ACTIVE.
    WaitUntil([&] { return ::WaitForSingleObject(info.hProcess, 0) == WAIT_OBJECT_0; }, 60000);
    ::GetExitCodeProcess(info.hProcess, &run.exitCode);
    ::CloseHandle(info.hProcess);
    // Read only after the process has ended, through ReadOutput's sharing.
    run.out = ReadOutput(stem + L".out");
    run.err = ReadOutput(stem + L".err");
    return run;
}

// Copies of both programs in a folder of their own: its settings file is the test's.
struct Programs {
    TempDir dir;
    // Both paths can use dir because members are initialized in declaration order and dir comes
    // first.
    std::wstring com = dir.path() + L"panewright.com";
    std::wstring exe = dir.path() + L"panewright.exe";
    Programs() {
        // A failed copy throws, so no test runs against a missing program.
        for (const wchar_t* name : {L"panewright.com", L"panewright.exe"})
            if (!::CopyFileW((testing_support::BinaryDir() + name).c_str(),
                             (dir.path() + name).c_str(), FALSE))
                win32::ThrowLastError(L"CopyFile");
    }
};

// Narrows test text to the form compared against the captured output bytes.
std::string Utf8(const std::wstring& text) {
    return win32::NarrowForLog(text);
}

// The command's CSV must equal what the form's save writes for the same windows, apart from the
// line of the test's own main window.
TEST(CommandLine, ListCsvWritesWhatSaveToFileWrites) {
    FixtureProcess a(FixtureAt(L"PW cli, one", 10, 20, 300, 200));
    FixtureProcess b(FixtureAt(L"PW cli \"two\"", 40, 50, 320, 210));
    FixtureProcess c(FixtureAt(L"PW cli three", -30, 60, 250, 150));
    Programs programs;
    const CommandRun listed = RunProgram(programs.com, {L"list", L"--csv"});
    EXPECT_EQ(listed.exitCode, 0u) << listed.err;

    // A form in this process, refreshed and given its process information before it saves, as the
    // window program would.
    auto form = CreateTestForm();
    form->ButtonRefreshClick();
    form->TimerGetProcessInfoTimer();
    const std::wstring file = form.folder() + L"saved.csv";
    form->ListeyiDosyayaKaydet(file);
    // The test's own main window was not there for the command: the rest must be the same.
    std::string saved = ReadFileBytes(file);
    const std::string ownLine = Utf8(L"ZELTANA - Panewright,");
    // The own window's line is cut with its newline: after a newline it runs from at + 1 to the
    // next newline; as the first line it follows three leading bytes, so with the first newline at
    // 40 the erase takes bytes 3 to 40, that is 40 - 2 = 38 bytes.
    if (const auto at = saved.find("\n" + ownLine); at != std::string::npos)
        saved.erase(at + 1, saved.find('\n', at + 1) - at);
    else if (saved.compare(3, ownLine.size(), ownLine) == 0)
        saved.erase(3, saved.find('\n') - 2);
    EXPECT_EQ(listed.out, saved);
    // A title holding a comma comes out quoted, and a negative left stays -30.
    EXPECT_NE(listed.out.find("\"PW cli, one\"," + Utf8(FixtureProcess::DefaultPath()) +
                              ",10,20,300,200\r\n"),
              std::string::npos);
    EXPECT_NE(listed.out.find("PW cli three," + Utf8(FixtureProcess::DefaultPath()) +
                              ",-30,60,250,150\r\n"),
              std::string::npos);

    // Without --csv: one window a line, tab-separated.
    const CommandRun plain = RunProgram(programs.com, {L"list"});
    // The same windows without --csv: each field is separated by a tab instead of a comma.
    EXPECT_EQ(plain.exitCode, 0u);
    EXPECT_NE(plain.out.find("PW cli three\t" + Utf8(FixtureProcess::DefaultPath()) +
                             "\t-30\t60\t250\t150\r\n"),
              std::string::npos)
        << plain.out;
}

TEST(CommandLine, ApplyMovesAFixtureExactly) {
    FixtureProcess a(FixtureAt(L"PW cli apply", 10, 20, 300, 200));
    FixtureProcess other(FixtureAt(L"PW cli apply, not this", 30, 40, 300, 200));
    Programs programs;
    // Only the window whose title equals PW cli apply moves; the other's title merely begins the
    // same way.
    const CommandRun run =
        RunProgram(programs.com, {L"apply", L"--title", L"PW cli apply", L"--left", L"-7", L"--top",
                                  L"33", L"--width", L"444", L"--height", L"255"});
    EXPECT_EQ(run.exitCode, 0u) << run.err;
    EXPECT_TRUE(IsAt(a.window(), -7, 33, 444, 255));
    EXPECT_TRUE(IsAt(other.window(), 30, 40, 300, 200));
    EXPECT_EQ(run.out, "placed: PW cli apply\r\n");

    // By executable, keeping the left and the height.
    const CommandRun byExe = RunProgram(
        programs.exe, {L"apply", L"--exe", L"FIXTURE.EXE", L"--top", L"5", L"--width", L"280"});
    // --exe, given in capitals, matches both fixtures, which run the same executable; only the top
    // and width given change, so each keeps its own left and height.
    EXPECT_EQ(byExe.exitCode, 0u) << byExe.err;
    EXPECT_TRUE(IsAt(a.window(), -7, 5, 280, 255));
    EXPECT_TRUE(IsAt(other.window(), 30, 5, 280, 200));
}

// A width beyond what the system gives a window is cut by the system: the command reads back
// what the window became, says it, and exits with the code of its own for it. A title typed in
// another letter case names the window it would have found.
TEST(CommandLine, ApplySaysWhatTheSystemGaveAndWhatDiffersInLetterCase) {
    FixtureProcess fixture(FixtureAt(L"PW cli Wide", 0, 0, 300, 200));
    Programs programs;
    const CommandRun wide = RunProgram(programs.com, {L"apply", L"--title", L"PW cli Wide",
                                                      L"--width", L"50000", L"--height", L"1000"});
    // Exit code 3 is the one expected when the window was placed, but not as asked.
    EXPECT_EQ(wide.exitCode, 3u) << wide.err;
    RECT r{};
    ::GetWindowRect(fixture.window(), &r);
    EXPECT_LT(r.right - r.left, 50000) << "the system took the width: the case proves nothing";
    const std::string got =
        std::to_string(r.right - r.left) + " x " + std::to_string(r.bottom - r.top);
    // The message quotes the size read back from the window, so the expected text is built from
    // GetWindowRect, not from the request.
    EXPECT_EQ(wide.out, "placed, but not as asked: PW cli Wide is at 0, 0, " + got +
                            ", not 0, 0, 50000 x 1000 (the system's limit is 32767 pixels)\r\n");

    const CommandRun lower =
        RunProgram(programs.com, {L"apply", L"--title", L"pw cli wide", L"--width", L"400"});
    // A title in other letter case is no match: exit code 1, nothing on standard output, and the
    // error names the window in its exact case and points to panewright list.
    EXPECT_EQ(lower.exitCode, 1u);
    EXPECT_EQ(lower.out, "");
    EXPECT_NE(lower.err.find("\r\n  \"PW cli Wide\"\r\n"), std::string::npos) << lower.err;
    EXPECT_NE(lower.err.find("\"panewright list\""), std::string::npos) << lower.err;
}

TEST(CommandLine, ApplyClientGivesTheExactClientArea) {
    FixtureOptions options = FixtureAt(L"PW cli client", 10, 20, 300, 200);
    // With a menu bar, the client area is smaller than the window by more than the frame, so this
    // checks the client size itself.
    options.menu = true;
    FixtureProcess fixture(options);
    Programs programs;
    const CommandRun run =
        RunProgram(programs.com, {L"apply", L"--title", L"PW cli client", L"--client", L"--width",
                                  L"512", L"--height", L"288"});
    EXPECT_EQ(run.exitCode, 0u) << run.err;
    // Polled for up to 5 s rather than read once.
    ASSERT_TRUE(WaitUntil(
        [&] {
            RECT r{};
            ::GetClientRect(fixture.window(), &r);
            return r.right == 512 && r.bottom == 288;
        },
        5000))
        << "the client area is not 512 x 288";
}

TEST(CommandLine, LoadRestoresTwoWindowsAndReportsEachLine) {
    FixtureProcess a(FixtureAt(L"PW cli load A", 10, 20, 300, 200));
    FixtureProcess b(FixtureAt(L"PW cli load B", 40, 50, 320, 210));
    Programs programs;
    const std::wstring file = programs.dir.path() + L"two.csv";
    const std::string exe = Utf8(FixtureProcess::DefaultPath());
    // Two lines name running fixtures; the third has an empty executable field and a title nothing
    // shows. Each report line is numbered by its line in the file.
    WriteFileBytes(file, "PW cli load A," + exe + ",110,120,330,220\r\n" + "PW cli load B," + exe +
                             ",140,150,340,230\r\n" + "PW cli load absent,,1,2,3,4\r\n");
    const CommandRun run = RunProgram(programs.com, {L"load", file});
    EXPECT_EQ(run.exitCode, 0u) << run.err;
    EXPECT_TRUE(IsAt(a.window(), 110, 120, 330, 220));
    EXPECT_TRUE(IsAt(b.window(), 140, 150, 340, 230));
    EXPECT_EQ(run.out, "1: placed by title: PW cli load A\r\n"
                       "2: placed by title: PW cli load B\r\n"
                       "3: not found: PW cli load absent\r\n");
}

TEST(CommandLine, LoadReportsWindowsFoundByProgramAndAfterWaiting) {
    FixtureProcess report(FixtureAt(L"PW cli Report 2", 10, 20, 300, 200));
    Programs programs;
    // A copy of the fixture that, started without arguments, shows its window after 1.5 s.
    const std::wstring late = programs.dir.path() + L"clilate.exe";
    ASSERT_TRUE(::CopyFileW(FixtureProcess::DefaultPath().c_str(), late.c_str(), FALSE));
    WriteFileBytes(late + L".args", "--title\nPW cli Late\n--show-after\n1500\n");
    const std::wstring file = programs.dir.path() + L"found.csv";
    WriteFileBytes(file, "PW cli Report 1," + Utf8(FixtureProcess::DefaultPath()) +
                             ",110,120,330,220\r\nPW cli Late," + Utf8(late) +
                             ",140,150,340,230\r\n");
    const CommandRun run = RunProgram(programs.com, {L"load", file, L"--run-missing"});
    EXPECT_EQ(run.exitCode, 0u) << run.err;
    EXPECT_EQ(run.out, "1: placed by program: PW cli Report 1 (found: PW cli Report 2)\r\n"
                       "2: placed after waiting: PW cli Late\r\n");
    EXPECT_TRUE(IsAt(report.window(), 110, 120, 330, 220));
    HWND started = ::FindWindowW(nullptr, L"PW cli Late");
    ASSERT_NE(started, nullptr);
    EXPECT_TRUE(IsAt(started, 140, 150, 340, 230));
    // The late copy was started by the command, not by a FixtureProcess, so it is ended here.
    testing_support::EndProcessOf(started);
}

TEST(CommandLine, ExitCodesAndMessages) {
    Programs programs;
    // One command line, run through both programs, and what each must give back.
    struct Case {
        const char* name;
        std::vector<std::wstring> arguments;
        DWORD exitCode;
        std::string errStart;     // of the standard error
        std::string out;          // the whole standard output
        bool consoleOnly = false; // the window program opens its window for a word it never knew
    };
    const std::wstring missing = programs.dir.path() + L"missing.csv";
    const std::wstring nowhere = programs.dir.path() + L"no such folder\\out.csv";
    const Case cases[] = {
        {"version", {L"--version"}, 0, "", "Panewright 3.3\r\n"},
        {"nothing matched",
         {L"apply", L"--title", L"PW cli nobody", L"--left", L"1"},
         1,
         "panewright: no window matched\r\n",
         ""},
        {"bad number",
         {L"apply", L"--title", L"x", L"--left", L"ten"},
         2,
         "panewright: --left needs a whole number, not \"ten\"\r\n"
         "panewright: \"panewright --help\" shows the usage\r\n",
         ""},
        {"unknown command",
         {L"lsit"},
         2,
         "panewright: unknown command \"lsit\"\r\n"
         "panewright: \"panewright --help\" shows the usage\r\n",
         "",
         true},
        {"unreadable file", {L"load", missing}, 2, "panewright: " + Utf8(missing) + ": ", ""},
        {"unwritable file", {L"save", nowhere}, 2, "panewright: " + Utf8(nowhere) + ": ", ""},
    };
    for (const Case& c : cases) {
        for (const std::wstring& program : {programs.com, programs.exe}) {
            // consoleOnly cases are skipped for panewright.exe, which opens its window for a word
            // it does not know.
            if (c.consoleOnly && program == programs.exe)
                continue;
            const CommandRun run = RunProgram(program, c.arguments);
            EXPECT_EQ(run.exitCode, c.exitCode) << c.name << " " << Utf8(program);
            // Only the start of standard error is compared: for a file, the system's reason
            // follows the prefix and differs between systems.
            EXPECT_EQ(run.err.substr(0, c.errStart.size()), c.errStart) << c.name;
            EXPECT_EQ(run.out, c.out) << c.name;
        }
    }
    // A reason from the system follows the file's name, and nothing is half-written.
    const CommandRun unreadable = RunProgram(programs.com, {L"load", missing});
    // Longer than the prefix with only a line end: some reason text follows the file's name.
    EXPECT_GT(unreadable.err.size(), ("panewright: " + Utf8(missing) + ": \r\n").size());
    EXPECT_EQ(::GetFileAttributesW((programs.dir.path() + L"settings.ini").c_str()),
              INVALID_FILE_ATTRIBUTES)
        << "the settings are read, never written";
}

TEST(CommandLine, SettingsGiveTheDefaultsAndAreNeverWritten) {
    FixtureProcess a(FixtureAt(L"PW cli settings", 10, 20, 300, 200));
    // A window that keeps a minimum size unless placed forcibly.
    FixtureOptions smallest = FixtureAt(L"PW cli smallest", 400, 20, 300, 200);
    // Minimum size 250 x 150; the file asks for 100 x 80, so with ResizeForcibly OFF the window
    // must stay at least at its minimum.
    smallest.minWidth = 250;
    smallest.minHeight = 150;
    FixtureProcess b(smallest);
    Programs programs;
    const std::string settings = "[Settings]\r\nRunMissingApplication=ON\r\nResizeForcibly=OFF\r\n";
    const std::wstring ini = programs.dir.path() + L"settings.ini";
    WriteFileBytes(ini, settings);
    const std::wstring file = programs.dir.path() + L"l.csv";
    const std::string exe = Utf8(FixtureProcess::DefaultPath());
    // The third line, titled Fixture, matches no running window; with --no-run-missing the command
    // must not start it.
    WriteFileBytes(file, "PW cli settings," + exe + ",12,22,310,210\r\nPW cli smallest," + exe +
                             ",400,20,100,80\r\nFixture," + exe + ",1,2,200,100\r\n");
    // "Run Missing Application" is on in the file; the option turns it off for this call.
    const CommandRun run = RunProgram(programs.com, {L"load", file, L"--no-run-missing"});
    EXPECT_EQ(run.exitCode, 0u) << run.err;
    EXPECT_TRUE(IsAt(a.window(), 12, 22, 310, 210));
    RECT kept{};
    ::GetWindowRect(b.window(), &kept);
    EXPECT_GE(kept.right - kept.left, 250) << "not placed forcibly, as the file says";
    EXPECT_GE(kept.bottom - kept.top, 150);
    EXPECT_EQ(::FindWindowW(nullptr, L"Fixture"), nullptr) << "nothing was started";
    // The settings file must be byte for byte as written: the command only reads it.
    EXPECT_EQ(ReadFileBytes(ini), settings);
}

TEST(CommandLine, TheConsoleTwinWithoutACommandOpensTheWindow) {
    Programs programs;
    // No arguments: the console program exits with 0 and the window must appear in another
    // process.
    const CommandRun run = RunProgram(programs.com, {});
    EXPECT_EQ(run.exitCode, 0u) << run.err;
    HWND window = nullptr;
    // The window of another process: not one a test made in this one.
    const auto started = [&] {
        DWORD pid = 0;
        // TAppForm is the class searched; the pid check excludes any form this test process made.
        window = ::FindWindowW(L"TAppForm", nullptr);
        return window != nullptr && ::GetWindowThreadProcessId(window, &pid) != 0 &&
               pid != ::GetCurrentProcessId();
    };
    ASSERT_TRUE(WaitUntil(started, 15000));
    testing_support::EndProcessOf(window);
}

} // namespace
