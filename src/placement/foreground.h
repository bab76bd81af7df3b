// Sizing the window in front, as a hotkey does it while any program is in front.
#pragma once

#include "inventory/desktop.h"
#include "inventory/geometry.h"
#include "placement/apply.h"
#include "placement/presets.h"
#include "placement/undo.h"

#include <string>

namespace placement {

// The window in front as the system names it, with what decides whether a hotkey may act on
// it.
struct WindowInFront {
    inventory::WindowHandle window = 0;
    std::u16string title;
    bool listed = false;  // a window the list would show (not the desktop, not the taskbar)
    bool ours = false;    // one of this program's own windows
    bool refused = false; // the system refuses to let us move it (higher rights than ours)
};

enum class InFrontOutcome {
    Placed,
    NoWindow,  // nothing the list would show is in front
    OwnWindow, // our own window is in front: a hotkey does not size it
    Refused,   // the system refuses to let us move it
    Closing,   // the program began closing during a wait
};

// Gives the window in front the size, keeping its position, as "Apply" places (border
// correction or client area by `settings`, busy windows queued, placed twice). A maximised or
// minimised window is restored first, since a size means nothing to either. Where the new size
// would reach beyond its monitor's work area on the right or at the bottom, the window moves
// left or up as far as it needs, never past the work area's left or top edge, so that its
// caption stays reachable. The window is noted in `history` (when given) before it moves.
InFrontOutcome SizeWindowInFront(inventory::Desktop& desktop, inventory::WindowGeometry& current,
                                 const ApplySettings& settings, const WindowInFront& front,
                                 PresetSize size, MoveHistory* history = nullptr);

} // namespace placement
