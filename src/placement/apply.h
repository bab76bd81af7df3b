// Putting windows at a geometry given as decimal text.
#pragma once

#include "inventory/desktop.h"
#include "inventory/geometry.h"

#include <functional>
#include <string>
#include <vector>

namespace placement {

class MoveHistory;

using inventory::Desktop;
using inventory::WindowGeometry;
using inventory::WindowHandle;

struct ApplySettings {
    bool resizeForcibly = true;         // "Resize Forcibly (Bypass Limitations)"
    bool runMissingApplication = false; // "Run Missing Application"
    bool clientArea = false;            // "Client area": width and height are the client area's
};

// The geometry as the callers carry it: decimal text, turned into integers only here.
struct GeometryText {
    std::u16string left, top, width, height;
};

GeometryText ToText(int left, int top, int width, int height);

// How long a started application or a restored window is given before it is placed.
constexpr int kSettleMs = 500;

// The window rectangle's size for a client area inside the given frame, kept within 32 bits.
inventory::Size WindowSizeForClient(inventory::Size client, inventory::FrameMargins frame);

// The one correction after a client-area placement: the window grows or shrinks by what its
// client area missed (a menu bar that wrapped, a scroll bar that appeared).
inventory::Size CorrectedWindowSize(inventory::Size placed, inventory::Size wantedClient,
                                    inventory::Size actualClient);

// Places one window (found by handle, else by title), starting its program first when it is
// missing and that is allowed, and restoring it when it is minimised. Width and height are the
// visible frame's; the invisible borders measured for this window in this call are added. With
// `settings.clientArea` they are the client area's: the frame the window's kind gives it is
// added, the result read back and corrected once when the window took the placement (a window
// whose frame cannot be told is placed as with the setting off).
// Never reports a failure. `current` is the program-wide measurement record: waits inside may
// let other measurements overwrite it, so the deltas used are this call's own copies.
// Returns false when the program began closing during a wait: callers placing several windows
// stop there.
bool SimdiResizeEt(Desktop& desktop, WindowGeometry& current, const ApplySettings& settings,
                   WindowHandle handle, const std::u16string& title, const std::u16string& exe,
                   GeometryText geometry, bool noMove);

// One selected row of the list as "Apply" sees it.
struct RowTarget {
    WindowHandle handle = 0;
    std::u16string title;
    std::u16string exe;
};

// What a pass over the rows did: windows placed, and rows whose window was found nowhere.
struct ApplySummary {
    int placed = 0;
    int notFound = 0;
    friend bool operator==(const ApplySummary&, const ApplySummary&) = default;
};

// Applies the same geometry to each row in order. A window that was not minimised is placed a
// second time, without ever starting its program. After every placement the pending messages
// run, then `afterEach` (the main window reads the selected row's window back into its
// fields). Each window is noted in `history` (when given) before it first moves. Stops when the
// program is closing.
ApplySummary ApplyDimensions(Desktop& desktop, WindowGeometry& current,
                             const ApplySettings& settings, const std::vector<RowTarget>& rows,
                             const GeometryText& geometry, const std::function<void()>& afterEach,
                             MoveHistory* history = nullptr);

} // namespace placement
