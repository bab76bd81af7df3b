#include "inventory/list_refresh.h"

#include "core/scope.h"
#include "core/text.h"
#include "inventory/window_filter.h"

#include <algorithm>
#include <array>
#include <exception>
#include <optional>
#include <unordered_set>

namespace inventory {

namespace {

void SetText(std::u16string& cell, RowView& view, int index, Column column, std::u16string text) {
    if (cell == text)
        return;
    cell = std::move(text);
    view.SetCell(index, column, cell);
}

void SetGeometryTexts(std::vector<WindowRow>& rows, RowView& view, int index, std::u16string left,
                      std::u16string top, std::u16string width, std::u16string height) {
    WindowRow& row = rows[static_cast<std::size_t>(index)];
    SetText(row.left, view, index, kLeft, std::move(left));
    SetText(row.top, view, index, kTop, std::move(top));
    SetText(row.width, view, index, kWidth, std::move(width));
    SetText(row.height, view, index, kHeight, std::move(height));
    row.carried = false;
}

} // namespace

std::u16string HandleText(WindowHandle handle) {
    return core::IntToText(handle);
}

void SetRowGeometry(std::vector<WindowRow>& rows, RowView& view, int index,
                    const WindowGeometry& geometry) {
    SetGeometryTexts(rows, view, index, core::IntToText(geometry.Left),
                     core::IntToText(geometry.Top), core::IntToText(geometry.Width),
                     core::IntToText(geometry.Height));
}

void ClearRowGeometry(std::vector<WindowRow>& rows, RowView& view, int index) {
    SetGeometryTexts(rows, view, index, u"", u"", u"", u"");
}

void MeasureRows(Desktop& desktop, WindowGeometry& current, std::vector<WindowRow>& rows,
                 RowView& view) {
    // Every row is measured first and written after, so that the writes can be made as one
    // batch; nothing runs in between, so the result is that of measuring and writing row by row.
    using Cells = std::array<std::u16string, 4>;
    std::vector<std::optional<Cells>> targets(rows.size());
    int changeCount = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const WindowRow& row = rows[i];
        try {
            if (!IsListedTitle(row.title))
                continue;
            if (PozisyonHesaplaV2(desktop, current, row.handle, row.title))
                targets[i] = Cells{core::IntToText(current.Left), core::IntToText(current.Top),
                                   core::IntToText(current.Width), core::IntToText(current.Height)};
            else if (row.carried)
                targets[i] = Cells{u"0", u"0", u"0", u"0"};
        } catch (const std::exception&) {
            targets[i] = Cells{};
        }
        if (targets[i])
            changeCount += ((*targets[i])[0] != row.left) + ((*targets[i])[1] != row.top) +
                           ((*targets[i])[2] != row.width) + ((*targets[i])[3] != row.height);
    }
    if (changeCount == 0) {
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (targets[i])
                rows[i].carried = false;
        return;
    }
    view.BeginEdits(changeCount);
    const core::ScopeExit endEdits([&] { view.EndEdits(); });
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!targets[i])
            continue;
        const int index = static_cast<int>(i);
        try {
            Cells& cells = *targets[i];
            SetGeometryTexts(rows, view, index, std::move(cells[0]), std::move(cells[1]),
                             std::move(cells[2]), std::move(cells[3]));
        } catch (const std::exception&) {
            ClearRowGeometry(rows, view, index);
        }
    }
}

