// Reading where a window is and how large its visible frame is.
#pragma once

#include "inventory/desktop.h"

#include <cstdint>
#include <string_view>

namespace inventory {

struct WindowGeometry {
    std::int32_t Left = 0;        // left edge of the window rectangle
    std::int32_t Top = 0;         // top edge of the window rectangle
    std::int32_t Width = 0;       // width of the visible frame
    std::int32_t Height = 0;      // height of the visible frame
    std::int32_t DeltaWidth = 0;  // visible-frame width minus rectangle width (0 or negative)
    std::int32_t DeltaHeight = 0; // visible-frame height minus rectangle height
    friend bool operator==(const WindowGeometry&, const WindowGeometry&) = default;
};

// The window named by `handle` while that is still a window, else the one titled `title`.
// 0 when neither gives one.
WindowHandle FindTarget(Desktop& desktop, WindowHandle handle, std::u16string_view title);

// Measures the window into `current`. Without a window: false, both deltas 0, and the other
// four fields keep their values.
bool PozisyonHesaplaV2(Desktop& desktop, WindowGeometry& current, WindowHandle handle,
                       std::u16string_view title);

} // namespace inventory
