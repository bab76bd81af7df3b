// The main window's side of loading a layout: the load runs at once, and the lines whose
// programs were started are watched from a timer, so the window answers while they appear.
#pragma once

#include "layout/layout_load.h"
#include "ui/controls.h"

#include <memory>
#include <vector>

namespace layout {

class LayoutWatch {
public:
    explicit LayoutWatch(UINT_PTR timerId)
        : timer_(timerId, layout::LayoutLoad::kTickMs, [this] { Tick(); }) {}
    LayoutWatch(const LayoutWatch&) = delete;
    LayoutWatch& operator=(const LayoutWatch&) = delete;

    void attach(HWND owner) { timer_.attach(owner); }

    // Ends the watch of an earlier load, then loads the records. `windows` outlives the watch.
    void Load(inventory::Desktop& desktop, inventory::ListedWindows& windows,
              inventory::WindowGeometry& current, const layout::LoadSettings& settings,
              const std::vector<layout::LayoutRecord>& records);
    // The timer's tick.
    void Tick();
    // Nothing more is placed (a second load, or Exit).
    void End();
    bool Watching() const { return load_ != nullptr && load_->Watching(); }
    // The outcomes of the last load so far; empty before the first.
    std::vector<layout::LineReport> Lines() const;

private:
    // Shared with a tick or a load in progress: a nested second load may replace it while the
    // first still runs further up the stack.
    std::shared_ptr<layout::LayoutLoad> load_;
    std::shared_ptr<layout::LayoutLoad> last_;
    ui::Timer timer_;
    bool inTick_ = false;
};

} // namespace layout
