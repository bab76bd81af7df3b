#include "ui/dialog.h"

#include "ui/dpi.h"
#include "ui/message_loop.h"
#include "ui/resource.h"

#include <commctrl.h>

namespace ui {

Dialog::~Dialog() {
    // The window goes while this object is still whole: its last messages may reach us.
    freeOnDestroy_ = false;
    destroyWindow();
}

void Dialog::close() {
    if (hwnd() == nullptr)
        return;
    // Enabled before this window goes, so that the activation returns to the owner and not to
    // another program.
    if (modalOwner_ != nullptr && ::IsWindow(modalOwner_))
        ::EnableWindow(modalOwner_, TRUE);
    ::DestroyWindow(hwnd());
}

void Dialog::createFrame(const Frame& frame) {
    registerClass(frame.className, nullptr, nullptr, frame.background);
    fontPixels96_ = frame.fontPixels96;
    // The DPI of the monitor it will show on: where it is wanted, else the owner's.
    const RECT area = frame.at ? WorkAreaAt(*frame.at) : WorkAreaOf(frame.owner);
    dpi_ = frame.owner != nullptr ? dpiOf(frame.owner) : dpiOf(nullptr);
    const SIZE size = FrameSizeForClient(frame.clientWidth96, frame.clientHeight96, dpi_,
                                         frame.style, frame.exStyle);
    const POINT corner = frame.at ? KeptInside(area, *frame.at, size) : CentredIn(area, size);
    create(frame.className, frame.title, frame.style & ~WS_VISIBLE, frame.exStyle, corner.x,
           corner.y, size.cx, size.cy, frame.owner);
    const UINT actual = dpiOf(hwnd());
    if (actual != dpi_) {
        dpi_ = actual;
        const SIZE resized = FrameSizeForClient(frame.clientWidth96, frame.clientHeight96, dpi_,
                                                frame.style, frame.exStyle);
        const POINT moved =
            frame.at ? KeptInside(area, *frame.at, resized) : CentredIn(area, resized);
        ::SetWindowPos(hwnd(), nullptr, moved.x, moved.y, resized.cx, resized.cy,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
    font_ = CreateUiFontOfPixels(dpi_, fontPixels96_);
    showsIcon_ = (frame.style & WS_SYSMENU) != 0 && (frame.exStyle & WS_EX_TOOLWINDOW) == 0;
    setProgramIcon();
    EnableDialogKeys(hwnd());
}

void Dialog::setProgramIcon() {
    if (!showsIcon_)
        return;
    // The class has no icon of its own: without these the title bar shows the system's default.
    win32::UniqueIcon small = LoadIconAtSize(IDI_APP, scale(16));
    win32::UniqueIcon big = LoadIconAtSize(IDI_APP, scale(32));
    ::SendMessageW(hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.get()));
    ::SendMessageW(hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big.get()));
    smallIcon_ = std::move(small);
    bigIcon_ = std::move(big);
}

HWND Dialog::addControl(const wchar_t* className, const wchar_t* text, DWORD style, DWORD exStyle,
                        int id, Rect96 rect) {
    HWND control = CreateControl(className, text, style, exStyle, hwnd(), id);
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    ::MoveWindow(control, scale(rect.x), scale(rect.y), scale(rect.width), scale(rect.height),
                 FALSE);
    controls_.push_back({control, rect, nullptr});
    return control;
}

void Dialog::addSpinEdit(SpinEdit& spin, int editId, int upDownId, Rect96 rect) {
    spin.create(hwnd(), editId, upDownId);
    ::SendMessageW(spin.edit(), WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    spin.move(scale(rect.x), scale(rect.y), scale(rect.width), scale(rect.height));
    controls_.push_back({spin.edit(), rect, &spin});
}

void Dialog::show(HWND focus, int showCommand) {
    ::ShowWindow(hwnd(), showCommand);
    if (focus == nullptr)
        return;
    ::SetFocus(focus);
    // As Tab does: a field that is given the keyboard has its text selected, so typing
    // replaces it.
    if (::SendMessageW(focus, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        ::SendMessageW(focus, EM_SETSEL, 0, -1);
}

void Dialog::placeControls() {
    for (const Placed& placed : controls_) {
        const Rect96& r = placed.rect;
        if (placed.spin != nullptr)
            placed.spin->move(scale(r.x), scale(r.y), scale(r.width), scale(r.height));
        else
            ::MoveWindow(placed.hwnd, scale(r.x), scale(r.y), scale(r.width), scale(r.height),
                         TRUE);
    }
}

void Dialog::rescale(UINT dpi, const RECT& suggested) {
    dpi_ = dpi;
    // The controls take the new font before the old one is deleted under them.
    win32::UniqueFont font = CreateUiFontOfPixels(dpi_, fontPixels96_);
    SetFontOfChildren(hwnd(), font.get());
    font_ = std::move(font);
    ::SetWindowPos(hwnd(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                   suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    placeControls();
    setProgramIcon();
    onDpiChanged();
    ::RedrawWindow(hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

LRESULT Dialog::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case kDialogKeyMessage:
        if (wParam == VK_ESCAPE) {
            onCancel(); // may free this object
            return 1;
        }
        return onEnter(reinterpret_cast<HWND>(lParam)) ? 1 : 0;
    case WM_NOTIFY:
        if (HandleSpinDelta(*reinterpret_cast<const NMHDR*>(lParam)))
            return 1;
        break;
    case WM_DPICHANGED:
        rescale(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_ACTIVATE:
        if (focusMemory_.onActivate(hwnd(), wParam, nullptr))
            return 0;
        break;
    case WM_CLOSE:
        onCancel();
        return 0;
    default:
        break;
    }
    return defaultProc(message, wParam, lParam);
}

void Dialog::onDestroyed() {
    if (freeOnDestroy_)
        delete this;
}

void RunModal(Dialog& dialog, HWND owner) {
    const HWND window = dialog.hwnd();
    const bool disableOwner = owner != nullptr && ::IsWindowEnabled(owner);
    if (disableOwner) {
        ::EnableWindow(owner, FALSE);
        dialog.modalOwner_ = owner;
    }
    // The program's own dispatch, so the window has the keyboard of a dialog. What waits already
    // is handled before the first wait: WaitMessage sleeps through messages seen earlier.
    while (::IsWindow(window)) {
        if (!ProcessMessages()) {
            if (::IsWindow(window))
                ::DestroyWindow(window);
            break;
        }
        if (::IsWindow(window))
            ::WaitMessage();
    }
    if (disableOwner) {
        ::EnableWindow(owner, TRUE);
        ::SetActiveWindow(owner);
    }
}

} // namespace ui
