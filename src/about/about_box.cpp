/*
 * The about box: a frame with a black client, on which a character rain is drawn straight onto the
 * window on a timer. A central panel above it holds the logo, the application icon, the product
 * text, two owner-drawn buttons and a link label, and a hidden picture panel lies beneath it.
 * build creates the frame and both panels, then FormCreate makes the controls, fonts, layout, rain
 * and menu, in that order. Panel messages come back to PanelMessage and the frame's own to
 * handleMessage; both hand mouse messages to drag_. The rain timer and the slide timer are told
 * apart by id and killed on WM_DESTROY.
 */
#include "about/about_box.h"

#include "core/clock.h"
#include "i18n/translate.h"
#include "ui/controls.h"
#include "ui/dpi.h"
#include "ui/message_box.h"
#include "ui/message_loop.h"
#include "ui/picture.h"
#include "ui/resource.h"
#include "win32/module.h"
#include "win32/text.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

namespace about {

namespace {

// WM_TIMER carries these ids in wParam and handleMessage dispatches on them, so they must differ.
constexpr UINT_PTR kTmTimer = 1;
constexpr UINT_PTR kTimerEgg = 2;
// The egg interval asks for 5 ms, below the system's USER_TIMER_MINIMUM of 10 ms, so the slide
// ticks at that minimum instead.
constexpr UINT kRainIntervalMs = 50;
constexpr UINT kEggIntervalMs = 5;

// Child ids, reported to the panel in LOWORD(wParam) of WM_COMMAND; the menu ids below come back
// from TrackPopupMenu instead.
constexpr int kBitBtn1Id = 101;
constexpr int kBitBtn2Id = 102;
constexpr int kLabel5Id = 103;
constexpr UINT kCredits1 = 201;
constexpr UINT kHowtouninstall1 = 202;
constexpr UINT kLicensePrivacyPolicy1 = 203;

// Design sizes at 96 DPI.
constexpr int kClientWidth96 = 446;
// Rectangles are {left, top, right, bottom}, written as position plus size; at 192 DPI Scaled
// turns kPanel1_96 into {96, 84, 796, 666}.
constexpr int kClientHeight96 = 374;
constexpr RECT kPanel1_96{48, 42, 48 + 350, 42 + 291};
constexpr SIZE kPanelEgg96{324, 220};
// In the egg panel's client coordinates: a 320 x 214 picture inside the 324 x 220 panel.
constexpr RECT kImageEgg96{2, 3, 2 + 320, 3 + 214};
// These rectangles are in the central panel's client coordinates.
constexpr RECT kImage2_96{3, 0, 3 + 344, 105};
// The bevel is one pixel larger on each side than the icon it frames (34 against 32).
constexpr RECT kBevel1_96{9, 122, 9 + 34, 122 + 34};
constexpr RECT kImage1_96{10, 123, 10 + 32, 123 + 32};
constexpr RECT kLabel2_96{49, 122, 49 + 290, 122 + 40};
constexpr RECT kBitBtn1_96{49, 224, 49 + 122, 224 + 33};
constexpr RECT kBitBtn2_96{177, 224, 177 + 122, 224 + 33};
// Hugs the panel's bottom edge with a 3-pixel margin: top 274, bottom 288, so 14 pixels high and
// 344 wide.
constexpr RECT kLabel5_96{3, 291 - 3 - 14, 350 - 3, 291 - 3};

// WS_CLIPCHILDREN keeps the rain, drawn on the frame's own DC, off the panels.
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
// A tool window has a small caption and no taskbar button.
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW;

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kLime = RGB(0, 255, 0);

// The translated text as a wide string, ready for the W Win32 calls.
std::wstring Tr(std::u16string_view english) {
    return win32::W(i18n::Translate(english));
}

// Each edge is scaled on its own, so the width is right minus left after scaling.
RECT Scaled(const RECT& r96, UINT dpi) {
    return {ui::scaleForDpi(r96.left, dpi), ui::scaleForDpi(r96.top, dpi),
            ui::scaleForDpi(r96.right, dpi), ui::scaleForDpi(r96.bottom, dpi)};
}

void MoveTo(HWND hwnd, const RECT& r) {
    ::MoveWindow(hwnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

// lParam of a mouse message holds client coordinates; GET_X_LPARAM keeps the sign, so points left
// of or above the window under capture test false.
bool Contains(const RECT& r, LPARAM lParam) {
    const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    return ::PtInRect(&r, p) != FALSE;
}

// WM_CAPTURECHANGED counts as well, so the drag helper also learns when it loses the capture.
bool IsMouseMessage(UINT message) {
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_CAPTURECHANGED;
}

// Only the low 32 bits of the steady clock are kept.
std::uint32_t MenuTick() {
    return static_cast<std::uint32_t>(core::SteadyMilliseconds());
}

} // namespace

// One record per process, made on first use, so the last menu's button, menu and time survive one
// about box closing and the next opening.
ButtonMenuMemory& LastButtonMenu() {
    static ButtonMenuMemory memory;
    return memory;
}

// A child window whose painting and mouse messages the about box handles: the central panel
// and the holder of the hidden picture.
class TAboutBox::Panel final : public ui::Window {
public:
    // The box owns both panels through unique_ptr, so the reference lives as long as the panel
    // object.
    explicit Panel(TAboutBox& box) : box_(box) {}
    void Create(HWND parent) {
        registerClass(kPanelClassName, nullptr, nullptr,
                      static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
        // A control parent, so that Tab reaches the buttons on the panel.
        create(kPanelClassName, L"", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
               WS_EX_CONTROLPARENT, 0, 0, 0, 0, parent);
    }
    // Lets PanelMessage fall back to the window's default handling.
    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam) {
        return defaultProc(message, wParam, lParam);
    }

protected:
    // Every panel message, of either panel, goes to the box.
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        return box_.PanelMessage(*this, message, wParam, lParam);
    }

private:
    TAboutBox& box_;
};

// Uniform in [0, bound - 1]: Next(3) gives 0, 1 or 2. A bound of zero or less answers 0 instead of
// building a distribution with an empty range.
int TAboutBox::Random::Next(int bound) {
    if (bound <= 0)
        return 0;
    return std::uniform_int_distribution<int>(0, bound - 1)(engine_);
}

// Creates the box and hands it, with its owner, to ui::RunModal.
void ShowAboutBox(HWND owner, const AboutBoxOptions& options) {
    ui::RunModal(*TAboutBox::Create(owner, options), owner);
}

// egg_ starts from the 96-DPI panel width (350) and client width (446); LayOut rescales it. The
// panel windows are not created until build.
TAboutBox::TAboutBox(HWND owner, AboutBoxOptions options)
    : owner_(owner), options_(std::move(options)),
      egg_(kPanel1_96.right - kPanel1_96.left, kClientWidth96),
      panelEgg_(std::make_unique<Panel>(*this)), panel1_(std::make_unique<Panel>(*this)) {}

TAboutBox::~TAboutBox() = default;

TAboutBox* TAboutBox::Create(HWND owner, AboutBoxOptions options) {
    TAboutBox* box = CreateModeless<TAboutBox>(owner, std::move(options));
    box->show(box->bitBtn1_);
    return box;
}

// Both panels must exist before FormCreate, which creates its controls as children of the central
// panel.
void TAboutBox::build() {
    Frame frame;
    frame.className = kClassName;
    frame.title = L"About";
    frame.style = kStyle;
    frame.exStyle = kExStyle;
    frame.clientWidth96 = kClientWidth96;
    frame.clientHeight96 = kClientHeight96;
    frame.owner = owner_;
    frame.background = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
    frame.fontPixels96 = 11; // Tahoma 11
    createFrame(frame);
    // A stock object: shared, and never deleted.
    blackBrush_ = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
    drag_.attach(hwnd());
    panelEgg_->Create(hwnd());
    panel1_->Create(hwnd());
    // The central panel lies above the hidden picture, which stays hidden until it slides.
    ::SetWindowPos(Panel1(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    FormCreate();
}

HWND TAboutBox::Panel1() const {
    return panel1_->hwnd();
}

HWND TAboutBox::PanelEgg() const {
    return panelEgg_->hwnd();
}

// Called again on a DPI change; each reset releases the previous handle.
void TAboutBox::CreateFonts() {
    bigFont_ = ui::CreateUiFontOfPixels(dpi(), 16);
    linkFont_.reset(::CreateFontW(-scale(11), 0, 0, 0, FW_NORMAL, FALSE, TRUE, FALSE,
                                  DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                  DEFAULT_QUALITY, DEFAULT_PITCH, L"MS Sans Serif"));
    // The rain's cells are 8 x 12 pixels whatever the DPI; the height includes the leading.
    rainFont_.reset(::CreateFontW(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                  DEFAULT_PITCH, L"Tahoma"));
    // Icons at 32 and 16 pixels at 96 DPI, scaled.
    appIcon_ = ui::LoadIconAtSize(IDI_APP, scale(32));
    arrowIcon_ = ui::LoadIconAtSize(IDI_ARROW, scale(16));
    // WM_SETFONT with FALSE asks for no redraw; the invalidation after a DPI change repaints.
    for (HWND control : {bitBtn1_, bitBtn2_})
        ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(bigFont_.get()), FALSE);
    ::SendMessageW(label5_, WM_SETFONT, reinterpret_cast<WPARAM>(linkFont_.get()), FALSE);
}

// Centres the egg panel: at 96 DPI it goes to ((446 - 324) / 2, (374 - 220) / 2) = (61, 77).
void TAboutBox::LayOut() {
    RECT client;
    ::GetClientRect(hwnd(), &client);
    const int eggWidth = scale(kPanelEgg96.cx);
    const int eggHeight = scale(kPanelEgg96.cy);
    ::MoveWindow(PanelEgg(), (client.right - eggWidth) / 2, (client.bottom - eggHeight) / 2,
                 eggWidth, eggHeight, TRUE);
    const RECT panel = Scaled(kPanel1_96, dpi());
    // The panel's left edge comes from egg_, so a DPI change keeps a panel that has slid in its
    // slid place.
    egg_.Rescale(panel.right - panel.left, client.right);
    ::MoveWindow(Panel1(), egg_.panelLeft(), panel.top, panel.right - panel.left,
                 panel.bottom - panel.top, TRUE);
    MoveTo(bitBtn1_, Scaled(kBitBtn1_96, dpi()));
    MoveTo(bitBtn2_, Scaled(kBitBtn2_96, dpi()));
    MoveTo(label5_, Scaled(kLabel5_96, dpi()));
}

// Painting and double-click hit testing both use these, so they always agree.
RECT TAboutBox::Image1Rect() const {
    return Scaled(kImage1_96, dpi());
}

RECT TAboutBox::ImageEggRect() const {
    return Scaled(kImageEgg96, dpi());
}

// Order matters: the controls must exist before CreateFonts sends them fonts and LayOut moves
// them.
void TAboutBox::FormCreate() {
    HWND panel = Panel1();
    bitBtn1_ =
        ui::CreateControl(WC_BUTTONW, L"OK", WS_TABSTOP | BS_OWNERDRAW, 0, panel, kBitBtn1Id);
    bitBtn2_ =
        ui::CreateControl(WC_BUTTONW, L"Info", WS_TABSTOP | BS_OWNERDRAW, 0, panel, kBitBtn2Id);
    // A local copy, so that c_str() stays valid while the label is created.
    const std::wstring site = kMakerSite;
    label5_ =
        ui::CreateControl(WC_STATICW, site.c_str(), SS_CENTER | SS_NOTIFY, 0, panel, kLabel5Id);
    // Subclass id 1, with the box as reference data; ButtonKeyProc gets the box back from it.
    for (HWND button : {bitBtn1_, bitBtn2_})
        ::SetWindowSubclass(button, &TAboutBox::ButtonKeyProc, 1,
                            reinterpret_cast<DWORD_PTR>(this));

    // The link's hint: the address of the maker's home page.
    hint_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd(),
                              nullptr, ::GetModuleHandleW(nullptr), nullptr);
    // Without the tooltip the link still works; it only has no hint.
    if (hint_ != nullptr) {
        const std::wstring address = L"https://" + site + L"/";
        TOOLINFOW tool{};
        tool.cbSize = sizeof(tool);
        // TTF_IDISHWND makes uId the label's handle; TTF_SUBCLASS lets the tooltip watch the
        // panel's mouse messages itself.
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = panel;
        tool.uId = reinterpret_cast<UINT_PTR>(label5_);
        tool.lpszText = const_cast<wchar_t*>(address.c_str());
        ::SendMessageW(hint_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }

    CreateFonts();
    LayOut();

    rain_ = std::make_unique<RainModel>(random_, u"zel");
    StartRain();

    // Only the first %s is replaced; a translation without one is shown as it stands.
    std::wstring caption = Tr(u"About %s");
    if (const auto at = caption.find(L"%s"); at != std::wstring::npos)
        caption.replace(at, 2, options_.productName);
    ::SetWindowTextW(hwnd(), caption.c_str());

    // Not a control: PaintPanel1 draws this text.
    label2Text_ = options_.productName + L" " + options_.versionText;
    ::SetWindowTextW(bitBtn1_, Tr(u"OK").c_str());
    ::SetWindowTextW(bitBtn2_, Tr(u"Info").c_str());
    // The item ids are the ones ShowButtonMenu's switch dispatches on.
    popupMenu1_.reset(::CreatePopupMenu());
    ::AppendMenuW(popupMenu1_.get(), MF_STRING, kCredits1, Tr(u"Acknowledgements...").c_str());
    ::AppendMenuW(popupMenu1_.get(), MF_STRING, kHowtouninstall1,
                  Tr(u"How to uninstall...").c_str());
    ::AppendMenuW(popupMenu1_.get(), MF_STRING, kLicensePrivacyPolicy1, Tr(u"License...").c_str());

    HighDPIImageYukle();
}

// Pictures at the scaled design sizes of kImage2_96 and kImageEgg96. FALSE: both panels swallow
// WM_ERASEBKGND anyway.
void TAboutBox::HighDPIImageYukle() {
    logo_ = ui::LoadPngResourceAtSize(IDR_LOGO_PNG, scale(344), scale(105));
    eggImage_ = ui::LoadPngResourceAtSize(IDR_EGG_PNG, scale(320), scale(214));
    ::InvalidateRect(Panel1(), nullptr, FALSE);
    ::InvalidateRect(PanelEgg(), nullptr, FALSE);
}

// Sizes come from the window rectangle, caption and borders included, not from the client area.
void TAboutBox::StartRain() {
    RECT bounds;
    ::GetWindowRect(hwnd(), &bounds);
    // The model sets its drops up itself; the window only starts from black.
    rain_->StartRain(bounds.right - bounds.left, bounds.bottom - bounds.top);
    ClearToBlack();
    ::SetTimer(hwnd(), kTmTimer, kRainIntervalMs, nullptr);
}

// Clears first, then lets the model lay out its drops again.
void TAboutBox::SetupRain() {
    ClearToBlack();
    rain_->SetupRain();
}

// The window rectangle moved to the origin: the whole window's size.
void TAboutBox::ClearToBlack() {
    RECT bounds;
    ::GetWindowRect(hwnd(), &bounds);
    const RECT area{0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top};
    win32::WindowDc dc(hwnd());
    ::FillRect(dc.get(), &area, blackBrush_);
}

// cells_ is kept between ticks and refilled by RainStep each time. Each cell is one fixed-size
// glyph box.
void TAboutBox::tmTimerTimer() {
    rain_->RainStep(cells_);
    // Straight onto the window: a few cells per drop, no picture behind them.
    win32::WindowDc dc(hwnd());
    win32::SelectGuard font(dc.get(), rainFont_.get());
    ::SetBkMode(dc.get(), OPAQUE);
    ::SetBkColor(dc.get(), kBlack);
    const int width = rain_->charWidth();
    const int height = rain_->charHeight();
    for (const RainCell& cell : cells_) {
        const RECT r{cell.x, cell.y, cell.x + width, cell.y + height};
        // Erase cells are only filled black. Other cells are drawn with ETO_OPAQUE, which clears
        // the old glyph in the same call.
        if (cell.kind == RainCell::Kind::Erase) {
            ::FillRect(dc.get(), &r, blackBrush_);
            continue;
        }
        ::SetTextColor(dc.get(), RGB(cell.color.red, cell.color.green, cell.color.blue));
        const wchar_t character = static_cast<wchar_t>(cell.character);
        ::ExtTextOutW(dc.get(), cell.x, cell.y, ETO_OPAQUE | ETO_CLIPPED, &r, &character, 1,
                      nullptr);
    }
}

// Only blackens the client; the rain draws itself again on later ticks, and the clipped panels
// paint themselves.
void TAboutBox::FormPaint() {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(hwnd(), &ps);
    RECT client;
    ::GetClientRect(hwnd(), &client);
    ::FillRect(dc, &client, blackBrush_);
    ::EndPaint(hwnd(), &ps);
}

// WM_SIZE can come before FormCreate has made rain_.
void TAboutBox::FormResize() {
    if (rain_)
        SetupRain();
}

// Fonts first, since LayOut and the images use the new scale; then a full repaint with erase.
void TAboutBox::FormAfterMonitorDpiChanged() {
    CreateFonts();
    LayOut();
    HighDPIImageYukle();
    ::InvalidateRect(hwnd(), nullptr, TRUE);
}

// egg_ decides whether a slide starts; if so, the picture panel is shown beneath the central one
// and the slide timer starts.
void TAboutBox::Image1DblClick() {
    if (!egg_.Image1DblClick())
        return;
    ::ShowWindow(PanelEgg(), SW_SHOW);
    ::SetTimer(hwnd(), kTimerEgg, kEggIntervalMs, nullptr);
}

// On each tick egg_ moves the panel's left edge. SWP_NOZORDER keeps the central panel above. The
// timer stops once egg_ reports its slide done.
void TAboutBox::TimerEggTimer() {
    if (!egg_.TimerEggTimer())
        return;
    ::SetWindowPos(Panel1(), nullptr, egg_.panelLeft(), scale(kPanel1_96.top), 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!egg_.timerRunning())
        ::KillTimer(hwnd(), kTimerEgg);
}

// Hides the picture again and puts the panel where egg_ now places it.
void TAboutBox::ImageEggDblClick() {
    if (!egg_.ImageEggDblClick())
        return;
    ::ShowWindow(PanelEgg(), SW_HIDE);
    ::SetWindowPos(Panel1(), nullptr, egg_.panelLeft(), scale(kPanel1_96.top), 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// path must begin with "/", since it is appended right after the site.
void TAboutBox::OpenMakerPage(const wchar_t* path) {
    const std::wstring address = std::wstring(L"https://") + kMakerSite + path;
    ::ShellExecuteW(::GetDesktopWindow(), L"open", address.c_str(), nullptr, nullptr, SW_HIDE);
}

void TAboutBox::Label5Click() {
    OpenMakerPage(L"/");
}

void TAboutBox::Credits1Click() {
    OpenMakerPage(L"/blog/credits-and-acknowledgements/");
}

void TAboutBox::Howtouninstall1Click() {
    OpenMakerPage(L"/blog/how-to-uninstall-zeltana-software/");
}

// A path that exists but is a folder counts as not found.
void TAboutBox::LicensePrivacyPolicy1Click() {
    const std::wstring path = options_.programFolder + L"license.txt";
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        // Quoted, so that a folder with spaces in its name reaches Notepad as one file.
        const std::wstring argument = L"\"" + path + L"\"";
        // A full system path, so the program is not looked up along the search path.
        const std::wstring notepad = win32::SystemProgramPath(L"notepad.exe");
        ::ShellExecuteW(hwnd(), nullptr, notepad.c_str(), argument.c_str(), nullptr, SW_SHOWNORMAL);
        return;
    }
    ui::ShowMessage(hwnd(), Tr(u"File not found!"), Tr(u"License"), MB_OK | MB_ICONERROR);
}

void TAboutBox::BitBtn1Click() {
    Close();
}

void TAboutBox::BitBtn2Click() {
    ShowButtonMenu(bitBtn2_, popupMenu1_.get());
}

// ShouldShowButtonMenu can refuse the menu, judged from the button, menu and 32-bit time
// remembered when a menu last closed.
void TAboutBox::ShowButtonMenu(HWND button, HMENU menu) {
    ButtonMenuMemory& memory = LastButtonMenu();
    const auto buttonId = reinterpret_cast<std::uintptr_t>(button);
    const auto menuId = reinterpret_cast<std::uintptr_t>(menu);
    // The rule counts in milliseconds that wrap at 32 bits.
    if (!ShouldShowButtonMenu(memory, buttonId, menuId, MenuTick()))
        return;
    RECT client;
    ::GetClientRect(button, &client);
    // The button's bottom-left corner in screen coordinates, so the menu opens just below it.
    POINT corner{0, client.bottom};
    ::ClientToScreen(button, &corner);
    const HWND self = hwnd();
    // TPM_RETURNCMD returns the chosen id, or 0 when the menu is dismissed. TPM_NONOTIFY sends no
    // WM_COMMAND, so the choice is dispatched here.
    const UINT command = static_cast<UINT>(
        ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | TPM_NONOTIFY,
                         corner.x, corner.y, 0, self, nullptr));
    // Remembered with the time the menu closed, not the time it opened.
    RememberButtonMenu(memory, buttonId, menuId, MenuTick());
    // The menu runs its own loop, in which the box may have been closed.
    if (!::IsWindow(self) || self != hwnd())
        return;
    switch (command) {
    case kCredits1:
        Credits1Click();
        break;
    case kHowtouninstall1:
        Howtouninstall1Click();
        break;
    case kLicensePrivacyPolicy1:
        LicensePrivacyPolicy1Click();
        break;
    default:
        break;
    }
}

// closing_ keeps a second call, such as one made while close() is still running, from closing
// twice.
void TAboutBox::Close() {
    if (closing_)
        return;
    closing_ = true;
    close(); // frees this object: nothing may follow
}

// BM_CLICK, handled later, makes the button send its usual WM_COMMAND to the panel.
bool TAboutBox::onEnter(HWND focus) {
    // The buttons draw themselves, so the dialog keys leave their Enter to us.
    if (focus != bitBtn1_ && focus != bitBtn2_)
        return false;
    ::PostMessageW(focus, BM_CLICK, 0, 0);
    return true;
}

// Example: a 40-pixel caption with the arrow at 96 DPI gives total = 40 + 4 + 16 = 60, so on a
// 122-pixel button x = left + 31, plus 1 while pushed.
void TAboutBox::DrawButton(const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    const RECT r = item.rcItem;
    const bool pushed = (item.itemState & ODS_SELECTED) != 0;
    const bool focused = (item.itemState & ODS_FOCUS) != 0;
    win32::UniqueAny<HBRUSH, &::DeleteObject> face(
        ::CreateSolidBrush(pushed ? RGB(64, 64, 64) : RGB(34, 34, 34)));
    ::FillRect(dc, &r, face.get());
    win32::UniqueAny<HBRUSH, &::DeleteObject> border(
        ::CreateSolidBrush(focused ? RGB(148, 252, 98) : RGB(110, 110, 110)));
    ::FrameRect(dc, &r, border.get());

    const std::wstring caption = ui::GetText(item.hwndItem);
    win32::SelectGuard font(dc, bigFont_.get());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, kWhite);
    SIZE text{};
    ::GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &text);
    const bool withArrow = item.hwndItem == bitBtn2_;
    const int iconSize = scale(16);
    const int gap = scale(4);
    const int total = text.cx + (withArrow ? gap + iconSize : 0);
    const int offset = pushed ? 1 : 0;
    const int x = r.left + (r.right - r.left - total) / 2 + offset;
    const int y = r.top + (r.bottom - r.top - text.cy) / 2 + offset;
    ::TextOutW(dc, x, y, caption.c_str(), static_cast<int>(caption.size()));
    if (withArrow)
        ::DrawIconEx(dc, x + text.cx + gap, r.top + (r.bottom - r.top - iconSize) / 2 + offset,
                     arrowIcon_.get(), iconSize, iconSize, 0, nullptr, DI_NORMAL);
}

// Draws into the off-screen DC that PanelMessage passes in.
void TAboutBox::PaintPanel1(HDC dc, const RECT& client) {
    ::FillRect(dc, &client, blackBrush_);
    ui::DrawPicture(dc, logo_.get(), scale(kImage2_96.left), scale(kImage2_96.top));
    RECT bevel = Scaled(kBevel1_96, dpi());
    ::DrawEdge(dc, &bevel, BDR_SUNKENOUTER, BF_RECT);
    const RECT icon = Image1Rect();
    ::DrawIconEx(dc, icon.left, icon.top, appIcon_.get(), icon.right - icon.left,
                 icon.bottom - icon.top, 0, nullptr, DI_NORMAL);
    RECT label = Scaled(kLabel2_96, dpi());
    win32::SelectGuard font(dc, bigFont_.get());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, kWhite);
    ::DrawTextW(dc, label2Text_.c_str(), static_cast<int>(label2Text_.size()), &label,
                DT_WORDBREAK | DT_NOPREFIX);
}

