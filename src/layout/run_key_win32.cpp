#include "layout/run_key_win32.h"

#include "win32/error.h"
#include "win32/handle.h"

#include <windows.h>

#include <vector>

namespace layout {

std::wstring RunKey::Read(const std::wstring& name) const {
    win32::UniqueKey key;
    HKEY raw = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, subkey_.c_str(), 0, KEY_QUERY_VALUE, &raw) !=
        ERROR_SUCCESS)
        return {};
    key.reset(raw);
    DWORD type = 0;
    DWORD size = 0;
    if (::RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, nullptr, &size) !=
            ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return {};
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    if (::RegQueryValueExW(key.get(), name.c_str(), nullptr, &type,
                           reinterpret_cast<BYTE*>(buffer.data()), &size) != ERROR_SUCCESS)
        return {};
    return buffer.data();
}

void RunKey::Write(const std::wstring& name, const std::wstring& data) const {
    HKEY raw = nullptr;
    const LSTATUS created = ::RegCreateKeyExW(HKEY_CURRENT_USER, subkey_.c_str(), 0, nullptr, 0,
                                              KEY_SET_VALUE, nullptr, &raw, nullptr);
    if (created != ERROR_SUCCESS)
        throw win32::Win32Error(static_cast<DWORD>(created), L"HKEY_CURRENT_USER\\" + subkey_);
    win32::UniqueKey key(raw);
    const LSTATUS written = ::RegSetValueExW(
        key.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
        static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    if (written != ERROR_SUCCESS)
        throw win32::Win32Error(static_cast<DWORD>(written), L"HKEY_CURRENT_USER\\" + subkey_);
}

namespace {

bool IsMissing(LSTATUS status) {
    return status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND;
}

} // namespace

void RunKey::Delete(const std::wstring& name) const {
    HKEY raw = nullptr;
    const LSTATUS opened =
        ::RegOpenKeyExW(HKEY_CURRENT_USER, subkey_.c_str(), 0, KEY_SET_VALUE, &raw);
    if (IsMissing(opened))
        return;
    if (opened != ERROR_SUCCESS)
        throw win32::Win32Error(static_cast<DWORD>(opened), L"HKEY_CURRENT_USER\\" + subkey_);
    win32::UniqueKey key(raw);
    const LSTATUS deleted = ::RegDeleteValueW(key.get(), name.c_str());
    if (deleted != ERROR_SUCCESS && !IsMissing(deleted))
        throw win32::Win32Error(static_cast<DWORD>(deleted), L"HKEY_CURRENT_USER\\" + subkey_);
}

std::wstring AutoStartCommand(const std::wstring& exePath) {
    return L"\"" + exePath + L"\" /auto";
}

} // namespace layout
