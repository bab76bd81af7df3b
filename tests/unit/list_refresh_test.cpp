// The refresh that touches only what changed, against a rebuild from scratch, on the fake
// desktop: after every change of the desktop both lists must read the same, and the refresh
// must have fetched and written only what the change asks for.
#include "fake/fake_desktop.h"
#include "inventory/icon_size.h"
#include "inventory/list_refresh.h"
#include "inventory/window_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using fake::FakeDesktop;
using fake::FakeIcons;
using inventory::Column;
using inventory::ListRefresh;
using inventory::MatchRows;
using inventory::ProcessId;
using inventory::Rect;
using inventory::WindowHandle;
using inventory::WindowRow;

// A list control in memory that moves selection and focus with inserted and erased rows, as a
// list view does, and counts every write.
class FakeRowView final : public inventory::RowView {
public:
    // One row as the list shows it: the seven cells in the order InsertRow fills them, which
    // SetCell indexes by the Column value, and the image index, which is -1 when the row has none.
    struct Item {
        std::array<std::u16string, 7> cells;
        int image = -1;
    };
    // Selected and focused rows are kept as row indices, so every insert or erase must renumber
    // them; -1 in focused means no row has focus.
    std::vector<Item> items;
    std::set<int> selected;
    int focused = -1;

    // Each write method bumps one counter and reads bump none; the tests zero the whole struct
    // with counts = {} just before the call they measure.
    struct Counts {
        int batches = 0, inserts = 0, erases = 0, cells = 0, images = 0, selections = 0,
            focuses = 0;
        int total() const {
            return batches + inserts + erases + cells + images + selections + focuses;
        }
    } counts;

    // A batch opened with no change in it fails the test, so the refresh may call BeginEdits only
    // when it has something to write.
    void BeginEdits(int changeCount) override {
        EXPECT_GT(changeCount, 0);
        ++counts.batches;
    }
    void EndEdits() override {}
    // The index may equal the size, which appends. Selected and focused rows at or after the index
    // move down by one so they stay on the same rows.
    void InsertRow(int index, const WindowRow& row, int image) override {
        ++counts.inserts;
        ASSERT_LE(index, static_cast<int>(items.size()));
        items.insert(items.begin() + index,
                     Item{{row.title, row.filename, row.left, row.top, row.width, row.height,
                           inventory::HandleText(row.handle)},
                          image});
        shift(index, +1);
    }
    // The erased row's selection and focus are dropped, then later rows move up. Example: selected
    // {1, 3} with focus 3, erase 1, gives selected {2} with focus 2.
    void EraseRow(int index) override {
        ++counts.erases;
        ASSERT_LT(index, static_cast<int>(items.size()));
        items.erase(items.begin() + index);
        selected.erase(index);
        if (focused == index)
            focused = -1;
        shift(index + 1, -1);
    }
    // at() throws for an index the picture does not have. A write of unchanged text still counts,
    // so a refresh that rewrites cells needlessly fails the count checks.
    void SetCell(int index, Column column, std::u16string_view text) override {
        ++counts.cells;
        items.at(static_cast<std::size_t>(index)).cells[static_cast<std::size_t>(column)] = text;
    }
    void SetImage(int index, int image) override {
        ++counts.images;
        items.at(static_cast<std::size_t>(index)).image = image;
    }
    // The std::set gives the rows in ascending order.
    std::vector<int> SelectedRows() override { return {selected.begin(), selected.end()}; }
    int FocusedRow() override { return focused; }
    void SetSelected(int index, bool on) override {
        ++counts.selections;
        if (on)
            selected.insert(index);
        else
            selected.erase(index);
    }
    void SetFocused(int index) override {
        ++counts.focuses;
        focused = index;
    }

private:
    // A std::set key cannot be changed in place, so the indices go into a new set. Indices below
    // from keep their place, and a focus of -1 stays -1 since from is never negative here.
    void shift(int from, int by) {
        std::set<int> moved;
        for (int s : selected)
            moved.insert(s >= from ? s + by : s);
        selected = moved;
        if (focused >= from)
            focused += by;
    }
};

