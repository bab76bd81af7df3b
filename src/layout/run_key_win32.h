// The per-user logon start: a value in a Run key of HKEY_CURRENT_USER.
#pragma once

#include <string>

namespace layout {

inline constexpr wchar_t kRunKeyPath[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

class RunKey {
public:
    explicit RunKey(std::wstring subkey) : subkey_(std::move(subkey)) {}
    // The value's text; empty when it is missing.
    std::wstring Read(const std::wstring& name) const;
    // Whether the value is there with non-empty text: what a logon would start, and so what a
    // check mark should show after a write or a delete, whether that succeeded or not.
    bool IsSet(const std::wstring& name) const { return !Read(name).empty(); }
    // Creates the key when missing; raises win32::Win32Error with the system's reason on
    // failure.
    void Write(const std::wstring& name, const std::wstring& data) const;
    // A value (or key) that is already missing counts as deleted; any other failure raises
    // win32::Win32Error with the system's reason, since the program would still start at logon.
    void Delete(const std::wstring& name) const;

private:
    std::wstring subkey_;
};

// The command that starts `exePath` with "/auto": the quoted path, a space and "/auto".
std::wstring AutoStartCommand(const std::wstring& exePath);

} // namespace layout
