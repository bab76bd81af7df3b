// "Hotkeys...": a hotkey field (the system's hotkey control) for every action that a key can
// run while any program is in front, and a file for each of the layout actions.
#pragma once

#include "hotkeys/hotkey.h"
#include "ui/dialog.h"

#include <functional>
#include <string>
#include <vector>

namespace hotkeys {

struct HotkeyRow {
    std::wstring caption;   // what the key does
    hotkeys::Hotkey key;    // none: not assigned
    bool takesFile = false; // a layout action: the key loads `file`
    std::wstring file;      // the layout file, full path; empty: none chosen
};

class HotkeysForm final : public ui::Dialog {
public:
    static constexpr wchar_t kClassName[] = L"TFormHotkeys";
    static constexpr int kFirstKeyId = 100;  // the hotkey field of row i is kFirstKeyId + i
    static constexpr int kFirstFileId = 200; // its "File..." button kFirstFileId + i
    static constexpr int kOkId = IDOK;
    static constexpr int kCancelId = IDCANCEL;

    // Shows the window modally over `owner`; `save` gets the rows when the user confirms with
    // "OK" (Enter), and nothing happens on "Cancel", Esc or the close box.
    static void Run(HWND owner, std::vector<HotkeyRow> rows,
                    std::function<void(const std::vector<HotkeyRow>&)> save);

    HWND KeyField(int row) const { return keys_[static_cast<std::size_t>(row)]; }
    void OkClick();

protected:
    bool onEnter(HWND focus) override;
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    friend class ui::Dialog;
    HotkeysForm(HWND owner, std::vector<HotkeyRow> rows,
                std::function<void(const std::vector<HotkeyRow>&)> save)
        : owner_(owner), rows_(std::move(rows)), save_(std::move(save)) {}
    void build();
    void chooseFile(std::size_t row);
    std::wstring labelText(std::size_t row) const;

    HWND owner_;
    std::vector<HotkeyRow> rows_;
    std::function<void(const std::vector<HotkeyRow>&)> save_;
    std::vector<HWND> labels_;
    std::vector<HWND> keys_;
};

} // namespace hotkeys
