/*
 * Runs a LayoutLoad for the main window. Load ends any earlier load, runs the new one at once and,
 * while lines are still watched, enables the timer whose Tick advances it. load_ is the running
 * load and is cleared by End; last_ keeps the latest load so Lines still reports after it ends.
 */
#include "layout/layout_watch_win32.h"

#include "core/clock.h"
#include "core/scope.h"

#include <windows.h>

namespace layout {

void LayoutWatch::Load(inventory::Desktop& desktop, inventory::ListedWindows& windows,
                       inventory::WindowGeometry& current, const layout::LoadSettings& settings,
                       const std::vector<layout::LayoutRecord>& records) {
    End();
    auto load = std::make_shared<layout::LayoutLoad>(desktop, windows, current, settings,
                                                     core::SteadyMilliseconds);
    load_ = load;
    last_ = load;
    const bool going = load->Run(records);
    // Run lets messages run, and a nested Load may have replaced load_ and ended this load, so
    // this one leaves the timer alone.
    if (load_ != load)
        return; // a load that ran inside this one's waits has ended it
    if (going && load->Watching())
        timer_.setEnabled(true);
    else
        End();
}

void LayoutWatch::Tick() {
    // Placing lets messages run, and with them this timer.
    const core::ReentryGuard once(inTick_);
    if (!once.entered())
        return;
    // The local copy keeps the load alive if a nested Load replaces load_ during its Tick.
    const std::shared_ptr<layout::LayoutLoad> load = load_;
    const bool going = load != nullptr && load->Tick();
    // Only while load_ is still this load; a newer load owns the timer otherwise.
    if (load_ == load && (!going || !load->Watching()))
        End();
}

void LayoutWatch::End() {
    timer_.setEnabled(false);
    if (load_ != nullptr)
        load_->End();
    load_.reset();
}

std::vector<layout::LineReport> LayoutWatch::Lines() const {
    return last_ != nullptr ? last_->Lines() : std::vector<layout::LineReport>();
}

} // namespace layout
