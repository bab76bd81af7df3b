// The main window's controls: making them, their font, and where they go at any size and DPI.
#include "app/main_window.h"

#include "app/commands.h"
#include "app/main_window_ids.h"
#include "app/resource.h"
#include "ui/dpi.h"
#include "ui/menu.h"

#include <algorithm>
#include <iterator>

namespace app {

namespace {

// Sizes at 96 DPI.
constexpr int kTopPanelHeight96 = 36;
constexpr int kBottomPanelHeight96 = 35;
constexpr int kMargin96 = 8;
constexpr int kRefreshWidth96 = 190;
constexpr int kRefreshHeight96 = 25;
constexpr int kCheckBoxWidth96 = 100;
constexpr int kCheckBoxHeight96 = 17;
constexpr int kLabelHeight96 = 14;
constexpr int kLabelGap96 = 4;
constexpr int kSpinWidth96 = 64;
constexpr int kSpinHeight96 = 21;
constexpr int kSpinGap96 = 8;
constexpr int kLabelSlack96 = kSpinGap96 - 2; // how far a caption may reach into that gap
constexpr int kPresetWidth96 = 23;
constexpr int kPresetHeight96 = 24;
constexpr int kClientAreaGap96 = 4;
// On two lines beside the preset button: whole on one line it would not fit between the fields
// and "Apply" at the window's first size.
constexpr int kClientAreaWidth96 = 54;
constexpr int kClientAreaHeight96 = 28;
constexpr int kApplyWidth96 = 92;
constexpr int kApplyHeight96 = 30;
constexpr int kMinListHeight96 = 60;
constexpr int kStatusHeight96 = 22;
constexpr int kFontPoints = 8;

struct ColumnSpec {
    const wchar_t* caption;
    int width96;
    int format;
};
constexpr ColumnSpec kColumns[] = {
    {L"Title", 200, LVCFMT_LEFT}, {L"Filename", 200, LVCFMT_LEFT}, {L"Left", 50, LVCFMT_CENTER},
    {L"Top", 50, LVCFMT_CENTER},  {L"Width", 50, LVCFMT_CENTER},   {L"Height", 50, LVCFMT_CENTER},
    {L"Handle", 0, LVCFMT_LEFT},
};

struct LabelSpec {
    const wchar_t* caption;
    int width96;
};
constexpr LabelSpec kLabels[] = {{L"Left:", 26}, {L"Top:", 24}, {L"Width:", 36}, {L"Height:", 40}};

// The left edge of the preset button: after the four labelled fields.
constexpr int PresetLeft96() {
    int x = kMargin96;
    for (const LabelSpec& label : kLabels)
        x += label.width96 + kLabelGap96 + kSpinWidth96 + kSpinGap96;
    return x;
}

// "Client area", right of the preset button.
constexpr int kClientAreaLeft96 = PresetLeft96() + kPresetWidth96 + kClientAreaGap96;

// The smallest client area at which no control covers another ("Client area" narrows into
// what is left between the preset button and "Apply").
constexpr int kMinClientWidth96 =
    PresetLeft96() + kPresetWidth96 + kMargin96 + kApplyWidth96 + kMargin96;
static_assert(kClientAreaLeft96 + kClientAreaWidth96 + kClientAreaGap96 + kApplyWidth96 +
                      kMargin96 <=
                  TAppForm::kClientWidth96,
              "\"Client area\" fits whole at the window's first size");
constexpr int kMinClientHeight96 =
    kTopPanelHeight96 + kMinListHeight96 + kBottomPanelHeight96 + kStatusHeight96;
static_assert(kMinClientWidth96 >= kMargin96 * 3 + kRefreshWidth96 + kCheckBoxWidth96);

} // namespace

void TAppForm::createControls() {
    HWND parent = hwnd();
    // Made in the order Tab visits them: the list, the four fields, "Apply", then the rest.
    HWND list = ui::CreateControl(WC_LISTVIEWW, L"",
                                  WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS,
                                  WS_EX_CLIENTEDGE, parent, ids::ListView1);
    listView1_ = ui::ListView(list);
    app_.rows.attach(listView1_);
    ListView_SetExtendedListViewStyle(list, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT |
                                                LVS_EX_DOUBLEBUFFER);
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i)
        listView1_.insertColumn(i, kColumns[i].caption, ui::scaleForDpi(kColumns[i].width96, dpi_),
                                kColumns[i].format);
    imageList16Temp_ = ui::CreateIconImageList(ui::scaleForDpi(16, dpi_), 32);
    listView1_.setImageList(imageList16Temp_.get());

