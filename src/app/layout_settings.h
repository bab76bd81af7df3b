// What an apply and a layout load take from the settings, alike for the window and the command
// line (which starts from what the window would start with).
#pragma once

#include "app/settings_model.h"
#include "layout/layout_load.h"
#include "core/ini_store.h"
#include "placement/apply.h"

namespace app {

// The placement's own tests start from its built-in values: they must be the model's defaults.
static_assert(placement::ApplySettings{}.resizeForcibly == setting::ResizeForcibly.byDefault &&
              placement::ApplySettings{}.runMissingApplication ==
                  setting::RunMissingApplication.byDefault);

inline placement::ApplySettings ApplySettingsFrom(const core::IniStore& settings) {
    placement::ApplySettings apply;
    apply.resizeForcibly = ReadSetting(settings, setting::ResizeForcibly);
    apply.runMissingApplication = ReadSetting(settings, setting::RunMissingApplication);
    return apply;
}

// What "Apply", the lock and the hotkeys place with: the above and "Client area".
inline placement::ApplySettings FieldSettingsFrom(const core::IniStore& settings) {
    placement::ApplySettings apply = ApplySettingsFrom(settings);
    apply.clientArea = ReadSetting(settings, setting::ClientArea);
    return apply;
}

inline layout::LoadSettings LoadSettingsFrom(const core::IniStore& settings) {
    layout::LoadSettings load;
    load.apply = ApplySettingsFrom(settings);
    load.findByProgram = ReadSetting(settings, setting::FindByProgram);
    load.watchMs = ReadSetting(settings, setting::WaitForWindowSeconds) * 1000;
    return load;
}

} // namespace app
