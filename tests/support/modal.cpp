#include "support/modal.h"

#include <commctrl.h>

namespace testing_support {

namespace {

ModalWatcher* g_watcher = nullptr;

std::wstring TextOf(HWND hwnd) {
    wchar_t buffer[1024] = {};
    ::GetWindowTextW(hwnd, buffer, 1024);
    return buffer;
}

HWND FindDialog() {
    HWND found = nullptr;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND hwnd, LPARAM param) -> BOOL {
            wchar_t className[64] = {};
            ::GetClassNameW(hwnd, className, 64);
            if (::IsWindowVisible(hwnd) && std::wstring(className) == L"#32770") {
                *reinterpret_cast<HWND*>(param) = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

} // namespace

ModalWatcher::ModalWatcher(std::function<void(HWND)> answer) : answer_(std::move(answer)) {
    g_watcher = this;
    timer_ = ::SetTimer(nullptr, 0, 50, &ModalWatcher::OnTimer);
}

ModalWatcher::~ModalWatcher() {
    if (timer_ != 0)
        ::KillTimer(nullptr, timer_);
    if (g_watcher == this)
        g_watcher = nullptr;
}

bool ModalWatcher::hasText(const std::wstring& text) const {
    for (const std::wstring& t : texts_)
        if (t.find(text) != std::wstring::npos)
            return true;
    return false;
}

void CALLBACK ModalWatcher::OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    ModalWatcher* self = g_watcher;
    if (self == nullptr || self->seen_)
        return;
    HWND dialog = FindDialog();
    if (dialog == nullptr)
        return;
    self->seen_ = true;
    ::KillTimer(nullptr, self->timer_);
    self->timer_ = 0;
    self->caption_ = TextOf(dialog);
    ::EnumChildWindows(
        dialog,
        [](HWND child, LPARAM param) -> BOOL {
            reinterpret_cast<ModalWatcher*>(param)->texts_.push_back(TextOf(child));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(self));
    self->answer_(dialog);
}

void ModalWatcher::PressId(HWND dialog, int id) {
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

void ModalWatcher::PressText(HWND dialog, const std::wstring& text) {
    struct Search {
        const std::wstring* text;
        HWND found;
    } search{&text, nullptr};
    ::EnumChildWindows(
        dialog,
        [](HWND child, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            if (TextOf(child) == *s->text) {
                s->found = child;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr)
        PressId(dialog, ::GetDlgCtrlID(search.found));
}

void ModalWatcher::Close(HWND dialog) {
    ::PostMessageW(dialog, WM_CLOSE, 0, 0);
}

MenuDismisser::MenuDismisser() {
    timer_ = ::SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) { ::EndMenu(); });
}

MenuDismisser::~MenuDismisser() {
    ::KillTimer(nullptr, timer_);
}

} // namespace testing_support
