// What a layout load and an apply take from the settings, alike for the window and the command
// line.
#pragma once

#include "app/settings_model.h"
#include "cli/commands.h"
#include "layout/layout_load.h"
#include "core/ini_store.h"
#include "placement/apply.h"

namespace app {

inline placement::ApplySettings ApplySettingsFrom(const core::IniStore& settings) {
    placement::ApplySettings apply;
    apply.resizeForcibly = ReadSetting(settings, setting::ResizeForcibly);
    apply.runMissingApplication = ReadSetting(settings, setting::RunMissingApplication);
    return apply;
}

inline layout::LoadSettings LoadSettingsFrom(const core::IniStore& settings) {
    layout::LoadSettings load;
    load.apply = ApplySettingsFrom(settings);
    load.findByProgram = ReadSetting(settings, setting::FindByProgram);
    load.watchMs = ReadSetting(settings, setting::WaitForWindowSeconds) * 1000;
    return load;
}

// The command line starts from the settings the window would start with.
inline cli::CommandDefaults CommandDefaultsFrom(const core::IniStore& settings) {
    const layout::LoadSettings load = LoadSettingsFrom(settings);
    cli::CommandDefaults defaults;
    defaults.resizeForcibly = load.apply.resizeForcibly;
    defaults.runMissingApplication = load.apply.runMissingApplication;
    defaults.findByProgram = load.findByProgram;
    defaults.watchMs = load.watchMs;
    return defaults;
}

} // namespace app
