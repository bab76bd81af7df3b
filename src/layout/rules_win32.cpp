/*
 * Supplies the Win32 facts rules depend on and manages "rules.csv" on disk. Describe decides from
 * live window state whether a shown window is one the list would show, and only then reads its
 * executable path. RulesFileWatch compares a stamp of existence, size and last-write time against
 * the stamp taken at the last Read. CreateRulesFileIfMissing writes the translated comment lines
 * as UTF-8.
 */
#include "layout/rules_win32.h"

#include "core/text.h"
#include "i18n/translate.h"
#include "inventory/desktop_win32.h"
#include "inventory/window_filter.h"
#include "inventory/window_list_win32.h"
#include "win32/error.h"
#include "win32/file.h"
#include "win32/handle.h"
#include "win32/text.h"

namespace layout {

ShownWindow Win32ShownWindows::Describe(inventory::WindowHandle window) {
    HWND hwnd = inventory::ToHwnd(window);
    ShownWindow shown;
    // A zero or dead handle yields an unlisted, empty description.
    if (window == 0 || !::IsWindow(hwnd))
        return shown;
    shown.title = win32::U16(win32::WindowText(hwnd));
    // A window that is its own root ancestor is top-level.
    shown.listed = ::GetAncestor(hwnd, GA_ROOT) == hwnd && ::IsWindowVisible(hwnd) &&
                   ::GetWindow(hwnd, GW_OWNER) == nullptr && inventory::IsListedTitle(shown.title);
    if (!shown.listed)
        return shown;
    DWORD processId = 0;
    ::GetWindowThreadProcessId(hwnd, &processId);
    win32::UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    // When the opened process gives no path, the lookup by process id is tried instead.
    std::wstring path = process ? inventory::QueryProcessImagePath(process.get()) : L"";
    if (path.empty() && processId != 0)
        path = inventory::GetProcessExePath(processId);
    shown.exePath = win32::U16(path);
    return shown;
}

RulesFileWatch::Stamp RulesFileWatch::stampNow() const {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // Any failure, a missing file included, gives the default stamp, so a missing file and an
    // unreadable one compare equal.
    if (!::GetFileAttributesExW(path_.c_str(), GetFileExInfoStandard, &data))
        return {};
    return {true, (ULONGLONG{data.nFileSizeHigh} << 32) | data.nFileSizeLow,
            (ULONGLONG{data.ftLastWriteTime.dwHighDateTime} << 32) |
                data.ftLastWriteTime.dwLowDateTime};
}

bool RulesFileWatch::Exists() const {
    return stampNow().exists;
}

bool RulesFileWatch::Changed() const {
    // Before the first Read there is no stamp, so the file always counts as changed.
    return !read_ || *read_ != stampNow();
}

RulesFile RulesFileWatch::Read() {
    // The stamp is taken before the file is read, so a write that lands during the read shows as a
    // change at the next check.
    read_ = stampNow();
    if (!read_->exists)
        return {};
    try {
        return ParseRules(win32::ReadWholeFile(path_, kMaxRulesBytes), &win32::DecodeAnsi);
    } catch (const win32::Win32Error& e) {
        // Read and decode failures become a file with no rules and a single problem holding the
        // error's message.
        return {{}, {win32::U16(e.message())}};
    } catch (const win32::UserError& e) {
        return {{}, {win32::U16(e.message())}};
    }
}

void CreateRulesFileIfMissing(const std::wstring& path) {
    if (win32::FileExists(path))
        return;
    const std::string bytes =
        "\xEF\xBB\xBF" + core::EncodeUtf8(NewRulesFileText(i18n::Translate(kRulesActWhen),
                                                           i18n::Translate(kRulesColumns),
                                                           i18n::Translate(kRulesExamples)));
    // The text is written only when no file exists, so a user's edits are never overwritten.
    win32::WriteFileAtomically(path, bytes);
}

} // namespace layout
