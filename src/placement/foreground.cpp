/*
 * Gives the window in front a preset size while keeping its position, then hands the placement to
 * ApplyDimensions with that window as its only row. SizeWindowInFront first turns away windows a
 * hotkey may not act on, notes the window for undo, restores one that is minimised or maximised
 * and measures it, copying the shared measurement at once. KeptWithin then pulls the left and top
 * back so that the resized window's visible part ends inside its monitor's work area.
 */
#include "placement/foreground.h"

#include <algorithm>
#include <cstdint>

namespace placement {

namespace {

// How far `start` moves back so that [start + offset, start + offset + length) ends by `end`,
// never putting the visible edge before `begin`.
std::int64_t KeptWithin(std::int64_t start, std::int64_t offset, std::int64_t length,
                        std::int64_t begin, std::int64_t end) {
    // Example: start 1500, offset 7, length 600, end 1920 gives a visible end of 2107, 187 too
    // far, so the start becomes 1313. With length 3000 the shift would give -1087, but the floor
    // is min(1500, 0 - 7) = -7, which keeps the visible edge at the work area's left. Using min
    // with `start` means the window is never moved right.
    const std::int64_t visibleEnd = start + offset + length;
    if (visibleEnd <= end)
        return start;
    return std::max(start - (visibleEnd - end), std::min(start, begin - offset));
}

} // namespace

InFrontOutcome SizeWindowInFront(inventory::Desktop& desktop, inventory::WindowGeometry& current,
                                 const ApplySettings& settings, const WindowInFront& front,
                                 PresetSize size, MoveHistory* history) {
    if (front.window == 0 || !front.listed || !desktop.IsWindow(front.window))
        return InFrontOutcome::NoWindow;
    if (front.ours)
        return InFrontOutcome::OwnWindow;
    if (front.refused)
        return InFrontOutcome::Refused;
    if (history)
        history->Note(desktop, front.window);
    if (desktop.IsIconic(front.window) || desktop.IsMaximized(front.window)) {
        desktop.Restore(front.window);
        // A false wait means the program began closing.
        if (!desktop.Wait(kSettleMs))
            return InFrontOutcome::Closing;
    }
    if (!inventory::PozisyonHesaplaV2(desktop, current, front.window, front.title))
        return InFrontOutcome::NoWindow;
    // The copy is taken before ApplyDimensions waits, since those waits may let other measurements
    // overwrite `current`.
    const inventory::WindowGeometry measured = current;

    // The rectangle's size once placed, and where its visible part begins inside it.
    std::int64_t rectWidth = std::int64_t{size.width} - measured.DeltaWidth;
    std::int64_t rectHeight = std::int64_t{size.height} - measured.DeltaHeight;
    // A window whose frame cannot be told keeps the border-based sizes, as SimdiResizeEt places
    // it.
    if (settings.clientArea)
        if (const auto frame = desktop.GetFrameMargins(front.window)) {
            const inventory::Size placed = WindowSizeForClient({size.width, size.height}, *frame);
            rectWidth = placed.width;
            rectHeight = placed.height;
        }
    std::int64_t offsetLeft = 0, offsetTop = 0;
    const auto rect = desktop.GetWindowRect(front.window);
    const auto frame = desktop.GetVisibleFrame(front.window);
    // When either rectangle is unknown, the offsets stay 0 and the rectangle's own edge counts as
    // the visible edge.
    if (rect && frame) {
        offsetLeft = std::int64_t{frame->left} - rect->left;
        offsetTop = std::int64_t{frame->top} - rect->top;
    }
    std::int64_t left = measured.Left, top = measured.Top;
    if (const auto area = desktop.GetWorkArea(front.window)) {
        // The length adds the delta back, so without the client area it is exactly the requested
        // width.
        left =
            KeptWithin(left, offsetLeft, rectWidth + measured.DeltaWidth, area->left, area->right);
        top =
            KeptWithin(top, offsetTop, rectHeight + measured.DeltaHeight, area->top, area->bottom);
    }
    // The 64-bit results can leave the int range, so they are clamped before being written as
    // text.
    const GeometryText geometry = ToText(inventory::ClampToInt32(left),
                                         inventory::ClampToInt32(top), size.width, size.height);
    // No executable and no history are passed: the window was already noted above. The result is
    // Placed whatever the summary counts.
    ApplyDimensions(desktop, current, settings, {{front.window, front.title, u""}}, geometry,
                    [] {});
    return InFrontOutcome::Placed;
}

} // namespace placement
