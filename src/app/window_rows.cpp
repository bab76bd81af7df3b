/*
 * Keeps the row records and the list view's items in step: refresh and measure hand the records to
 * the inventory code together with this object as the RowView, through which that code inserts,
 * erases and rewrites items and moves the selection. The refresher and its picture cache are made
 * on the first refresh from the list's small-image list, and are rebuilt when that list changes.
 */
#include "app/window_rows.h"

#include "win32/text.h"

#include <algorithm>

namespace app {

namespace {

// Up to this many edits the list view repaints just the rows it changed; more are made with
// redrawing off and one repaint after, so a long list never flickers.
constexpr int kEditsPaintedOneByOne = 8;

} // namespace

// The first call needs the list's small-image list in place, as the picture cache is made from it.
void WindowRows::refresh() {
    if (!refresh_) {
        icons_ = std::make_unique<inventory::Win32Icons>(
            ListView_GetImageList(list_.hwnd(), LVSIL_SMALL));
        refresh_ = std::make_unique<inventory::ListRefresh>(listed_, *icons_);
    }
    refresh_->Refresh(rows_, *this);
}

void WindowRows::relistWithNewPictures() {
    // Handles are noted before the rows are cleared, since the selection must be found again by
    // window, not by index.
    std::vector<inventory::WindowHandle> selected;
    for (const int row : list_.selectedItems())
        selected.push_back(rows_[static_cast<std::size_t>(row)].handle);
    list_.deleteAllItems();
    rows_.clear();
    // The cached pictures' slots belong to the old list: start afresh with the new one.
    refresh_.reset();
    // The refresher is dropped before the picture cache it was built on.
    icons_.reset();
    refresh();
    // The refresh of an empty list selected its first row; the user's selection counts instead.
    list_.clearSelection();
    bool focused = false;
    for (int row = 0; row < count(); ++row) {
        if (std::find(selected.begin(), selected.end(),
                      rows_[static_cast<std::size_t>(row)].handle) == selected.end())
            continue;
        list_.setSelected(row, true);
        // Each row of a kept handle is selected again; only the first of them also takes the
        // focus.
        if (!focused)
            list_.selectAndFocus(row);
        focused = true;
    }
}

void WindowRows::measure(inventory::Desktop& desktop, inventory::WindowGeometry& current) {
    inventory::MeasureRows(desktop, current, rows_, *this);
}

// Item and record go at the same index so the two stay aligned; a caller erasing several rows goes
// from the highest index down.
void WindowRows::erase(int row) {
    list_.deleteItem(row);
    rows_.erase(rows_.begin() + row);
}

void WindowRows::setHandle(int row, inventory::WindowHandle handle) {
    rows_[static_cast<std::size_t>(row)].handle = handle;
    list_.setItemText(row, kHandle, win32::W(inventory::HandleText(handle)));
}

void WindowRows::setGeometry(int row, const inventory::WindowGeometry& geometry) {
    inventory::SetRowGeometry(rows_, *this, row, geometry);
}

void WindowRows::clearGeometry(int row) {
    inventory::ClearRowGeometry(rows_, *this, row);
}

void WindowRows::BeginEdits(int changeCount) {
    // With nine changes or more redrawing stops until EndEdits; up to eight, each row repaints
    // alone. A batch already held is not held twice.
    if (changeCount > kEditsPaintedOneByOne && !redrawHeld_) {
        list_.setRedraw(false);
        redrawHeld_ = true;
    }
}

void WindowRows::EndEdits() {
    if (!redrawHeld_)
        return;
    redrawHeld_ = false;
    list_.setRedraw(true);
    ::InvalidateRect(list_.hwnd(), nullptr, TRUE);
}

void WindowRows::InsertRow(int index, const WindowRow& row, int image) {
    const std::wstring title = win32::W(row.title);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = index;
    // The list view copies the text during the message, so the local string only has to outlive
    // the call.
    item.pszText = const_cast<wchar_t*>(title.c_str());
    item.iImage = image;
    const int at = static_cast<int>(
        ::SendMessageW(list_.hwnd(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    // The other cells go to the index the list reports, which can differ from the one asked for.
    list_.setItemText(at, kFilename, win32::W(row.filename));
    list_.setItemText(at, kLeft, win32::W(row.left));
    list_.setItemText(at, kTop, win32::W(row.top));
    list_.setItemText(at, kWidth, win32::W(row.width));
    list_.setItemText(at, kHeight, win32::W(row.height));
    list_.setItemText(at, kHandle, win32::W(inventory::HandleText(row.handle)));
}

void WindowRows::EraseRow(int index) {
    list_.deleteItem(index);
}

void WindowRows::SetCell(int index, Column column, std::u16string_view text) {
    list_.setItemText(index, column, win32::W(text));
}

void WindowRows::SetImage(int index, int image) {
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = index;
    item.iImage = image;
    ::SendMessageW(list_.hwnd(), LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

std::vector<int> WindowRows::SelectedRows() {
    return list_.selectedItems();
}

int WindowRows::FocusedRow() {
    // Searching from -1 starts at the first item; -1 comes back when no row has the focus.
    return ListView_GetNextItem(list_.hwnd(), -1, LVNI_FOCUSED);
}

void WindowRows::SetSelected(int index, bool selected) {
    list_.setSelected(index, selected);
}

void WindowRows::SetFocused(int index) {
    // The mask limits the change to the focus bit, so the row's selection is left as it is.
    ListView_SetItemState(list_.hwnd(), index, LVIS_FOCUSED, LVIS_FOCUSED);
}

} // namespace app
