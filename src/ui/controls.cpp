/*
 * Thin helpers over Win32 controls, all on windows that other code owns. CreateControl makes child
 * controls and throws when creation fails. ListView and SpinEdit wrap control messages, and
 * HandleSpinDelta steps a spin field's text itself when its arrows are pressed. Timers register in
 * a per-thread list so that Dispatch can route WM_TIMER to their ticks. The remaining helpers load
 * icons, build 32-bit bitmaps and let Tab leave an edit field.
 */
#include "ui/controls.h"

#include "core/text.h"
#include "win32/error.h"
#include "win32/handle.h"
#include "win32/text.h"

#include <algorithm>
#include <climits>

namespace ui {

HWND CreateControl(const wchar_t* className, const wchar_t* text, DWORD style, DWORD exStyle,
                   HWND parent, int id) {
    // The control starts as 10 x 10 at the origin, and callers move it into place afterwards.
    // WS_CHILD and WS_VISIBLE are always added, and the id travels in the HMENU slot, as it does
    // for child windows.
    HWND hwnd = ::CreateWindowExW(exStyle, className, text, style | WS_CHILD | WS_VISIBLE, 0, 0, 10,
                                  10, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                  ::GetModuleHandleW(nullptr), nullptr);
    if (hwnd == nullptr)
        win32::ThrowLastError(std::wstring(L"CreateWindowEx ") + className);
    return hwnd;
}

std::wstring GetText(HWND hwnd) {
    return win32::WindowText(hwnd);
}

void SetText(HWND hwnd, const std::wstring& text) {
    ::SetWindowTextW(hwnd, text.c_str());
}

void ListView::insertColumn(int index, const wchar_t* caption, int width, int format) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    column.fmt = format;
    column.cx = width;
    column.pszText = const_cast<wchar_t*>(caption);
    column.iSubItem = index;
    ListView_InsertColumn(hwnd_, index, &column);
}

