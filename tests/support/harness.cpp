/*
 * Shared test helpers: finding files beside the test binary, waiting on a condition while the
 * program's message loop runs, probing whether a window answers, finding a process's visible
 * top-level window, and owning child processes, fixture windows, temporary folders and files.
 * WaitUntil is the core wait, and ChildProcess::waitForWindow and WaitUntilNotAnswering are built
 * on it. ChildProcess owns a process handle and kills the process when it is destroyed or assigned
 * over. FixtureProcess starts fixture.exe through a ChildProcess, passing switches built from
 * FixtureOptions, and then posts hang or busy messages to the fixture's window. TempDir creates a
 * uniquely named folder and deletes it, with its contents, on destruction.
 */
#include "support/harness.h"

#include "ui/message_loop.h"

#include "fixture/fixture_protocol.h"
#include "win32/error.h"
#include "win32/module.h"
#include "win32/text.h"

#include <shellapi.h>
#include <tlhelp32.h>

#include <utility>

namespace testing_support {

std::wstring BinaryDir() {
    return win32::FolderOf(win32::ModulePath());
}

bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    // The condition is checked after each pump. At the deadline it is checked once more, so with
    // timeoutMs 0 the loop pumps once and returns done() without sleeping.
    const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    for (;;) {
        // The program's own dispatch: shortcuts and dialog keys work as they do for users.
        ui::ProcessMessages();
        if (done())
            return true;
        if (::GetTickCount64() >= deadline)
            return done();
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void WaitUntilHandled(HWND hwnd) {
    // Sent messages are handled in the order they were sent, after the queued placements.
    DWORD_PTR result = 0;
    ::SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result);
}

bool IsAt(HWND hwnd, int left, int top, int width, int height) {
    WaitUntilHandled(hwnd);
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    // Width and height come from the rect's edges. For example, a rect of 10,20,110,220 matches
    // IsAt(hwnd, 10, 20, 100, 200).
    return r.left == left && r.top == top && r.right - r.left == width &&
           r.bottom - r.top == height;
}

bool Responds(HWND hwnd, UINT timeoutMs) {
    DWORD_PTR result = 0;
    // True only if the window answered within timeoutMs. SMTO_ABORTIFHUNG returns at once for a
    // window the system already considers hung.
    return ::SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, timeoutMs,
                                 &result) != 0;
}

bool WaitUntilNotAnswering(HWND hwnd, DWORD timeoutMs) {
    // A thread that is still working through its queue answers a probe within microseconds;
    // one that is busy or hung does not answer within this.
    constexpr UINT kProbeMs = 100;
    // True as soon as one probe times out; false if every probe made within timeoutMs was
    // answered.
    return WaitUntil(
        [&] {
            DWORD_PTR result = 0;
            return ::SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_NORMAL, kProbeMs, &result) == 0;
        },
        timeoutMs);
}

HWND FindProcessWindow(DWORD pid, const std::wstring& title) {
    struct Search {
        DWORD pid;
        const std::wstring* title;
        HWND found;
    } search{pid, &title, nullptr};
    ::EnumWindows(
        [](HWND hwnd, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(hwnd, &owner);
            // Skips windows of other processes, hidden windows and owned windows such as dialogs.
            // An empty title matches any remaining window.
            if (owner != s->pid || !::IsWindowVisible(hwnd) || ::GetWindow(hwnd, GW_OWNER))
                return TRUE;
            if (!s->title->empty()) {
                wchar_t buffer[512] = {};
                ::GetWindowTextW(hwnd, buffer, 512);
                if (*s->title != buffer)
                    return TRUE;
            }
            s->found = hwnd;
            // Returning FALSE stops EnumWindows at the first match.
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

int IconWidth(HICON icon) {
    ICONINFO info{};
    // A null icon, or one whose information cannot be read, gives 0.
    if (icon == nullptr || !::GetIconInfo(icon, &info))
        return 0;
    BITMAP picture{};
    ::GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof(picture),
                 &picture);
    // GetIconInfo hands over new bitmaps, which are deleted here after being measured.
    if (info.hbmColor != nullptr)
        ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
    return picture.bmWidth;
}

void EndProcessOf(HWND hwnd) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    // If the process cannot be opened, nothing is done. Otherwise the wait lets the process end
    // before the caller goes on.
    HANDLE process = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
    if (process == nullptr)
        return;
    ::TerminateProcess(process, 0);
    ::WaitForSingleObject(process, 5000);
    ::CloseHandle(process);
}

bool ProcessNamedRuns(const std::wstring& imageName) {
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    bool found = false;
    // Stops at the first match. Image names are compared without regard to case, and a failed
    // snapshot gives false.
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more && !found;
         more = ::Process32NextW(snapshot, &entry))
        found = _wcsicmp(entry.szExeFile, imageName.c_str()) == 0;
    ::CloseHandle(snapshot);
    return found;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : process_(std::exchange(other.process_, nullptr)), pid_(std::exchange(other.pid_, 0)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        // The process this object owned is killed before it takes over the other's.
        terminate();
        process_ = std::exchange(other.process_, nullptr);
        pid_ = std::exchange(other.pid_, 0);
    }
    return *this;
}

