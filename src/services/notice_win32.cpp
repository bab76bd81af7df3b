/*
 * Shows a small borderless, topmost popup near the screen's top-right corner that announces an
 * update, with the app icon, a heading, a link line and a close button. Create constructs a
 * TNewVer and then calls build, which makes the window and its controls and starts three timers.
 * From then on handleMessage routes timer ticks, clicks, colouring, cursor, painting and mouse
 * drags to the Timer*, Label2Click and drag_ handlers. The countdown is ticked once a second until
 * it says to close. Closing, by countdown or by link, only hides the window; the destructor
 * destroys it.
 */
#include "services/notice_win32.h"

#include "ui/resource.h"

#include "i18n/translate.h"
#include "services/update_check.h"
#include "win32/text.h"

#include <shellapi.h>
#include <windowsx.h>

namespace services {
namespace {

// IDs of the icon and heading statics; handleMessage acts on no command from them.
constexpr int kImage1Id = 1;
constexpr int kLabel1Id = 4;

// Copies the base font's LOGFONT, so face and size follow it; the weight is changed only when bold
// is asked, while the underline flag is always set.
win32::UniqueFont WithStyle(HFONT base, bool bold, bool underline) {
    LOGFONTW font{};
    ::GetObjectW(base, sizeof(font), &font);
    if (bold)
        font.lfWeight = FW_BOLD;
    font.lfUnderline = underline ? TRUE : FALSE;
    return win32::UniqueFont(::CreateFontIndirectW(&font));
}

} // namespace

// Hands the address to the shell's "open" verb with the desktop as owner window; the call's result
// is not checked.
void OpenWebAddress(const std::wstring& address) {
    ::ShellExecuteW(::GetDesktopWindow(), L"open", address.c_str(), nullptr, nullptr, SW_HIDE);
}

std::unique_ptr<TNewVer> TNewVer::Create(NoticeContent content, std::int64_t& countdown,
                                         OpenAddress open) {
    // Construction and build are separate steps; the caller gets the notice already built, with
    // its timers running.
    std::unique_ptr<TNewVer> notice(new TNewVer(std::move(content), countdown, std::move(open)));
    notice->build();
    return notice;
}

TNewVer::~TNewVer() {
    destroyWindow();
}

// The 13-pixel base font is scaled by dpi() and lives only in this call. The two styled copies are
// kept in members because WM_SETFONT does not give the statics ownership.
void TNewVer::makeFonts() {
    // 13-pixel Tahoma, bold for the heading and underlined for the link.
    const win32::UniqueFont base = ui::CreateUiFontOfPixels(dpi(), 13);
    boldFont_ = WithStyle(base.get(), true, false);
    linkFont_ = WithStyle(base.get(), false, true);
    ::SendMessageW(label1_, WM_SETFONT, reinterpret_cast<WPARAM>(boldFont_.get()), TRUE);
    ::SendMessageW(label2_, WM_SETFONT, reinterpret_cast<WPARAM>(linkFont_.get()), TRUE);
}

void TNewVer::build() {
    Frame frame;
    frame.className = kClassName;
    // No taskbar button (a tool window), no border or caption, and never the active window, not
    // even when clicked: its link and close button work without the keyboard.
    frame.style = WS_POPUP | WS_CLIPCHILDREN;
    // WS_EX_NOACTIVATE keeps clicks from activating the window; WS_EX_TOPMOST together with
    // HWND_TOPMOST below keeps it above other windows.
    frame.exStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    frame.clientWidth96 = kClientWidth96;
    frame.clientHeight96 = kClientHeight96;
    frame.owner = nullptr;
    frame.at = POINT{0, 0};
    createFrame(frame);
    drag_.attach(hwnd());

    // The window is placed 5 pixels from the top and right edges of the primary screen; e.g. a
    // 1920-pixel screen and a scaled width of 320 put its left edge at 1595.
    const int width = scale(kClientWidth96);
    const int height = scale(kClientHeight96);
    ::SetWindowPos(hwnd(), HWND_TOPMOST, ::GetSystemMetrics(SM_CXSCREEN) - width - 5, 5, width,
                   height, SWP_NOACTIVATE);

    // Statics without SS_NOTIFY let the mouse through to the window, so the icon and the
    // heading drag it; the link and the button do not.
    image1_ = addControl(L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_ICON | SS_CENTERIMAGE, 0,
                         kImage1Id, {4, 4, 60, 60});
    // STM_SETICON because image1_ is a static, not a button; the icon is loaded at the scaled
    // 48-pixel size.
    ui::SetButtonIcon(image1_, icon_, ui::LoadIconAtSize(IDI_APP, scale(48)), STM_SETICON);
    label1_ = addControl(L"STATIC", win32::W(i18n::Translate(u"UPDATE AVAILABLE")).c_str(),
                         WS_CHILD | WS_VISIBLE | SS_CENTER, 0, kLabel1Id, {68, 8, 226, 16});
    const std::u16string link = i18n::Translate(u"Click to download") + u" " +
                                content_.productName + u" " + content_.serverVersion;
    label2_ =
        addControl(L"STATIC", win32::W(link).c_str(), WS_CHILD | WS_VISIBLE | SS_CENTER | SS_NOTIFY,
                   0, kLabel2Id, {68, 26, 226, 36});
    button1_ = addControl(L"BUTTON", L"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | BS_ICON, 0,
                          kButton1Id, {296, 2, 22, 22});
    ui::SetButtonIcon(button1_, closeIcon_, ui::LoadIconAtSize(IDI_CLOSE, scale(16)));
    makeFonts();
    // Starts at the normal text colour. The timers set next show the window after 1 ms, tick the
    // countdown each second and poll the cursor every 100 ms.
    linkColour_ = ::GetSysColor(COLOR_WINDOWTEXT);

    ::SetTimer(hwnd(), kTimerStart, 1, nullptr);
    ::SetTimer(hwnd(), kTimerClose, 1000, nullptr);
    ::SetTimer(hwnd(), kTimerLink, 100, nullptr);
}

// Icons and fonts are recreated at the new scale, using the same sizes as build.
void TNewVer::onDpiChanged() {
    ui::SetButtonIcon(image1_, icon_, ui::LoadIconAtSize(IDI_APP, scale(48)), STM_SETICON);
    ui::SetButtonIcon(button1_, closeIcon_, ui::LoadIconAtSize(IDI_CLOSE, scale(16)));
    makeFonts();
}

// Fires once, since it is killed at once, so the window appears only after build has returned and
// the message loop runs. ShowWindow follows even after a successful animation, keeping the window
// shown without activating it.
void TNewVer::TimerStartTimer() {
    ::KillTimer(hwnd(), kTimerStart);
    // Opened without activating anything: the window the user types in keeps the keyboard, and
    // our main window (perhaps hidden in the tray, with its shortcuts live) never gets it.
    if (!::AnimateWindow(hwnd(), 100, AW_CENTER | AW_HOR_POSITIVE | AW_HOR_NEGATIVE))
        ::ShowWindow(hwnd(), SW_SHOWNOACTIVATE);
    ::ShowWindow(hwnd(), SW_SHOWNOACTIVATE);
}

void TNewVer::TimerCloseTimer() {
    // NoticeCountdownTick decides when the time is up; until then each tick returns here.
    if (!NoticeCountdownTick(countdown_))
        return;
    ::KillTimer(hwnd(), kTimerClose);
    // Animates only a visible window; FormClose then kills every timer, this one included.
    if (::IsWindowVisible(hwnd()))
        ::AnimateWindow(hwnd(), 100, AW_HIDE | AW_CENTER);
    FormClose();
}

void TNewVer::TimerLinkTimer() {
    POINT cursor{};
    // The cursor is mapped into the link label's client coordinates and tested against its
    // rectangle.
    RECT label{};
    ::GetCursorPos(&cursor);
    ::ScreenToClient(label2_, &cursor);
    ::GetClientRect(label2_, &label);
    const COLORREF colour =
        ::GetSysColor(::PtInRect(&label, cursor) ? COLOR_MENUHILIGHT : COLOR_WINDOWTEXT);
    // Repaints only on a change, so the label is not redrawn on every tick; WM_CTLCOLORSTATIC then
    // picks up the new colour.
    if (colour != linkColour_) {
        linkColour_ = colour;
        ::InvalidateRect(label2_, nullptr, TRUE);
    }
}

void TNewVer::Label2Click() {
    // NoticeLinkAddress chooses between the download address and the web site, and the open
    // callback given to Create does the opening before the notice hides.
    open_(win32::W(NoticeLinkAddress(content_.downloadUrl, content_.webSite)));
    FormClose();
}

void TNewVer::FormClose() {
    // Only hidden: the notice is made once per run and kept to its end.
    for (UINT_PTR timer : {kTimerStart, kTimerClose, kTimerLink})
        ::KillTimer(hwnd(), timer);
    if (::GetCapture() == hwnd())
        ::ReleaseCapture(); // ends a drag in progress
    ::ShowWindow(hwnd(), SW_HIDE);
}

LRESULT TNewVer::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TIMER:
        if (wParam == kTimerStart)
            TimerStartTimer();
        else if (wParam == kTimerClose)
            TimerCloseTimer();
        else if (wParam == kTimerLink)
            TimerLinkTimer();
        return 0;
    case WM_COMMAND:
        // STN_CLICKED comes only from label2_, the one static with SS_NOTIFY.
        if (LOWORD(wParam) == kLabel2Id && HIWORD(wParam) == STN_CLICKED)
            Label2Click();
        else if (LOWORD(wParam) == kButton1Id && HIWORD(wParam) == BN_CLICKED)
            Button1Click();
        return 0;
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, reinterpret_cast<HWND>(lParam) == label2_
                               ? linkColour_
                               : ::GetSysColor(COLOR_WINDOWTEXT));
        return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_SETCURSOR: {
        HWND over = reinterpret_cast<HWND>(wParam);
        // Hand cursor over the link and the close button only; returning TRUE keeps the default
        // handling from resetting it, and any other window falls through to Dialog.
        if (over == label2_ || over == button1_) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        }
        break;
    }
    case WM_PAINT: {
        // The raised edge of the panel that fills the window.
        PAINTSTRUCT paint{};
        HDC dc = ::BeginPaint(hwnd(), &paint);
        RECT client{};
        ::GetClientRect(hwnd(), &client);
        ::DrawEdge(dc, &client, EDGE_RAISED, BF_RECT);
        ::EndPaint(hwnd(), &paint);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_XBUTTONUP:
        // drag_ sees mouse messages first, and only those it does not consume reach Dialog; the
        // icon and heading let clicks through to the window, so they drag it.
        if (drag_.onMouseMessage(hwnd(), message, wParam))
            return 0;
        break;
    case WM_CAPTURECHANGED:
        // Capture loss always reaches drag_, so a drag ends, and is still passed on to Dialog.
        drag_.onMouseMessage(hwnd(), message, wParam);
        break;
    default:
        break;
    }
    // Every message not fully handled above goes to the base dialog handling.
    return Dialog::handleMessage(message, wParam, lParam);
}

} // namespace services
