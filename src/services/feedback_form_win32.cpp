/*
 * Builds the modal feedback window. The user picks like or dislike on two owner-drawn buttons,
 * writes a message and an optional e-mail, and sends with Send. build creates the frame and the
 * controls, then calls makePictures. makePictures loads the icons at the window's DPI and calls
 * makeFonts, which sets the fonts and calls placeEmailRow. onDpiChanged runs the same chain again,
 * so sizes follow the DPI. BitBtn1Click checks the form, builds the fields, posts them through the
 * context's client or a local WinHTTP client, and reports the result. The window closes only after
 * a send succeeds.
 */
#include "services/feedback_form_win32.h"

#include "ui/resource.h"

#include "i18n/translate.h"
#include "services/email_win32.h"
#include "services/http_win32.h"
#include "ui/controls.h"
#include "ui/message_box.h"
#include "win32/text.h"

#include <algorithm>

namespace services {
namespace {

constexpr int kLabel1Id = 1;
constexpr int kLabel2Id = 2;
constexpr int kLabel3Id = 3;
constexpr int kClientWidth96 = 525;
constexpr int kClientHeight96 = 326;
constexpr int kChoicePicture96 = 32;    // the like and dislike pictures
constexpr int kEmailMargin96 = 3;       // around the e-mail caption, as around every control
constexpr int kEmailLabelWidth96 = 114; // the caption's width for the English text

std::wstring T(std::u16string_view english) {
    return win32::W(i18n::Translate(english));
}

} // namespace

TFeedbackForm::TFeedbackForm(HWND owner, FeedbackContext context)
    : owner_(owner), context_(std::move(context)) {
    // The window and all its controls exist as soon as the constructor returns.
    build();
}

// The window goes with the object, so a form that leaves scope leaves no window behind.
TFeedbackForm::~TFeedbackForm() {
    destroyWindow();
}

void TFeedbackForm::ShowModal(HWND owner, FeedbackContext context) {
    // The form lives on this stack frame. RunModal returns after the window closes, and the
    // destructor then destroys it.
    TFeedbackForm form(owner, std::move(context));
    form.show(form.memo1_);
    ui::RunModal(form, owner);
}

void TFeedbackForm::makeFonts() {
    font16_ = ui::CreateUiFontOfPixels(dpi(), 16);
    font13_ = ui::CreateUiFontOfPixels(dpi(), 13);
    bold13_ = ui::CreateUiFontOfPixels(dpi(), 13, FW_BOLD);
    // Titles and the choice and Send buttons get the 16-pixel font, the memo and the e-mail row
    // the 13-pixel one, and the question label the bold one.
    for (HWND control : {panel4_, panel5_, label1_, bitBtn1_})
        ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font16_.get()), TRUE);
    for (HWND control : {memo1_, label3_, edit1_})
        ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font13_.get()), TRUE);
    ::SendMessageW(label2_, WM_SETFONT, reinterpret_cast<WPARAM>(bold13_.get()), TRUE);
    // This runs after the fonts are set, because the row's width comes from the caption measured
    // in font13_.
    placeEmailRow();
}

// The e-mail caption is as wide as its text in the loaded language needs at this DPI (never
// narrower than the English one), clear of the window's edge, and the field takes the rest.
void TFeedbackForm::placeEmailRow() {
    const std::wstring caption = ui::GetText(label3_);
    SIZE text{};
    {
        win32::WindowDc dc(label3_);
        // If no DC can be had or the measuring fails, the row keeps its earlier placement.
        if (dc.get() == nullptr)
            return;
        win32::SelectGuard selected(dc.get(), font13_.get());
        if (!::GetTextExtentPoint32W(dc.get(), caption.c_str(), static_cast<int>(caption.size()),
                                     &text))
            return;
    }
    RECT client{};
    ::GetClientRect(hwnd(), &client);
    const int margin = scale(kEmailMargin96);
    // Example, with a scaled margin of 3 and a scaled minimum of 114: a caption 130 pixels wide
    // gives labelWidth = max(114, 136) = 136 and fieldLeft = 142. A 100-pixel caption keeps 114,
    // which puts fieldLeft at 120.
    const int labelWidth =
        std::max(scale(kEmailLabelWidth96), static_cast<int>(text.cx) + 2 * margin);
    // The field takes the client width left over, clamped at 0 so that a narrow window never gets
    // a negative width.
    const int fieldLeft = margin + labelWidth + margin;
    ::MoveWindow(label3_, margin, scale(257), labelWidth, scale(30), TRUE);
    ::MoveWindow(edit1_, fieldLeft, scale(260),
                 std::max(0, static_cast<int>(client.right) - margin - fieldLeft), scale(24), TRUE);
}

