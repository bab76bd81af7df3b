// "Apply", the lock and its timer: the commands that place the selected windows by the fields.
// They own the lock and the state of a pass in progress; the window only shows them.
#pragma once

#include "app/app_context.h"
#include "placement/lock.h"
#include "ui/controls.h"

#include <windows.h>

namespace app {

inline constexpr UINT kTimerLockMs = 500;

class PlacementCommands {
public:
    PlacementCommands(AppContext& app, MainView& view, UINT_PTR lockTimerId);
    PlacementCommands(const PlacementCommands&) = delete;
    PlacementCommands& operator=(const PlacementCommands&) = delete;

    // The window that receives the lock's timer.
    void attach(HWND owner) { timerLock_.attach(owner); }

    // "Apply": the selected rows' windows by the fields; a message when no row is selected.
    void ApplyDimensions();
    // "Lock Dimensions" (`dimensionsOnly`) and "Lock Dimensions and Positions": the selected
    // row's window is held at the fields' numbers.
    void TakeLock(bool dimensionsOnly);
    // "Undo Last Move": the windows the last moving action moved go back where they were, once.
    // `kind`: whether the user asked here (Ctrl+Z, the menu) or through a hotkey.
    void UndoLastMove1Click(ReportKind kind);
    void Unlock1Click();
    void TimerLockTimer();

    const placement::LockedWindow& LockedWindow() const { return lockedWindow_; }
    // Whether `window` is the one the lock holds.
    bool IsLocked(inventory::WindowHandle window) const {
        return lockedWindow_.active() && window == lockedWindow_.handle;
    }
    const ui::Timer& TimerLock() const { return timerLock_; }

private:
    AppContext& app_;
    MainView& view_;
    placement::LockedWindow lockedWindow_;
    bool inLockTick_ = false;
    bool inApply_ = false;
    bool inUndo_ = false;
    ui::Timer timerLock_;
};

} // namespace app
