// The four fields, "Apply" and its drop-down: what the placement commands read from the window,
// and the lock's items as the menus show them.
#include "app/main_window.h"

#include "app/main_window_ids.h"
#include "placement/preset_forms.h"
#include "ui/menu.h"

namespace app {

placement::GeometryText TAppForm::FieldsText() const {
    return placement::ToText(spinEdits_[0].value(), spinEdits_[1].value(), spinEdits_[2].value(),
                             spinEdits_[3].value());
}

void TAppForm::LockedKontrolEt() {
    bool lockedSelected = false;
    for (int row : listView1_.selectedItems())
        lockedSelected = lockedSelected || placement_.IsLocked(app_.rows[row].handle);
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
    placement::TFormSelectDimension::Open(cursor, app_.presets, spinEdits_[2], spinEdits_[3],
                                          button1_);
}

} // namespace app
