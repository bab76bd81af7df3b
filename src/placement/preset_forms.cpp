/*
 * Holds the preset picker and the preset editor. The picker shows one split button per preset plus
 * Cancel: clicking a preset fills the main window's width and height fields and closes. The arrow
 * of a button records that preset in PresetStore::EditedPreset and offers "Edit...", which opens
 * TFormCustomSize. The editor reads EditedPreset when it is built and writes that preset back on
 * Save. Both forms are created modeless, and close() frees them, so nothing may touch a form after
 * it.
 */
#include "placement/preset_forms.h"

#include "win32/text.h"

#include <commctrl.h>

namespace placement {

TFormSelectDimension* TFormSelectDimension::Open(POINT at, PresetStore& presets,
                                                 ui::SpinEdit& width, ui::SpinEdit& height,
                                                 HWND applyButton) {
    auto* form = CreateModeless<TFormSelectDimension>(at, presets, width, height, applyButton);
    // The picker is brought to the foreground because WM_ACTIVATE closes it only when it loses
    // activation.
    form->show(form->buttons_[0]);
    ::SetForegroundWindow(form->hwnd());
    return form;
}

void TFormSelectDimension::build() {
    Frame frame;
    frame.className = kClassName;
    frame.style = WS_POPUP | WS_CLIPCHILDREN;
    // Owned by the main window: it stays above it and is not listed as a window of its own.
    frame.exStyle = WS_EX_TOOLWINDOW;
    // The sizes follow the layout at 96 DPI: 8 + 163 + 8 = 179 wide. Six buttons on a 31 pitch end
    // at 8 + 155 + 25 = 188, and Cancel sits at 194 to 219, plus an 8 margin, giving 227.
    frame.clientWidth96 = 179;
    frame.clientHeight96 = 227;
    // The owner is the root window of the Apply button, so the picker stays above that window.
    frame.owner = ::GetAncestor(applyButton_, GA_ROOT);
    // A system colour brush is given as its colour index plus one.
    frame.background = reinterpret_cast<HBRUSH>(COLOR_ACTIVECAPTION + 1);
    frame.at = at_;
    createFrame(frame);
    for (int i = 0; i < kPresetCount; ++i) {
        // Presets are numbered from 1 while the buttons are indexed from 0.
        const std::wstring caption = win32::W(PresetCaption(presets_.Read(i + 1)));
        // The button ids run from 201 to 206, and handleMessage maps them back to presets 1 to 6.
        buttons_[i] = addControl(WC_BUTTONW, caption.c_str(), WS_TABSTOP | BS_SPLITBUTTON, 0,
                                 kFirstPresetId + i, {8, 8 + 31 * i, 163, 25});
    }
    cancel_ = addControl(WC_BUTTONW, L"Cancel", WS_TABSTOP | BS_PUSHBUTTON, 0, kCancelId,
                         {8, 194, 163, 25});
    // The menu belongs to the form and goes with it. Its single item sends kEditCommand.
    popupMenu1_.reset(::CreatePopupMenu());
    ::AppendMenuW(popupMenu1_.get(), MF_STRING, kEditCommand, L"Edit...");
}

void TFormSelectDimension::ChoosePreset(int preset) {
    const PresetSize size = presets_.Read(preset);
    width_.setValue(size.width);
    height_.setValue(size.height);
    // A disabled "Apply" cannot take the focus; the picker closes all the same.
    if (::IsWindowEnabled(applyButton_))
        ::SetFocus(applyButton_);
    close(); // frees this object: nothing may follow
}

void TFormSelectDimension::Edit1Click() {
    // The editor is owned by the picker's owner and not by the picker. The picker closes as the
    // editor takes activation, and an owned window would be destroyed along with its owner.
    TFormCustomSize::Open(presets_, ::GetWindow(hwnd(), GW_OWNER));
}

LRESULT TFormSelectDimension::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ACTIVATE:
        // Losing activation to any window closes the picker; posted, because activation can
        // move away in the middle of one of our own handlers.
        if (LOWORD(wParam) == WA_INACTIVE)
            ::PostMessageW(hwnd(), WM_CLOSE, 0, 0);
        break;
    case WM_COMMAND: {
        const UINT id = LOWORD(wParam);
        // Every WM_COMMAND is handled here and returns 0 without reaching Dialog.
        if (id == kEditCommand) {
            Edit1Click();
        } else if (id == static_cast<UINT>(kCancelId)) {
            close();
        } else if (id >= static_cast<UINT>(kFirstPresetId) &&
                   id < static_cast<UINT>(kFirstPresetId + kPresetCount) &&
                   HIWORD(wParam) == BN_CLICKED) {
            ChoosePreset(static_cast<int>(id) - kFirstPresetId + 1);
        }
        return 0;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        const auto id = static_cast<int>(header->idFrom);
        if (header->code == BCN_DROPDOWN && id >= kFirstPresetId &&
            id < kFirstPresetId + kPresetCount) {
            // The preset is recorded before the menu shows, so "Edit..." opens the preset whose
            // arrow was pressed.
            presets_.EditedPreset = id - kFirstPresetId + 1;
            RECT button;
            ::GetWindowRect(header->hwndFrom, &button);
            ::TrackPopupMenu(popupMenu1_.get(), TPM_LEFTALIGN | TPM_TOPALIGN, button.left,
                             button.bottom, 0, hwnd(), nullptr);
            return 0;
        }
        break;
    }
    default:
        break;
    }
    return Dialog::handleMessage(message, wParam, lParam);
}

