#include "app/placement_commands.h"

#include "app/layout_settings.h"
#include "core/scope.h"
#include "i18n/translate.h"
#include "placement/report_text.h"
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
    // A window the system will not let us move is only named in the report.
    std::vector<placement::RowTarget> rows;
    std::vector<std::u16string> refused;
    inventory::WindowSource& source = app_.rows.listedWindows().source();
    for (int row : selected) {
        const WindowRow& r = app_.rows[row];
        if (source.RefusesPlacement(r.handle))
            refused.push_back(r.title);
        else
            rows.push_back({r.handle, r.title, r.filename});
    }
    app_.lastMove.Begin();
    const placement::ApplySummary summary = placement::ApplyDimensions(
        *app_.desktop, app_.CurrentGeometry, FieldSettingsFrom(app_.settings.store()), rows,
        geometry, [this] { view_.ShowSelectedWindow(); }, &app_.lastMove);
    // Every placed row's cells, not only the selected one's, show where the windows are now.
    if (summary.placed > 0)
        view_.RefreshList();
    view_.Report(placement::AppliedText(summary, refused), ReportKind::Action);
}

void PlacementCommands::UndoLastMove1Click(ReportKind kind) {
    core::ReentryGuard guard(inUndo_);
    if (!guard.entered())
        return;
    const bool kept = !app_.lastMove.empty();
    const int putBack = app_.lastMove.Undo(*app_.desktop);
    if (!kept)
        ::MessageBeep(MB_OK);
    // The list shows where the windows are now, never where they were before the undo.
    if (putBack > 0)
        view_.RefreshList();
    view_.Report(placement::UndoneText(putBack, kept), kind);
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
