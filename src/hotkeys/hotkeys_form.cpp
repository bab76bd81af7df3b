/*
 * Shows a modal window with one row per hotkey action and hands the edited rows to a callback only
 * when the user confirms. Run creates the form, puts focus on the first key field and runs it
 * modally; build lays the rows out in two columns, with plain actions on the left and file-taking
 * actions on the right, each row getting a label, a hotkey control and, for file rows, a "File..."
 * button. Control ids are derived from the row index, so handleMessage and OkClick map controls
 * back to rows_ through kFirstKeyId, kFirstFileId and the parallel labels_ and keys_ vectors.
 * OkClick copies the callback and rows before close frees the form.
 */
#include "hotkeys/hotkeys_form.h"

#include "hotkeys/global_hotkeys_win32.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <iterator>

namespace hotkeys {

namespace {

// Two columns: the keys of the program's own actions on the left, the layout files' keys with
// their "File..." buttons on the right, so that the window stays lower than a small screen.
constexpr int kMargin96 = 10;
constexpr int kGap96 = 6;
constexpr int kColumnGap96 = 20;
constexpr int kRowHeight96 = 26;
constexpr int kLabelWidth96 = 190;
constexpr int kFileLabelWidth96 = 150;
constexpr int kKeyWidth96 = 130;
constexpr int kFileWidth96 = 70;
constexpr int kButtonWidth96 = 80;
// Worked widths: the left column is 190 + 6 + 130 = 326, so the right column starts at 10 + 326 +
// 20 = 356, and the client width is 356 + 150 + 6 + 130 + 6 + 70 + 10 = 728.
constexpr int kLeftWidth96 = kLabelWidth96 + kGap96 + kKeyWidth96;
constexpr int kRightLeft96 = kMargin96 + kLeftWidth96 + kColumnGap96;
constexpr int kClientWidth96 =
    kRightLeft96 + kFileLabelWidth96 + kGap96 + kKeyWidth96 + kGap96 + kFileWidth96 + kMargin96;

// Both separators count, so "C:\a\b.csv" gives "b.csv"; a path with neither is returned whole.
std::wstring FileNameOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

} // namespace

void HotkeysForm::Run(HWND owner, std::vector<HotkeyRow> rows,
                      std::function<void(const std::vector<HotkeyRow>&)> save) {
    auto* form = CreateModeless<HotkeysForm>(owner, std::move(rows), std::move(save));
    // Passes the first key field when there is at least one row, and nullptr when rows is empty.
    form->show(form->keys_.empty() ? nullptr : form->keys_[0]);
    ui::RunModal(*form, owner);
}

std::wstring HotkeysForm::labelText(std::size_t row) const {
    const HotkeyRow& r = rows_[row];
    if (!r.takesFile)
        return r.caption;
    // File rows show which file is loaded, only its name after the last separator, or "(no file)"
    // while none is chosen.
    return r.caption + L": " + (r.file.empty() ? std::wstring(L"(no file)") : FileNameOf(r.file));
}

void HotkeysForm::build() {
    int leftRows = 0;
    for (const HotkeyRow& row : rows_)
        leftRows += row.takesFile ? 0 : 1;
    const int rightRows = static_cast<int>(rows_.size()) - leftRows;
    // The taller column sets the height: 5 left and 3 right rows give 10 + 5 * 26 + 8 = 148 for
    // the buttons' top and a client height of 148 + 26 + 10 = 184.
    const int buttonsTop = kMargin96 + std::max(leftRows, rightRows) * kRowHeight96 + 8;
    Frame frame;
    frame.className = kClassName;
    frame.title = L"Hotkeys";
    frame.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    frame.exStyle = WS_EX_DLGMODALFRAME;
    frame.clientWidth96 = kClientWidth96;
    frame.clientHeight96 = buttonsTop + 26 + kMargin96;
    frame.owner = owner_;
    createFrame(frame);
    int left = 0;
    int right = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const bool takesFile = rows_[i].takesFile;
        const int x = takesFile ? kRightLeft96 : kMargin96;
        // Each column has its own row counter, so a row's vertical place depends only on how many
        // earlier rows share its column.
        const int y = kMargin96 + (takesFile ? right++ : left++) * kRowHeight96;
        const int labelWidth = takesFile ? kFileLabelWidth96 : kLabelWidth96;
        labels_.push_back(addControl(WC_STATICW, labelText(i).c_str(),
                                     SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX | SS_ENDELLIPSIS, 0, -1,
                                     {x, y, labelWidth, 22}));
        HWND key = addControl(HOTKEY_CLASSW, L"", WS_TABSTOP | WS_BORDER, 0,
                              kFirstKeyId + static_cast<int>(i),
                              {x + labelWidth + kGap96, y, kKeyWidth96, 22});
        ::SendMessageW(key, HKM_SETHOTKEY, HotkeyToControl(rows_[i].key), 0);
        KeepWholeHotkey(key);
        keys_.push_back(key);
        // The button's id encodes the row index i, which handleMessage decodes to know which row's
        // file to change; it sits one pixel higher and is two pixels taller than the 22-high
        // field.
        if (takesFile)
            addControl(WC_BUTTONW, L"File...", WS_TABSTOP | BS_PUSHBUTTON, 0,
                       kFirstFileId + static_cast<int>(i),
                       {x + labelWidth + kGap96 + kKeyWidth96 + kGap96, y - 1, kFileWidth96, 24});
    }
    // OK ends 8 pixels left of Cancel: with width 728, OK is at 728 - 10 - 160 - 8 = 550 and
    // Cancel at 728 - 10 - 80 = 638.
    addControl(
        WC_BUTTONW, L"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 0, kOkId,
        {kClientWidth96 - kMargin96 - 2 * kButtonWidth96 - 8, buttonsTop, kButtonWidth96, 26});
    addControl(WC_BUTTONW, L"Cancel", WS_TABSTOP | BS_PUSHBUTTON, 0, kCancelId,
               {kClientWidth96 - kMargin96 - kButtonWidth96, buttonsTop, kButtonWidth96, 26});
}

