// The preset picker and the preset editor: small windows made for each use that free
// themselves when they close.
#pragma once

#include "placement/presets.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "win32/handle.h"

namespace placement {

class TFormSelectDimension final : public ui::Dialog {
public:
    static constexpr wchar_t kClassName[] = L"TFormSelectDimension";
    static constexpr int kCancelId = 200;
    static constexpr int kFirstPresetId = 201;
    static constexpr UINT kEditCommand = 100;

    // Opens a picker with its top-left corner at `at`, kept whole on that work area; it fills
    // `width` and `height` and hands the focus to `applyButton` when a preset is chosen.
    static TFormSelectDimension* Open(POINT at, PresetStore& presets, ui::SpinEdit& width,
                                      ui::SpinEdit& height, HWND applyButton);

    HWND PresetButton(int preset) const { return buttons_[preset - 1]; }
    HWND CancelButton() const { return cancel_; }
    void ChoosePreset(int preset);
    void Edit1Click();

protected:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    friend class ui::Dialog;
    TFormSelectDimension(POINT at, PresetStore& presets, ui::SpinEdit& width, ui::SpinEdit& height,
                         HWND applyButton)
        : at_(at), presets_(presets), width_(width), height_(height), applyButton_(applyButton) {}
    void build();

    POINT at_;
    PresetStore& presets_;
    ui::SpinEdit& width_;
    ui::SpinEdit& height_;
    HWND applyButton_;
    HWND buttons_[kPresetCount] = {};
    HWND cancel_ = nullptr;
    win32::UniqueMenu popupMenu1_;
};

class TFormCustomSize final : public ui::Dialog {
public:
    static constexpr wchar_t kClassName[] = L"TFormCustomSize";
    static constexpr int kWidthId = 2;
    static constexpr int kHeightId = 5;

    // Opens an editor of preset `presets.EditedPreset`, filled with its size when it is 1 to 6.
    static TFormCustomSize* Open(PresetStore& presets, HWND owner);

    ui::SpinEdit& SpinEdit1() { return width_; }
    ui::SpinEdit& SpinEdit2() { return height_; }
    void Button1Click(); // Save

protected:
    bool onEnter(HWND focus) override;
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    friend class ui::Dialog;
    TFormCustomSize(PresetStore& presets, HWND owner) : presets_(presets), owner_(owner) {}
    void build();

    PresetStore& presets_;
    HWND owner_;
    ui::SpinEdit width_;
    ui::SpinEdit height_;
    HWND save_ = nullptr;
    HWND cancel_ = nullptr;
};

} // namespace placement
