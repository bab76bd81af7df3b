// TNewVer, the update notice: a small borderless window in the top-right corner of the primary
// screen that opens itself, counts down and closes itself, and opens the download page.
#pragma once

#include "ui/drag_move.h"
#include "ui/dialog.h"
#include "win32/handle.h"

#include <cstdint>
#include <functional>
#include <string>

namespace services {

// Hands an address to the shell ("open", owner the desktop, SW_HIDE); errors are ignored.
using OpenAddress = std::function<void(const std::wstring& address)>;
void OpenWebAddress(const std::wstring& address);

// Counts down to the notice's automatic close; program-wide, never reset.
inline std::int64_t NoticeCountdown = 11;

struct NoticeContent {
    std::u16string productName;
    std::u16string serverVersion;
    std::u16string downloadUrl;
    std::u16string webSite; // the maker's home page when downloadUrl is no web address
};

class TNewVer final : public ui::Dialog {
public:
    static constexpr wchar_t kClassName[] = L"TNewVer";
    static constexpr int kLabel2Id = 2;
    static constexpr int kButton1Id = 3;
    static constexpr UINT_PTR kTimerStart = 1;
    static constexpr UINT_PTR kTimerClose = 2;
    static constexpr UINT_PTR kTimerLink = 3;
    static constexpr int kClientWidth96 = 320;
    static constexpr int kClientHeight96 = 68;

    // Creates the notice hidden; it opens about 1 ms later, without taking the activation from
    // any window. Closing only hides it: the object lives until the program ends, which owns it
    // through the returned pointer.
    static std::unique_ptr<TNewVer> Create(NoticeContent content,
                                           std::int64_t& countdown = NoticeCountdown,
                                           OpenAddress open = OpenWebAddress);
    ~TNewVer() override;

    HWND Label1() const { return label1_; }
    HWND Label2() const { return label2_; }
    HWND Button1() const { return button1_; }
    COLORREF LinkColour() const { return linkColour_; }

    void TimerStartTimer();
    void TimerCloseTimer();
    void TimerLinkTimer();
    void Label2Click();
    void Button1Click() { FormClose(); }
    void FormClose();

protected:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void onCancel() override { FormClose(); }
    void onDpiChanged() override;

private:
    TNewVer(NoticeContent content, std::int64_t& countdown, OpenAddress open)
        : content_(std::move(content)), countdown_(countdown), open_(std::move(open)) {}
    void build();
    void makeFonts();

    NoticeContent content_;
    std::int64_t& countdown_;
    OpenAddress open_;
    HWND image1_ = nullptr;
    HWND label1_ = nullptr;
    HWND label2_ = nullptr;
    HWND button1_ = nullptr;
    win32::UniqueFont boldFont_;
    win32::UniqueFont linkFont_;
    win32::UniqueIcon icon_;
    win32::UniqueIcon closeIcon_;
    COLORREF linkColour_ = 0;
    ui::DragMover drag_;
};

} // namespace services
