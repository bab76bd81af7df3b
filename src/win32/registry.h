// The registry: keys as owned handles, and string values read, written and deleted by one set of
// rules for every key of ours.
#pragma once

#include "win32/handle.h"

#include <windows.h>

#include <optional>
#include <string>

namespace win32 {

// Opens `path` under `root`; an empty key when it cannot be opened, the reason in `status`.
UniqueKey OpenKey(HKEY root, const std::wstring& path, REGSAM access, LSTATUS* status = nullptr);

// Opens `path` under `root`, creating it when missing; raises Win32Error naming `context`.
UniqueKey CreateKey(HKEY root, const std::wstring& path, REGSAM access,
                    const std::wstring& context);

// A string value exactly as stored, cut at its first terminator (the data need not end with one,
// and may hold one early). REG_SZ, and REG_EXPAND_SZ (unexpanded) when `expandable`. Empty when
// the value is missing; any other failure, or another type, raises Win32Error naming `context`.
std::optional<std::wstring> QueryString(HKEY key, const std::wstring& name,
                                        const std::wstring& context, bool expandable = false);

// Writes a REG_SZ value with its terminator; raises Win32Error naming `context`.
void SetString(HKEY key, const std::wstring& name, const std::wstring& value,
               const std::wstring& context);

// Deletes a value; one already missing counts as deleted. Any other failure raises Win32Error
// naming `context`.
void DeleteValue(HKEY key, const std::wstring& name, const std::wstring& context);

// Whether a status says the key or value is not there.
inline bool IsMissing(LSTATUS status) {
    return status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND;
}

} // namespace win32