void TFeedbackForm::build() {
    Frame frame;
    frame.className = kClassName;
    frame.title = L"";
    frame.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    frame.clientWidth96 = kClientWidth96;
    frame.clientHeight96 = kClientHeight96;
    frame.owner = owner_;
    createFrame(frame);
    // The title is set once the frame exists, from the product name and the translated word.
    ui::SetText(hwnd(), win32::W(context_.productName + u" " + i18n::Translate(u"feedback")));

    // The two choice panels are drawn by us: colour, bevel, glyph and caption. They are buttons
    // so that Tab reaches them and the space bar chooses.
    panel4_ = addControl(L"BUTTON", T(kLikeText).c_str(),
                         WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 0, kPanel4Id,
                         {3, 3, 260, 40});
    // The captions are translated here. drawChoice draws whatever text the button holds, and
    // BitBtn1Click reads that text back for the message.
    panel5_ = addControl(L"BUTTON", T(kDislikeText).c_str(),
                         WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 0, kPanel5Id,
                         {266, 3, 256, 40});
    label1_ = addControl(L"STATIC", T(u"We would really appreciate your feedback.").c_str(),
                         WS_CHILD | WS_VISIBLE, 0, kLabel1Id, {3, 50, 519, 20});
    label2_ = addControl(L"STATIC", T(u"What did you like or dislike?").c_str(),
                         WS_CHILD | WS_VISIBLE, 0, kLabel2Id, {3, 73, 519, 16});
    memo1_ = addControl(L"EDIT", L"",
                        WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE |
                            ES_AUTOVSCROLL | ES_WANTRETURN,
                        WS_EX_CLIENTEDGE, kMemo1Id, {3, 92, 519, 162});
    ::SendMessageW(memo1_, EM_SETLIMITTEXT, kFeedbackLimitLength, 0);
    ui::LetTabLeave(memo1_);
    label3_ = addControl(L"STATIC", T(u"Include my e-mail:").c_str(),
                         WS_CHILD | WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE, 0, kLabel3Id,
                         {3, 257, 114, 30});
    edit1_ = addControl(L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                        WS_EX_CLIENTEDGE, kEdit1Id, {123, 260, 399, 24});
    // placeEmailRow sizes both to the caption's text once the fonts are made.
    ::SendMessageW(edit1_, EM_SETLIMITTEXT, kEmailLimitLength, 0);
    // Not the default button: Enter does not send.
    bitBtn1_ = addControl(L"BUTTON", T(u"Send").c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0,
                          kBitBtn1Id, {350, 290, 172, 33});
    // This comes last because makeFonts and placeEmailRow work on every control created above.
    makePictures();
}

void TFeedbackForm::onDpiChanged() {
    // Icons and fonts are made again at the new DPI, and the e-mail row is measured again with
    // them.
    makePictures();
}

void TFeedbackForm::makePictures() {
    ui::SetButtonIcon(bitBtn1_, sendIcon_, ui::LoadIconAtSize(IDI_FEEDBACK, scale(16)));
    likeIcon_ = ui::LoadIconAtSize(IDI_LIKE, scale(kChoicePicture96));
    dislikeIcon_ = ui::LoadIconAtSize(IDI_DISLIKE, scale(kChoicePicture96));
    makeFonts();
}

void TFeedbackForm::Image1Click() {
    // Both buttons are redrawn, since choosing one changes how the other is drawn as well.
    choice_ = FeedbackChoice::Like;
    ::InvalidateRect(panel4_, nullptr, TRUE);
    ::InvalidateRect(panel5_, nullptr, TRUE);
}

void TFeedbackForm::Image2Click() {
    choice_ = FeedbackChoice::Dislike;
    ::InvalidateRect(panel4_, nullptr, TRUE);
    ::InvalidateRect(panel5_, nullptr, TRUE);
}

