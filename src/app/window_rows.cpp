#include "app/window_rows.h"

#include "core/text.h"
#include "win32/text.h"

namespace app {

void WindowRows::clear() {
    list_.deleteAllItems();
    rows_.clear();
}

int WindowRows::append(WindowRow row, int image) {
    const int index = list_.appendItem(win32::W(row.title), image);
    rows_.insert(rows_.begin() + index, std::move(row));
    list_.setItemText(index, kFilename, win32::W(rows_[static_cast<std::size_t>(index)].filename));
    writeGeometryCells(index);
    list_.setItemText(index, kHandle,
                      win32::W(core::IntToText(rows_[static_cast<std::size_t>(index)].handle)));
    return index;
}

void WindowRows::erase(int row) {
    list_.deleteItem(row);
    rows_.erase(rows_.begin() + row);
}

void WindowRows::setHandle(int row, inventory::WindowHandle handle) {
    rows_[static_cast<std::size_t>(row)].handle = handle;
    list_.setItemText(row, kHandle, win32::W(core::IntToText(handle)));
}

void WindowRows::setGeometry(int row, const inventory::WindowGeometry& geometry) {
    WindowRow& r = rows_[static_cast<std::size_t>(row)];
    r.left = core::IntToText(geometry.Left);
    r.top = core::IntToText(geometry.Top);
    r.width = core::IntToText(geometry.Width);
    r.height = core::IntToText(geometry.Height);
    writeGeometryCells(row);
}

void WindowRows::clearGeometry(int row) {
    WindowRow& r = rows_[static_cast<std::size_t>(row)];
    r.left = r.top = r.width = r.height = u"";
    writeGeometryCells(row);
}

void WindowRows::writeGeometryCells(int row) {
    const WindowRow& r = rows_[static_cast<std::size_t>(row)];
    list_.setItemText(row, kLeft, win32::W(r.left));
    list_.setItemText(row, kTop, win32::W(r.top));
    list_.setItemText(row, kWidth, win32::W(r.width));
    list_.setItemText(row, kHeight, win32::W(r.height));
}

} // namespace app
