/*
 * Shows one row per hotkey, with a caption, a key control and, where the row takes a layout file,
 * a "File..." button, and runs it modally over the owner. Choosing a file updates the row and its
 * label at once. OK reads every key control back, closes the form and only then hands the rows to
 * the save callback. Cancel closes without calling it.
 */
#include "app/hotkeys_form.h"

#include "ui/global_hotkeys.h"

#include <commctrl.h>
#include <commdlg.h>

#include <iterator>

namespace app {

namespace {

constexpr int kMargin96 = 10;
constexpr int kRowHeight96 = 26;
constexpr int kLabelWidth96 = 230;
constexpr int kKeyWidth96 = 140;
constexpr int kFileWidth96 = 70;
constexpr int kButtonWidth96 = 80;
// Margin, label, gap, key, gap, file button, margin: 10+230+6+140+6+70+10 = 472.
constexpr int kClientWidth96 =
    kMargin96 + kLabelWidth96 + 6 + kKeyWidth96 + 6 + kFileWidth96 + kMargin96;

// Keeps what follows the last backslash or slash, so "C:\a\b.csv" gives "b.csv"; a path with
// neither comes back whole.
std::wstring FileNameOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

} // namespace

void HotkeysForm::Run(HWND owner, std::vector<HotkeyRow> rows,
                      std::function<void(const std::vector<HotkeyRow>&)> save) {
    auto* form = CreateModeless<HotkeysForm>(owner, std::move(rows), std::move(save));
    // The first key control gets the focus; with no rows nothing does.
    form->show(form->keys_.empty() ? nullptr : form->keys_[0]);
    ui::RunModal(*form, owner);
}

std::wstring HotkeysForm::labelText(std::size_t row) const {
    const HotkeyRow& r = rows_[row];
    if (!r.takesFile)
        return r.caption;
    // A file row reads as "caption: name", or "caption: (no file)" while no file is chosen.
    return r.caption + L": " + (r.file.empty() ? std::wstring(L"(no file)") : FileNameOf(r.file));
}

void HotkeysForm::build() {
    const int rows = static_cast<int>(rows_.size());
    Frame frame;
    frame.className = kClassName;
    frame.title = L"Hotkeys";
    frame.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    frame.exStyle = WS_EX_DLGMODALFRAME;
    frame.clientWidth96 = kClientWidth96;
    // Margin, the rows, an 8 gap, the 26-high buttons and a margin: 15 rows give 10+390+8+26+10 =
    // 444.
    frame.clientHeight96 = kMargin96 + rows * kRowHeight96 + 8 + 26 + kMargin96;
    frame.owner = owner_;
    createFrame(frame);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const int y = kMargin96 + static_cast<int>(i) * kRowHeight96;
        // Labels are kept in row order so that chooseFile can rewrite the label of its row.
        labels_.push_back(addControl(WC_STATICW, labelText(i).c_str(),
                                     SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX | SS_ENDELLIPSIS, 0, -1,
                                     {kMargin96, y, kLabelWidth96, 22}));
        // Key control ids run from kFirstKeyId in row order.
        HWND key = addControl(HOTKEY_CLASSW, L"", WS_TABSTOP | WS_BORDER, 0,
                              kFirstKeyId + static_cast<int>(i),
                              {kMargin96 + kLabelWidth96 + 6, y, kKeyWidth96, 22});
        ::SendMessageW(key, HKM_SETHOTKEY, ui::HotkeyToControl(rows_[i].key), 0);
        keys_.push_back(key);
        // File button ids are kFirstFileId + row, which handleMessage turns back into the row.
        if (rows_[i].takesFile)
            addControl(WC_BUTTONW, L"File...", WS_TABSTOP | BS_PUSHBUTTON, 0,
                       kFirstFileId + static_cast<int>(i),
                       {kMargin96 + kLabelWidth96 + 6 + kKeyWidth96 + 6, y - 1, kFileWidth96, 24});
    }
    // OK and Cancel sit under the last row, right-aligned, with 8 between them.
    const int buttonsTop = kMargin96 + rows * kRowHeight96 + 8;
    addControl(
        WC_BUTTONW, L"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 0, kOkId,
        {kClientWidth96 - kMargin96 - 2 * kButtonWidth96 - 8, buttonsTop, kButtonWidth96, 26});
    addControl(WC_BUTTONW, L"Cancel", WS_TABSTOP | BS_PUSHBUTTON, 0, kCancelId,
               {kClientWidth96 - kMargin96 - kButtonWidth96, buttonsTop, kButtonWidth96, 26});
}

void HotkeysForm::chooseFile(std::size_t row) {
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
    // A cancelled dialog leaves the row's file and label as they were.
    if (!::GetOpenFileNameW(&ofn))
        return;
    rows_[row].file = file;
    ::SetWindowTextW(labels_[row], labelText(row).c_str());
}

void HotkeysForm::OkClick() {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // The control's word packs the key and its modifiers, which HotkeyFromControl turns back
        // into a hotkey.
        const auto value = static_cast<WORD>(::SendMessageW(keys_[i], HKM_GETHOTKEY, 0, 0));
        const core::Hotkey shown = ui::HotkeyFromControl(value);
        // The control cannot show the Windows key: a key that reads back as it was shown keeps
        // the modifier that settings.ini gave it.
        if (!(shown == ui::HotkeyFromControl(ui::HotkeyToControl(rows_[i].key))))
            rows_[i].key = shown;
    }
    // The callback and the rows are copied first because close frees the object whose members they
    // are.
    const auto save = save_;
    const std::vector<HotkeyRow> rows = rows_;
    close(); // frees this object
    save(rows);
}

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
        // Only ids within the rows' file buttons are taken as a file choice; everything else goes
        // on to the dialog.
        if (id >= kFirstFileId && id < kFirstFileId + static_cast<int>(rows_.size())) {
            chooseFile(static_cast<std::size_t>(id - kFirstFileId));
            return 0;
        }
    }
    return Dialog::handleMessage(message, wParam, lParam);
}

} // namespace app