void TFeedbackForm::BitBtn1Click() {
    // The memo and the e-mail are read once, and the same strings are checked and then sent.
    const std::u16string memo = win32::U16(ui::GetText(memo1_));
    const std::u16string email = win32::U16(ui::GetText(edit1_));
    // An empty message is reported before the e-mail is checked, so only one problem shows at a
    // time.
    switch (CheckFeedbackForm(memo, email, IsValidEmail)) {
    case FeedbackProblem::EmptyMessage:
        ::SetFocus(memo1_);
        ui::Beep();
        return;
    case FeedbackProblem::InvalidEmail:
        ::SetFocus(edit1_);
        ui::ShowMessage(hwnd(), T(u"Invalid e-mail address!"), T(u"Failure"), MB_ICONERROR | MB_OK);
        return;
    case FeedbackProblem::None:
        break;
    }
    bool delivered = false;
    // SendFeedback runs on this thread, so the window does not respond until it returns; the busy
    // cursor covers that time.
    HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_APPSTARTING));
    try {
        const std::u16string message = BuildFeedbackMessage(
            choice_, win32::U16(ui::GetText(panel4_)), win32::U16(ui::GetText(panel5_)), memo);
        const auto fields =
            BuildFeedbackFields(context_.appTitle, context_.versionText, message, email);
        // A local WinHTTP client is made on each send and used only when the context gives no
        // client. It lives until the try block ends.
        WinHttpServiceClient winHttp;
        ServiceClient& client = context_.client != nullptr ? *context_.client : winHttp;
        delivered = SendFeedback(client, context_.serviceHost, fields, context_.plainHttpRetry);
    } catch (const std::exception&) {
        delivered = false;
    }
    ::SetCursor(previous != nullptr ? previous : ::LoadCursorW(nullptr, IDC_ARROW));
    if (delivered) {
        ui::ShowMessage(hwnd(), T(u"Your feedback is received.") + L"\r\r" + T(u"Thank you!"),
                        T(u"Success"), MB_ICONINFORMATION | MB_OK);
        // The window closes only on success. On failure it stays open with its text, so the user
        // can send again.
        close();
        return;
    }
    ui::ShowMessage(hwnd(),
                    T(u"Something went wrong. Your feedback could not be delivered.") + L"\r\r" +
                        T(u"Please try again later."),
                    T(u"Failure"), MB_ICONERROR | MB_OK);
}

void TFeedbackForm::drawChoice(const DRAWITEMSTRUCT& item) const {
    // The handle decides which button is drawn; handleMessage passes only the two choice buttons
    // here.
    const bool like = item.hwndItem == panel4_;
    const bool selected = choice_ == (like ? FeedbackChoice::Like : FeedbackChoice::Dislike);
    RECT box = item.rcItem;
    ::FillRect(item.hDC, &box, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    ::DrawEdge(item.hDC, &box, selected ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    const int margin = scale(4);
    const int glyph = scale(kChoicePicture96);
    // Centres the icon vertically. Example: a box from 0 to 40 with a 32-pixel glyph gives top 4.
    const int top = (box.top + box.bottom - glyph) / 2;
    ::DrawIconEx(item.hDC, box.left + margin, top, (like ? likeIcon_ : dislikeIcon_).get(), glyph,
                 glyph, 0, nullptr, DI_NORMAL);
    const std::wstring caption = ui::GetText(item.hwndItem);
    // The text starts after the margin, the glyph and a second margin, and DT_CENTER centres it in
    // what remains.
    RECT text{box.left + margin * 2 + glyph, box.top, box.right - margin, box.bottom};
    ::SetBkMode(item.hDC, TRANSPARENT);
    ::SetTextColor(item.hDC, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    const win32::SelectGuard font(item.hDC, font16_.get());
    ::DrawTextW(item.hDC, caption.c_str(), static_cast<int>(caption.size()), &text,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The focus rectangle is drawn only when the button has focus and keyboard cues are not
    // hidden.
    if ((item.itemState & ODS_FOCUS) != 0 && (item.itemState & ODS_NOFOCUSRECT) == 0) {
        RECT focus = box;
        ::InflateRect(&focus, -scale(3), -scale(3));
        ::DrawFocusRect(item.hDC, &focus);
    }
}

LRESULT TFeedbackForm::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kPanel4Id:
            // A quick second click on an owner-drawn button arrives as BN_DOUBLECLICKED; taking it
            // too makes every click choose.
            if (HIWORD(wParam) == BN_CLICKED || HIWORD(wParam) == BN_DOUBLECLICKED)
                Image1Click();
            return 0;
        case kPanel5Id:
            if (HIWORD(wParam) == BN_CLICKED || HIWORD(wParam) == BN_DOUBLECLICKED)
                Image2Click();
            return 0;
        case kBitBtn1Id:
            // Only a plain click sends, so a fast double click on Send does not trigger a second
            // send.
            if (HIWORD(wParam) == BN_CLICKED)
                BitBtn1Click();
            return 0;
        default:
            break;
        }
        break;
    case WM_DRAWITEM: {
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item.hwndItem == panel4_ || item.hwndItem == panel5_) {
            drawChoice(item);
            // Returning TRUE tells Windows that the item has been drawn.
            return TRUE;
        }
        break;
    }
    case WM_SETCURSOR: {
        // For WM_SETCURSOR, wParam is the window under the cursor. Returning TRUE keeps the
        // default handler from resetting the hand.
        HWND over = reinterpret_cast<HWND>(wParam);
        if (over == panel4_ || over == panel5_) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        }
        break;
    }
    default:
        break;
    }
    // Other messages, and commands from any other control, go to the Dialog base.
    return Dialog::handleMessage(message, wParam, lParam);
}

} // namespace services