int ListView::appendItem(const std::wstring& caption, int image) {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    // Using the current count as the index appends the row. The return is the index the control
    // actually used, or -1 on failure.
    item.iItem = itemCount();
    item.pszText = const_cast<wchar_t*>(caption.c_str());
    item.iImage = image;
    return static_cast<int>(
        ::SendMessageW(hwnd_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

std::wstring ListView::itemText(int item, int subItem) const {
    // LVM_GETITEMTEXT gives no length, so grow until the text fits with room to spare.
    std::wstring buffer(256, L'\0');
    for (;;) {
        LVITEMW lvItem{};
        lvItem.iSubItem = subItem;
        lvItem.pszText = buffer.data();
        lvItem.cchTextMax = static_cast<int>(buffer.size());
        const auto length = static_cast<std::size_t>(::SendMessageW(
            hwnd_, LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&lvItem)));
        // The return counts the characters copied, without the terminator, so a result that fills
        // the buffer may be cut off. With 256, a length of 254 is kept, while 255 doubles the
        // buffer to 512 and asks again.
        if (length + 1 < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

void ListView::setItemText(int item, int subItem, const std::wstring& text) {
    LVITEMW lvItem{};
    lvItem.iSubItem = subItem;
    lvItem.pszText = const_cast<wchar_t*>(text.c_str());
    ::SendMessageW(hwnd_, LVM_SETITEMTEXTW, static_cast<WPARAM>(item),
                   reinterpret_cast<LPARAM>(&lvItem));
}

std::vector<int> ListView::selectedItems() const {
    std::vector<int> items;
    // The search starts at -1 and continues after each hit, so the rows come in ascending order.
    for (int i = ListView_GetNextItem(hwnd_, -1, LVNI_SELECTED); i != -1;
         i = ListView_GetNextItem(hwnd_, i, LVNI_SELECTED))
        items.push_back(i);
    return items;
}

void ListView::setSelected(int item, bool selected) {
    // Only the selection bit is in the mask, so focus and other states stay as they are.
    ListView_SetItemState(hwnd_, item, selected ? LVIS_SELECTED : 0, LVIS_SELECTED);
}

void ListView::selectAndFocus(int item) {
    ListView_SetItemState(hwnd_, item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void SpinEdit::create(HWND parent, int editId, int upDownId) {
    edit_ = CreateControl(WC_EDITW, L"0", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, parent,
                          editId);
    // No UDS_SETBUDDYINT: the arrows would rewrite the text with thousands separators and clamp
    // it; we step the value ourselves through UDN_DELTAPOS.
    upDown_ =
        CreateControl(UPDOWN_CLASSW, L"", UDS_ALIGNRIGHT | UDS_ARROWKEYS, 0, parent, upDownId);
    ::SendMessageW(upDown_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit_), 0);
    ::SendMessageW(upDown_, UDM_SETRANGE32, static_cast<WPARAM>(INT_MIN), INT_MAX);
}

int SpinEdit::value() const {
    return core::ParseInt32OrZero(win32::U16(GetText(edit_)));
}

void SpinEdit::setValue(int value) {
    SetText(edit_, std::to_wstring(value));
}

bool HandleSpinDelta(const NMHDR& header) {
    if (header.code != UDN_DELTAPOS)
        return false;
    // Arrows with no buddy are left to the default handling.
    HWND edit = reinterpret_cast<HWND>(::SendMessageW(header.hwndFrom, UDM_GETBUDDY, 0, 0));
    if (edit == nullptr)
        return false;
    const auto& change = reinterpret_cast<const NMUPDOWN&>(header);
    // Setting the text puts the caret at the start; it stays as far from the end as it was, so
    // that typing goes on where it did (at the end, as a rule) whatever the number's length.
    DWORD start = 0;
    DWORD end = 0;
    ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&end));
    const std::wstring before = GetText(edit);
    // Counts the caret's distance from the end of the text. Example: "99" with the caret at 2
    // gives fromEnd 0; stepping by +1 gives "100", and the caret goes to 3.
    const std::size_t fromEnd = before.size() - std::min<std::size_t>(end, before.size());
    const std::wstring after = win32::W(core::StepInteger(win32::U16(before), change.iDelta));
    SetText(edit, after);
    // The distance is clamped when the new text is shorter than that distance.
    const auto caret = static_cast<WPARAM>(after.size() - std::min(fromEnd, after.size()));
    ::SendMessageW(edit, EM_SETSEL, caret, static_cast<LPARAM>(caret));
    return true;
}

void SpinEdit::move(int x, int y, int width, int height) {
    ::MoveWindow(edit_, x, y, width, height, TRUE);
    ::SendMessageW(upDown_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit_), 0);
}

namespace {

// The attached timers of this thread's windows.
std::vector<Timer*>& AttachedTimers() {
    // Holds raw pointers, which each Timer removes itself in its destructor or in attach(nullptr).
    thread_local std::vector<Timer*> timers;
    return timers;
}

} // namespace

Timer::~Timer() {
    if (owner_ == nullptr)
        return;
    // KillTimer is called only when SetTimer may have been.
    if (enabled_)
        ::KillTimer(owner_, id_);
    std::erase(AttachedTimers(), this);
}

void Timer::attach(HWND owner) {
    // A timer is added to the list only on its first owner, so moving it to another window keeps a
    // single entry.
    if (owner_ == nullptr && owner != nullptr)
        AttachedTimers().push_back(this);
    else if (owner == nullptr)
        std::erase(AttachedTimers(), this);
    owner_ = owner;
}

bool Timer::Dispatch(HWND owner, UINT_PTR id) {
    // The list is searched in order, and the first timer matching both owner and id handles the
    // message.
    for (Timer* timer : AttachedTimers())
        if (timer->owner_ == owner && timer->id_ == id) {
            // A copy: the tick may end the timer, or the window with it.
            const std::function<void()> tick = timer->onTick_;
            // A timer with no tick still counts as handled.
            if (tick)
                tick();
            return true;
        }
    return false;
}

void Timer::start(UINT intervalMs) {
    intervalMs_ = intervalMs;
    // Before attach, only the interval and the flag are recorded.
    setEnabled(true);
}

void Timer::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (owner_ == nullptr)
        return;
    if (enabled)
        ::SetTimer(owner_, id_, intervalMs_, nullptr);
    else
        ::KillTimer(owner_, id_);
}

win32::UniqueImageList CreateIconImageList(int size, int initial) {
    // The list starts with room for `initial` images and grows by 16 at a time.
    return win32::UniqueImageList(
        ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, initial, 16));
}

void SetButtonIcon(HWND control, win32::UniqueIcon& held, win32::UniqueIcon icon, UINT message) {
    // A null icon leaves the control and `held` unchanged.
    if (!icon)
        return;
    // STM_SETICON takes the icon in wParam, while BM_SETIMAGE takes the image type in wParam and
    // the handle in lParam.
    if (message == STM_SETICON)
        ::SendMessageW(control, STM_SETICON, reinterpret_cast<WPARAM>(icon.get()), 0);
    else
        ::SendMessageW(control, message, IMAGE_ICON, reinterpret_cast<LPARAM>(icon.get()));
    // The old icon is freed only after the control shows the new one.
    held = std::move(icon);
}

win32::UniqueIcon LoadIconAtSize(int resourceId, int size) {
    return win32::UniqueIcon(
        static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId),
                                        IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
}

namespace {

LRESULT CALLBACK TabLeavesProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                               DWORD_PTR) noexcept {
    if (message == WM_GETDLGCODE) {
        // Starts from the control's own answer and clears only the flags that claim the key, and
        // only for a Tab key-down.
        LRESULT code = ::DefSubclassProc(hwnd, message, wParam, lParam);
        const auto* key = reinterpret_cast<const MSG*>(lParam);
        if (key != nullptr && key->message == WM_KEYDOWN && key->wParam == VK_TAB)
            code &= ~(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTMESSAGE);
        return code;
    }
    if (message == WM_NCDESTROY)
        ::RemoveWindowSubclass(hwnd, &TabLeavesProc, 0);
    return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

} // namespace

void LetTabLeave(HWND edit) {
    // Id 0 with the same procedure names one subclass, so calling this twice does not stack it.
    if (edit != nullptr)
        ::SetWindowSubclass(edit, &TabLeavesProc, 0, 0);
}

win32::UniqueBitmap CreateDib32(int width, int height, void** bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, with row 0 first in memory.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    *bits = nullptr;
    win32::UniqueBitmap bitmap(
        ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0));
    // A bitmap without a pixel pointer counts as a failure.
    if (bitmap && *bits == nullptr)
        bitmap.reset();
    return bitmap;
}

win32::UniqueBitmap BitmapFromIcon(HICON icon, int size) {
    void* bits = nullptr;
    win32::UniqueBitmap bitmap = CreateDib32(size, size, &bits);
    if (!bitmap)
        return bitmap;
    win32::WindowDc screen(nullptr);
    // A memory DC compatible with the screen gives the icon somewhere to be drawn.
    win32::UniqueDc dc(::CreateCompatibleDC(screen.get()));
    {
        // The guard restores the DC's earlier selection before the bitmap is returned, since a
        // bitmap still selected into a DC cannot be used elsewhere.
        win32::SelectGuard select(dc.get(), bitmap.get());
        ::DrawIconEx(dc.get(), 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    }
    return bitmap;
}

} // namespace ui
