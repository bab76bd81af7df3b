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
    // Creates the key when missing; raises win32::Win32Error on failure.
    void Write(const std::wstring& name, const std::wstring& data) const;
    void Delete(const std::wstring& name) const;

private:
    std::wstring subkey_;
};

// The command that starts `exePath` with "/auto": the quoted path, a space and "/auto".
std::wstring AutoStartCommand(const std::wstring& exePath);

} // namespace layout