void TAboutBox::PaintPanelEgg(HDC dc, const RECT& client) {
    ::FillRect(dc, &client, blackBrush_);
    const RECT image = ImageEggRect();
    ui::DrawPicture(dc, eggImage_.get(), image.left, image.top);
}

// isPanel1 tells the two panels apart; both share this handler.
LRESULT TAboutBox::PanelMessage(Panel& panel, UINT message, WPARAM wParam, LPARAM lParam) {
    const bool isPanel1 = &panel == panel1_.get();
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(panel.hwnd(), &ps);
        RECT client;
        ::GetClientRect(panel.hwnd(), &client);
        // Drawn off-screen first, so the panel does not flicker while it slides.
        win32::UniqueDc memory(::CreateCompatibleDC(dc));
        // Compatible with the screen DC, not with the memory DC, which would give a monochrome
        // bitmap.
        win32::UniqueBitmap canvas(::CreateCompatibleBitmap(dc, client.right, client.bottom));
        {
            // The guard's scope ends before memory and canvas are destroyed, so the bitmap is no
            // longer selected when it is deleted.
            win32::SelectGuard select(memory.get(), canvas.get());
            if (isPanel1)
                PaintPanel1(memory.get(), client);
            else
                PaintPanelEgg(memory.get(), client);
            ::BitBlt(dc, 0, 0, client.right, client.bottom, memory.get(), 0, 0, SRCCOPY);
        }
        ::EndPaint(panel.hwnd(), &ps);
        return 0;
    }
    // The paint covers the whole client, so erasing would only add flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kBitBtn1Id:
            BitBtn1Click();
            return 0;
        case kBitBtn2Id:
            BitBtn2Click();
            return 0;
        // The label has SS_NOTIFY, which is what makes it send STN_CLICKED.
        case kLabel5Id:
            if (HIWORD(wParam) == STN_CLICKED)
                Label5Click();
            return 0;
        default:
            break;
        }
        break;
    // The owner-drawn buttons on the panels are the only senders of WM_DRAWITEM here.
    case WM_DRAWITEM:
        DrawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    // Lime text on black; the returned brush paints the label's background.
    case WM_CTLCOLORSTATIC:
        if (reinterpret_cast<HWND>(lParam) == label5_) {
            const auto dc = reinterpret_cast<HDC>(wParam);
            ::SetTextColor(dc, kLime);
            ::SetBkColor(dc, kBlack);
            return reinterpret_cast<LRESULT>(blackBrush_);
        }
        break;
    // The hand cursor over the link only; everywhere else the default cursor.
    case WM_SETCURSOR:
        if (reinterpret_cast<HWND>(wParam) == label5_) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        }
        break;
    default:
        if (IsMouseMessage(message)) {
            if (message == WM_LBUTTONDBLCLK) {
                if (isPanel1 && Contains(Image1Rect(), lParam))
                    Image1DblClick();
                else if (!isPanel1 && Contains(ImageEggRect(), lParam))
                    ImageEggDblClick();
            }
            // Every mouse message, the double-click included, also reaches the drag helper, and
            // none goes on to default handling.
            drag_.onMouseMessage(panel.hwnd(), message, wParam);
            return 0;
        }
        break;
    }
    return panel.Default(message, wParam, lParam);
}

