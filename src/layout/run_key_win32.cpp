/*
 * Reads, writes and deletes string values under a subkey of HKEY_CURRENT_USER. Read turns every
 * failure into an empty result, while Write and Delete raise win32::Win32Error. AutoStartCommand
 * builds the text that is stored.
 */
#include "layout/run_key_win32.h"

#include "win32/error.h"
#include "win32/registry.h"

#include <windows.h>

namespace layout {

namespace {

// This is the key's full name, passed to each helper beside the handle.
std::wstring KeyName(const std::wstring& subkey) {
    return L"HKEY_CURRENT_USER\\" + subkey;
}

} // namespace

std::wstring RunKey::Read(const std::wstring& name) const {
    const win32::UniqueKey key = win32::OpenKey(HKEY_CURRENT_USER, subkey_, KEY_QUERY_VALUE);
    // A key that cannot be opened reads as a missing value.
    if (!key)
        return {};
    try {
        return win32::QueryString(key.get(), name, KeyName(subkey_), true).value_or(L"");
    } catch (const win32::Win32Error&) {
        return {};
    }
}

void RunKey::Write(const std::wstring& name, const std::wstring& data) const {
    const win32::UniqueKey key =
        win32::CreateKey(HKEY_CURRENT_USER, subkey_, KEY_SET_VALUE, KeyName(subkey_));
    win32::SetString(key.get(), name, data, KeyName(subkey_));
}

void RunKey::Delete(const std::wstring& name) const {
    LSTATUS opened = ERROR_SUCCESS;
    const win32::UniqueKey key = win32::OpenKey(HKEY_CURRENT_USER, subkey_, KEY_SET_VALUE, &opened);
    // A missing key means there is nothing to delete.
    if (win32::IsMissing(opened))
        return;
    if (!key)
        throw win32::Win32Error(static_cast<DWORD>(opened), KeyName(subkey_));
    win32::DeleteValue(key.get(), name, KeyName(subkey_));
}

std::wstring AutoStartCommand(const std::wstring& exePath) {
    // The quotes keep a path with spaces as one argument: C:\Program Files\a.exe gives "C:\Program
    // Files\a.exe" /auto.
    return L"\"" + exePath + L"\" /auto";
}

} // namespace layout
