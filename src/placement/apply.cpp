#include "placement/apply.h"

#include "core/text.h"
#include "placement/undo.h"

#include <algorithm>
#include <cstdint>

namespace placement {

namespace {

constexpr char16_t kMinimizedPosition[] = u"-32000";

// The rectangle's size for a visible size; kept within 32 bits for absurd inputs.
int AddBorders(std::int32_t visible, std::int32_t delta) {
    const std::int64_t size = std::int64_t{visible} - delta;
    return static_cast<int>(std::clamp<std::int64_t>(size, INT32_MIN, INT32_MAX));
}

// Places the window so that its client area has the given size.
bool PlaceClientArea(Desktop& desktop, WindowHandle target, int left, int top,
                     inventory::Size client, inventory::FrameMargins frame,
                     inventory::PlaceOptions options) {
    const inventory::Size placed = WindowSizeForClient(client, frame);
    if (!desktop.SetWindowPos(target, left, top, placed.width, placed.height, options))
        return false;
    // Only a placement that took effect says anything about the frame: a busy window still
    // shows its old size, and growing it by the difference would overshoot once it answers.
    const auto rect = desktop.GetWindowRect(target);
    const auto actual = desktop.GetClientSize(target);
    if (!rect || !actual || rect->width() != placed.width || rect->height() != placed.height ||
        *actual == client)
        return true;
    const inventory::Size corrected = CorrectedWindowSize(placed, client, *actual);
    options.noMove = true; // the position is already where it belongs
    return desktop.SetWindowPos(target, left, top, corrected.width, corrected.height, options);
}

} // namespace

inventory::Size WindowSizeForClient(inventory::Size client, inventory::FrameMargins frame) {
    return {inventory::ClampToInt32(std::int64_t{client.width} + frame.left + frame.right),
            inventory::ClampToInt32(std::int64_t{client.height} + frame.top + frame.bottom)};
}

inventory::Size CorrectedWindowSize(inventory::Size placed, inventory::Size wantedClient,
                                    inventory::Size actualClient) {
    return {inventory::ClampToInt32(std::int64_t{placed.width} + wantedClient.width -
                                    actualClient.width),
            inventory::ClampToInt32(std::int64_t{placed.height} + wantedClient.height -
                                    actualClient.height)};
}

GeometryText ToText(int left, int top, int width, int height) {
    return {core::IntToText(left), core::IntToText(top), core::IntToText(width),
            core::IntToText(height)};
}

bool SimdiResizeEt(Desktop& desktop, WindowGeometry& current, const ApplySettings& settings,
                   WindowHandle handle, const std::u16string& title, const std::u16string& exe,
                   GeometryText geometry, bool noMove) {
    const bool found = inventory::PozisyonHesaplaV2(desktop, current, handle, title);
    // Our own copies: the waits below let timers measure other windows into `current`.
    std::int32_t deltaWidth = current.DeltaWidth;
    std::int32_t deltaHeight = current.DeltaHeight;

    if (!found && !exe.empty() && settings.runMissingApplication) {
        desktop.StartProgram(exe); // a program that does not start is simply not found
        if (!desktop.Wait(kSettleMs))
            return false;
    }

    const WindowHandle target = inventory::FindTarget(desktop, handle, title);

    if (target != 0 && desktop.IsIconic(target)) {
        desktop.Restore(target);
        if (!desktop.Wait(kSettleMs))
            return false;
        if (geometry.left == kMinimizedPosition && geometry.top == kMinimizedPosition) {
            inventory::PozisyonHesaplaV2(desktop, current, handle, title);
            const WindowGeometry restored = current;
            if (!desktop.ProcessMessages())
                return false;
            deltaWidth = restored.DeltaWidth;
            deltaHeight = restored.DeltaHeight;
            geometry.left = core::IntToText(restored.Left);
            geometry.top = core::IntToText(restored.Top);
        }
    }

    inventory::PlaceOptions options;
    options.noSendChanging = settings.resizeForcibly;
    options.noMove = noMove;
    // A busy application restores its window only when it answers again: until then the
    // window still sits at -32000, and that position is not one to keep. Its size is set now,
    // its position stays where the restore puts it.
    if (geometry.left == kMinimizedPosition && geometry.top == kMinimizedPosition && target != 0 &&
        desktop.IsIconic(target))
        options.noMove = true;

    const auto left = core::ParseInt32(geometry.left);
    const auto top = core::ParseInt32(geometry.top);
    const auto width = core::ParseInt32(geometry.width);
    const auto height = core::ParseInt32(geometry.height);
    if (!left || !top || !width || !height || target == 0)
        return true;
    if (settings.clientArea)
        if (const auto frame = desktop.GetFrameMargins(target))
            return PlaceClientArea(desktop, target, *left, *top, {*width, *height}, *frame,
                                   options);
    return desktop.SetWindowPos(target, *left, *top, AddBorders(*width, deltaWidth),
                                AddBorders(*height, deltaHeight), options);
}

ApplySummary ApplyDimensions(Desktop& desktop, WindowGeometry& current,
                             const ApplySettings& settings, const std::vector<RowTarget>& rows,
                             const GeometryText& geometry, const std::function<void()>& afterEach,
                             MoveHistory* history) {
    ApplySummary summary;
    for (const RowTarget& row : rows) {
        const bool wasMinimized = desktop.IsIconic(row.handle);
        if (history)
            history->Note(desktop, inventory::FindTarget(desktop, row.handle, row.title));
        if (!SimdiResizeEt(desktop, current, settings, row.handle, row.title, row.exe, geometry,
                           false) ||
            !desktop.ProcessMessages())
            return summary;
        // Found now, or started by the placement: either way the window took the geometry.
        if (inventory::FindTarget(desktop, row.handle, row.title) != 0)
            ++summary.placed;
        else
            ++summary.notFound;
        afterEach();
        if (!wasMinimized) {
            if (!SimdiResizeEt(desktop, current, settings, row.handle, row.title, u"", geometry,
                               false) ||
                !desktop.ProcessMessages())
                return summary;
            afterEach();
        }
    }
    return summary;
}

} // namespace placement
