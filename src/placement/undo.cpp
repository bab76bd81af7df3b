/*
 * MoveHistory keeps each window's rectangle and its minimised or maximised state, noted once per
 * action before the first move. Undo replays this record once, in the order the windows were
 * noted: it sets each window's state and rectangle back and counts how many it put back.
 */
#include "placement/undo.h"

#include "placement/apply.h"

#include <algorithm>

namespace placement {

void MoveHistory::Note(inventory::Desktop& desktop, inventory::WindowHandle window) {
    if (window == 0 || !desktop.IsWindow(window))
        return;
    // A repeated note is ignored, so the second placement of an Apply cannot replace the place the
    // window had before the move.
    if (std::any_of(places_.begin(), places_.end(),
                    [window](const WindowPlace& p) { return p.window == window; }))
        return;
    const auto rect = desktop.GetWindowRect(window);
    // A window whose rectangle cannot be read is not kept.
    if (!rect)
        return;
    places_.push_back({window, *rect, desktop.IsIconic(window), desktop.IsMaximized(window)});
}

int MoveHistory::Undo(inventory::Desktop& desktop) {
    // Taken first: a second undo, even one pressed inside the waits below, finds nothing.
    const std::vector<WindowPlace> places = std::move(places_);
    // A moved-from vector is only left in a valid but unspecified state, so it is cleared
    // explicitly.
    places_.clear();
    int putBack = 0;
    for (const WindowPlace& place : places) {
        if (!desktop.IsWindow(place.window))
            continue;
        // A minimised window is only minimised again; its rectangle is not set.
        if (place.minimized) {
            if (!desktop.IsIconic(place.window))
                desktop.ShowMinimized(place.window);
            ++putBack;
            continue;
        }
        if (desktop.IsIconic(place.window) || desktop.IsMaximized(place.window)) {
            desktop.Restore(place.window);
            // When the program begins closing, the remaining windows are dropped along with the
            // record.
            if (!desktop.Wait(kSettleMs))
                return putBack;
        }
        // The window was there before: its own limits have no say in going back.
        inventory::PlaceOptions options;
        options.noSendChanging = true;
        // If a placement fails, the undo stops there and the windows after it are not put back.
        if (!desktop.SetWindowPos(place.window, place.rect.left, place.rect.top, place.rect.width(),
                                  place.rect.height(), options))
            return putBack;
        // Maximising after the placement makes the kept rectangle the window's restored size.
        if (place.maximized)
            desktop.ShowMaximized(place.window);
        ++putBack;
    }
    return putBack;
}

} // namespace placement
