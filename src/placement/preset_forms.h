// The preset picker and the preset editor: small windows made for each use that free
// themselves when they close.
#pragma once

#include "app/settings.h"
#include "placement/presets.h"
#include "ui/controls.h"
#include "ui/window.h"
#include "win32/handle.h"

namespace placement {

// The preset whose drop-down arrow was pressed last (1 to 6); 0 until then. "Save" in the
// editor writes to this preset, whichever picker set it.
extern int EditedPreset;

PresetSize ReadPreset(const app::SettingsFile& settings, int preset);

class TFormSelectDimension final : public ui::Window {
public:
    static constexpr wchar_t kClassName[] = L"TFormSelectDimension";
    // Opens a picker with its top-left corner at `at`; it fills `width` and `height` and hands
    // the focus to `applyButton` when a preset is chosen.
    static TFormSelectDimension* Open(POINT at, app::SettingsFile& settings, ui::SpinEdit& width,
                                      ui::SpinEdit& height, HWND applyButton);

    HWND PresetButton(int preset) const { return buttons_[preset - 1]; }
    HWND CancelButton() const { return cancel_; }
    void ChoosePreset(int preset);
    void Edit1Click();

protected:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void onDestroyed() override { delete this; }

private:
    TFormSelectDimension(app::SettingsFile& settings, ui::SpinEdit& width, ui::SpinEdit& height,
                         HWND applyButton)
        : settings_(settings), width_(width), height_(height), applyButton_(applyButton) {}
    void FormCreate(UINT dpi);

    app::SettingsFile& settings_;
    ui::SpinEdit& width_;
    ui::SpinEdit& height_;
    HWND applyButton_;
    HWND buttons_[kPresetCount] = {};
    HWND cancel_ = nullptr;
    win32::UniqueMenu popupMenu1_;
    win32::UniqueFont font_;
};

class TFormCustomSize final : public ui::Window {
public:
    static constexpr wchar_t kClassName[] = L"TFormCustomSize";
    static TFormCustomSize* Open(app::SettingsFile& settings, HWND owner);

    ui::SpinEdit& SpinEdit1() { return width_; }
    ui::SpinEdit& SpinEdit2() { return height_; }
    void Button1Click(); // Save
    void Close();

protected:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void onDestroyed() override { delete this; }

private:
    explicit TFormCustomSize(app::SettingsFile& settings) : settings_(settings) {}
    static LRESULT CALLBACK KeyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR id, DWORD_PTR self) noexcept;

    app::SettingsFile& settings_;
    ui::SpinEdit width_;
    ui::SpinEdit height_;
    HWND save_ = nullptr;
    HWND cancel_ = nullptr;
    win32::UniqueFont font_;
};

} // namespace placement