// The list as it was built before: emptied, filled in the enumeration order with every
// process looked up, the selected windows selected again, then measured. When none of them is
// listed, a window of the first one's title that the last rebuild did not list is selected,
// else the first row.
struct RebuiltList {
    // listed holds the handles the previous Rebuild showed; the title fallback below may pick only
    // windows outside it.
    std::vector<WindowRow> rows;
    FakeRowView view;
    std::set<WindowHandle> listed;

    // Reads the old selection as windows before the rows are cleared, then fills the rows with
    // each process looked up afresh and no geometry, then selects again. It picks the same windows
    // if any is still listed, else the first window with the remembered title that was not listed
    // before (only when something was selected), else row 0. Focus goes to the old focused window
    // if it stayed selected, else to the lowest selected row.
    void Rebuild(FakeDesktop& desktop) {
        std::set<WindowHandle> selectedWindows;
        for (int row : view.selected)
            selectedWindows.insert(rows[static_cast<std::size_t>(row)].handle);
        // The remembered title is the one of the lowest selected row.
        const std::u16string remembered =
            view.selected.empty() ? std::u16string() : rows[*view.selected.begin()].title;
        // 0 stands for no focused window here.
        const WindowHandle focusedWindow =
            view.focused >= 0 ? rows[static_cast<std::size_t>(view.focused)].handle : 0;
        rows.clear();
        // Assigning a fresh view also empties selection, focus and counts, so the inserts below
        // append with nothing to shift.
        view = FakeRowView();
        for (const inventory::EnumeratedWindow& w : desktop.EnumerateWindows()) {
            if (!inventory::IsListedTitle(w.title))
                continue;
            WindowRow row;
            row.title = w.title;
            // Every listed window asks the desktop for its path, with no cache, unlike the refresh
            // under test.
            row.filename = desktop.ProcessExePath(w.processId);
            row.handle = w.handle;
            // The rebuilt list carries no icons; ExpectSame checks icons on the refreshed list
            // only.
            view.InsertRow(static_cast<int>(rows.size()), row, -1);
            rows.push_back(row);
        }
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (selectedWindows.count(rows[i].handle) != 0)
                view.selected.insert(static_cast<int>(i));
        // The loop stops at the first match because its condition fails once a row is selected. A
        // window that bears the closed one's title but was already listed is skipped, so it never
        // takes the selection.
        for (std::size_t i = 0; i < rows.size() && view.selected.empty(); ++i)
            if (!selectedWindows.empty() && rows[i].title == remembered &&
                listed.count(rows[i].handle) == 0)
                view.selected.insert(static_cast<int>(i));
        if (view.selected.empty() && !rows.empty())
            view.selected.insert(0);
        view.focused = view.selected.empty() ? -1 : *view.selected.begin();
        for (int row : view.selected)
            if (rows[static_cast<std::size_t>(row)].handle == focusedWindow)
                view.focused = row;
        // Updated only after the selection is chosen, so the fallback above compares with the
        // rebuild before this one.
        listed.clear();
        for (const WindowRow& row : rows)
            listed.insert(row.handle);
    }
};

// The refreshed list and the rebuilt one side by side on one fake desktop. Members start in
// declaration order, so desktop and icons must stay above listed and refresh, which are built from
// them. current and rebuiltCurrent carry each list's geometry from one MeasureRows call to the
// next.
struct Lists {
    FakeDesktop desktop;
    FakeIcons icons;
    inventory::ListedWindows listed{desktop};
    ListRefresh refresh{listed, icons};
    std::vector<WindowRow> rows;
    FakeRowView view;
    RebuiltList rebuilt;
    inventory::WindowGeometry current;
    inventory::WindowGeometry rebuiltCurrent;