TFormCustomSize* TFormCustomSize::Open(PresetStore& presets, HWND owner) {
    auto* form = CreateModeless<TFormCustomSize>(presets, owner);
    // The editor opens with the focus in the Width field.
    form->show(form->width_.edit());
    return form;
}

void TFormCustomSize::build() {
    Frame frame;
    frame.className = kClassName;
    frame.title = L"Edit";
    frame.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    frame.exStyle = WS_EX_TOOLWINDOW;
    frame.clientWidth96 = 237;
    frame.clientHeight96 = 73;
    frame.owner = owner_;
    createFrame(frame);
    addControl(WC_STATICW, L"Width:", 0, 0, 1, {8, 12, 36, 14});
    addSpinEdit(width_, kWidthId, 3, {46, 8, 68, 21});
    addControl(WC_STATICW, L"Height:", 0, 0, 4, {122, 12, 40, 14});
    addSpinEdit(height_, kHeightId, 6, {162, 8, 68, 21});
    save_ =
        addControl(WC_BUTTONW, L"Save", WS_TABSTOP | BS_DEFPUSHBUTTON, 0, IDOK, {74, 40, 75, 25});
    cancel_ = addControl(WC_BUTTONW, L"Cancel", WS_TABSTOP | BS_PUSHBUTTON, 0, IDCANCEL,
                         {155, 40, 75, 25});
    // With EditedPreset still 0 or out of range, the fields keep their initial values.
    const int preset = presets_.EditedPreset;
    if (preset >= 1 && preset <= kPresetCount) {
        const PresetSize size = presets_.Read(preset);
        width_.setValue(size.width);
        height_.setValue(size.height);
    }
}

void TFormCustomSize::Button1Click() {
    const int preset = presets_.EditedPreset;
    // An out-of-range preset closes the editor without writing anything.
    if (preset >= 1 && preset <= kPresetCount)
        presets_.Write(preset, {width_.value(), height_.value()});
    close();
}

bool TFormCustomSize::onEnter(HWND focus) {
    // Enter in the Height field saves; in the Width field it does nothing.
    if (focus == height_.edit())
        Button1Click();
    return true;
}

LRESULT TFormCustomSize::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Every button click returns 0 here. Only OK and Cancel act; other messages go to Dialog.
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        if (LOWORD(wParam) == IDOK)
            Button1Click();
        else if (LOWORD(wParam) == IDCANCEL)
            close();
        return 0;
    }
    return Dialog::handleMessage(message, wParam, lParam);
}

} // namespace placement
