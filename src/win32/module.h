#pragma once

#include <windows.h>

#include <string>

namespace win32 {

// The full path of a module of this process (the executable for nullptr).
std::wstring ModulePath(HMODULE module = nullptr);

// The folder of a path, with its trailing backslash.
std::wstring FolderOf(const std::wstring& path);

} // namespace win32
