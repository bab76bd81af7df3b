// The Win32 side of rules for new windows: what a shown window is, and "rules.csv" on disk.
#pragma once

#include "layout/rules.h"

#include <windows.h>

#include <string>

namespace layout {

class Win32ShownWindows final : public ShownWindows {
public:
    ShownWindow Describe(inventory::WindowHandle window) override;
};

// Larger than any rules file written by hand.
inline constexpr std::size_t kMaxRulesBytes = 1u << 20;

// "rules.csv", read again only when it has changed: its size and last-write time are asked at
// each new window, so that nothing runs while nothing opens.
class RulesFileWatch {
public:
    explicit RulesFileWatch(std::wstring path) : path_(std::move(path)) {}
    const std::wstring& path() const { return path_; }
    bool Exists() const;
    // Whether the file appeared, went or changed since the last Read.
    bool Changed() const;
    // The rules now; a file that cannot be read gives no rules and one problem saying why, a
    // missing file none.
    RulesFile Read();

private:
    struct Stamp {
        bool exists = false;
        ULONGLONG size = 0;
        ULONGLONG written = 0;
        bool operator==(const Stamp&) const = default;
    };
    Stamp stampNow() const;
    std::wstring path_;
    std::optional<Stamp> read_;
};

// Creates the file with its comment lines, in the user's language, and two example rules behind
// "#", unless it exists.
void CreateRulesFileIfMissing(const std::wstring& path);

} // namespace layout