std::vector<int> MatchRows(const std::vector<WindowHandle>& oldHandles,
                           const std::vector<WindowHandle>& newHandles) {
    std::unordered_map<WindowHandle, int> oldIndex;
    for (int i = 0; i < static_cast<int>(oldHandles.size()); ++i)
        oldIndex.emplace(oldHandles[static_cast<std::size_t>(i)], i);

    // Each new row's candidate: the old row of its handle, taken at most once.
    std::vector<int> candidate(newHandles.size(), -1);
    std::vector<bool> taken(oldHandles.size(), false);
    for (std::size_t i = 0; i < newHandles.size(); ++i) {
        const auto found = oldIndex.find(newHandles[i]);
        if (found == oldIndex.end() || taken[static_cast<std::size_t>(found->second)])
            continue;
        taken[static_cast<std::size_t>(found->second)] = true;
        candidate[i] = found->second;
    }

    // The longest run of candidates whose old indexes increase (patience sorting): those rows
    // stay where they are; every other candidate is erased and inserted at its new place.
    std::vector<std::size_t> tails;                                 // new index ending each run
    std::vector<std::size_t> previous(newHandles.size(), SIZE_MAX); // link to the run's last
    for (std::size_t i = 0; i < newHandles.size(); ++i) {
        if (candidate[i] < 0)
            continue;
        const auto at =
            std::lower_bound(tails.begin(), tails.end(), candidate[i],
                             [&](std::size_t tail, int value) { return candidate[tail] < value; });
        if (at != tails.begin())
            previous[i] = *(at - 1);
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    std::vector<int> kept(newHandles.size(), -1);
    for (std::size_t i = tails.empty() ? SIZE_MAX : tails.back(); i != SIZE_MAX; i = previous[i])
        kept[i] = candidate[i];
    return kept;
}

int ListRefresh::ImageOf(const std::u16string& path) {
    if (path.empty())
        return -1;
    const auto known = images_.find(path);
    if (known != images_.end())
        return known->second;
    ++iconLookups_;
    const int image = icons_.AddIcon(path);
    images_.emplace(path, image);
    return image;
}

void ListRefresh::releaseUnusedIcons(const std::vector<WindowRow>& rows) {
    std::unordered_set<std::u16string_view> used;
    for (const WindowRow& row : rows)
        used.insert(row.filename);
    for (auto it = images_.begin(); it != images_.end();) {
        if (used.count(it->first) != 0) {
            ++it;
            continue;
        }
        if (it->second >= 0)
            icons_.RemoveIcon(it->second);
        it = images_.erase(it);
    }
}

void ListRefresh::Refresh(std::vector<WindowRow>& rows, RowView& view) {
    // The user's selection, by window: the selected rows' handles, the first one's title and
    // the focused row's handle.
    std::unordered_set<WindowHandle> selectedWindows;
    const std::vector<int> selectedBefore = view.SelectedRows();
    for (int row : selectedBefore)
        if (static_cast<std::size_t>(row) < rows.size())
            selectedWindows.insert(rows[static_cast<std::size_t>(row)].handle);
    const std::u16string remembered =
        !selectedWindows.empty() ? rows[static_cast<std::size_t>(selectedBefore.front())].title
                                 : std::u16string();
    const int focusedBefore = view.FocusedRow();
    const WindowHandle focusedWindow =
        focusedBefore >= 0 && static_cast<std::size_t>(focusedBefore) < rows.size()
            ? rows[static_cast<std::size_t>(focusedBefore)].handle
            : 0;

    std::vector<ListedWindow> windows = windows_.List();

    std::vector<WindowHandle> oldHandles;
    oldHandles.reserve(rows.size());
    for (const WindowRow& row : rows)
        oldHandles.push_back(row.handle);
    std::vector<WindowHandle> newHandles;
    newHandles.reserve(windows.size());
    for (const ListedWindow& window : windows)
        newHandles.push_back(window.handle);
    const std::vector<int> kept = MatchRows(oldHandles, newHandles);

    std::vector<bool> stays(rows.size(), false);
    int changeCount = 0;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (kept[i] < 0) {
            ++changeCount;
            continue;
        }
        stays[static_cast<std::size_t>(kept[i])] = true;
        const WindowRow& row = rows[static_cast<std::size_t>(kept[i])];
        changeCount += (row.title != windows[i].title) + (row.filename != windows[i].exePath);
    }
    changeCount += static_cast<int>(std::count(stays.begin(), stays.end(), false));

    if (changeCount > 0)
        view.BeginEdits(changeCount);
    const core::ScopeExit endEdits([&] {
        if (changeCount > 0)
            view.EndEdits();
    });
    for (int i = static_cast<int>(rows.size()) - 1; i >= 0; --i) {
        if (stays[static_cast<std::size_t>(i)])
            continue;
        view.EraseRow(i);
        rows.erase(rows.begin() + i);
    }
    // What stays is now in the new order, so each new row is inserted right at its place.
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const int index = static_cast<int>(i);
        if (kept[i] < 0) {
            WindowRow row;
            row.title = std::move(windows[i].title);
            row.filename = std::move(windows[i].exePath);
            row.handle = windows[i].handle;
            view.InsertRow(index, row, ImageOf(row.filename));
            rows.insert(rows.begin() + index, std::move(row));
            continue;
        }
        WindowRow& row = rows[i];
        SetText(row.title, view, index, kTitle, std::move(windows[i].title));
        if (row.filename != windows[i].exePath) {
            row.filename = std::move(windows[i].exePath);
            view.SetCell(index, kFilename, row.filename);
            view.SetImage(index, ImageOf(row.filename));
        }
        row.carried = true;
    }
    releaseUnusedIcons(rows);

    const std::vector<int> target = selectionAfter(rows, selectedWindows, remembered);
    listed_ = std::unordered_set<WindowHandle>(newHandles.begin(), newHandles.end());
    // Only the states that differ from the target are written.
    const std::vector<int> selected = view.SelectedRows();
    for (int row : selected)
        if (!std::binary_search(target.begin(), target.end(), row))
            view.SetSelected(row, false);
    if (target.empty())
        return;
    for (int row : target)
        if (!std::binary_search(selected.begin(), selected.end(), row))
            view.SetSelected(row, true);
    // The focus stays on its window while that stays selected, else goes to the first one.
    int focus = target.front();
    for (int row : target)
        if (focusedWindow != 0 && rows[static_cast<std::size_t>(row)].handle == focusedWindow)
            focus = row;
    if (view.FocusedRow() != focus)
        view.SetFocused(focus);
}

std::vector<int> ListRefresh::selectionAfter(const std::vector<WindowRow>& rows,
                                             const std::unordered_set<WindowHandle>& selected,
                                             const std::u16string& title) const {
    // The windows the user selected stay selected, wherever their rows are now: a title names
    // no window for certain, and a new window with the same title must never take the place of
    // the one the user picked (the fields hold that one's numbers).
    std::vector<int> rowsOf;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (selected.count(rows[i].handle) != 0)
            rowsOf.push_back(static_cast<int>(i));
    if (!rowsOf.empty())
        return rowsOf;
    // All of them are gone. A window of the first one's title that was not listed before is
    // that program's window opened again; one that was listed is another window altogether.
    if (!selected.empty())
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].title == title && listed_.count(rows[i].handle) == 0)
                return {static_cast<int>(i)};
    if (rows.empty())
        return {};
    return {0};
}

} // namespace inventory
