// The diagnostics log's file on disk: "panewright.log" and its older twin "panewright.log.1".
#pragma once

#include "core/log.h"

#include <string>

namespace win32 {

inline constexpr wchar_t kLogFileName[] = L"panewright.log";

// Each line is appended in one write to a file opened for that write only: the file is never
// held between lines, so a user may open, copy or delete it while the program runs, and a
// rotation (a rename) never meets a handle of ours. Lines are rare (a restore, a rule, a
// hotkey), so the open per line costs nothing anyone notices.
class Win32LogFile final : public core::LogFile {
public:
    // `path`: the current file; the older one is the same path with ".1".
    explicit Win32LogFile(std::wstring path) : path_(std::move(path)) {}
    std::uint64_t Size() override;
    void Append(std::string_view line) override;
    void Rotate() override;
    const std::wstring& path() const { return path_; }

private:
    std::wstring path_;
};

// Milliseconds since 1970 UTC, from the system's clock.
std::int64_t SystemTimeMs();

// The program's log: "panewright.log" in `folder` (which ends with a backslash), rotated at
// core::kLogFileLimitBytes, with the system's clock.
class FolderLog final : public core::Log {
public:
    explicit FolderLog(const std::wstring& folder)
        : file_(folder + kLogFileName), log_(file_, &SystemTimeMs) {}
    void Write(std::string_view subsystem, std::u16string_view event) noexcept override {
        log_.Write(subsystem, event);
    }
    const std::wstring& path() const { return file_.path(); }

private:
    Win32LogFile file_;
    core::FileLog log_;
};

} // namespace win32
