#include "placement/preset_forms.h"

#include "ui/dpi.h"
#include "win32/text.h"

#include <commctrl.h>

namespace placement {

int EditedPreset = 0;

namespace {

constexpr UINT kEditCommand = 100;
constexpr int kCancelId = 200;
constexpr int kFirstPresetId = 201;

HFONT CreateDialogFont(UINT dpi) {
    return ::CreateFontW(-::MulDiv(8, static_cast<int>(dpi), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                         FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                         CLEARTYPE_QUALITY, DEFAULT_PITCH, L"Tahoma");
}

void SetFontOfChildren(HWND parent, HFONT font) {
    ::EnumChildWindows(
        parent,
        [](HWND child, LPARAM f) -> BOOL {
            ::SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(f), TRUE);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(font));
}

// The window rectangle for a client area of the given size at 96 DPI.
SIZE FrameFor(int clientWidth96, int clientHeight96, UINT dpi, DWORD style, DWORD exStyle) {
    RECT r{0, 0, ui::scaleForDpi(clientWidth96, dpi), ui::scaleForDpi(clientHeight96, dpi)};
    ::AdjustWindowRectEx(&r, style, FALSE, exStyle);
    return {r.right - r.left, r.bottom - r.top};
}

} // namespace

PresetSize ReadPreset(const app::SettingsFile& settings, int preset) {
    const PresetSize fallback = kPresetDefaults[preset - 1];
    return {settings.ReadInteger(PresetWidthKey(preset), fallback.width),
            settings.ReadInteger(PresetHeightKey(preset), fallback.height)};
}

TFormSelectDimension* TFormSelectDimension::Open(POINT at, app::SettingsFile& settings,
                                                 ui::SpinEdit& width, ui::SpinEdit& height,
                                                 HWND applyButton) {
    auto* form = new TFormSelectDimension(settings, width, height, applyButton);
    try {
        registerClass(kClassName, nullptr, nullptr,
                      reinterpret_cast<HBRUSH>(COLOR_ACTIVECAPTION + 1));
        HWND owner = ::GetAncestor(applyButton, GA_ROOT);
        const UINT dpi = ui::dpiOf(owner);
        constexpr DWORD kStyle = WS_POPUP | WS_CLIPCHILDREN;
        const SIZE frame = FrameFor(179, 227, dpi, kStyle, WS_EX_TOOLWINDOW);
        // Owned by the main window: it stays above it and is not listed as a window of its own.
        form->create(kClassName, L"", kStyle, WS_EX_TOOLWINDOW, at.x, at.y, frame.cx, frame.cy,
                     owner);
        form->FormCreate(dpi);
    } catch (...) {
        if (form->hwnd() == nullptr)
            delete form;
        throw;
    }
    ::ShowWindow(form->hwnd(), SW_SHOW);
    ::SetForegroundWindow(form->hwnd());
    return form;
}

void TFormSelectDimension::FormCreate(UINT dpi) {
    const auto s = [dpi](int length96) { return ui::scaleForDpi(length96, dpi); };
    for (int i = 0; i < kPresetCount; ++i) {
        const std::wstring caption = win32::W(PresetCaption(ReadPreset(settings_, i + 1)));
        buttons_[i] = ui::CreateControl(WC_BUTTONW, caption.c_str(), WS_TABSTOP | BS_SPLITBUTTON, 0,
                                        hwnd(), kFirstPresetId + i);
        ::MoveWindow(buttons_[i], s(8), s(8 + 31 * i), s(163), s(25), FALSE);
    }
    cancel_ =
        ui::CreateControl(WC_BUTTONW, L"Cancel", WS_TABSTOP | BS_PUSHBUTTON, 0, hwnd(), kCancelId);
    ::MoveWindow(cancel_, s(8), s(194), s(163), s(25), FALSE);
    popupMenu1_.reset(::CreatePopupMenu());
    ::AppendMenuW(popupMenu1_.get(), MF_STRING, kEditCommand, L"Edit...");
    font_.reset(CreateDialogFont(dpi));
    SetFontOfChildren(hwnd(), font_.get());
}

void TFormSelectDimension::ChoosePreset(int preset) {
    const PresetSize size = ReadPreset(settings_, preset);
    width_.setValue(size.width);
    height_.setValue(size.height);
    // A disabled "Apply" cannot take the focus; the picker closes all the same.
    if (::IsWindowEnabled(applyButton_))
        ::SetFocus(applyButton_);
    ::DestroyWindow(hwnd()); // frees this object: nothing may follow
}

void TFormSelectDimension::Edit1Click() {
    TFormCustomSize* editor = TFormCustomSize::Open(settings_, ::GetWindow(hwnd(), GW_OWNER));
    if (EditedPreset >= 1 && EditedPreset <= kPresetCount) {
        const PresetSize size = ReadPreset(settings_, EditedPreset);
        editor->SpinEdit1().setValue(size.width);
        editor->SpinEdit2().setValue(size.height);
    }
}

LRESULT TFormSelectDimension::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ACTIVATE:
        // Losing activation to any window closes the picker; posted, because activation can
        // move away in the middle of one of our own handlers.
        if (LOWORD(wParam) == WA_INACTIVE)
            ::PostMessageW(hwnd(), WM_CLOSE, 0, 0);
        break;
    case WM_CLOSE:
        ::DestroyWindow(hwnd());
        return 0;
    case WM_COMMAND: {
        const UINT id = LOWORD(wParam);
        if (id == kEditCommand) {
            Edit1Click();
        } else if (id == static_cast<UINT>(kCancelId)) {
            ::DestroyWindow(hwnd());
        } else if (id >= static_cast<UINT>(kFirstPresetId) &&
                   id < static_cast<UINT>(kFirstPresetId + kPresetCount) &&
                   HIWORD(wParam) == BN_CLICKED) {
            ChoosePreset(static_cast<int>(id) - kFirstPresetId + 1);
        }
        return 0;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        const auto id = static_cast<int>(header->idFrom);
        if (header->code == BCN_DROPDOWN && id >= kFirstPresetId &&
            id < kFirstPresetId + kPresetCount) {
            EditedPreset = id - kFirstPresetId + 1;
            RECT button;
            ::GetWindowRect(header->hwndFrom, &button);
            ::TrackPopupMenu(popupMenu1_.get(), TPM_LEFTALIGN | TPM_TOPALIGN, button.left,
                             button.bottom, 0, hwnd(), nullptr);
            return 0;
        }
        break;
    }
    default:
        break;
    }
    return defaultProc(message, wParam, lParam);
}