    for (int i = 0; i < 4; ++i) {
        labels_[i] =
            ui::CreateControl(WC_STATICW, kLabels[i].caption, SS_RIGHT, 0, parent, ids::Label1 + i);
        spinEdits_[i].create(parent, ids::SpinEdit1 + i, ids::SpinEdit1UpDown + i);
    }
    button1_ = ui::CreateControl(WC_BUTTONW, L"Apply", WS_TABSTOP | BS_SPLITBUTTON, 0, parent,
                                 ids::Button1);
    ::EnableWindow(button1_, FALSE);
    button2_ = ui::CreateControl(WC_BUTTONW, L"", WS_TABSTOP | BS_PUSHBUTTON | BS_ICON, 0, parent,
                                 ids::Button2);
    checkBoxClientArea_ =
        ui::CreateControl(WC_BUTTONW, L"Client area", WS_TABSTOP | BS_CHECKBOX | BS_MULTILINE, 0,
                          parent, ids::CheckBoxClientArea);
    buttonRefresh_ = ui::CreateControl(WC_BUTTONW, L"Refresh Window List (F5)",
                                       WS_TABSTOP | BS_PUSHBUTTON, 0, parent, ids::ButtonRefresh);
    checkBox1_ = ui::CreateControl(WC_BUTTONW, L"Auto-Refresh", WS_TABSTOP | BS_AUTOCHECKBOX, 0,
                                   parent, ids::CheckBox1);
    statusBar1_ =
        ui::CreateControl(STATUSCLASSNAMEW, L"", SBARS_SIZEGRIP, 0, parent, ids::StatusBar1);

    applyButtonIcons();
}

void TAppForm::applyButtonIcons() {
    // Each button gets its new picture before the old one is destroyed under it.
    const int iconSize = ui::scaleForDpi(16, dpi_);
    ui::SetButtonIcon(buttonRefresh_, refreshIcon_,
                      ui::LoadIconAtSize(IDI_ARROW_REFRESH, iconSize));
    ui::SetButtonIcon(button1_, applyIcon_, ui::LoadIconAtSize(IDI_ARROW, iconSize));
    ui::SetButtonIcon(button2_, presetIcon_, ui::LoadIconAtSize(IDI_FULL_SCREEN, iconSize));
}

void TAppForm::applyFont() {
    // The controls get the new font before the old one is deleted under them.
    win32::UniqueFont font = ui::CreateUiFont(dpi_, kFontPoints);
    ui::SetFontOfChildren(hwnd(), font.get());
    font_ = std::move(font);
    boldFont_.reset(); // made again from the new font when a locked row is drawn
}

