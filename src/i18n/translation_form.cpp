/*
 * Runs the modal language chooser: an owner-drawn, sorted list of languages with flag pictures, a
 * read-only credit box filled from the chosen language file, a link to the translation page and an
 * OK button. Create builds the frame, then the controls, then applyDpi gives them fonts and
 * pictures for the window's DPI, and FormCreate fills texts, items and the starting selection, in
 * that order because each step uses what the one before made. A DPI change reruns applyDpi. On OK
 * with a different language, the user confirms, the new file name is handed to the options'
 * callback, a start batch file is written and opened hidden, and the program is ended through the
 * options' terminate function.
 */
#include "i18n/translation_form.h"

#include "core/dialog_buttons.h"
#include "i18n/chooser.h"
#include "i18n/language_files.h"
#include "i18n/pictures.h"
#include "ui/controls.h"
#include "ui/dpi.h"
#include "ui/message_box.h"
#include "ui/message_dialog.h"
#include "ui/menu.h"
#include "ui/message_loop.h"
#include "ui/resource.h"
#include "win32/file.h"
#include "win32/module.h"
#include "win32/text.h"

#include <commctrl.h>
#include <richedit.h>
#include <shellapi.h>
#include <windowsx.h>

namespace i18n {

namespace {

// Control ids start at 101 and menu ids at 201, so a WM_COMMAND from the popup menu cannot be
// taken for one from a control.
enum : int {
    kLabel1Id = 101,
    kLabel2Id,
    kComboBox1Id,
    kRichEdit1Id,
    kPanel2Id,
    kLabel3Id,
    kCopy1Id = 201,
    kSelectAll1Id,
};
// The OK button carries IDOK.
constexpr int kButton1Id = IDOK;

// Lengths ending in 96 are pixels at 96 DPI, scaled to the window's DPI when used.
constexpr int kPicture96 = 16;
constexpr int kItemHeight96 = 18;
constexpr int kBarHeight96 = 39;
// The bottom bar fills the client area's last kBarHeight96 pixels; the separator, link and button
// are placed from this top.
constexpr int kBarTop96 = TTranslateForm::kClientHeight96 - kBarHeight96;
constexpr int kLabelFont96 = 16;
constexpr int kListFont96 = 13;
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME;

// The rich edit's window class lives in this library, loaded once for the process.
bool LoadRichEdit() {
    // The static is set by the first call only, so the library is loaded at most once and a failed
    // load is not retried; createControls copes with a rich edit that could not be created.
    static const bool loaded = ::LoadLibraryW(L"Msftedit.dll") != nullptr;
    return loaded;
}

// The link's font: the labels' Tahoma, underlined.
win32::UniqueFont CreateLinkFont(int pixels96, UINT dpi) {
    // A negative height asks for a character height in pixels; the seventh argument, TRUE, gives
    // the underline.
    return win32::UniqueFont(::CreateFontW(
        -ui::scaleForDpi(pixels96, dpi), 0, 0, 0, FW_NORMAL, FALSE, TRUE, FALSE, DEFAULT_CHARSET,
        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, L"Tahoma"));
}

// A 32-bit top-down DIB of the picture, premultiplied for AlphaBlend.
win32::UniqueBitmap CreatePictureBitmap(const Picture& picture) {
    // On failure the null bitmap is returned and DrawPicture draws nothing.
    void* bits = nullptr;
    win32::UniqueBitmap bitmap = ui::CreateDib32(picture.size, picture.size, &bits);
    if (!bitmap)
        return bitmap;
    auto* out = static_cast<std::uint32_t*>(bits);
    // The pixels are copied in order, so the DIB's rows line up with the picture's only while both
    // are size × size and top-down.
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        const std::uint32_t pixel = picture.pixels[i];
        const std::uint32_t a = pixel >> 24;
        // Each colour channel becomes c × a / 255 rounded to nearest: c = 200 at a = 128 gives
        // (25600 + 127) / 255 = 100; a = 255 leaves c unchanged and a = 0 gives 0.
        const auto scale = [a](std::uint32_t c) { return (c * a + 127) / 255; };
        out[i] = a << 24 | scale((pixel >> 16) & 0xFF) << 16 | scale((pixel >> 8) & 0xFF) << 8 |
                 scale(pixel & 0xFF);
    }
    return bitmap;
}

void DrawPicture(HDC dc, std::u16string_view name, int x, int y, int size) {
    // The picture is rendered afresh on each call, at exactly the size drawn, so no scaling
    // happens in the blend.
    const win32::UniqueBitmap bitmap = CreatePictureBitmap(RenderPicture(name, size));
    win32::UniqueDc memory(::CreateCompatibleDC(dc));
    if (!bitmap || !memory)
        return;
    win32::SelectGuard select(memory.get(), bitmap.get());
    // Constant alpha 255 with AC_SRC_ALPHA blends by each pixel's own alpha, which expects the
    // premultiplied colours made above.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::GdiAlphaBlend(dc, x, y, size, size, memory.get(), 0, 0, size, size, blend);
}

std::wstring ItemText(HWND combo, int index) {
    const LRESULT length = ::SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    // An index outside the list gives an empty string.
    if (length == CB_ERR)
        return {};
    // One more character than the length leaves room for the terminating null written by
    // CB_GETLBTEXT; the resize then drops it.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index),
                   reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// The default opener: the file is opened with the shell's "open" verb, in the given working
// folder, with its window hidden.
void OpenHidden(HWND owner, const std::wstring& file, const std::wstring& folder) {
    ::ShellExecuteW(owner, L"open", file.c_str(), nullptr, folder.c_str(), SW_HIDE);
}

} // namespace

std::optional<std::string> StartBatchBytes(const std::wstring& exePath,
                                           unsigned windowsMajorVersion) {
    // GetShortPathNameW returns 0 on failure and the required size when the buffer is too small;
    // both cases leave shortPath empty rather than holding a cut-off path.
    std::wstring shortPath(MAX_PATH, L'\0');
    const DWORD length = ::GetShortPathNameW(exePath.c_str(), shortPath.data(),
                                             static_cast<DWORD>(shortPath.size()));
    shortPath.resize(length > 0 && length < shortPath.size() ? length : 0);
    // The system folder and the exact ANSI encoder are supplied here, so the i18n overload
    // receives everything as parameters.
    return i18n::StartBatchBytes(win32::U16(exePath), win32::U16(shortPath), windowsMajorVersion,
                                 win32::U16(win32::SystemFolder()), &win32::EncodeAnsiExactly);
}

TTranslateForm::TTranslateForm(ChooserOptions options) : options_(std::move(options)) {
    // Missing options get defaults: the shell opener above, a quit message to end the program, and
    // the program-wide language state.
    if (!options_.openHidden)
        options_.openHidden = &OpenHidden;
    if (!options_.terminate)
        options_.terminate = [] { ::PostQuitMessage(0); };
    if (options_.language == nullptr)
        options_.language = &CurrentLanguage();
}

TTranslateForm::~TTranslateForm() = default;

void TTranslateForm::Create(HWND owner) {
    // The library must be loaded before createControls makes a window of the rich edit's class.
    LoadRichEdit();
    Frame frame;
    frame.className = kClassName;
    frame.title = L"Language";
    frame.style = kStyle;
    frame.exStyle = kExStyle;
    frame.clientWidth96 = kClientWidth96;
    frame.clientHeight96 = kClientHeight96;
    frame.owner = owner;
    frame.fontPixels96 = kLabelFont96;
    // The frame comes first: createControls adds its children to it.
    createFrame(frame);
    createControls();
    applyDpi();
    FormCreate();
}

void TTranslateForm::ShowModal(HWND owner) {
    Create(owner);
    // The combo box is passed so it gets the focus when the dialog opens.
    show(comboBox1_);
    ui::RunModal(*this, owner);
}

void TTranslateForm::Close() {
    close();
}

// Returning false leaves Enter to the open list; returning true reports it handled.
bool TTranslateForm::onEnter(HWND focus) {
    // An open list takes Enter as its choice; elsewhere Enter means "OK".
    if (focus == comboBox1_ && ::SendMessageW(comboBox1_, CB_GETDROPPEDSTATE, 0, 0) != FALSE)
        return false;
    // Button1Click may close the window.
    Button1Click(); // may close the window
    return true;
}

// Esc with the list closed closes the whole dialog, with no language change.
void TTranslateForm::onCancel() {
    // Esc in an open list closes the list only.
    if (::SendMessageW(comboBox1_, CB_GETDROPPEDSTATE, 0, 0) != FALSE) {
        ::SendMessageW(comboBox1_, CB_SHOWDROPDOWN, FALSE, 0);
        return;
    }
    Close();
}

void TTranslateForm::onDpiChanged() {
    applyDpi();
}

// Rectangles are {left, top, width, height} at 96 DPI; the combo box is 24 + 8 × 18 = 168 pixels
// tall, and the credit box ends 4 pixels above the bar.
void TTranslateForm::createControls() {
    label1_ = addControl(WC_STATICW, L"", SS_LEFT, 0, kLabel1Id, {16, 12, 235, 20});
    label2_ = addControl(WC_STATICW, L"", SS_LEFT, 0, kLabel2Id, {16, 44, 235, 20});
    // A drop-down list's height includes its open list.
    comboBox1_ = addControl(WC_COMBOBOXW, L"",
                            WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED |
                                CBS_HASSTRINGS | CBS_SORT,
                            0, kComboBox1Id, {259, 8, 355, 24 + 8 * kItemHeight96});
    richEdit1_ = addControl(MSFTEDIT_CLASS, L"",
                            WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
                                ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_NOHIDESEL,
                            WS_EX_CLIENTEDGE, kRichEdit1Id, {259, 38, 355, kBarTop96 - 42});
    // Configuration is skipped when the rich edit could not be created, for example after the
    // library failed to load.
    if (richEdit1_ != nullptr) {
        ::SendMessageW(richEdit1_, EM_SETTEXTMODE, TM_PLAINTEXT, 0);
        ::SendMessageW(richEdit1_, EM_SETTARGETDEVICE, 0, 1); // no word wrap
        ::SendMessageW(richEdit1_, EM_SETBKGNDCOLOR, 0, ::GetSysColor(COLOR_BTNFACE));
        // The credit box would keep its context menu key for itself.
        ::SetWindowSubclass(richEdit1_, &TTranslateForm::MenuKeyProc, 1,
                            reinterpret_cast<DWORD_PTR>(this));
        ui::LetTabLeave(richEdit1_);
    }
    // A two-pixel etched line along the full width sits just above the bottom bar.
    panel2_ = addControl(WC_STATICW, L"", SS_ETCHEDHORZ, 0, kPanel2Id,
                         {0, kBarTop96 - 1, kClientWidth96, 2});
    label3_ = addControl(WC_STATICW, L"", SS_LEFT | SS_NOTIFY | SS_CENTERIMAGE, 0, kLabel3Id,
                         {12, kBarTop96 + 9, 230, 21});
    // The button is placed 6 pixels from the right edge and 3 pixels below the bar's top, leaving
    // 3 pixels under its 33-pixel height.
    button1_ = addControl(WC_BUTTONW, L"", WS_TABSTOP | BS_DEFPUSHBUTTON, 0, kButton1Id,
                          {kClientWidth96 - 172 - 6, kBarTop96 + 3, 172, 33});

    popupMenu1_.reset(::CreatePopupMenu());
    ui::ShowPicturesInCheckColumn(popupMenu1_.get());
    ::AppendMenuW(popupMenu1_.get(), MF_STRING, kCopy1Id, L"Copy");
    ::AppendMenuW(popupMenu1_.get(), MF_STRING, kSelectAll1Id, L"Select All");

    // The link's hint is the address it opens.
    hint_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd(),
                              nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (hint_ != nullptr) {
        TOOLINFOW tool{};
        tool.cbSize = sizeof(tool);
        // TTF_IDISHWND makes uId the label's window handle, and TTF_SUBCLASS lets the tooltip
        // watch that window's mouse messages itself.
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = hwnd();
        tool.uId = reinterpret_cast<UINT_PTR>(label3_);
        // The tooltip keeps this pointer, which is valid because it points at a constant string.
        tool.lpszText = const_cast<wchar_t*>(kTranslationPage);
        ::SendMessageW(hint_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

void TTranslateForm::applyDpi() {
    // scale() converts a 96-DPI length for the window's current DPI.
    const auto s = [this](int length96) { return scale(length96); };
    // The controls get the new fonts and pictures before the old ones are deleted.
    win32::UniqueFont listFont = ui::CreateUiFontOfPixels(dpi(), kListFont96);
    win32::UniqueFont linkFont = CreateLinkFont(kLabelFont96, dpi());
    ::SendMessageW(label3_, WM_SETFONT, reinterpret_cast<WPARAM>(linkFont.get()), TRUE);
    ::SendMessageW(comboBox1_, WM_SETFONT, reinterpret_cast<WPARAM>(listFont.get()), TRUE);
    // Moving into the members destroys the previous fonts only now, after the controls were
    // switched to the new ones.
    listFont_ = std::move(listFont);
    linkFont_ = std::move(linkFont);
    // Both the selection field (-1) and the list items.
    ::SendMessageW(comboBox1_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), s(kItemHeight96));
    ::SendMessageW(comboBox1_, CB_SETITEMHEIGHT, 0, s(kItemHeight96));

    const int picture = s(kPicture96);
    win32::UniqueImageList buttonImages(::ImageList_Create(picture, picture, ILC_COLOR32, 1, 0));
    if (buttonImages) {
        const win32::UniqueIcon tick = ui::LoadIconAtSize(IDI_TICK_BUTTON, picture);
        ::ImageList_AddIcon(buttonImages.get(), tick.get());
        // The tick is left-aligned in the button, with a 5-pixel margin at 96 DPI to its left.
        BUTTON_IMAGELIST images{buttonImages.get(), {s(5), 0, 0, 0}, BUTTON_IMAGELIST_ALIGN_LEFT};
        ::SendMessageW(button1_, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images));
    }
    // The button already holds the new list, so releasing the old one here follows the same order
    // as the fonts.
    buttonImages_ = std::move(buttonImages);
    // The English item's icon is reloaded at the new size because drawItem draws it unscaled.
    englishFlag_ = ui::LoadIconAtSize(IDI_FLAG, picture);
    const win32::UniqueIcon copy = ui::LoadIconAtSize(IDI_COPY, picture);
    win32::UniqueBitmap copyPicture = ui::BitmapFromIcon(copy.get(), picture);
    MENUITEMINFOW item{};
    item.cbSize = sizeof(item);
    item.fMask = MIIM_BITMAP;
    // The menu item uses the bitmap only while it lives, so copyPicture_ keeps it until the next
    // DPI change replaces it.
    item.hbmpItem = copyPicture.get();
    ::SetMenuItemInfoW(popupMenu1_.get(), kCopy1Id, FALSE, &item);
    copyPicture_ = std::move(copyPicture);
}

void TTranslateForm::FormCreate() {
    ::SetWindowTextW(hwnd(), win32::W(Translate(u"Language")).c_str());
    ::SetWindowTextW(label1_, win32::W(Translate(u"User Interface Language:")).c_str());
    ::SetWindowTextW(label2_, win32::W(Translate(u"Translated by:")).c_str());
    ::SetWindowTextW(button1_, win32::W(Translate(u"OK")).c_str());
    ::SetWindowTextW(label3_, win32::W(Translate(u"Contribute to Translation")).c_str());
    ui::SetMenuCaption(popupMenu1_.get(), kCopy1Id, win32::W(Translate(u"Copy")));
    ui::SetMenuCaption(popupMenu1_.get(), kSelectAll1Id, win32::W(Translate(u"Select All")));

    // CBS_SORT orders the items as they are added.
    for (const std::u16string& item : ChooserItems(options_.language->LanguageFiles))
        ::SendMessageW(comboBox1_, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(win32::W(item).c_str()));
    // English is selected first, so it stays selected when the current language's name is not in
    // the list.
    SelectLanguage(L"English");
    // No language loaded leaves English, even when a file without a name (Xlang.txt) is listed.
    if (!options_.language->CurrentLanguageName.empty())
        SelectLanguage(win32::W(options_.language->CurrentLanguageName));
    // The credit box is filled explicitly, since setting the selection in code does not send
    // CBN_SELCHANGE.
    ComboBox1Change();
    // Button1Click compares against this to tell whether the choice changed.
    initialLanguage_ = SelectedLanguage();
}

std::wstring TTranslateForm::SelectedLanguage() const {
    const auto index = static_cast<int>(::SendMessageW(comboBox1_, CB_GETCURSEL, 0, 0));
    // With nothing selected the result is empty.
    return index == CB_ERR ? std::wstring() : ItemText(comboBox1_, index);
}

bool TTranslateForm::SelectLanguage(const std::wstring& text) {
    // Exact, letter case included: the list's own search ignores case.
    const auto count = static_cast<int>(::SendMessageW(comboBox1_, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        if (ItemText(comboBox1_, i) == text) {
            ::SendMessageW(comboBox1_, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return true;
        }
    }
    // No exact match leaves the earlier selection in place.
    return false;
}

std::wstring TTranslateForm::CreditText() const {
    return ui::GetText(richEdit1_);
}

void TTranslateForm::ComboBox1Change() {
    const std::wstring item = SelectedLanguage();
    std::u16string credit;
    if (item == L"English") {
        credit = kEnglishCredit;
    } else {
        // Read afresh: the chooser shows what the file holds now.
        try {
            // The path is the languages folder, a backslash, the item text and the language file
            // suffix; the second argument of ReadWholeFile is 16u << 20, 16,777,216.
            const std::wstring path = win32::W(options_.language->LanguagesFolder) + L"\\" + item +
                                      win32::W(kLanguageFileSuffix);
            credit = ReadLanguageInfo(kCreditKey,
                                      DecodeLanguageLines(win32::ReadWholeFile(path, 16u << 20)));
        } catch (const std::exception&) {
            // A file that went away or cannot be read gives an empty credit box.
        }
    }
    // Credit lines are joined with CR LF, with none after the last line.
    std::wstring text;
    const std::vector<std::u16string> lines = CreditLines(credit);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += L"\r\n";
        text += win32::W(lines[i]);
    }
    ::SetWindowTextW(richEdit1_, text.c_str());
}

// The dialog's captions are translated; any answer but Yes, including closing it, counts as No.
bool ConfirmRestart(HWND owner) {
    const int answer = ui::CustomMessageDialog(
        owner, win32::W(Translate(u"Restart Application?")), ui::DialogKind::Confirmation,
        core::kButtonYes | core::kButtonNo, {Translate(u"Yes"), Translate(u"No")},
        win32::W(Translate(u"Confirmation")));
    return answer == core::kResultYes;
}

void TTranslateForm::Button1Click() {
    const std::wstring selected = SelectedLanguage();
    // An unchanged choice closes the dialog with no restart.
    if (selected == initialLanguage_) {
        Close();
        return;
    }
    // Declining keeps the dialog open, with the new choice still selected.
    if (!ConfirmRestart(hwnd()))
        return;
    // The callback is given the file name only, the language name plus the suffix, not a full
    // path.
    if (options_.setLanguageFile)
        options_.setLanguageFile(selected + win32::W(kLanguageFileSuffix));
    ui::ProcessMessages();

    std::wstring folder = options_.dataFolder;
    // A separator is added unless the folder is empty or already ends in one: "Data" becomes
    // "Data\" before the batch file's name.
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/')
        folder += L'\\';
    const std::wstring batch = folder + win32::W(kStartBatchFile);
    const unsigned major = options_.windowsMajorVersion != 0 ? options_.windowsMajorVersion
                                                             : win32::WindowsVersion().major;
    // Without bytes nothing is written; a message asks the user to start the program again by
    // hand.
    const std::optional<std::string> bytes = StartBatchBytes(options_.exePath, major);
    if (bytes) {
        // A failure to write raises here and is shown; the chooser stays open.
        win32::WriteFileAtomically(batch, *bytes);
        ui::ProcessMessages();
        // The unchanged data folder, not the one with the added separator, is used as the working
        // folder.
        options_.openHidden(hwnd(), batch, options_.dataFolder);
        ui::ProcessMessages();
    } else {
        // The language is kept; only the start is left to the user.
        ui::ShowMessage(hwnd(), win32::W(Translate(kRestartByHandMessage)),
                        win32::W(Translate(u"INFORMATION")), MB_OK | MB_ICONINFORMATION);
    }
    // Ending the program destroys this window as well: nothing may follow.
    const std::function<void()> terminate = options_.terminate;
    // terminate was copied into a local beforehand so the call does not read options_ after Close.
    Close();
    terminate();
}

// The desktop is the owner here, not the dialog.
void TTranslateForm::Label3Click() {
    ::ShellExecuteW(::GetDesktopWindow(), L"open", kTranslationPage, nullptr, nullptr, SW_HIDE);
}

void TTranslateForm::Copy1Click() {
    ::SendMessageW(richEdit1_, WM_COPY, 0, 0);
}

void TTranslateForm::SelectAll1Click() {
    ::SendMessageW(richEdit1_, EM_SETSEL, 0, -1);
}

void TTranslateForm::showPopupMenu(POINT at) {
    // WM_CONTEXTMENU gives (-1, -1) when raised from the keyboard; the menu then opens at the
    // credit box's top-left corner in screen coordinates.
    if (at.x == -1 && at.y == -1) { // from the keyboard: under the caret's control
        RECT r;
        ::GetWindowRect(richEdit1_, &r);
        at = {r.left, r.top};
    }
    ::TrackPopupMenu(popupMenu1_.get(), TPM_LEFTALIGN | TPM_TOPALIGN, at.x, at.y, 0, hwnd(),
                     nullptr);
}

void TTranslateForm::drawItem(const DRAWITEMSTRUCT& item) {
    // An itemID of -1 means no item, as with an empty list; nothing is drawn.
    if (item.itemID == static_cast<UINT>(-1))
        return;
    HDC dc = item.hDC;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    ::FillRect(dc, &item.rcItem, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    ::SetBkColor(dc, ::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    ::SetTextColor(dc, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    const std::wstring text = ItemText(comboBox1_, static_cast<int>(item.itemID));
    const int picture = scale(kPicture96);
    // The item text picks the picture: English uses the preloaded icon, and every other language a
    // picture drawn at the current size.
    const std::u16string_view name = PictureForLanguage(win32::U16(text));
    if (name == kEnglishPicture) {
        // The program's own picture, as in the main window's "Help" menu.
        ::DrawIconEx(dc, item.rcItem.left, item.rcItem.top, englishFlag_.get(), picture, picture, 0,
                     nullptr, DI_NORMAL);
    } else {
        DrawPicture(dc, name, item.rcItem.left, item.rcItem.top, picture);
    }
    ::ExtTextOutW(dc, item.rcItem.left + picture, item.rcItem.top, 0, nullptr, text.c_str(),
                  static_cast<UINT>(text.size()), nullptr);
    if (item.itemState & ODS_FOCUS)
        ::DrawFocusRect(dc, &item.rcItem);
}

LRESULT TTranslateForm::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // WM_COMMAND packs the id in the low word and the notification code in the high word; menu
    // commands are matched by id alone.
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        if (id == kComboBox1Id && code == CBN_SELCHANGE)
            ComboBox1Change();
        else if (id == kButton1Id && code == BN_CLICKED)
            Button1Click();
        else if (id == kLabel3Id && code == STN_CLICKED)
            Label3Click();
        else if (id == kCopy1Id)
            Copy1Click();
        else if (id == kSelectAll1Id)
            SelectAll1Click();
        // Every WM_COMMAND is answered here, handled or not, so none reaches
        // Dialog::handleMessage.
        return 0;
    }
    case WM_DRAWITEM:
        if (wParam == static_cast<WPARAM>(kComboBox1Id)) {
            drawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        }
        break;
    case WM_MEASUREITEM:
        if (wParam == static_cast<WPARAM>(kComboBox1Id)) {
            // The height is worked out from the window's DPI at the moment of asking, so it
            // matches applyDpi's item height.
            reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight =
                static_cast<UINT>(ui::scaleForDpi(kItemHeight96, ui::dpiOf(hwnd())));
            return TRUE;
        }
        break;
    case WM_CTLCOLORSTATIC:
        if (reinterpret_cast<HWND>(lParam) == label3_) {
            HDC dc = reinterpret_cast<HDC>(wParam);
            ::SetTextColor(dc, RGB(0, 0, 255));
            ::SetBkMode(dc, TRANSPARENT);
            return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
        }
        break;
    case WM_SETCURSOR:
        // For WM_SETCURSOR, wParam is the window under the cursor; returning TRUE keeps the hand
        // cursor from being reset.
        if (reinterpret_cast<HWND>(wParam) == label3_) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        }
        break;
    case WM_CONTEXTMENU:
        // A context menu for the credit box shows the form's Copy and Select All menu; other
        // windows keep the default handling.
        if (reinterpret_cast<HWND>(wParam) == richEdit1_) {
            showPopupMenu({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        }
        break;
    default:
        break;
    }
    return Dialog::handleMessage(message, wParam, lParam);
}

LRESULT CALLBACK TTranslateForm::MenuKeyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                             UINT_PTR, DWORD_PTR data) noexcept {
    auto* form = reinterpret_cast<TTranslateForm*>(data);
    // The rich edit never sees WM_CONTEXTMENU: the form's menu is shown instead of its own, from
    // the mouse or the keyboard.
    if (message == WM_CONTEXTMENU) {
        form->showPopupMenu({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    }
    // WM_NCDESTROY is the window's last message, so the subclass is removed before the form it
    // points to can go away.
    if (message == WM_NCDESTROY)
        ::RemoveWindowSubclass(hwnd, &TTranslateForm::MenuKeyProc, 1);
    return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

void Language1Click(HWND owner, ChooserOptions options) {
    // The form lives on the stack for the whole modal loop, and ShowModal returns only after that
    // loop ends.
    TTranslateForm form(std::move(options));
    form.ShowModal(owner);
}

} // namespace i18n
