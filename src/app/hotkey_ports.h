// What the hotkeys need of the program: their keys and layout files as rows of "settings.ini",
// and the memory slot, the rescue and the layout loads as the menu runs them.
#pragma once

#include "app/app_context.h"
#include "app/layout_commands.h"
#include "app/placement_commands.h"
#include "app/settings.h"
#include "hotkeys/hotkey_commands.h"

#include <functional>

namespace app {

class SettingsHotkeys final : public hotkeys::HotkeySettings {
public:
    explicit SettingsHotkeys(SettingsFile& settings) : settings_(settings) {}
    std::u16string KeyText(const hotkeys::HotkeySlot& slot) const override;
    void SetKeyText(const hotkeys::HotkeySlot& slot, std::u16string_view text) override;
    std::u16string LayoutFile(int layout) const override;
    void SetLayoutFile(int layout, std::u16string_view file) override;
    void Save() override { settings_.UpdateFile(); }

private:
    SettingsFile& settings_;
};

class AppHotkeyActions final : public hotkeys::HotkeyActions {
public:
    // `bringWindowsBack` moves the windows off every screen back and tells whether there were
    // any.
    AppHotkeyActions(AppContext& app, MainView& view, LayoutCommands& layout,
                     PlacementCommands& placement, std::function<bool()> bringWindowsBack)
        : app_(app), view_(view), layout_(layout), placement_(placement),
          bringWindowsBack_(std::move(bringWindowsBack)) {}
    bool HasMemorySlot() const override { return layout_.HasMemorySlot(); }
    void LoadFromMemory() override { layout_.Load1Click(); }
    void SaveToMemory() override;
    bool BringWindowsBack() override { return bringWindowsBack_(); }
    void LoadLayout(const std::wstring& file) override { layout_.DosyadanYukle(file); }
    placement::ApplySettings PresetSettings() const override;
    placement::MoveHistory& LastMove() override { return app_.lastMove; }
    void UndoLastMove() override { placement_.UndoLastMove1Click(ReportKind::Background); }
    void Report(std::u16string_view line) override { view_.Report(line, ReportKind::Background); }

private:
    AppContext& app_;
    MainView& view_;
    LayoutCommands& layout_;
    PlacementCommands& placement_;
    std::function<bool()> bringWindowsBack_;
};

} // namespace app
