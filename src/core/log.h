// The diagnostics log: one line an event (time, subsystem, what happened), kept in two files of
// bounded size so that it never fills a disk. Subsystems get a Log& from whoever creates them;
// the file and the clock are ports, so every rule here is tested without a disk or a real time.
//
// What may be written: executable file names, window classes, window handles, rectangles,
// counts, error messages of the system and our own event words. What is never written: window
// titles (a title shows what the user is working on: a document's name, a mail's subject, a
// web page), text typed into our windows (the feedback text, the e-mail address) and anything
// read from a file's content. A window is named by its executable's file name, its class and
// its handle, which tell enough to find it again without telling what it shows.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace core {

class Log {
public:
    virtual ~Log() = default;
    // Never throws and never waits on anything but the file: callers are window procedures and
    // system callbacks. `event` is escaped on the way in, whatever it holds.
    virtual void Write(std::string_view subsystem, std::u16string_view event) noexcept = 0;
};

// Keeps nothing: for the command line and tests that do not look at the log.
class NullLog final : public Log {
public:
    void Write(std::string_view, std::u16string_view) noexcept override {}
};

// Milliseconds since 1970-01-01 00:00 UTC.
using WallClock = std::function<std::int64_t()>;

// The file the lines go to, with the older file beside it.
class LogFile {
public:
    virtual ~LogFile() = default;
    // Bytes in the current file; 0 when there is none.
    virtual std::uint64_t Size() = 0;
    // Appends one whole line (with its line end) in one write.
    virtual void Append(std::string_view line) = 0;
    // The current file becomes the older one, replacing it; the next Append starts a new file.
    virtual void Rotate() = 0;
};

// Upper bound of each of the two files.
inline constexpr std::uint64_t kLogFileLimitBytes = 1 << 20;
// The longest event text kept (in UTF-16 units before escaping); the rest is cut with a mark,
// so that a line can never come near the file's limit.
inline constexpr std::size_t kLogEventLimitLength = 1000;

// The event text as it goes into a line: UTF-8, with every character that could end a line or
// steer a terminal (C0 and C1 controls, DEL, U+2028, U+2029) written as \xHH or \uHHHH, a
// backslash as \\, and an unpaired surrogate as \uHHHH. The result holds no line end, whatever
// the text held.
std::string EscapeLogText(std::u16string_view text);

// "2026-12-18T04:22:49.123Z" for a wall-clock time.
std::string FormatLogTime(std::int64_t unixMs);

// One whole line: time, subsystem and event, separated by a blank, ending in CR LF.
std::string FormatLogLine(std::int64_t unixMs, std::string_view subsystem,
                          std::u16string_view event);

// Whether a line of `lineBytes` must start a new file: it would take the current file beyond
// the limit. An empty file takes any line, so a rotation always makes room.
inline bool NeedsRotation(std::uint64_t fileBytes, std::uint64_t lineBytes,
                          std::uint64_t limitBytes) {
    return fileBytes > 0 && lineBytes > limitBytes - std::min(fileBytes, limitBytes);
}

// A window as the log names it: "notepad.exe window 0x1A2B class Notepad". Of `exePath` only
// the file name is kept: the folders may hold the user's account name.
std::u16string DescribeWindowForLog(std::u16string_view exePath, std::int64_t handle,
                                    std::u16string_view className);

// Writes "what: the exception's message" for the exception being handled; call it inside a
// catch block. An exception that is not a std::exception is named as such; when even that
// cannot be written, `what` alone is.
void LogCurrentException(Log& log, std::string_view subsystem, std::u16string_view what) noexcept;

// The log for errors caught where no Log& can reach: the one window procedure every window
// shares, the system's callbacks, code that runs on their behalf. Handing a log through every
// window and every callback's context would change each of them for this alone, so the
// program sets this one place for as long as its log lives (ScopedCaughtErrorLog); everything
// else gets its Log& passed in. Without a log set, the errors go nowhere.
Log& CaughtErrorLog() noexcept;

// Sets the log for its scope. The latest one set holds; when it ends, none is (an earlier
// one is not brought back: it may have ended meanwhile).
class ScopedCaughtErrorLog {
public:
    explicit ScopedCaughtErrorLog(Log& log) noexcept;
    ~ScopedCaughtErrorLog();
    ScopedCaughtErrorLog(const ScopedCaughtErrorLog&) = delete;
    ScopedCaughtErrorLog& operator=(const ScopedCaughtErrorLog&) = delete;

private:
    Log* log_;
};

// The log over a file port and a clock. Lines from several threads do not interleave.
class FileLog final : public Log {
public:
    FileLog(LogFile& file, WallClock nowMs, std::uint64_t limitBytes = kLogFileLimitBytes);
    void Write(std::string_view subsystem, std::u16string_view event) noexcept override;
    // Lines that could not be written (the disk full, the folder gone). A log cannot report
    // its own failures anywhere else; the count is there for tests and a debugger.
    std::uint64_t FailedCount() const;

private:
    LogFile& file_;
    WallClock nowMs_;
    std::uint64_t limitBytes_;
    std::mutex mutex_;
    std::atomic<std::uint64_t> failedCount_{0};
};

} // namespace core
