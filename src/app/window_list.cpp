// The window list: filling it, measuring its rows, the selection, and its context menu.
#include "app/main_window.h"

#include "app/main_window_ids.h"
#include "inventory/window_filter.h"
#include "inventory/window_list_win32.h"
#include "ui/message_box.h"
#include "win32/text.h"

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <unordered_map>

namespace app {

std::wstring TAppForm::RowTitle(int row) const {
    return win32::W(rows_[row].title);
}

bool TAppForm::PozisyonHesaplaV2(inventory::WindowHandle handle, const std::wstring& title) {
    return inventory::PozisyonHesaplaV2(*desktop_, CurrentGeometry, handle, win32::U16(title));
}

void TAppForm::ButtonRefreshClick() {
    const int selected = SelectedRow();
    const std::u16string remembered = selected >= 0 ? rows_[selected].title : std::u16string();

    // Redrawing is off while the rows are rebuilt, so the list never flickers.
    listView1_.setRedraw(false);
    rows_.clear();
    ImageList_RemoveAll(imageList16Temp_.get());

    inventory::ExePathLookup paths;
    const std::vector<inventory::ListedWindow> windows = inventory::ListWindows(paths);
    // Windows of one executable share its icon: the shell is asked once per path.
    std::unordered_map<std::wstring, int> iconIndex;
    for (const inventory::ListedWindow& window : windows) {
        int image = -1;
        if (!window.exePath.empty()) {
            const auto known = iconIndex.find(window.exePath);
            if (known != iconIndex.end()) {
                image = known->second;
            } else {
                SHFILEINFOW info{};
                if (::SHGetFileInfoW(window.exePath.c_str(), 0, &info, sizeof(info),
                                     SHGFI_ICON | SHGFI_SMALLICON) &&
                    info.hIcon != nullptr) {
                    win32::UniqueIcon icon(info.hIcon);
                    image = ImageList_AddIcon(imageList16Temp_.get(), icon.get());
                }
                iconIndex.emplace(window.exePath, image);
            }
        }
        WindowRow row;
        row.title = win32::U16(window.title);
        row.filename = win32::U16(window.exePath);
        row.handle = window.handle;
        rows_.append(std::move(row), image);
    }

    timerGetProcessInfo_.setEnabled(true);

    const auto& all = rows_.all();
    const auto match = std::find_if(all.begin(), all.end(),
                                    [&](const WindowRow& r) { return r.title == remembered; });
    int reselect = match != all.end() ? static_cast<int>(match - all.begin()) : -1;
    if (reselect < 0 && !all.empty())
        reselect = 0;
    if (reselect >= 0)
        listView1_.selectAndFocus(reselect);
    listView1_.setRedraw(true);
    ::InvalidateRect(listView1_.hwnd(), nullptr, TRUE);
}

void TAppForm::CheckBox1Click() {
    timerAutoRefresh_.setEnabled(Button_GetCheck(checkBox1_) == BST_CHECKED);
}

void TAppForm::TimerGetProcessInfoTimer() {
    timerGetProcessInfo_.setEnabled(false);
    for (int row = 0; row < rows_.count(); ++row) {
        try {
            const WindowRow& r = rows_[row];
            if (!inventory::IsListedTitle(r.title))
                continue;
            if (!inventory::PozisyonHesaplaV2(*desktop_, CurrentGeometry, r.handle, r.title))
                continue;
            rows_.setGeometry(row, CurrentGeometry);
        } catch (const std::exception&) {
            rows_.clearGeometry(row);
        }
    }
}

void TAppForm::ListView1Click() {
    const int row = SelectedRow();
    if (row < 0)
        return;
    const WindowRow& r = rows_[row];
    const std::u16string title = r.title;
    const inventory::WindowHandle handle = inventory::FindTarget(*desktop_, r.handle, title);
    if (handle == 0) {
        ui::Beep();
        return;
    }
    if (handle != r.handle)
        rows_.setHandle(row, handle);
    inventory::PozisyonHesaplaV2(*desktop_, CurrentGeometry, handle, title);
    const inventory::WindowGeometry geometry = CurrentGeometry;
    spinEdits_[0].setValue(geometry.Left);
    spinEdits_[1].setValue(geometry.Top);
    spinEdits_[2].setValue(geometry.Width);
    spinEdits_[3].setValue(geometry.Height);
    rows_.setGeometry(row, geometry);
    ::EnableWindow(button1_, TRUE);
}

void TAppForm::removeSelectedRows() {
    const std::vector<int> rows = listView1_.selectedItems();
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        rows_.erase(*it);
}

void TAppForm::ListView1KeyDown(WORD key) {
    if (key == VK_DELETE)
        removeSelectedRows();
}

void TAppForm::Removefromlist1Click() {
    removeSelectedRows();
}

void TAppForm::ListView1MouseDown(POINT at) {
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
        if (!lockedWindow_.active() || row < 0 || row >= rows_.count() ||
            rows_[row].handle != lockedWindow_.handle)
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
