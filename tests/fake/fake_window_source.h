// The listed windows of a fake desktop: every window whose title has more than blanks, in
// handle order, with the executable the test gave it.
#pragma once

#include "layout/window_source.h"
#include "core/text.h"
#include "fake/fake_desktop.h"

#include <set>

namespace fake {

class FakeWindowSource final : public layout::WindowSource {
public:
    explicit FakeWindowSource(FakeDesktop& desktop) : desktop_(desktop) {}

    // Windows of a program running with higher rights than ours.
    std::set<WindowHandle> refused;
    int listCount = 0;

    std::vector<layout::ListedWindow> ListWindows() override {
        ++listCount;
        std::vector<layout::ListedWindow> listed;
        for (WindowHandle handle : desktop_.Handles()) {
            const FakeWindow& w = desktop_.Get(handle);
            if (!core::Trim(w.title).empty())
                listed.push_back({w.title, w.exe, handle});
        }
        return listed;
    }
    bool RefusesPlacement(WindowHandle window) override { return refused.count(window) != 0; }

private:
    FakeDesktop& desktop_;
};

} // namespace fake
