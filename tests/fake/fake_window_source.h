// The windows of a fake desktop as a layout load and the commands see them: every window in
// handle order, each as its own process whose executable is the one the test gave the window.
#pragma once

#include "fake/fake_desktop.h"
#include "inventory/window_source.h"

#include <set>

namespace fake {

class FakeWindowSource final : public inventory::WindowSource {
public:
    explicit FakeWindowSource(FakeDesktop& desktop) : desktop_(desktop) {}

    // Windows of a program running with higher rights than ours.
    std::set<WindowHandle> refused;

    std::vector<inventory::EnumeratedWindow> EnumerateWindows() override {
        std::vector<inventory::EnumeratedWindow> windows;
        for (WindowHandle handle : desktop_.Handles())
            windows.push_back({handle, desktop_.Get(handle).title, ProcessOf(handle)});
        return windows;
    }
    // None: the window's executable is asked for at every listing, as the test may change it.
    std::optional<std::uint64_t> ProcessStartTime(ProcessId) override { return std::nullopt; }
    std::u16string ProcessExePath(ProcessId process) override {
        const auto window = static_cast<WindowHandle>(process);
        return desktop_.Exists(window) ? desktop_.Get(window).exe : std::u16string();
    }
    bool RefusesPlacement(WindowHandle window) override { return refused.count(window) != 0; }

private:
    static ProcessId ProcessOf(WindowHandle window) { return static_cast<ProcessId>(window); }
    FakeDesktop& desktop_;
};

} // namespace fake
