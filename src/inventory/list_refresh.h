// Bringing the window list to the desktop's current state with as few changes as possible.
//
// A refresh has the result of rebuilding the list from scratch: the listed windows in the
// enumeration order, each row's title, executable and handle, and the geometry cells filled by
// the pass that follows. The selection stays with the windows, not with the titles: the rows of
// the selected windows stay selected, and the focus stays on its window while that stays
// selected (else the first selected row takes it). When none of the selected windows is listed
// any more, the first window with the first selected row's title that the last refresh did not
// list (the same program's window, opened again) is selected; failing that, and when nothing was
// selected, the first row is. It gets there by touching only what differs: rows of windows that are
// gone are erased, rows of new windows are inserted at their place, a row that stays has only its
// changed cells written, and a refresh with no change writes nothing and keeps the selection,
// the focus and the scroll position. Between a refresh and its geometry pass, a row that stayed
// shows the geometry it showed before; a rebuild would show "0" there until the pass.
//
// What is still true from the last refresh is not fetched again: the executable path of each
// process while one of its windows is listed (ListedWindows, which a layout load shares), and
// the icon of each executable while a row shows it.
#pragma once

#include "inventory/desktop.h"
#include "inventory/geometry.h"
#include "inventory/listed_windows.h"
#include "inventory/window_source.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace inventory {

// Columns of the window list; sub-item n is column n. The Handle column is hidden.
enum Column : int { kTitle = 0, kFilename, kLeft, kTop, kWidth, kHeight, kHandle };

struct WindowRow {
    std::u16string title;
    std::u16string filename; // the executable's path, or its bare name
    WindowHandle handle = 0;
    // The geometry cells as shown: "0" until measured, empty when measuring failed.
    std::u16string left = u"0", top = u"0", width = u"0", height = u"0";
    // The geometry cells still show a measurement from before the last refresh. A rebuild
    // would have put "0" there, so the pass writes "0" when it cannot measure such a row.
    bool carried = false;
};

// The list control as the refresh and the geometry pass see it. Indexes are row positions.
class RowView {
public:
    virtual ~RowView() = default;

    // Around a batch of `changeCount` edits; never called when nothing changes.
    virtual void BeginEdits(int changeCount) = 0;
    virtual void EndEdits() = 0;
    virtual void InsertRow(int index, const WindowRow& row, int image) = 0;
    virtual void EraseRow(int index) = 0;
    virtual void SetCell(int index, Column column, std::u16string_view text) = 0;
    virtual void SetImage(int index, int image) = 0;

    // The selected rows in ascending order, and the focused row (-1 when none).
    virtual std::vector<int> SelectedRows() = 0;
    virtual int FocusedRow() = 0;
    virtual void SetSelected(int index, bool selected) = 0;
    virtual void SetFocused(int index) = 0;
};

// A handle in decimal, as the Handle cell shows it.
std::u16string HandleText(WindowHandle handle);

// Writes the four geometry cells of the row that differ from `geometry`.
void SetRowGeometry(std::vector<WindowRow>& rows, RowView& view, int index,
                    const WindowGeometry& geometry);
// Empties the four geometry cells: reading or writing the row failed.
void ClearRowGeometry(std::vector<WindowRow>& rows, RowView& view, int index);

// The geometry pass after a refresh: measures each row with a listed title (PozisyonHesaplaV2
// through `current`) and writes the cells that changed. A row whose window is not found keeps
// its cells, unless they were carried over from before the refresh: then it shows "0", as after
// a rebuild.
void MeasureRows(Desktop& desktop, WindowGeometry& current, std::vector<WindowRow>& rows,
                 RowView& view);

// Which new rows keep an old row: for each new handle, the index of the old row with that
// handle that stays, or -1 for a row to insert. The kept rows are the most that can stay in
// the same relative order (a longest increasing run), so a window that moved in the order costs
// one erase and one insert. An old handle that appears twice keeps its first row only.
std::vector<int> MatchRows(const std::vector<WindowHandle>& oldHandles,
                           const std::vector<WindowHandle>& newHandles);

class ListRefresh {
public:
    ListRefresh(ListedWindows& windows, IconSource& icons) : windows_(windows), icons_(icons) {}
    ListRefresh(const ListRefresh&) = delete;
    ListRefresh& operator=(const ListRefresh&) = delete;

    // Brings `rows` and `view` to the desktop's windows as a rebuild would, touching only what
    // changed, and keeps the selection on the windows the user selected (see the file's
    // comment). The geometry pass is the caller's to schedule.
    void Refresh(std::vector<WindowRow>& rows, RowView& view);

    // The icon image of a row with this executable; -1 when none.
    int ImageOf(const std::u16string& path);

    // How often the sources were asked, over the object's life: what a refresh fetched anew.
    int pathLookups() const { return windows_.pathLookups(); }
    int iconLookups() const { return iconLookups_; }

private:
    void releaseUnusedIcons(const std::vector<WindowRow>& rows);
    // The rows to select after a refresh, ascending (see Refresh).
    std::vector<int> selectionAfter(const std::vector<WindowRow>& rows,
                                    const std::unordered_set<WindowHandle>& selected,
                                    const std::u16string& title) const;

    ListedWindows& windows_;
    IconSource& icons_;
    std::unordered_map<std::u16string, int> images_;
    std::unordered_set<WindowHandle> listed_; // the windows the last refresh listed
    int iconLookups_ = 0;
};

} // namespace inventory
