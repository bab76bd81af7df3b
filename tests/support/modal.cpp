/*
 * Drives dialogs and menus that run their own modal loops on the test's thread by way of thread
 * timers, whose callbacks are dispatched inside those loops too. ModalWatcher polls this thread's
 * windows every 50 ms for a visible "#32770" dialog, records its texts once and passes it to the
 * caller's answer. ModalDeadline runs a tick on a timer until its deadline, then ends menus and
 * calls a rescue. ChooseMenuItem and ChooseContextMenuItem combine them: a real click opens the
 * menu, a tick clicks the item once the menu window shows, and a bounded wait checks that the menu
 * closed.
 */
#include "support/modal.h"

#include "support/harness.h"
#include "support/input.h"

#include <commctrl.h>

#include <vector>

namespace testing_support {

namespace {

// The watcher that OnTimer serves: a thread timer's callback gets no object pointer, and a newer
// watcher replaces an older one here.
ModalWatcher* g_watcher = nullptr;

// A window's text, also of another process's window (which GetWindowText would not ask).
std::wstring TextOf(HWND hwnd) {
    // Zeroed so a timed-out or failed request yields an empty string; the 1024 limit counts the
    // terminator, so longer texts come back cut.
    wchar_t buffer[1024] = {};
    DWORD_PTR copied = 0;
    ::SendMessageTimeoutW(hwnd, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buffer),
                          SMTO_ABORTIFHUNG, 5000, &copied);
    return buffer;
}

bool IsVisibleDialog(HWND hwnd) {
    wchar_t className[16] = {};
    ::GetClassNameW(hwnd, className, 16);
    // Class names longer than 15 characters are cut to fit, which cannot make them equal "#32770".
    return ::IsWindowVisible(hwnd) && std::wstring(className) == L"#32770";
}

// Only top-level windows of the current thread are enumerated, and the first visible dialog stops
// the search.
HWND FindDialog() {
    HWND found = nullptr;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND hwnd, LPARAM param) -> BOOL {
            if (IsVisibleDialog(hwnd)) {
                *reinterpret_cast<HWND*>(param) = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

} // namespace

// The timer has no window, so OnTimer runs from whatever loop dispatches this thread's messages, a
// dialog's modal loop included.
ModalWatcher::ModalWatcher(std::function<void(HWND)> answer) : answer_(std::move(answer)) {
    g_watcher = this;
    timer_ = ::SetTimer(nullptr, 0, 50, &ModalWatcher::OnTimer);
}

ModalWatcher::~ModalWatcher() {
    if (timer_ != 0)
        ::KillTimer(nullptr, timer_);
    // Clears the global only while it still points here, so destroying an older watcher leaves a
    // newer one registered.
    if (g_watcher == this)
        g_watcher = nullptr;
}

bool DialogContent::hasText(const std::wstring& text) const {
    for (const std::wstring& t : texts)
        if (t.find(text) != std::wstring::npos)
            return true;
    return false;
}

// Child enumeration reaches nested children too, so texts holds every descendant's text in
// enumeration order, empty ones included.
DialogContent ReadDialog(HWND dialog) {
    DialogContent content;
    content.caption = TextOf(dialog);
    ::EnumChildWindows(
        dialog,
        [](HWND child, LPARAM param) -> BOOL {
            reinterpret_cast<DialogContent*>(param)->texts.push_back(TextOf(child));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&content));
    return content;
}

HWND FindDialogOfProcess(DWORD pid) {
    struct Search {
        DWORD pid;
        HWND found;
    } search{pid, nullptr};
    ::EnumWindows(
        [](HWND hwnd, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(hwnd, &owner);
            if (owner == s->pid && IsVisibleDialog(hwnd)) {
                s->found = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void CALLBACK ModalWatcher::OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    ModalWatcher* self = g_watcher;
    // seen_ is set before answer_ runs, so a tick that fires while the answer pumps messages
    // returns here instead of answering twice.
    if (self == nullptr || self->seen_)
        return;
    HWND dialog = FindDialog();
    if (dialog == nullptr)
        return;
    self->seen_ = true;
    ::KillTimer(nullptr, self->timer_);
    self->timer_ = 0;
    self->content_ = ReadDialog(dialog);
    self->answer_(dialog);
}

// Posted, not sent: the answer returns at once and the dialog handles the click in its own loop
// after the timer callback ends.
void ModalWatcher::PressId(HWND dialog, int id) {
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

// Matches the whole text exactly, mnemonic ampersands included, and presses the first match in
// enumeration order; with no match nothing is pressed.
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

namespace {

// A function-local static built on first use; it lets OnTimer map a fired timer id back to its
// object.
std::vector<ModalDeadline*>& ActiveDeadlines() {
    static std::vector<ModalDeadline*> active;
    return active;
}

} // namespace

ModalDeadline::ModalDeadline(std::function<void()> tick, std::function<void()> rescue,
                             DWORD deadlineMs, UINT intervalMs)
    : tick_(std::move(tick)), rescue_(std::move(rescue)),
      deadline_(::GetTickCount64() + deadlineMs) {
    // A timer without a window gets its id from the system, which is why OnTimer searches the
    // active list by id.
    timer_ = ::SetTimer(nullptr, 0, intervalMs, &ModalDeadline::OnTimer);
    ActiveDeadlines().push_back(this);
}

ModalDeadline::~ModalDeadline() {
    ::KillTimer(nullptr, timer_);
    std::erase(ActiveDeadlines(), this);
}

void CALLBACK ModalDeadline::OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
    for (ModalDeadline* self : ActiveDeadlines()) {
        // inTick_ skips a tick that arrives while this deadline's tick or rescue is still running,
        // as happens when that callback itself runs a loop that dispatches timers.
        if (self->timer_ != id || self->inTick_)
            continue;
        self->inTick_ = true;
        // Past the deadline each tick ends any menu of this thread and calls rescue_; expired_
        // then stays set and tick_ is no longer called.
        if (::GetTickCount64() >= self->deadline_) {
            self->expired_ = true;
            ::EndMenu();
            if (self->rescue_)
                self->rescue_();
        } else if (self->tick_) {
            self->tick_();
        }
        self->inTick_ = false;
        return;
    }
}

bool ChooseMenuItem(HWND window, UINT id, DWORD deadlineMs) {
    const HMENU bar = ::GetMenu(window);
    int top = -1, position = -1;
    // Searches each submenu of the bar in turn and stops at the first item with this id: top is
    // the submenu's place in the bar, position the item's place in it. Deeper submenus are not
    // searched.
    for (int i = 0; bar != nullptr && i < ::GetMenuItemCount(bar) && position < 0; ++i) {
        const HMENU menu = ::GetSubMenu(bar, i);
        for (int j = 0; menu != nullptr && j < ::GetMenuItemCount(menu); ++j)
            if (::GetMenuItemID(menu, j) == id) {
                top = i;
                position = j;
                break;
            }
    }
    RECT title{};
    // The bar entry's screen rectangle; its centre is clicked below to open the menu.
    if (position < 0 || !::GetMenuItemRect(window, bar, static_cast<UINT>(top), &title))
        return false;
    const HMENU menu = ::GetSubMenu(bar, top);
    bool clicked = false;
    // Inside the menu's own loop, once its window shows the item: the item's click, once.
    ModalDeadline deadline(
        [&] {
            // "#32768" is the system class of a popup menu's window, looked up by class because
            // the menu opens only inside the click below.
            const HWND shown = ::FindWindowW(L"#32768", nullptr);
            RECT item{};
            if (clicked || shown == nullptr || !::IsWindowVisible(shown) ||
                !::GetMenuItemRect(nullptr, menu, static_cast<UINT>(position), &item))
                return;
            clicked = true;
            // SendClickAt, not ClickAt: this runs inside the menu's loop, which takes the click
            // from the queue itself.
            SendClickAt({(item.left + item.right) / 2, (item.top + item.bottom) / 2});
        },
        {}, deadlineMs, 50);
    FocusControl(window, window);
    // The menu's loop runs inside this click until the item's click ends it.
    ClickAt({(title.left + title.right) / 2, (title.top + title.bottom) / 2});
    const bool closed = WaitUntil(
        [] {
            const HWND shown = ::FindWindowW(L"#32768", nullptr);
            return shown == nullptr || !::IsWindowVisible(shown);
        },
        deadlineMs);
    // True only when the item was clicked, the menu window is gone or hidden, and the deadline
    // never fired.
    return clicked && closed && !deadline.expired();
}

// The popup's HMENU is unknown until it shows, so each tick asks the visible menu window for it
// with MN_GETHMENU and searches only that menu's own items for id.
bool ChooseContextMenuItem(HWND window, POINT client, UINT id, DWORD deadlineMs) {
    bool clicked = false;
    // The menu is known only once it shows: its window names it.
    ModalDeadline deadline(
        [&] {
            const HWND shown = ::FindWindowW(L"#32768", nullptr);
            if (clicked || shown == nullptr || !::IsWindowVisible(shown))
                return;
            const HMENU menu = reinterpret_cast<HMENU>(::SendMessageW(shown, MN_GETHMENU, 0, 0));
            for (int i = 0; menu != nullptr && i < ::GetMenuItemCount(menu); ++i) {
                RECT item{};
                if (::GetMenuItemID(menu, i) == id &&
                    ::GetMenuItemRect(nullptr, menu, static_cast<UINT>(i), &item)) {
                    clicked = true;
                    SendClickAt({(item.left + item.right) / 2, (item.top + item.bottom) / 2});
                    return;
                }
            }
        },
        {}, deadlineMs, 50);
    RightClickIn(window, client);
    const bool closed = WaitUntil(
        [] {
            const HWND shown = ::FindWindowW(L"#32768", nullptr);
            return shown == nullptr || !::IsWindowVisible(shown);
        },
        deadlineMs);
    return clicked && closed && !deadline.expired();
}

MenuDismisser::MenuDismisser() {
    // Every 100 ms until destruction, EndMenu closes whatever menu this thread has open; the
    // lambda captures nothing, so it converts to a TIMERPROC.
    timer_ = ::SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) { ::EndMenu(); });
}

MenuDismisser::~MenuDismisser() {
    ::KillTimer(nullptr, timer_);
}

} // namespace testing_support