    // Neither call resets the refreshed view's counts.
    void Refresh() {
        refresh.Refresh(rows, view);
        rebuilt.Rebuild(desktop);
    }
    // Geometry cells are written here, not by Refresh, and each list is measured against its own
    // remembered geometry.
    void Measure() {
        inventory::MeasureRows(desktop, current, rows, view);
        inventory::MeasureRows(desktop, rebuiltCurrent, rebuilt.rows, rebuilt.view);
    }
    // The user selects exactly the rows with this title, in both lists.
    void Select(const std::u16string& title, int occurrence = 0) {
        // Both views take their indices from the refreshed rows, which holds only while the two
        // lists matched at the last check. occurrence counts matching rows from 0 in list order;
        // with fewer matches nothing is selected and focus is -1.
        for (auto* list : {&view, &rebuilt.view}) {
            list->selected.clear();
            list->focused = -1;
            int seen = 0;
            for (std::size_t i = 0; i < rows.size(); ++i)
                if (rows[i].title == title && seen++ == occurrence) {
                    list->selected = {static_cast<int>(i)};
                    list->focused = static_cast<int>(i);
                }
        }
    }
    // The user selects exactly the rows of these windows, in both lists; the first is focused.
    void SelectWindows(const std::vector<WindowHandle>& windows) {
        // Focus goes to the lowest selected row, or -1 when none of the windows is listed.
        for (auto* list : {&view, &rebuilt.view}) {
            list->selected.clear();
            for (std::size_t i = 0; i < rows.size(); ++i)
                if (std::find(windows.begin(), windows.end(), rows[i].handle) != windows.end())
                    list->selected.insert(static_cast<int>(i));
            list->focused = list->selected.empty() ? -1 : *list->selected.begin();
        }
    }
    // Handles come out in row order, since the selected set is ascending.
    std::vector<WindowHandle> SelectedWindows() const {
        std::vector<WindowHandle> windows;
        for (int row : view.selected)
            windows.push_back(rows[static_cast<std::size_t>(row)].handle);
        return windows;
    }
    // The user removes the rows with this title from both lists (Delete key).
    void Remove(const std::u16string& title) {
        // Walks from the end so erasing a row never shifts one not yet visited; EraseRow then
        // moves the selection as a list view would, with no refresh involved.
        const auto remove = [&](std::vector<WindowRow>& list, FakeRowView& picture) {
            for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i)
                if (list[static_cast<std::size_t>(i)].title == title) {
                    list.erase(list.begin() + i);
                    picture.EraseRow(i);
                }
        };
        remove(rows, view);
        remove(rebuilt.rows, rebuilt.view);
    }
};

// Both lists show the same rows, cells, icons, selection and focus, and each list's records
// match its picture.
void ExpectSame(Lists& lists, const std::string& step) {
    // The size checks are ASSERTs so the loop below never reads past either list.
    SCOPED_TRACE(step);
    ASSERT_EQ(lists.rows.size(), lists.rebuilt.rows.size());
    ASSERT_EQ(lists.view.items.size(), lists.rows.size());
    for (std::size_t i = 0; i < lists.rows.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& cells = lists.view.items[i].cells;
        EXPECT_EQ(cells, lists.rebuilt.view.items[i].cells);
        const WindowRow& row = lists.rows[i];
        // The picture must equal the record field by field in Column order, so a record changed
        // without its cell, or a cell written without its record, fails here.
        EXPECT_EQ(cells, (std::array<std::u16string, 7>{row.title, row.filename, row.left, row.top,
                                                        row.width, row.height,
                                                        inventory::HandleText(row.handle)}));
        EXPECT_EQ(row.handle, lists.rebuilt.rows[i].handle);
        // The icon shown is the one of the row's executable, and only files without one have none.
        const int image = lists.view.items[i].image;
        // A row without a path, or whose executable ships no icon, shows none; any other shows an
        // image that maps back to its own path.
        if (row.filename.empty() || lists.icons.noIcon.count(row.filename) != 0)
            EXPECT_EQ(image, -1);
        else
            EXPECT_EQ(lists.icons.PathOf(image), row.filename);
    }
    // Selection and focus are compared as row indices, which stand for the same windows only
    // because the rows matched above.
    EXPECT_EQ(lists.view.selected, lists.rebuilt.view.selected);
    EXPECT_EQ(lists.view.focused, lists.rebuilt.view.focused);
}

// Rect reads as left, top, right, bottom, as the move test shows, so this one is 400 wide and 300
// high.
constexpr Rect kRect{10, 20, 410, 320};

