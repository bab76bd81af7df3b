// The real desktop's listed windows behind the WindowSource port.
#pragma once

#include "layout/window_source.h"

namespace layout {

class Win32WindowSource final : public WindowSource {
public:
    std::vector<ListedWindow> ListWindows() override;
    bool RefusesPlacement(inventory::WindowHandle window) override;
};

} // namespace layout
