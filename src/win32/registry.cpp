/*
 * Wraps registry keys in UniqueKey and reads, writes and deletes string values, turning failures
 * into Win32Error with the caller's context. A missing value reads as empty and counts as deleted.
 */
#include "win32/registry.h"

#include "win32/error.h"

#include <cstring>
#include <vector>

namespace win32 {

UniqueKey OpenKey(HKEY root, const std::wstring& path, REGSAM access, LSTATUS* status) {
    HKEY raw = nullptr;
    const LSTATUS rc = ::RegOpenKeyExW(root, path.c_str(), 0, access, &raw);
    if (status != nullptr)
        *status = rc;
    // On failure raw is not kept, so the returned key is empty.
    return UniqueKey(rc == ERROR_SUCCESS ? raw : nullptr);
}

UniqueKey CreateKey(HKEY root, const std::wstring& path, REGSAM access,
                    const std::wstring& context) {
    HKEY raw = nullptr;
    const LSTATUS rc =
        ::RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, access, nullptr, &raw, nullptr);
    if (rc != ERROR_SUCCESS)
        throw Win32Error(static_cast<DWORD>(rc), context);
    return UniqueKey(raw);
}

std::optional<std::wstring> QueryString(HKEY key, const std::wstring& name,
                                        const std::wstring& context, bool expandable) {
    const auto isString = [expandable](DWORD type) {
        return type == REG_SZ || (expandable && type == REG_EXPAND_SZ);
    };
    for (;;) {
        DWORD type = 0;
        DWORD size = 0;
        // This first call passes no buffer and asks only for the type and the size in bytes.
        LSTATUS rc = ::RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size);
        if (rc == ERROR_FILE_NOT_FOUND)
            return std::nullopt;
        if (rc != ERROR_SUCCESS)
            throw Win32Error(static_cast<DWORD>(rc), context);
        if (!isString(type))
            throw Win32Error(ERROR_INVALID_DATATYPE, context);
        std::vector<BYTE> data(size);
        rc = ::RegQueryValueExW(key, name.c_str(), nullptr, &type, data.data(), &size);
        // The value may be rewritten between the two calls, so a larger size restarts the loop,
        // and the type is checked again after the read.
        if (rc == ERROR_MORE_DATA)
            continue; // it grew in between
        if (rc != ERROR_SUCCESS)
            throw Win32Error(static_cast<DWORD>(rc), context);
        if (!isString(type))
            throw Win32Error(ERROR_INVALID_DATATYPE, context);
        // The bytes are taken as whole UTF-16 units and an odd last byte is dropped; for example,
        // 6 bytes holding a, b and a terminator give three units, cut to "ab".
        std::wstring text(size / sizeof(wchar_t), L'\0');
        std::memcpy(text.data(), data.data(), text.size() * sizeof(wchar_t));
        const std::size_t end = text.find(L'\0');
        if (end != std::wstring::npos)
            text.resize(end);
        return text;
    }
}

void SetString(HKEY key, const std::wstring& name, const std::wstring& value,
               const std::wstring& context) {
    // The size counts the terminator, so "abc" is written as 8 bytes.
    const LSTATUS rc =
        ::RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                         static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    if (rc != ERROR_SUCCESS)
        throw Win32Error(static_cast<DWORD>(rc), context);
}

void DeleteValue(HKEY key, const std::wstring& name, const std::wstring& context) {
    const LSTATUS rc = ::RegDeleteValueW(key, name.c_str());
    // IsMissing accepts both the missing-value and the missing-path codes.
    if (rc != ERROR_SUCCESS && !IsMissing(rc))
        throw Win32Error(static_cast<DWORD>(rc), context);
}

} // namespace win32
