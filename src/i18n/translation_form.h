// The language chooser: picks the user-interface language among the files found at start and
// restarts the program through "start.bat" to take it.
#pragma once

#include "i18n/translate.h"
#include "ui/dialog.h"
#include "win32/handle.h"

#include <functional>
#include <optional>
#include <string>

namespace i18n {

struct ChooserOptions {
    std::wstring dataFolder; // where "start.bat" is written, and the restart's working folder
    std::wstring exePath;    // the program that the restart starts again
    // The main window's SetLanguageFile, which keeps the choice for the next start.
    std::function<void(const std::wstring& fileName)> setLanguageFile;
    // Ends the program in order (the main window's "Exit").
    std::function<void()> terminate;
    // Asks the shell to open the batch file hidden; the result does not matter.
    std::function<void(HWND owner, const std::wstring& file, const std::wstring& folder)>
        openHidden;
    const LanguageState* language = &CurrentLanguage();
    unsigned windowsMajorVersion = 0; // 0: the running system's
};

// "Restart Application?" with translated "Yes" and "No": whether the user answered "Yes".
bool ConfirmRestart(HWND owner);

// The maker's page for contributing translations, on the web site the build names.
inline constexpr wchar_t kTranslationPage[] = L"https://" PANEWRIGHT_WEB_SITE_W L"/translation/";

class TTranslateForm final : public ui::Dialog {
public:
    static constexpr wchar_t kClassName[] = L"TTranslateForm";
    static constexpr int kClientWidth96 = 622;
    static constexpr int kClientHeight96 = 227;

    explicit TTranslateForm(ChooserOptions options);
    ~TTranslateForm() override;

    // Creates the window (FormCreate runs here) centred on the owner's work area, without
    // showing it.
    void Create(HWND owner);
    // Creates the window and shows it modally: `owner` is disabled until it closes.
    void ShowModal(HWND owner);
    void Close();

    HWND ComboBox1() const { return comboBox1_; }
    HWND RichEdit1() const { return richEdit1_; }
    HWND Button1() const { return button1_; }
    HWND Label1() const { return label1_; }
    HWND Label2() const { return label2_; }
    HWND Label3() const { return label3_; }
    HMENU PopupMenu1() const { return popupMenu1_.get(); }
    const std::wstring& InitialLanguage() const { return initialLanguage_; }
    std::wstring SelectedLanguage() const;
    // Selects the item whose text is exactly `text`; false when there is none.
    bool SelectLanguage(const std::wstring& text);
    std::wstring CreditText() const; // the rich edit's text

    void FormCreate();
    void ComboBox1Change();
    void Button1Click();
    void Label3Click();
    void Copy1Click();
    void SelectAll1Click();

protected:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool onEnter(HWND focus) override;
    void onCancel() override;
    void onDpiChanged() override;

private:
    void createControls();
    // What the base does not scale: the list's and the link's own fonts, the list's item
    // height and the pictures.
    void applyDpi();
    void drawItem(const DRAWITEMSTRUCT& item);
    void showPopupMenu(POINT at);
    static LRESULT CALLBACK MenuKeyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR id, DWORD_PTR data) noexcept;

    ChooserOptions options_;
    HWND label1_ = nullptr;
    HWND label2_ = nullptr;
    HWND comboBox1_ = nullptr;
    HWND richEdit1_ = nullptr;
    HWND panel2_ = nullptr;
    HWND label3_ = nullptr;
    HWND button1_ = nullptr;
    HWND hint_ = nullptr;
    win32::UniqueMenu popupMenu1_;
    win32::UniqueFont listFont_;
    win32::UniqueFont linkFont_;
    win32::UniqueImageList buttonImages_;
    win32::UniqueBitmap copyPicture_;
    win32::UniqueIcon englishFlag_; // at the window's DPI
    std::wstring initialLanguage_;
};

// The main window's "Language..." command: a new chooser, shown modally.
void Language1Click(HWND owner, ChooserOptions options);

// "start.bat" as written: the lines in the ANSI code page, the program named by its path or,
// when the code page cannot hold that exactly, by its short form. Nothing when neither can be
// written exactly.
std::optional<std::string> StartBatchBytes(const std::wstring& exePath,
                                           unsigned windowsMajorVersion);

} // namespace i18n
