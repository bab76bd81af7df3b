/*
 * Reads and writes the registry values the services use. ReadRegistryString opens a key for
 * querying and returns a string value, or empty. RegistryUpdateSettings keeps the program key open
 * from Open on and reaches the Settings sub-key anew on each Read or Write. So Open must come
 * first: before it, Read gives nothing and Write throws.
 */
#include "services/registry_win32.h"

#include "win32/error.h"
#include "win32/registry.h"
#include "win32/text.h"

namespace services {

std::u16string ReadRegistryString(HKEY root, const std::wstring& path, const std::wstring& name,
                                  REGSAM view) {
    const win32::UniqueKey key = win32::OpenKey(root, path, KEY_QUERY_VALUE | view);
    // A missing key gives the empty text, as a missing value does through value_or.
    if (!key)
        return {};
    return win32::U16(win32::QueryString(key.get(), name, path + L"\\" + name).value_or(L""));
}

std::u16string ReadMachineGuid() {
    return ReadRegistryString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Cryptography",
                              L"MachineGuid", KEY_WOW64_64KEY);
}

void RegistryUpdateSettings::Open() {
    key_ = win32::CreateKey(root_, path_, KEY_READ | KEY_WRITE, path_);
}

std::optional<std::u16string> RegistryUpdateSettings::Read(std::u16string_view name) {
    if (!key_)
        return std::nullopt;
    // Opened for querying only and never created here, so reads before the first write give
    // nothing.
    const win32::UniqueKey settings =
        win32::OpenKey(key_.get(), kUpdateSettingsSubkey, KEY_QUERY_VALUE);
    if (!settings)
        return std::nullopt;
    try {
        const std::optional<std::wstring> value =
            win32::QueryString(settings.get(), win32::W(name), path_);
        if (!value)
            return std::nullopt;
        return win32::U16(*value);
    } catch (const win32::Win32Error&) {
        return std::nullopt;
    }
}

void RegistryUpdateSettings::Write(std::u16string_view name, std::u16string_view value) {
    if (!key_)
        throw win32::Win32Error(ERROR_INVALID_HANDLE, path_);
    const win32::UniqueKey settings =
        win32::CreateKey(key_.get(), kUpdateSettingsSubkey, KEY_SET_VALUE, path_);
    win32::SetString(settings.get(), win32::W(name), win32::W(value), path_);
}

} // namespace services
