// Reading the user's files: the system's reasons as they come, our own size-limit message in
// the user's language.
#pragma once

#include <cstddef>
#include <string>

namespace i18n {

// win32::ReadWholeFile; a file over `maxBytes` raises win32::UserError with the translated
// "The file is too large." after the file's name.
std::string ReadUserFile(const std::wstring& path, std::size_t maxBytes);

} // namespace i18n
