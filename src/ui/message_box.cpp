/*
 * Wraps MessageBoxW and keeps the program title that captions ShowError's box.
 */
#include "ui/message_box.h"

namespace ui {

namespace {

std::wstring& Title() {
    // A function-local static, built on first use; empty until SetApplicationTitle runs.
    static std::wstring title;
    return title;
}

} // namespace

int ShowMessage(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags) {
    return ::MessageBoxW(owner, text.c_str(), caption.c_str(), flags);
}

void SetApplicationTitle(const std::wstring& title) {
    Title() = title;
}

void ShowError(HWND owner, const std::wstring& text) {
    ShowMessage(owner, text, Title(), MB_OK | MB_ICONERROR);
}

} // namespace ui
