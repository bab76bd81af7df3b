// The layout load's settings in "settings.ini", shared by the window and the command line.
#pragma once

#include "app/settings.h"
#include "layout/layout_load.h"
#include "core/ini_store.h"

#include <algorithm>

namespace app {

// "ON" or "OFF"; anything else keeps the default, on.
inline constexpr char16_t kFindByProgramKey[] = u"FindByProgram";
// Seconds a started program's window is waited for; there is no menu item for it.
inline constexpr char16_t kWatchSecondsKey[] = u"WaitForWindowSeconds";

inline bool FindByProgramSetting(const core::IniStore& store) {
    return store.ReadString(kSettingsSection, kFindByProgramKey, u"") != u"OFF";
}

inline int WatchSecondsSetting(const core::IniStore& store) {
    const std::int32_t seconds =
        store.ReadInteger(kSettingsSection, kWatchSecondsKey, layout::kDefaultWatchSeconds);
    return std::clamp<std::int32_t>(seconds, 0, layout::kMaxWatchSeconds);
}

} // namespace app