// edits counts inserts, erases, cell writes and image writes, but no selection or focus writes;
// the lookup fields are what the refresh's own counters may grow by during the step.
struct Step {
    const char* name;
    std::function<void(Lists&)> change;
    // What the refresh may do for it: list edits (inserts + erases + cell and image writes),
    // executable lookups and icon lookups.
    int edits;
    int pathLookups;
    int iconLookups;
    // What happens after the refresh, before its geometry pass.
    std::function<void(Lists&)> beforePass = nullptr;
};

TEST(ListRefresh, MatchesARebuildOverATableOfDesktopChanges) {
    Lists lists;
    FakeDesktop& d = lists.desktop;
    const ProcessId editor = d.StartProcess(u"C:\\apps\\editor.exe");
    const ProcessId viewer = d.StartProcess(u"C:\\apps\\viewer.exe");
    const ProcessId noIcon = d.StartProcess(u"C:\\apps\\plain.exe");
    // plain.exe is marked as shipping no icon, so its row must show none.
    lists.icons.noIcon.insert(u"C:\\apps\\plain.exe");
    std::map<std::string, WindowHandle> w;
    w["notes"] = d.AddOf(editor, u"notes.txt - Editor", kRect);
    w["todo"] = d.AddOf(editor, u"todo.txt - Editor", Rect{30, 40, 230, 240});
    w["photo"] = d.AddOf(viewer, u"photo.png", Rect{-32000, -32000, -31840, -31972});
    w["plain"] = d.AddOf(noIcon, u"  Plain  ", Rect{0, 0, 100, 100});
    d.AddOf(viewer, u" \t ", kRect); // never listed
    ProcessId reused = 0;

    // The first refresh makes four inserts and nothing else, since the picture only grows by
    // InsertRow. It does three path and three icon lookups, one per process although the editor
    // has two windows, and the icon lookup for plain.exe counts even though it finds none.
    const std::vector<Step> steps = {
        {"first refresh", [](Lists&) {}, 4, 3, 3},
        {"nothing changed", [](Lists&) {}, 0, 0, 0},
        {"a window opened in a known process",
         [&](Lists& l) { w["draft"] = l.desktop.AddOf(editor, u"draft.txt - Editor", kRect); }, 1,
         0, 0},
        {"a window of a new process opened",
         [&](Lists& l) {
             // A process the refresh has never seen costs one path lookup and one icon lookup on
             // top of the insert.
             w["calc"] =
                 l.desktop.AddOf(l.desktop.StartProcess(u"C:\\apps\\calc.exe"), u"Calc", kRect);
         },
         1, 1, 1},
        {"a window closed", [&](Lists& l) { l.desktop.Close(w["draft"]); }, 1, 0, 0},
        {"a window retitled",
         [&](Lists& l) { l.desktop.Get(w["notes"]).title = u"*notes.txt - Editor"; }, 1, 0, 0},
        {"a window raised from the bottom", [&](Lists& l) { l.desktop.Raise(w["notes"]); }, 2, 0,
         0},
        {"a window moved and resized",
         [&](Lists& l) {
             // Geometry is not written by the refresh: no edit is counted here, and MeasureRows
             // writes the cells.
             l.desktop.Get(w["todo"]).rect = Rect{35, 40, 335, 240};
         },
         0, 0, 0},
        {"the selected window closed while another, listed before, bears its title",
         [&](Lists& l) {
             // The change refreshes and measures on its own so that Select sees the new window and
             // the raise; the counted refresh then only has the close, one edit.
             w["todo2"] = l.desktop.AddOf(viewer, u"todo.txt - Editor", kRect);
             l.desktop.Raise(w["photo"]);
             l.Refresh();
             l.Measure();
             l.Select(u"todo.txt - Editor", 1);
             l.desktop.Close(w["todo"]);
         },
         1, 0, 0},
        {"the selected window closed and its title is gone",
         [&](Lists& l) {
             // No window bears the title Calc after this, so the rebuild falls back to row 0.
             l.Select(u"Calc");
             l.desktop.EndProcess(l.desktop.Get(w["calc"]).process);
         },
         1, 0, 0},
        {"two windows share the selected title: the selected one stays",
         [&](Lists& l) {
             w["todo3"] = l.desktop.AddOf(editor, u"todo.txt - Editor", kRect);
             l.desktop.Raise(w["notes"]);
             l.Refresh();
             l.Measure();
             l.Select(u"todo.txt - Editor", 1);
         },
         0, 0, 0},
        {"a process ended and its id was given to a new one",
         [&](Lists& l) {
             l.desktop.EndProcess(viewer);
             // The second argument hands the ended viewer's id to other.exe, so a path remembered
             // by id would name the wrong program.
             reused = l.desktop.StartProcess(u"C:\\apps\\other.exe", viewer);
             w["other"] = l.desktop.AddOf(reused, u"Other", kRect);
         },
         // photo.png and the second todo.txt go, Other comes: the new process is looked up.
         3, 1, 1},
        {"a window handle now belongs to another process",
         [&](Lists& l) {
             // The row's title, path and icon all change; the editor's path is already known, so
             // no lookup is expected.
             l.desktop.Get(w["plain"]).process = editor;
             l.desktop.Get(w["plain"]).title = u"Editor";
         },
         3, 0, 0},
        {"rows the user removed come back",
         [&](Lists& l) {
             // The rows are erased from both pictures outside the refresh. The counted refresh
             // must insert them back (two edits), and the selection on Other goes away with its
             // row.
             l.Select(u"Other");
             l.Remove(u"*notes.txt - Editor");
             l.Remove(u"Other");
         },
         2, 0, 0},
        {"a window closed between the refresh and its pass",
         [&](Lists& l) {
             l.desktop.Get(w["todo3"]).rect = Rect{1, 2, 3, 4};
         },
         0, 0, 0, [&](Lists& l) { l.desktop.Close(w["todo3"]); }},
        {"the last window closed",
         [&](Lists& l) {
             // The order is copied because each Close changes it during the loop.
             for (WindowHandle h : std::vector<WindowHandle>(l.desktop.order()))
                 l.desktop.Close(h);
         },
         4, 0, 0},
    };

    for (const Step& step : steps) {
        step.change(lists);
        // The lookup baselines are read after the change, so lookups made by a refresh inside the
        // change are not charged to the step.
        const int paths = lists.refresh.pathLookups();
        const int icons = lists.refresh.iconLookups();
        // Zeroed after the change, so the change's own writes and refreshes and the last geometry
        // pass are not counted.
        lists.view.counts = {};
        lists.refresh.Refresh(lists.rows, lists.view);
        lists.rebuilt.Rebuild(d);
        const FakeRowView::Counts counts = lists.view.counts;
        EXPECT_EQ(counts.inserts + counts.erases + counts.cells + counts.images, step.edits)
            << step.name;
        // Every edit of a refresh falls in one batch, and a refresh with nothing to do opens none.
        EXPECT_EQ(counts.batches, step.edits > 0 ? 1 : 0) << step.name;
        EXPECT_EQ(lists.refresh.pathLookups() - paths, step.pathLookups) << step.name;
        EXPECT_EQ(lists.refresh.iconLookups() - icons, step.iconLookups) << step.name;
        if (step.beforePass)
            step.beforePass(lists);
        lists.Measure();
        ExpectSame(lists, step.name);
    }
    // Icons of executables no row shows any more were given back.
    EXPECT_EQ(lists.icons.liveCount(), 0);
}

