// "Apply", the lock and the preset picker.
#include "app/main_window.h"

#include "app/main_window_ids.h"
#include "core/scope.h"
#include "i18n/translate.h"
#include "placement/preset_forms.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "win32/text.h"

namespace app {

placement::GeometryText TAppForm::fieldsAsText() const {
    return placement::ToText(spinEdits_[0].value(), spinEdits_[1].value(), spinEdits_[2].value(),
                             spinEdits_[3].value());
}

void TAppForm::ApplyDimensions() {
    // An "Apply" pressed inside the waits of another would place the same windows against a
    // half-finished pass.
    core::ReentryGuard guard(inApply_);
    if (!guard.entered())
        return;
    const placement::GeometryText geometry = fieldsAsText();
    const std::vector<int> selected = listView1_.selectedItems();
    if (selected.empty()) {
        ui::ShowMessage(hwnd(), win32::W(i18n::Translate(u"No item selected!")),
                        win32::W(i18n::Translate(u"WARNING")), MB_OK | MB_ICONWARNING);
        return;
    }
    // The rows are copied before anything runs: a refresh inside the waits rebuilds the list.
    std::vector<placement::RowTarget> rows;
    for (int row : selected)
        rows.push_back({rows_[row].handle, rows_[row].title, rows_[row].filename});
    placement::ApplyDimensions(*desktop_, CurrentGeometry, fieldSettings(), rows, geometry,
                               [this] { ListView1Click(); });
}

void TAppForm::takeLock(bool dimensionsOnly) {
    const int row = SelectedRow();
    if (row < 0)
        return;
    lockedWindow_.dimensionsOnly = dimensionsOnly;
    lockedWindow_.title = rows_[row].title;
    lockedWindow_.executable = rows_[row].filename;
    lockedWindow_.handle = rows_[row].handle;
    lockedWindow_.geometry = fieldsAsText();
    lockedWindow_.clientArea = settingsFile_.Read(setting::ClientArea);
    ::InvalidateRect(listView1_.hwnd(), nullptr, TRUE);
    timerLock_.setEnabled(lockedWindow_.active());
}

void TAppForm::Unlock1Click() {
    timerLock_.setEnabled(false);
    const bool dimensionsOnly = lockedWindow_.dimensionsOnly;
    lockedWindow_ = placement::LockedWindow{};
    lockedWindow_.dimensionsOnly = dimensionsOnly;
    ::InvalidateRect(listView1_.hwnd(), nullptr, TRUE);
}

void TAppForm::TimerLockTimer() {
    // The applies wait 500 ms with the message loop running, so this timer falls due again
    // inside them. That tick is skipped: a nested pass would place the same window against a
    // half-finished one and refresh the list under it.
    core::ReentryGuard guard(inLockTick_);
    if (!guard.entered() || !lockedWindow_.active())
        return;
    placement::LockTick(*desktop_, CurrentGeometry, applySettings(), lockedWindow_,
                        [this] { ButtonRefreshClick(); });
}

void TAppForm::LockedKontrolEt() {
    bool lockedSelected = false;
    for (int row : listView1_.selectedItems())
        lockedSelected =
            lockedSelected || (lockedWindow_.active() && rows_[row].handle == lockedWindow_.handle);
    ui::SetMenuEnabled(menus_.popupMenu1.get(), ids::Unlock1, lockedSelected);
    ui::SetMenuEnabled(menus_.popupMenu2.get(), ids::Unlock2, lockedSelected);
}

void TAppForm::Button1DropDownClick() {
    LockedKontrolEt();
    RECT button;
    ::GetWindowRect(button1_, &button);
    ::TrackPopupMenu(menus_.popupMenu2.get(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON,
                     button.left, button.bottom, 0, hwnd(), nullptr);
}

void TAppForm::Button2Click() {
    POINT cursor;
    ::GetCursorPos(&cursor);
    placement::TFormSelectDimension::Open(cursor, presets_, spinEdits_[2], spinEdits_[3], button1_);
}

} // namespace app
