/*
 * Reads a user's file whole; only an over-limit size becomes a translated user error, and other
 * failures propagate unchanged.
 */
#include "i18n/user_files_win32.h"

#include "i18n/translate.h"
#include "win32/error.h"
#include "win32/file.h"
#include "win32/text.h"

namespace i18n {

std::string ReadUserFile(const std::wstring& path, std::size_t maxBytes) {
    try {
        return win32::ReadWholeFile(path, maxBytes);
    } catch (const win32::FileTooLargeError&) {
        throw win32::UserError(path + L": " + win32::W(Translate(u"The file is too large.")));
    }
}

} // namespace i18n