// The selection names windows, not titles: "Apply" must never move a window the user did not
// pick, however the desktop changed since the pick.
TEST(ListRefresh, KeepsTheSelectionOnThePickedWindowsAsARebuildDoes) {
    Lists lists;
    FakeDesktop& d = lists.desktop;
    const ProcessId editor = d.StartProcess(u"C:\\apps\\editor.exe");
    const WindowHandle picked = d.AddOf(editor, u"Untitled - Editor", kRect);
    const WindowHandle other = d.AddOf(editor, u"Other", kRect);
    const WindowHandle top = d.AddOf(editor, u"Top", kRect);
    WindowHandle twin = 0;
    WindowHandle reopened = 0;
    lists.Refresh();
    lists.Measure();

    // selected is a function because it names handles, such as twin, that exist only once an
    // earlier case has run.
    struct Case {
        const char* name;
        std::function<void()> change;
        std::function<std::vector<WindowHandle>()> selected; // after the refresh
    };
    // The cases run in order on one desktop and build on each other.
    const std::vector<Case> cases = {
        {"a second window of the selected title opens above it",
         [&] {
             lists.SelectWindows({picked});
             // The twin has the picked window's title, so a choice by title could land on it; the
             // selection must stay on picked.
             twin = d.AddOf(editor, u"Untitled - Editor", kRect);
         },
         [&] { return std::vector<WindowHandle>{picked}; }},
        {"of two selected windows one closes, the other stays selected",
         [&] {
             lists.SelectWindows({picked, other});
             d.Close(other);
         },
         [&] { return std::vector<WindowHandle>{picked}; }},
        {"the selected window closes and a listed one bears its title: the first row",
         [&] {
             // twin still bears the closed window's title but was listed before, so it is skipped,
             // and the first row, top after the raise, gets the selection.
             d.Raise(top);
             lists.SelectWindows({picked});
             d.Close(picked);
         },
         [&] { return std::vector<WindowHandle>{top}; }},
        {"the selected window closes as its program opens it again: the new one",
         [&] {
             lists.SelectWindows({twin});
             d.Close(twin);
             // The reopened window bears the title and was not listed before, so it takes the
             // selection; raising top first shows the choice is not simply row 0.
             reopened = d.AddOf(editor, u"Untitled - Editor", kRect);
             d.Raise(top);
         },
         [&] { return std::vector<WindowHandle>{reopened}; }},
        {"the selected title is gone: the first row",
         [&] {
             lists.SelectWindows({reopened});
             // No window bears the title any more.
             d.Close(reopened);
         },
         [&] { return std::vector<WindowHandle>{top}; }},
        {"nothing selected: the first row", [&] { lists.SelectWindows({}); },
         [&] { return std::vector<WindowHandle>{top}; }},
    };
    for (const Case& c : cases) {
        c.change();
        lists.Refresh();
        lists.Measure();
        ExpectSame(lists, c.name);
        // Beyond matching the rebuild, the selection is also checked as windows.
        EXPECT_EQ(lists.SelectedWindows(), c.selected()) << c.name;
    }
}

