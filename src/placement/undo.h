// The last moving action's windows as they were before it, so that one "Undo Last Move" can put
// them back.
#pragma once

#include "inventory/desktop.h"

#include <vector>

namespace placement {

// A window's place before a move: its rectangle and whether it was minimised or maximised.
struct WindowPlace {
    inventory::WindowHandle window = 0;
    inventory::Rect rect;
    bool minimized = false;
    bool maximized = false;
    friend bool operator==(const WindowPlace&, const WindowPlace&) = default;
};

class MoveHistory {
public:
    // A new moving action begins: what the one before it moved can no longer be undone.
    void Begin() { places_.clear(); }
    // Keeps where `window` is now, before the action moves it. Only the first note of a window
    // counts within one action (an "Apply" places each window twice); a window that is gone is
    // not kept.
    void Note(inventory::Desktop& desktop, inventory::WindowHandle window);
    bool empty() const { return places_.empty(); }
    const std::vector<WindowPlace>& places() const { return places_; }

    // Puts every kept window back where it was, once: the record is gone afterwards. A window
    // that was minimised is minimised again; one that was maximised is placed at its rectangle
    // and maximised again. Windows that have closed meanwhile are skipped. Returns how many
    // windows were put back; stops early when the program began closing.
    int Undo(inventory::Desktop& desktop);

private:
    std::vector<WindowPlace> places_;
};

} // namespace placement