ChildProcess::~ChildProcess() {
    terminate();
}

ChildProcess ChildProcess::Start(const std::wstring& exePath,
                                 const std::vector<std::wstring>& arguments) {
    // Each part is quoted, so paths and arguments containing spaces survive.
    std::wstring commandLine = win32::QuoteArgument(exePath);
    for (const std::wstring& argument : arguments)
        commandLine += L" " + win32::QuoteArgument(argument);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    // Wine now and then fails to bring up a new process while the machine is busy, with
    // ERROR_INTERNAL_ERROR and nothing started; a second or third start then succeeds. Any
    // other error is the test's to report at once.
    BOOL started = FALSE;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        // The command line is passed through data() because CreateProcessW needs a writable
        // buffer.
        started = ::CreateProcessW(exePath.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                                   nullptr, nullptr, &startup, &info);
        if (!started && ::GetLastError() != ERROR_INTERNAL_ERROR)
            break;
    }
    if (!started)
        win32::ThrowLastError(L"CreateProcess(" + exePath + L")");
    ::CloseHandle(info.hThread);
    // Only the process handle is kept; the thread handle was closed above.
    ChildProcess child;
    child.process_ = info.hProcess;
    child.pid_ = info.dwProcessId;
    return child;
}

bool ChildProcess::running() const {
    // False with no handle, or once the process has ended.
    return process_ != nullptr && ::WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

HWND ChildProcess::waitForWindow(const std::wstring& title, DWORD timeoutMs) const {
    HWND found = nullptr;
    // Stops early when the child exits, so a crashed child does not cost the whole timeout; in
    // that case the result is nullptr.
    WaitUntil([&] { return (found = FindProcessWindow(pid_, title)) != nullptr || !running(); },
              timeoutMs);
    return found;
}

void ChildProcess::terminate() {
    if (process_ == nullptr)
        return;
    if (running()) {
        ::TerminateProcess(process_, 1);
        ::WaitForSingleObject(process_, 5000);
    }
    ::CloseHandle(process_);
    // Clearing both fields makes a second call, or the destructor, do nothing.
    process_ = nullptr;
    pid_ = 0;
}

FixtureOptions FixtureAt(const std::wstring& title, int left, int top, int width, int height) {
    FixtureOptions options;
    options.title = title;
    // The RECT carries width and height in its right and bottom fields. For example,
    // FixtureAt(L"A", 10, 20, 300, 200) becomes "--rect 10,20,300,200".
    options.rect = RECT{left, top, width, height};
    return options;
}

std::wstring FixtureProcess::DefaultPath() {
    return BinaryDir() + L"fixture.exe";
}

FixtureProcess::FixtureProcess(const FixtureOptions& options, bool waitForWindow) {
    std::vector<std::wstring> arguments{L"--title", options.title};
    if (options.rect) {
        const RECT& r = *options.rect;
        arguments.push_back(L"--rect");
        arguments.push_back(std::to_wstring(r.left) + L"," + std::to_wstring(r.top) + L"," +
                            std::to_wstring(r.right) + L"," + std::to_wstring(r.bottom));
    }
    // Optional switches are added only when set. A hangAfterMs of 0 still adds --hang-after; only
    // a negative value leaves it out.
    if (options.minWidth > 0 || options.minHeight > 0) {
        arguments.push_back(L"--min");
        arguments.push_back(std::to_wstring(options.minWidth) + L"," +
                            std::to_wstring(options.minHeight));
    }
    if (options.ownedDialog)
        arguments.push_back(L"--owned-dialog");
    if (options.minimized)
        arguments.push_back(L"--minimized");
    if (options.screenOnly)
        arguments.push_back(L"--screen-only");
    if (options.menu)
        arguments.push_back(L"--menu");
    if (options.holdHotkey)
        arguments.push_back(L"--hold-hotkey");
    if (options.showAfterMs > 0) {
        arguments.push_back(L"--show-after");
        arguments.push_back(std::to_wstring(options.showAfterMs));
    }
    if (options.hangAfterMs >= 0) {
        arguments.push_back(L"--hang-after");
        arguments.push_back(std::to_wstring(options.hangAfterMs));
    }
    if (!options.dpiAwareness.empty()) {
        arguments.push_back(L"--dpi-awareness");
        arguments.push_back(options.dpiAwareness);
    }
    // An empty exePath means the fixture.exe beside the test binary.
    const std::wstring exe = options.exePath.empty() ? DefaultPath() : options.exePath;
    process_ = ChildProcess::Start(exe, arguments);
    if (waitForWindow) {
        // hang() and busyFor() post to window_, which is found only here.
        window_ = process_.waitForWindow(options.title);
        // Now and then Wine's loader dies while a process starts ("Inconsistency detected by
        // ld.so"), before the program has run at all: a fixture that ended without showing its
        // window is started once more.
        if (window_ == nullptr && !process_.running()) {
            process_ = ChildProcess::Start(exe, arguments);
            window_ = process_.waitForWindow(options.title);
        }
        if (window_ == nullptr)
            throw std::runtime_error("the fixture window did not appear");
    }
}

void FixtureProcess::hang() const {
    ::PostMessageW(window_, fixture::kHangMessage, 0, 0);
}

void FixtureProcess::busyFor(DWORD milliseconds) const {
    ::PostMessageW(window_, fixture::kBusyMessage, milliseconds, 0);
}

TempDir::TempDir() {
    wchar_t base[MAX_PATH + 1] = {};
    ::GetTempPathW(MAX_PATH + 1, base);
    // The counter is per process, so each TempDir made in this process tries a new number.
    static unsigned counter = 0;
    for (;;) {
        path_ = std::wstring(base) + L"pw-test-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                std::to_wstring(++counter) + L"\\";
        // For example, the first folder for process 1234 is "pw-test-1234-1\" under the temp path.
        // A folder left behind with that name is skipped by trying the next number; any other
        // error throws.
        if (::CreateDirectoryW(path_.c_str(), nullptr))
            return;
        if (::GetLastError() != ERROR_ALREADY_EXISTS)
            win32::ThrowLastError(L"CreateDirectory(" + path_ + L")");
    }
}

TempDir::~TempDir() {
    // With no path there is nothing to delete.
    if (path_.empty())
        return;
    // SHFileOperation wants a double-zero-terminated list without the trailing backslash.
    std::wstring from = path_.substr(0, path_.size() - 1);
    // c_str() already ends in one zero, and this adds the second.
    from.push_back(L'\0');
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    // FOF_NO_UI deletes without confirmation, progress or error dialogs. The result is ignored.
    op.fFlags = FOF_NO_UI;
    ::SHFileOperationW(&op);
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    // CREATE_ALWAYS replaces any existing file, so an empty `bytes` leaves an empty file.
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        win32::ThrowLastError(L"CreateFile(" + path + L")");
    DWORD written = 0;
    const BOOL ok =
        ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
    // A short write counts as failure as well.
    if (!ok || written != bytes.size())
        throw std::runtime_error("cannot write a test file");
}

std::string ReadFileBytes(const std::wstring& path) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        win32::ThrowLastError(L"CreateFile(" + path + L")");
    std::string bytes;
    char buffer[65536];
    DWORD read = 0;
    // Reads in 64 KiB blocks until ReadFile reports zero bytes at the end of the file.
    while (::ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    ::CloseHandle(file);
    return bytes;
}

} // namespace testing_support
