#include "services/registry_win32.h"

#include "win32/error.h"
#include "win32/text.h"

#include <cstring>
#include <vector>

namespace services {
namespace {

// REG_SZ data need not end with a terminator, and may hold one early: both are cut here.
std::u16string StringData(const std::vector<BYTE>& data) {
    std::u16string text(data.size() / sizeof(char16_t), u'\0');
    std::memcpy(text.data(), data.data(), text.size() * sizeof(char16_t));
    const std::size_t end = text.find(u'\0');
    if (end != std::u16string::npos)
        text.resize(end);
    return text;
}

// Empty optional when the value is missing; throws for other failures and other types.
std::optional<std::u16string> QueryString(HKEY key, const std::wstring& name,
                                          const std::wstring& context) {
    for (;;) {
        DWORD type = 0;
        DWORD size = 0;
        LSTATUS rc = ::RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size);
        if (rc == ERROR_FILE_NOT_FOUND)
            return std::nullopt;
        if (rc != ERROR_SUCCESS)
            throw win32::Win32Error(static_cast<DWORD>(rc), context);
        if (type != REG_SZ)
            throw win32::Win32Error(ERROR_INVALID_DATATYPE, context);
        std::vector<BYTE> data(size);
        rc = ::RegQueryValueExW(key, name.c_str(), nullptr, &type, data.data(), &size);
        if (rc == ERROR_MORE_DATA)
            continue; // it grew in between
        if (rc != ERROR_SUCCESS)
            throw win32::Win32Error(static_cast<DWORD>(rc), context);
        if (type != REG_SZ)
            throw win32::Win32Error(ERROR_INVALID_DATATYPE, context);
        data.resize(size);
        return StringData(data);
    }
}

} // namespace

std::u16string ReadRegistryString(HKEY root, const std::wstring& path, const std::wstring& name,
                                  REGSAM view) {
    HKEY raw = nullptr;
    if (::RegOpenKeyExW(root, path.c_str(), 0, KEY_QUERY_VALUE | view, &raw) != ERROR_SUCCESS)
        return {};
    const win32::UniqueKey key(raw);
    return QueryString(key.get(), name, path + L"\\" + name).value_or(std::u16string{});
}

std::u16string ReadMachineGuid() {
    return ReadRegistryString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Cryptography",
                              L"MachineGuid", KEY_WOW64_64KEY);
}

void RegistryUpdateSettings::Open() {
    HKEY raw = nullptr;
    const LSTATUS rc = ::RegCreateKeyExW(root_, path_.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE,
                                         nullptr, &raw, nullptr);
    if (rc != ERROR_SUCCESS)
        throw win32::Win32Error(static_cast<DWORD>(rc), path_);
    key_.reset(raw);
}

std::optional<std::u16string> RegistryUpdateSettings::Read(std::u16string_view name) {
    if (!key_)
        return std::nullopt;
    HKEY raw = nullptr;
    if (::RegOpenKeyExW(key_.get(), kUpdateSettingsSubkey, 0, KEY_QUERY_VALUE, &raw) !=
        ERROR_SUCCESS)
        return std::nullopt;
    const win32::UniqueKey settings(raw);
    try {
        return QueryString(settings.get(), win32::W(name), path_);
    } catch (const win32::Win32Error&) {
        return std::nullopt;
    }
}

void RegistryUpdateSettings::Write(std::u16string_view name, std::u16string_view value) {
    if (!key_)
        throw win32::Win32Error(ERROR_INVALID_HANDLE, path_);
    HKEY raw = nullptr;
    LSTATUS rc = ::RegCreateKeyExW(key_.get(), kUpdateSettingsSubkey, 0, nullptr, 0, KEY_SET_VALUE,
                                   nullptr, &raw, nullptr);
    if (rc != ERROR_SUCCESS)
        throw win32::Win32Error(static_cast<DWORD>(rc), path_);
    const win32::UniqueKey settings(raw);
    const std::wstring data = win32::W(value);
    rc = ::RegSetValueExW(settings.get(), win32::W(name).c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(data.c_str()),
                          static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    if (rc != ERROR_SUCCESS)
        throw win32::Win32Error(static_cast<DWORD>(rc), path_);
}

} // namespace services
