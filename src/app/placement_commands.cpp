#include "app/placement_commands.h"

#include "app/layout_settings.h"
#include "core/scope.h"
#include "i18n/translate.h"
#include "ui/message_box.h"
#include "win32/text.h"

namespace app {

PlacementCommands::PlacementCommands(AppContext& app, MainView& view, UINT_PTR lockTimerId)
    : app_(app), view_(view), timerLock_(lockTimerId, kTimerLockMs, [this] { TimerLockTimer(); }) {}

void PlacementCommands::ApplyDimensions() {
    // An "Apply" pressed inside the waits of another would place the same windows against a
    // half-finished pass.
    core::ReentryGuard guard(inApply_);
    if (!guard.entered())
        return;
    const placement::GeometryText geometry = view_.FieldsText();
    const std::vector<int> selected = view_.SelectedRows();
    if (selected.empty()) {
        ui::ShowMessage(view_.owner(), win32::W(i18n::Translate(u"No item selected!")),
                        win32::W(i18n::Translate(u"WARNING")), MB_OK | MB_ICONWARNING);
        return;
    }
    // The rows are copied before anything runs: a refresh inside the waits rebuilds the list.
    std::vector<placement::RowTarget> rows;
    for (int row : selected)
        rows.push_back({app_.rows[row].handle, app_.rows[row].title, app_.rows[row].filename});
    placement::ApplyDimensions(*app_.desktop, app_.CurrentGeometry,
                               FieldSettingsFrom(app_.settings.store()), rows, geometry,
                               [this] { view_.ShowSelectedWindow(); });
}

void PlacementCommands::TakeLock(bool dimensionsOnly) {
    const std::vector<int> selected = view_.SelectedRows();
    if (selected.empty())
        return;
    const WindowRow& row = app_.rows[selected.front()];
    lockedWindow_.dimensionsOnly = dimensionsOnly;
    lockedWindow_.title = row.title;
    lockedWindow_.executable = row.filename;
    lockedWindow_.handle = row.handle;
    lockedWindow_.geometry = view_.FieldsText();
    lockedWindow_.clientArea = app_.settings.Read(setting::ClientArea);
    view_.RedrawList();
    timerLock_.setEnabled(lockedWindow_.active());
}

void PlacementCommands::Unlock1Click() {
    timerLock_.setEnabled(false);
    const bool dimensionsOnly = lockedWindow_.dimensionsOnly;
    lockedWindow_ = placement::LockedWindow{};
    lockedWindow_.dimensionsOnly = dimensionsOnly;
    view_.RedrawList();
}

void PlacementCommands::TimerLockTimer() {
    // The applies wait 500 ms with the message loop running, so this timer falls due again
    // inside them. That tick is skipped: a nested pass would place the same window against a
    // half-finished one and refresh the list under it.
    core::ReentryGuard guard(inLockTick_);
    if (!guard.entered() || !lockedWindow_.active())
        return;
    placement::LockTick(*app_.desktop, app_.CurrentGeometry,
                        ApplySettingsFrom(app_.settings.store()), lockedWindow_,
                        [this] { view_.RefreshList(); });
}

} // namespace app
