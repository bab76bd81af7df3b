// Whole-file reads and writes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace win32 {

// Writes the file whole: the bytes go to a new temporary file of a unique name beside it, which
// then replaces it. A failure (raised as Win32Error) leaves the earlier file as it was and
// removes the temporary file.
void WriteFileAtomically(const std::wstring& path, std::string_view bytes);

// The whole file; raises Win32Error when it cannot be read, and UserError when it is larger
// than `maxBytes`.
std::string ReadWholeFile(const std::wstring& path, std::size_t maxBytes);

bool FileExists(const std::wstring& path);

} // namespace win32
