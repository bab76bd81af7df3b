// The rows of the window list, held as records that the list view shows. The records are what
// the commands read; the cells are only their picture (the Handle cell stays, hidden, as the
// row's handle in decimal). A refresh brings both to the desktop's state touching only what
// changed (inventory/list_refresh.h).
#pragma once

#include "inventory/desktop.h"
#include "inventory/geometry.h"
#include "inventory/list_refresh.h"
#include "inventory/listed_windows.h"
#include "inventory/window_list_win32.h"
#include "ui/controls.h"

#include <memory>
#include <string>
#include <vector>

namespace app {

using inventory::Column;
using inventory::kFilename;
using inventory::kHandle;
using inventory::kHeight;
using inventory::kLeft;
using inventory::kTitle;
using inventory::kTop;
using inventory::kWidth;
using inventory::WindowRow;

class WindowRows final : private inventory::RowView {
public:
    WindowRows() = default;
    WindowRows(const WindowRows&) = delete;
    WindowRows& operator=(const WindowRows&) = delete;

    // The list must show its small-image list before the first refresh.
    void attach(ui::ListView list) { list_ = list; }
    int count() const { return static_cast<int>(rows_.size()); }
    const WindowRow& operator[](int row) const { return rows_[static_cast<std::size_t>(row)]; }
    const std::vector<WindowRow>& all() const { return rows_; }

    // Brings the rows to the desktop's listed windows, keeping the selection on its windows.
    void refresh();
    // The list shows pictures of another size now (a new small-image list): lists every row
    // again with pictures from it, keeping the selection on its windows.
    void relistWithNewPictures();
    // The geometry pass: measures every row and writes the cells that changed.
    void measure(inventory::Desktop& desktop, inventory::WindowGeometry& current);

    void erase(int row);
    void setHandle(int row, inventory::WindowHandle handle);
    void setGeometry(int row, const inventory::WindowGeometry& geometry);
    void clearGeometry(int row);
    // The listed windows with the executables' paths the refresh keeps, for a layout load.
    inventory::ListedWindows& listedWindows() { return listed_; }

private:
    // RowView: the list view.
    void BeginEdits(int changeCount) override;
    void EndEdits() override;
    void InsertRow(int index, const WindowRow& row, int image) override;
    void EraseRow(int index) override;
    void SetCell(int index, Column column, std::u16string_view text) override;
    void SetImage(int index, int image) override;
    std::vector<int> SelectedRows() override;
    int FocusedRow() override;
    void SetSelected(int index, bool selected) override;
    void SetFocused(int index) override;

    ui::ListView list_;
    std::vector<WindowRow> rows_;
    bool redrawHeld_ = false;
    inventory::Win32WindowSource windows_;
    inventory::ListedWindows listed_{windows_};
    std::unique_ptr<inventory::Win32Icons> icons_;
    std::unique_ptr<inventory::ListRefresh> refresh_;
};

} // namespace app
