// Helpers for tests that run real windows under Wine: fixture programs, bounded waits,
// temporary folders.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// The folder of the running test executable, with a trailing backslash.
std::wstring BinaryDir();

// Pumps this thread's messages until `done` holds or `timeoutMs` has passed; returns `done()`.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000);

// Lets the window's thread handle everything this thread has queued to it so far: the program
// queues placements and restores to other applications' windows instead of waiting for them,
// and this makes a check after such a call see their effect (or its absence) for certain. It
// waits for the window's answer, ten seconds at most.
void WaitUntilHandled(HWND hwnd);
// Whether the window, once it has handled what was queued to it (WaitUntilHandled), is at this
// rectangle.
bool IsAt(HWND hwnd, int left, int top, int width, int height);

// Waits until the window's thread no longer answers (after a hang or busy request was posted to
// it), rather than guessing how long it takes to get there; false when it still answers after
// `timeoutMs`.
bool WaitUntilNotAnswering(HWND hwnd, DWORD timeoutMs = 5000);
// Whether the window's thread answers within `timeoutMs`; false at once for a window the
// system already knows to be hung.
bool Responds(HWND hwnd, UINT timeoutMs);

// A visible top-level window of `pid` whose title is `title` (or any title when empty).
HWND FindProcessWindow(DWORD pid, const std::wstring& title);

// The width in pixels of an icon's picture; 0 for no icon.
int IconWidth(HICON icon);

// Ends the process that owns `hwnd` (one a test did not start itself) and waits for it.
void EndProcessOf(HWND hwnd);

// Whether a process of this image name ("taskkill.exe", letter case ignored) runs now.
bool ProcessNamedRuns(const std::wstring& imageName);

struct FixtureOptions {
    std::wstring title = L"Fixture";
    std::optional<RECT> rect; // left, top, width, height in right/bottom
    int minWidth = 0;
    int minHeight = 0;
    bool ownedDialog = false;
    bool minimized = false;
    int showAfterMs = 0;
    int hangAfterMs = -1;
    // "unaware", "system" or "per-monitor-v2"; empty: the process's own awareness.
    std::wstring dpiAwareness;
    bool screenOnly = false; // paints only on the screen, with a child bar at the bottom
    bool menu = false;       // a menu bar, which wraps in a narrow window
    bool holdHotkey = false; // holds Ctrl+Alt+F12 as a global hotkey
    std::wstring exePath;    // empty: fixture.exe beside the test
};

// A fixture window with this title at this rectangle.
FixtureOptions FixtureAt(const std::wstring& title, int left, int top, int width, int height);

// A started process that is ended when the object goes.
class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ~ChildProcess();

    // Starts `exePath` with the arguments; throws on failure.
    static ChildProcess Start(const std::wstring& exePath,
                              const std::vector<std::wstring>& arguments);

    DWORD pid() const { return pid_; }
    HANDLE handle() const { return process_; }
    bool running() const;
    // Waits for the process's window with this title (any when empty); nullptr on time-out.
    HWND waitForWindow(const std::wstring& title = L"", DWORD timeoutMs = 10000) const;
    void terminate();

private:
    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
};

class FixtureProcess {
public:
    explicit FixtureProcess(const FixtureOptions& options, bool waitForWindow = true);
    HWND window() const { return window_; }
    DWORD pid() const { return process_.pid(); }
    const ChildProcess& process() const { return process_; }
    // The thread of the fixture stops answering messages.
    void hang() const;
    // The thread of the fixture is busy for `milliseconds`, then answers again.
    void busyFor(DWORD milliseconds) const;
    void close() { process_.terminate(); }
    static std::wstring DefaultPath();

private:
    ChildProcess process_;
    HWND window_ = nullptr;
};

// A fresh folder under the temporary folder, deleted with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(TempDir&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
    TempDir& operator=(TempDir&&) = delete;
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::wstring& path() const { return path_; } // with a trailing backslash

private:
    std::wstring path_;
};

void WriteFileBytes(const std::wstring& path, const std::string& bytes);
std::string ReadFileBytes(const std::wstring& path);

} // namespace testing_support
