// The registry as the services see it: the machine identifier, and the update check's values.
#pragma once

#include "services/update_check.h"
#include "win32/handle.h"

#include <windows.h>

#include <string>

namespace services {

// The update check's own per-user key: HKEY_CURRENT_USER\Software\ZELTANA\Panewright; its values
// live in the "Settings" sub-key.
inline constexpr wchar_t kUpdateKeyPath[] = L"Software\\ZELTANA\\Panewright";
inline constexpr wchar_t kUpdateSettingsSubkey[] = L"Settings";

// The string value "MachineGuid" of HKLM\SOFTWARE\Microsoft\Cryptography in the 64-bit view,
// exactly as stored. Empty when the key or the value is missing; a value of another type, or a
// failing read, raises win32::Win32Error.
std::u16string ReadMachineGuid();

// The same rule for any string value; a separate entry so tests can use a key of their own.
std::u16string ReadRegistryString(HKEY root, const std::wstring& path, const std::wstring& name,
                                  REGSAM view);

class RegistryUpdateSettings : public UpdateSettings {
public:
    explicit RegistryUpdateSettings(HKEY root = HKEY_CURRENT_USER,
                                    std::wstring path = kUpdateKeyPath)
        : root_(root), path_(std::move(path)) {}
    void Open() override;
    std::optional<std::u16string> Read(std::u16string_view name) override;
    void Write(std::u16string_view name, std::u16string_view value) override;

private:
    HKEY root_;
    std::wstring path_;
    win32::UniqueKey key_;
};

} // namespace services