TEST(ListRefresh, ARefreshWithNoChangeWritesNothingNotEvenTheSelection) {
    Lists lists;
    const ProcessId p = lists.desktop.StartProcess(u"C:\\a.exe");
    // Titles run from Window 0 to Window 4, built by adding i to the character code of the digit
    // 0, which holds for i below 10.
    for (int i = 0; i < 5; ++i)
        lists.desktop.AddOf(p, u"Window " + std::u16string(1, static_cast<char16_t>(u'0' + i)),
                            kRect);
    lists.Refresh();
    lists.Measure();
    lists.Select(u"Window 2");
    lists.view.counts = {};
    // The desktop's own query counter shows the refresh answers every path from what it holds.
    const int queries = lists.desktop.exePathQueries();
    lists.refresh.Refresh(lists.rows, lists.view);
    inventory::MeasureRows(lists.desktop, lists.current, lists.rows, lists.view);
    // Neither the refresh nor the pass writes a cell, an image, the selection or the focus.
    EXPECT_EQ(lists.view.counts.total(), 0);
    EXPECT_EQ(lists.desktop.exePathQueries(), queries);
    EXPECT_EQ(lists.view.selected, std::set<int>{2});
    EXPECT_EQ(lists.view.focused, 2);
}

TEST(ListRefresh, AMoveWritesOnlyTheCellsThatChanged) {
    Lists lists;
    const WindowHandle h =
        lists.desktop.AddOf(lists.desktop.StartProcess(u"C:\\a.exe"), u"A", kRect);
    lists.Refresh();
    lists.Measure();
    // Against kRect the left goes from 10 to 15 and the bottom from 320 to 330. Top stays 20 and
    // width stays 400, while height goes from 300 to 310, so the pass writes exactly two cells.
    lists.desktop.Get(h).rect = Rect{15, 20, 415, 330}; // left and height change
    lists.view.counts = {};
    lists.refresh.Refresh(lists.rows, lists.view);
    // The refresh itself touches no cell for a move.
    EXPECT_EQ(lists.view.counts.total(), 0);
    inventory::MeasureRows(lists.desktop, lists.current, lists.rows, lists.view);
    EXPECT_EQ(lists.view.counts.cells, 2);
    EXPECT_EQ(lists.rows[0].left, u"15");
    EXPECT_EQ(lists.rows[0].height, u"310");
}

