// The about box: the program's name and version, the maker's logo and links, the licence
// agreement, a character rain around the central panel and a hidden picture beneath it.
#pragma once

#include "about/button_menu.h"
#include "about/egg.h"
#include "about/rain.h"
#include "ui/dialog.h"
#include "ui/drag_move.h"
#include "ui/window.h"
#include "win32/handle.h"

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace about {

// The maker's web site: the link's text and hint and the host of its pages.
inline constexpr wchar_t kMakerSite[] = PANEWRIGHT_WEB_SITE_W;

struct AboutBoxOptions {
    std::wstring productName;
    std::wstring versionText;
    std::wstring programFolder; // where "license.txt" lies, with a trailing backslash
};

// The main window's "About..." command: shows the box modally over `owner` and returns when it
// has closed. The application hands in the program's identity and folder.
void ShowAboutBox(HWND owner, const AboutBoxOptions& options);

class TAboutBox final : public ui::Dialog {
public:
    static constexpr wchar_t kClassName[] = L"TAboutBox";
    static constexpr wchar_t kPanelClassName[] = L"TAboutBoxPanel";

    // Creates and shows the box, modeless; it frees itself when it closes.
    static TAboutBox* Create(HWND owner, AboutBoxOptions options);
    ~TAboutBox() override;

    HWND Panel1() const;
    HWND PanelEgg() const;
    HWND BitBtn1() const { return bitBtn1_; }
    HWND BitBtn2() const { return bitBtn2_; }
    HWND Label5() const { return label5_; }
    const std::wstring& Label2Text() const { return label2Text_; }
    RECT Image1Rect() const;   // in Panel1's client coordinates
    RECT ImageEggRect() const; // in PanelEgg's client coordinates
    const RainModel& rain() const { return *rain_; }
    const EggSlide& egg() const { return egg_; }
    bool dragging() const { return drag_.dragging(); }
    HBITMAP logoPicture() const { return logo_.get(); }
    HBITMAP eggPicture() const { return eggImage_.get(); }

    // Handlers, by the events they serve.
    void Image1DblClick();
    void ImageEggDblClick();
    void Label5Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void Credits1Click();
    void Howtouninstall1Click();
    void LicensePrivacyPolicy1Click();
    void tmTimerTimer();
    void TimerEggTimer();
    // Renders the logo and the hidden picture for the window's current DPI.
    void HighDPIImageYukle();

protected:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool onEnter(HWND focus) override;
    void onCancel() override { Close(); }
    void onDpiChanged() override { FormAfterMonitorDpiChanged(); }

private:
    friend class ui::Dialog;
    class Panel;
    class Random final : public RainRandom {
    public:
        Random() : engine_(std::random_device{}()) {}
        int Next(int bound) override;

    private:
        std::minstd_rand engine_;
    };

    TAboutBox(HWND owner, AboutBoxOptions options);
    void build();
    void FormCreate();
    void StartRain();
    void SetupRain();
    void ClearToBlack();
    void FormPaint();
    void FormResize();
    void FormAfterMonitorDpiChanged();
    void Close();
    void CreateFonts();
    void LayOut();
    void PaintPanel1(HDC dc, const RECT& client);
    void PaintPanelEgg(HDC dc, const RECT& client);
    void DrawButton(const DRAWITEMSTRUCT& item);
    LRESULT PanelMessage(Panel& panel, UINT message, WPARAM wParam, LPARAM lParam);
    void ShowButtonMenu(HWND button, HMENU menu);
    void OpenMakerPage(const wchar_t* path);
    static LRESULT CALLBACK ButtonKeyProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR id, DWORD_PTR self) noexcept;

    HWND owner_;
    AboutBoxOptions options_;
    Random random_;
    std::unique_ptr<RainModel> rain_;
    std::vector<RainCell> cells_;
    EggSlide egg_;
    ui::DragMover drag_;
    std::unique_ptr<Panel> panelEgg_;
    std::unique_ptr<Panel> panel1_;
    HWND bitBtn1_ = nullptr;
    HWND bitBtn2_ = nullptr;
    HWND label5_ = nullptr;
    HWND hint_ = nullptr;
    std::wstring label2Text_;
    win32::UniqueMenu popupMenu1_;
    win32::UniqueFont bigFont_;  // Tahoma 16: Label2 and the buttons
    win32::UniqueFont linkFont_; // MS Sans Serif 11, underlined
    win32::UniqueFont rainFont_; // 12-pixel cells
    win32::UniqueIcon appIcon_;
    win32::UniqueIcon arrowIcon_;
    win32::UniqueBitmap logo_;
    win32::UniqueBitmap eggImage_;
    HBRUSH blackBrush_ = nullptr; // a stock object
    bool closing_ = false;
};

// The menu of ShowButtonMenu is remembered across all about boxes of the process.
ButtonMenuMemory& LastButtonMenu();

} // namespace about
