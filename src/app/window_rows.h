// The rows of the window list, held as records that the list view shows. The records are what
// the commands read; the cells are only their picture (the Handle cell stays, hidden, as the
// row's handle in decimal).
#pragma once

#include "inventory/desktop.h"
#include "inventory/geometry.h"
#include "ui/controls.h"

#include <string>
#include <vector>

namespace app {

// Columns of ListView1; sub-item n is column n.
enum Column : int { kTitle = 0, kFilename, kLeft, kTop, kWidth, kHeight, kHandle };

struct WindowRow {
    std::u16string title;
    std::u16string filename; // the executable's path, or its bare name
    inventory::WindowHandle handle = 0;
    // The geometry cells as shown: "0" until measured, empty when measuring failed.
    std::u16string left = u"0", top = u"0", width = u"0", height = u"0";
};

class WindowRows {
public:
    void attach(ui::ListView list) { list_ = list; }
    int count() const { return static_cast<int>(rows_.size()); }
    const WindowRow& operator[](int row) const { return rows_[static_cast<std::size_t>(row)]; }
    const std::vector<WindowRow>& all() const { return rows_; }

    void clear();
    int append(WindowRow row, int image);
    void erase(int row);
    void setHandle(int row, inventory::WindowHandle handle);
    void setGeometry(int row, const inventory::WindowGeometry& geometry);
    void clearGeometry(int row);

private:
    void writeGeometryCells(int row);

    ui::ListView list_;
    std::vector<WindowRow> rows_;
};

} // namespace app
