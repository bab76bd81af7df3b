// TFeedbackForm, the modal "Send Feedback..." window.
#pragma once

#include "services/feedback.h"
#include "ui/dialog.h"
#include "win32/handle.h"

#include <string>

namespace services {

struct FeedbackContext {
    std::u16string appTitle;
    std::u16string versionText;
    std::u16string productName;
    std::u16string serviceHost;
    bool plainHttpRetry = false;
    ServiceClient* client = nullptr; // the program's WinHTTP client when null
};

class TFeedbackForm final : public ui::Dialog {
public:
    static constexpr wchar_t kClassName[] = L"TFeedbackForm";
    static constexpr int kPanel4Id = 10;
    static constexpr int kPanel5Id = 11;
    static constexpr int kMemo1Id = 12;
    static constexpr int kEdit1Id = 13;
    static constexpr int kBitBtn1Id = 14;

    TFeedbackForm(HWND owner, FeedbackContext context);
    ~TFeedbackForm() override;

    // Shows a fresh window modally over `owner`; returns when it has closed.
    static void ShowModal(HWND owner, FeedbackContext context);

    HWND Panel4() const { return panel4_; }
    HWND Panel5() const { return panel5_; }
    HWND Memo1() const { return memo1_; }
    HWND Edit1() const { return edit1_; }
    HWND BitBtn1() const { return bitBtn1_; }
    FeedbackChoice Choice() const { return choice_; }

    void Image1Click();
    void Image2Click();
    void BitBtn1Click();

protected:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void onDpiChanged() override;

private:
    void build();
    void makeFonts();
    void placeEmailRow();
    void makePictures(); // the Send icon and the fonts, at the window's DPI
    void drawChoice(const DRAWITEMSTRUCT& item) const;

    HWND owner_;
    FeedbackContext context_;
    FeedbackChoice choice_ = FeedbackChoice::None;
    HWND panel4_ = nullptr;
    HWND panel5_ = nullptr;
    HWND label1_ = nullptr;
    HWND label2_ = nullptr;
    HWND label3_ = nullptr;
    HWND memo1_ = nullptr;
    HWND edit1_ = nullptr;
    HWND bitBtn1_ = nullptr;
    win32::UniqueFont font16_;
    win32::UniqueFont font13_;
    win32::UniqueFont bold13_;
    win32::UniqueIcon sendIcon_;
    win32::UniqueIcon likeIcon_; // at the window's DPI
    win32::UniqueIcon dislikeIcon_;
};

} // namespace services
