// Answers modal dialogs and menus that a handler under test opens on this thread.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// What a dialog box shows: its caption and the texts of its controls.
struct DialogContent {
    std::wstring caption;
    std::vector<std::wstring> texts;
    bool hasText(const std::wstring& text) const;
};

// Reads a dialog of this thread or of another process.
DialogContent ReadDialog(HWND dialog);

// A visible dialog box (class "#32770") of the process `pid`; nullptr while it shows none.
HWND FindDialogOfProcess(DWORD pid);

// Watches this thread for the next dialog box (class "#32770"), notes its caption and the
// texts of its controls, and hands it to `answer`, which must end it.
class ModalWatcher {
public:
    explicit ModalWatcher(std::function<void(HWND dialog)> answer);
    ~ModalWatcher();
    ModalWatcher(const ModalWatcher&) = delete;
    ModalWatcher& operator=(const ModalWatcher&) = delete;

    bool seen() const { return seen_; }
    const std::wstring& caption() const { return content_.caption; }
    const std::vector<std::wstring>& texts() const { return content_.texts; }
    bool hasText(const std::wstring& text) const { return content_.hasText(text); }

    // Answers: press a button by its id or by its text, or close the dialog with its close box.
    static void PressId(HWND dialog, int id);
    static void PressText(HWND dialog, const std::wstring& text);
    static void Close(HWND dialog);

private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD);
    std::function<void(HWND)> answer_;
    UINT_PTR timer_ = 0;
    bool seen_ = false;
    DialogContent content_;
};

// Bounds a modal loop that a handler under test runs on this thread (a modal window, a menu):
// `tick` runs on a timer, also inside that loop, to drive it with input. Once `deadlineMs` has
// passed, each tick ends any menu and calls `rescue`, which must end the loop (close the window
// that runs it), and expired() holds: a lost key fails the test with a message instead of
// hanging the whole run.
class ModalDeadline {
public:
    ModalDeadline(std::function<void()> tick, std::function<void()> rescue,
                  DWORD deadlineMs = 10000, UINT intervalMs = 100);
    ~ModalDeadline();
    ModalDeadline(const ModalDeadline&) = delete;
    ModalDeadline& operator=(const ModalDeadline&) = delete;

    bool expired() const { return expired_; }

private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD);
    std::function<void()> tick_;
    std::function<void()> rescue_;
    ULONGLONG deadline_;
    UINT_PTR timer_ = 0;
    bool expired_ = false;
    bool inTick_ = false;
};

// Chooses the item `id` of `window`'s menu bar with the mouse, as a user does: a click on its
// menu in the bar, then one on the item in the menu that opens. False when the bar has no such
// item, or when the menu was still open after `deadlineMs` (it is closed then). The command the
// item posts is handled by the caller's next wait.
bool ChooseMenuItem(HWND window, UINT id, DWORD deadlineMs = 10000);

// Chooses the item `id` of the context menu that a right click at `client` in `window` opens,
// with the mouse, as ChooseMenuItem does for the menu bar.
bool ChooseContextMenuItem(HWND window, POINT client, UINT id, DWORD deadlineMs = 10000);

// Ends the next menu that opens on this thread (a popup menu runs its own loop).
class MenuDismisser {
public:
    MenuDismisser();
    ~MenuDismisser();
    MenuDismisser(const MenuDismisser&) = delete;
    MenuDismisser& operator=(const MenuDismisser&) = delete;

private:
    UINT_PTR timer_ = 0;
};

} // namespace testing_support
