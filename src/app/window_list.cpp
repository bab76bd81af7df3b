// The window list: filling it, measuring its rows, the selection, and its context menu.
#include "app/main_window.h"

#include "app/main_window_ids.h"
#include "core/scope.h"
#include "ui/message_box.h"
#include "win32/text.h"

#include <windowsx.h>

namespace app {

void TAppForm::ButtonRefreshClick() {
    {
        // The fields follow the selection once, below, not again for the list's notices.
        const core::ReentryGuard quiet(changingRows_);
        app_.rows.refresh();
    }
    timerGetProcessInfo_.setEnabled(true);
    followSelection();
}

void TAppForm::followSelection() {
    // "Apply" and the locks take the fields for the selected row's window: once the selection
    // names another window, however it got there, numbers read from the one before must not
    // stay in the fields. While it names the same window, what the user typed stays.
    const int row = listView1_.firstSelected();
    if (row >= 0 && app_.rows[row].handle != fieldsWindow_)
        ListView1Click();
}

void TAppForm::CheckBox1Click() {
    timerAutoRefresh_.setEnabled(Button_GetCheck(checkBox1_) == BST_CHECKED);
}

void TAppForm::TimerGetProcessInfoTimer() {
    timerGetProcessInfo_.setEnabled(false);
    app_.rows.measure(*app_.desktop, app_.CurrentGeometry);
}

void TAppForm::ListView1Click() {
    const int row = listView1_.firstSelected();
    if (row < 0)
        return;
    const WindowRow& r = app_.rows[row];
    const std::u16string title = r.title;
    const inventory::WindowHandle handle = inventory::FindTarget(*app_.desktop, r.handle, title);
    if (handle == 0) {
        ui::Beep();
        return;
    }
    if (handle != r.handle)
        app_.rows.setHandle(row, handle);
    inventory::PozisyonHesaplaV2(*app_.desktop, app_.CurrentGeometry, handle, title);
    const inventory::WindowGeometry geometry = app_.CurrentGeometry;
    spinEdits_[0].setValue(geometry.Left);
    spinEdits_[1].setValue(geometry.Top);
    // With "Client area" the fields hold what "Apply" will make of them: the client area's size.
    const std::optional<inventory::Size> client = app_.settings.Read(setting::ClientArea)
                                                      ? app_.desktop->GetClientSize(handle)
                                                      : std::nullopt;
    spinEdits_[2].setValue(client ? client->width : geometry.Width);
    spinEdits_[3].setValue(client ? client->height : geometry.Height);
    app_.rows.setGeometry(row, geometry);
    fieldsWindow_ = handle;
    ::EnableWindow(button1_, TRUE);
}

void TAppForm::RedrawList() {
    ::InvalidateRect(listView1_.hwnd(), nullptr, TRUE);
}

void TAppForm::removeSelectedRows() {
    {
        const core::ReentryGuard quiet(changingRows_);
        const std::vector<int> rows = listView1_.selectedItems();
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            app_.rows.erase(*it);
    }
    followSelection();
}

void TAppForm::ListView1KeyDown(WORD key) {
    if (key == VK_DELETE)
        removeSelectedRows();
}

void TAppForm::Removefromlist1Click() {
    removeSelectedRows();
}

void TAppForm::ListView1MouseDown(POINT at) {
    // A right click selects the row under it before the menu opens.
    followSelection();
    LockedKontrolEt();
    ::SetForegroundWindow(hwnd());
    ::TrackPopupMenu(menus_.popupMenu1.get(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, at.x,
                     at.y, 0, hwnd(), nullptr);
}

LRESULT TAppForm::ListView1CustomDrawItem(NMLVCUSTOMDRAW& draw) {
    switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: {
        const int row = static_cast<int>(draw.nmcd.dwItemSpec);
        if (row < 0 || row >= app_.rows.count() || !placement_.IsLocked(app_.rows[row].handle))
            return CDRF_DODEFAULT;
        if (!boldFont_) {
            LOGFONTW font{};
            ::GetObjectW(font_.get(), sizeof(font), &font);
            font.lfWeight = FW_BOLD;
            boldFont_.reset(::CreateFontIndirectW(&font));
        }
        ::SelectObject(draw.nmcd.hdc, boldFont_.get());
        return CDRF_NEWFONT;
    }
    default:
        return CDRF_DODEFAULT;
    }
}

} // namespace app