TFormCustomSize* TFormCustomSize::Open(app::SettingsFile& settings, HWND owner) {
    auto* form = new TFormCustomSize(settings);
    constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    constexpr DWORD kExStyle = WS_EX_TOOLWINDOW;
    try {
        registerClass(kClassName, nullptr, nullptr);
        form->create(kClassName, L"Edit", kStyle, kExStyle, 0, 0, 100, 100, owner);
    } catch (...) {
        if (form->hwnd() == nullptr)
            delete form;
        throw;
    }
    HWND hwnd = form->hwnd();
    const UINT dpi = ui::dpiOf(hwnd);
    const auto s = [dpi](int length96) { return ui::scaleForDpi(length96, dpi); };
    const SIZE frame = FrameFor(237, 73, dpi, kStyle, kExStyle);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(
        ::MonitorFromWindow(owner != nullptr ? owner : hwnd, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& area = monitor.rcMonitor;
    ::SetWindowPos(hwnd, nullptr, area.left + (area.right - area.left - frame.cx) / 2,
                   area.top + (area.bottom - area.top - frame.cy) / 2, frame.cx, frame.cy,
                   SWP_NOZORDER | SWP_NOACTIVATE);

    HWND widthLabel = ui::CreateControl(WC_STATICW, L"Width:", 0, 0, hwnd, 1);
    ::MoveWindow(widthLabel, s(8), s(12), s(36), s(14), FALSE);
    form->width_.create(hwnd, 2, 3);
    form->width_.move(s(46), s(8), s(68), s(21));
    HWND heightLabel = ui::CreateControl(WC_STATICW, L"Height:", 0, 0, hwnd, 4);
    ::MoveWindow(heightLabel, s(122), s(12), s(40), s(14), FALSE);
    form->height_.create(hwnd, 5, 6);
    form->height_.move(s(162), s(8), s(68), s(21));
    form->save_ =
        ui::CreateControl(WC_BUTTONW, L"Save", WS_TABSTOP | BS_DEFPUSHBUTTON, 0, hwnd, IDOK);
    ::MoveWindow(form->save_, s(74), s(40), s(75), s(25), FALSE);
    form->cancel_ =
        ui::CreateControl(WC_BUTTONW, L"Cancel", WS_TABSTOP | BS_PUSHBUTTON, 0, hwnd, IDCANCEL);
    ::MoveWindow(form->cancel_, s(155), s(40), s(75), s(25), FALSE);
    form->font_.reset(CreateDialogFont(dpi));
    SetFontOfChildren(hwnd, form->font_.get());
    // Enter in the Height field saves; Esc anywhere closes.
    for (HWND control : {form->width_.edit(), form->height_.edit(), form->save_, form->cancel_})
        ::SetWindowSubclass(control, &TFormCustomSize::KeyProc, 1,
                            reinterpret_cast<DWORD_PTR>(form));
    ::ShowWindow(hwnd, SW_SHOW);
    ::SetFocus(form->width_.edit());
    return form;
}

void TFormCustomSize::Button1Click() {
    if (EditedPreset > 0) {
        settings_.WriteInteger(PresetWidthKey(EditedPreset), width_.value());
        settings_.WriteInteger(PresetHeightKey(EditedPreset), height_.value());
        settings_.UpdateFile();
    }
    Close();
}

void TFormCustomSize::Close() {
    ::DestroyWindow(hwnd()); // frees this object: nothing may follow
}

LRESULT CALLBACK TFormCustomSize::KeyProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR, DWORD_PTR self) noexcept {
    auto* form = reinterpret_cast<TFormCustomSize*>(self);
    if (message == WM_NCDESTROY)
        ::RemoveWindowSubclass(control, &TFormCustomSize::KeyProc, 1);
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
        ::PostMessageW(form->hwnd(), WM_CLOSE, 0, 0);
        return 0;
    }
    if (message == WM_KEYDOWN && wParam == VK_RETURN && control == form->height_.edit()) {
        ::PostMessageW(form->hwnd(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return 0;
    }
    if (message == WM_CHAR && (wParam == VK_RETURN || wParam == VK_ESCAPE))
        return 0; // no beep from the edit
    return ::DefSubclassProc(control, message, wParam, lParam);
}

LRESULT TFormCustomSize::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK && HIWORD(wParam) == BN_CLICKED)
            Button1Click();
        else if (LOWORD(wParam) == IDCANCEL && HIWORD(wParam) == BN_CLICKED)
            Close();
        return 0;
    case WM_CLOSE:
        Close();
        return 0;
    default:
        return defaultProc(message, wParam, lParam);
    }
}

} // namespace placement