// A callback that must not throw. On WM_NCDESTROY the subclass is removed and the message still
// goes on to DefSubclassProc.
LRESULT CALLBACK TAboutBox::ButtonKeyProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR, DWORD_PTR self) noexcept {
    auto* box = reinterpret_cast<TAboutBox*>(self);
    if (message == WM_NCDESTROY)
        ::RemoveWindowSubclass(button, &TAboutBox::ButtonKeyProc, 1);
    if (message == WM_KEYDOWN) {
        switch (wParam) {
        case VK_ESCAPE:
            // Posted: the box must not go while the button is still handling its key.
            ::PostMessageW(box->hwnd(), WM_CLOSE, 0, 0);
            return 0;
        case VK_TAB:
            ::SetFocus(button == box->bitBtn1_ ? box->bitBtn2_ : box->bitBtn1_);
            return 0;
        case VK_RETURN:
            ::PostMessageW(button, BM_CLICK, 0, 0);
            return 0;
        default:
            break;
        }
    }
    // The characters made from these keys are swallowed too, so the button sees none of them.
    if (message == WM_CHAR && (wParam == VK_ESCAPE || wParam == VK_TAB || wParam == VK_RETURN))
        return 0;
    return ::DefSubclassProc(button, message, wParam, lParam);
}

LRESULT TAboutBox::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        FormPaint();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SIZE:
        FormResize();
        return 0;
    case WM_TIMER:
        if (wParam == kTmTimer)
            tmTimerTimer();
        else if (wParam == kTimerEgg)
            TimerEggTimer();
        return 0;
    // Both timers stop before the window goes, so no tick reaches a box being destroyed; Dialog
    // still handles the message.
    case WM_DESTROY:
        ::KillTimer(hwnd(), kTmTimer);
        ::KillTimer(hwnd(), kTimerEgg);
        break;
    default:
        if (IsMouseMessage(message)) {
            drag_.onMouseMessage(hwnd(), message, wParam);
            return 0;
        }
        break;
    }
    return Dialog::handleMessage(message, wParam, lParam);
}

} // namespace about
