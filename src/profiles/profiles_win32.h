// The system behind the monitor profiles' ports: the monitors, window placements, snapshot
// files in the data folder's "Profiles" folder, and the keeper's timer.
#pragma once

#include "core/clock.h"
#include "profiles/keeper.h"
#include "ui/controls.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

namespace profiles {

class Win32Monitors final : public MonitorSource {
public:
    std::vector<Monitor> Monitors() override;
};

// GetWindowPlacement and SetWindowPlacement, in screen coordinates. Another program's window is
// asked first whether it answers, and never waited on beyond that: the placement is handed to
// its thread (WPF_ASYNCWINDOWPLACEMENT) and lands when that thread next reads its messages.
class Win32WindowStates final : public WindowStates {
public:
    std::optional<WindowState> Read(inventory::WindowHandle window) override;
    bool Write(inventory::WindowHandle window, const WindowState& state) override;
};

// "<data folder>Profiles\<key>.csv", written whole through a temporary file beside it. A
// file's time of last writing is when its configuration was last current; only files named as
// this program names them count.
class FileSnapshotStore final : public SnapshotStore {
public:
    explicit FileSnapshotStore(std::wstring dataFolder) : dataFolder_(std::move(dataFolder)) {}
    std::optional<std::string> Read(std::u16string_view key) override;
    bool Write(std::u16string_view key, std::string_view bytes) override;
    std::vector<std::u16string> Keys() override;
    void MarkUsed(std::u16string_view key) override;
    std::vector<std::u16string> KeysByUse() override;
    bool Remove(std::u16string_view key) override;

private:
    struct StoredFile {
        std::u16string key;
        std::uint64_t used; // the file's time of last writing
    };
    std::vector<StoredFile> StoredFiles() const;
    std::wstring PathOf(std::u16string_view key) const;
    std::wstring dataFolder_;
};

// The keeper's timer as a timer of a window: WM_TIMER with `id` reaches the window, and the
// timer runs `onTick` (a window that is no ui::Window hands it on by hand).
class WindowTimer final : public Timer {
public:
    WindowTimer(HWND hwnd, UINT_PTR id, std::function<void()> onTick)
        : timer_(id, USER_TIMER_MINIMUM, std::move(onTick)) {
        timer_.attach(hwnd);
    }
    std::int64_t NowMs() override { return core::SteadyMilliseconds(); }
    void WakeIn(std::int64_t delayMs) override;

private:
    ui::Timer timer_;
};

// The height of a caption on the primary monitor: what must stay on screen to drag a window.
int TitleBarHeight();

} // namespace profiles