void TAppForm::layoutControls() {
    if (listView1_.hwnd() == nullptr)
        return;
    const auto s = [this](int length96) { return ui::scaleForDpi(length96, dpi_); };
    RECT client;
    ::GetClientRect(hwnd(), &client);
    const int width = client.right;

    ::SendMessageW(statusBar1_, WM_SIZE, 0, 0);
    RECT status;
    ::GetWindowRect(statusBar1_, &status);
    const int statusHeight = status.bottom - status.top;

    const int top = s(kTopPanelHeight96);
    ::MoveWindow(buttonRefresh_, s(kMargin96), (top - s(kRefreshHeight96)) / 2, s(kRefreshWidth96),
                 s(kRefreshHeight96), FALSE);
    ::MoveWindow(checkBox1_, s(kMargin96 * 2 + kRefreshWidth96), (top - s(kCheckBoxHeight96)) / 2,
                 s(kCheckBoxWidth96), s(kCheckBoxHeight96), FALSE);

    const int bottomTop = client.bottom - statusHeight - s(kBottomPanelHeight96);
    ::MoveWindow(listView1_.hwnd(), 0, top, width, std::max(0, bottomTop - top), FALSE);

    const int panelMiddle = bottomTop + s(kBottomPanelHeight96) / 2;
    int x = kMargin96;
    for (int i = 0; i < 4; ++i) {
        // Right-aligned against its field, and free to reach into the gap before it: the
        // caption's width at another scale or in another font may outgrow its 96-DPI width.
        const int labelLeft = s(x - kLabelSlack96);
        ::MoveWindow(labels_[i], labelLeft, panelMiddle - s(kLabelHeight96) / 2,
                     s(x + kLabels[i].width96) - labelLeft, s(kLabelHeight96), FALSE);
        x += kLabels[i].width96 + kLabelGap96;
        spinEdits_[i].move(s(x), panelMiddle - s(kSpinHeight96) / 2, s(kSpinWidth96),
                           s(kSpinHeight96));
        x += kSpinWidth96 + kSpinGap96;
    }
    ::MoveWindow(button2_, s(PresetLeft96()), panelMiddle - s(kPresetHeight96) / 2,
                 s(kPresetWidth96), s(kPresetHeight96), FALSE);
    // Never left of the preset button, however narrow the window was made.
    const int applyLeft = std::max(width - s(kMargin96 + kApplyWidth96),
                                   s(PresetLeft96() + kPresetWidth96 + kMargin96));
    const int boxWidth = std::clamp(applyLeft - s(kClientAreaGap96) - s(kClientAreaLeft96), 0,
                                    s(kClientAreaWidth96));
    ::MoveWindow(checkBoxClientArea_, s(kClientAreaLeft96),
                 panelMiddle - s(kClientAreaHeight96) / 2, boxWidth, s(kClientAreaHeight96), FALSE);
    ::MoveWindow(button1_, applyLeft, panelMiddle - s(kApplyHeight96) / 2, s(kApplyWidth96),
                 s(kApplyHeight96), FALSE);
    // Every control is drawn whole at its new place, the size grip and the arrows included.
    ::RedrawWindow(hwnd(), nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

void TAppForm::onGetMinMaxInfo(MINMAXINFO& info) const {
    if (hwnd() == nullptr)
        return;
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(hwnd(), GWL_STYLE));
    const SIZE minimum = ui::FrameSizeForClient(kMinClientWidth96, kMinClientHeight96, dpi_, style,
                                                0, ::GetMenu(hwnd()) != nullptr);
    info.ptMinTrackSize = {minimum.cx, minimum.cy};
}

void TAppForm::onDpiChanged(UINT dpi, const RECT& suggested) {
    const UINT old = dpi_;
    dpi_ = dpi;
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i)
        listView1_.setColumnWidth(
            i, ::MulDiv(listView1_.columnWidth(i), static_cast<int>(dpi), static_cast<int>(old)));
    applyFont();
    applyButtonIcons();
    const auto iconOf = [](UINT id) {
        const Command* command = FindCommand(id);
        return command != nullptr ? command->icon : 0;
    };
    for (HMENU menu : {menus_.bar, menus_.popupMenu1.get(), menus_.popupMenu2.get()})
        ui::RescaleMenuIcons(menu, dpi, iconOf);
    ::DrawMenuBar(hwnd());
    // The rows' pictures too: a new image list at the new size, the rows listed again with it.
    win32::UniqueImageList images = ui::CreateIconImageList(ui::scaleForDpi(16, dpi), 32);
    if (images) {
        listView1_.setImageList(images.get());
        imageList16Temp_ = std::move(images);
        app_.rows.relistWithNewPictures();
        timerGetProcessInfo_.setEnabled(true);
    }
    ::SetWindowPos(hwnd(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                   suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    layoutControls();
}

} // namespace app