TEST(ListRefresh, AProcessThatCannotBeAskedIsLookedUpAtEveryRefresh) {
    Lists lists;
    const ProcessId p = lists.desktop.StartProcess(u"C:\\elevated.exe");
    // Though the process cannot be asked, its rows still show its path, as the loop checks.
    lists.desktop.GetProcess(p).queryable = false;
    lists.desktop.AddOf(p, u"Admin", kRect);
    lists.desktop.AddOf(p, u"Admin 2", kRect);
    for (int refresh = 1; refresh <= 3; ++refresh) {
        lists.Refresh();
        // Once per refresh for both windows: its id may name another process next time.
        EXPECT_EQ(lists.refresh.pathLookups(), refresh);
        EXPECT_EQ(lists.rows.at(0).filename, u"C:\\elevated.exe");
    }
    // Three path lookups but one icon lookup: the icon for that path is fetched only once.
    EXPECT_EQ(lists.refresh.iconLookups(), 1);
}

// MatchRows gives one entry for each handle now listed: the index of the old row it keeps, or -1
// for a new row. Only the longest run in the same order is kept. In the sunk case, 2, 3 and 4 keep
// old rows 1 to 3 and 1 counts as new. An old row is kept at most once, so of a handle listed
// twice only the first match counts.
TEST(MatchRows, KeepsTheLongestRunInOrder) {
    struct Case {
        const char* name;
        std::vector<WindowHandle> before, after;
        std::vector<int> kept;
    };
    const std::vector<Case> cases = {
        {"both empty", {}, {}, {}},
        {"all new", {}, {1, 2}, {-1, -1}},
        {"all gone", {1, 2}, {}, {}},
        {"same", {1, 2, 3}, {1, 2, 3}, {0, 1, 2}},
        {"one raised to the top", {1, 2, 3, 4}, {4, 1, 2, 3}, {-1, 0, 1, 2}},
        {"one sunk to the bottom", {1, 2, 3, 4}, {2, 3, 4, 1}, {1, 2, 3, -1}},
        {"reversed", {1, 2, 3}, {3, 2, 1}, {-1, -1, 0}},
        {"inserted and removed", {1, 2, 3}, {1, 5, 3}, {0, -1, 2}},
        {"a handle listed twice before", {7, 7, 8}, {7, 8}, {0, 2}},
        {"a handle listed twice now", {7, 8}, {7, 7, 8}, {0, -1, 1}},
        {"extreme handles", {INT32_MIN, 0, INT32_MAX}, {INT32_MAX, INT32_MIN}, {-1, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchRows(c.before, c.after), c.kept) << c.name;
}

// A list's icon size between the sizes programs ship is drawn from the next larger one.
TEST(IconSourceSize, TakesTheSmallestShippedSizeThatIsNotSmaller) {
    // The shipped sizes here are 16, 32, 48 and 256. A wanted size takes the next one up, so 33
    // gives 48 and 64 gives 256, and a size above 256 is taken as it is.
    const struct {
        int wanted, source;
    } cases[] = {
        {1, 16},  {16, 16}, {20, 32},  {24, 32},   {32, 32},   {33, 48},
        {40, 48}, {48, 48}, {64, 256}, {256, 256}, {300, 300},
    };
    for (const auto& c : cases)
        EXPECT_EQ(inventory::IconSourceSize(c.wanted), c.source) << c.wanted;
}

} // namespace
