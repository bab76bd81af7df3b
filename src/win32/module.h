#pragma once

#include <windows.h>

#include <string>

namespace win32 {

// The full path of a module of this process (the executable for nullptr).
std::wstring ModulePath(HMODULE module = nullptr);

// The folder of a path, with its trailing backslash.
std::wstring FolderOf(const std::wstring& path);

// The full path of a program of the system folder (System32) and of the Windows folder. The
// system's programs are started by these, never by a bare name: the search path begins with
// the current folder, where anything may lie.
std::wstring SystemProgramPath(const std::wstring& fileName);
// The system folder itself, without a trailing backslash.
std::wstring SystemFolder();
std::wstring WindowsProgramPath(const std::wstring& fileName);

// The version of Windows that runs us, as the kernel tells it (GetVersionEx answers what the
// manifest claims); 10.0 when it cannot be read.
struct WindowsVersionNumber {
    unsigned major = 10;
    unsigned minor = 0;
};
WindowsVersionNumber WindowsVersion();

// Limits the DLLs this process loads by name to the system folder, so that none is picked up
// from the current folder or the program's own folder.
void RestrictDllSearchToSystemFolder();

} // namespace win32