void HotkeysForm::chooseFile(std::size_t row) {
    // OPENFILENAMEW wants a zero-initialised buffer and its size in characters; the filter is a
    // list of name and pattern pairs ended by an extra null.
    wchar_t file[MAX_PATH * 4] = {};
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = hwnd();
    ofn.lpstrFilter = L"CSV File (*.csv)\0*.csv\0Any File (*.*)\0*.*\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = static_cast<DWORD>(std::size(file));
    ofn.lpstrDefExt = L"csv";
    ofn.Flags =
        OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR | OFN_FILEMUSTEXIST;
    // When the user cancels or the dialog fails, the row's file and label stay as they were.
    if (!::GetOpenFileNameW(&ofn))
        return;
    // The label is updated at once so the chosen file's name shows before OK.
    rows_[row].file = file;
    ::SetWindowTextW(labels_[row], labelText(row).c_str());
}

void HotkeysForm::OkClick() {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // Comparing against the stored key after the same round trip through the control's
        // encoding means an untouched field never counts as a change.
        const hotkeys::Hotkey shown = HotkeyFromControl(KeptHotkey(keys_[i]));
        // The control cannot show the Windows key: a key that reads back as it was shown keeps
        // the modifier that settings.ini gave it.
        if (!(shown == HotkeyFromControl(HotkeyToControl(rows_[i].key))))
            rows_[i].key = shown;
    }
    // Both are copied to locals first, because close destroys this object and save_ and rows_ with
    // it; save runs only after the window is gone.
    const auto save = save_;
    const std::vector<HotkeyRow> rows = rows_;
    close(); // frees this object
    save(rows);
}

// Enter confirms from any control, the same way as clicking OK.
bool HotkeysForm::onEnter(HWND) {
    OkClick();
    return true;
}

LRESULT HotkeysForm::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        const int id = LOWORD(wParam);
        if (id == kOkId) {
            OkClick();
            return 0;
        }
        if (id == kCancelId) {
            close();
            return 0;
        }
        // Only ids inside the file-button range for existing rows are decoded, so clicks from
        // other buttons are never used as a row index.
        if (id >= kFirstFileId && id < kFirstFileId + static_cast<int>(rows_.size())) {
            chooseFile(static_cast<std::size_t>(id - kFirstFileId));
            return 0;
        }
    }
    return Dialog::handleMessage(message, wParam, lParam);
}

} // namespace hotkeys
