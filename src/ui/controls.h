// Thin wrappers of the common controls. They borrow the HWND; the parent window owns it.
#pragma once

#include "win32/handle.h"

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

namespace ui {

// Creates a child control of a system class.
HWND CreateControl(const wchar_t* className, const wchar_t* text, DWORD style, DWORD exStyle,
                   HWND parent, int id);

std::wstring GetText(HWND hwnd);
void SetText(HWND hwnd, const std::wstring& text);

class ListView {
public:
    ListView() = default;
    explicit ListView(HWND hwnd) : hwnd_(hwnd) {}
    HWND hwnd() const { return hwnd_; }

    void insertColumn(int index, const wchar_t* caption, int width, int format);
    int columnWidth(int index) const { return ListView_GetColumnWidth(hwnd_, index); }
    void setColumnWidth(int index, int width) { ListView_SetColumnWidth(hwnd_, index, width); }

    int itemCount() const { return ListView_GetItemCount(hwnd_); }
    // Appends a row; returns its index.
    int appendItem(const std::wstring& caption, int image);
    std::wstring itemText(int item, int subItem = 0) const;
    void setItemText(int item, int subItem, const std::wstring& text);
    void deleteItem(int item) { ListView_DeleteItem(hwnd_, item); }
    void deleteAllItems() { ListView_DeleteAllItems(hwnd_); }

    // The lowest-numbered selected row, or -1.
    int firstSelected() const { return ListView_GetNextItem(hwnd_, -1, LVNI_SELECTED); }
    std::vector<int> selectedItems() const;
    int selectedCount() const { return static_cast<int>(ListView_GetSelectedCount(hwnd_)); }
    bool isSelected(int item) const {
        return ListView_GetItemState(hwnd_, item, LVIS_SELECTED) != 0;
    }
    void setSelected(int item, bool selected);
    void selectAndFocus(int item);
    void clearSelection() { ListView_SetItemState(hwnd_, -1, 0, LVIS_SELECTED); }

    void setImageList(HIMAGELIST images) { ListView_SetImageList(hwnd_, images, LVSIL_SMALL); }
    void setRedraw(bool on) { ::SendMessageW(hwnd_, WM_SETREDRAW, on ? TRUE : FALSE, 0); }

private:
    HWND hwnd_ = nullptr;
};

// An edit field with up-down arrows that holds one 32-bit integer, unbounded. Text that is not
// an integer reads as 0.
class SpinEdit {
public:
    void create(HWND parent, int editId, int upDownId);
    HWND edit() const { return edit_; }
    HWND upDown() const { return upDown_; }
    int value() const;
    void setValue(int value);
    // Places the edit with the arrows inside its right end.
    void move(int x, int y, int width, int height);

private:
    HWND edit_ = nullptr;
    HWND upDown_ = nullptr;
};

// Steps the field of a SpinEdit whose arrows sent UDN_DELTAPOS; false for any other
// notification. The window that receives WM_NOTIFY answers nonzero when this returns true, so
// that the arrows keep no value of their own.
bool HandleSpinDelta(const NMHDR& header);

// A timer of a window that runs its own tick: WM_TIMER with its id reaches the owner, and the
// window procedure of a ui::Window hands it to the timer (Dispatch), so no window routes its
// timers by hand.
class Timer {
public:
    Timer(UINT_PTR id, UINT intervalMs, std::function<void()> onTick = {})
        : id_(id), intervalMs_(intervalMs), onTick_(std::move(onTick)) {}
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void attach(HWND owner);
    UINT_PTR id() const { return id_; }
    UINT intervalMs() const { return intervalMs_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Runs from now on every `intervalMs`.
    void start(UINT intervalMs);

    // Runs the tick of the timer `id` of `owner`; false when no timer attached there has it.
    static bool Dispatch(HWND owner, UINT_PTR id);

private:
    HWND owner_ = nullptr;
    UINT_PTR id_;
    UINT intervalMs_;
    bool enabled_ = false;
    std::function<void()> onTick_;
};

// Lets Tab and Shift+Tab move the focus out of a multi-line edit field, which would otherwise
// keep every key for itself and trap the keyboard in it.
void LetTabLeave(HWND edit);

// A 32-bit image list of icons of one size.
win32::UniqueImageList CreateIconImageList(int size, int initial);

// A 32-bit top-down DIB section of width x height; `bits` receives its pixels (4 bytes each,
// rows top to bottom). Empty on failure.
win32::UniqueBitmap CreateDib32(int width, int height, void** bits);

// A 32-bit premultiplied bitmap of an icon, for menu items.
win32::UniqueBitmap BitmapFromIcon(HICON icon, int size);

// Loads an icon resource at a given size.
win32::UniqueIcon LoadIconAtSize(int resourceId, int size);

// Gives a button (or, with `message` STM_SETICON, an icon static) a new picture and then frees
// the old one, which `held` kept alive while the control showed it; `held` owns the new one. A
// picture that failed to load leaves the old one in place.
void SetButtonIcon(HWND control, win32::UniqueIcon& held, win32::UniqueIcon icon,
                   UINT message = BM_SETIMAGE);

} // namespace ui
