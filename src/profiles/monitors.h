// The monitors as the system reports them, and the configuration they make together: a stable
// key that names the configuration in file names, and a readable name for people.
#pragma once

#include "inventory/desktop.h"

#include <optional>
#include <string>
#include <vector>

namespace profiles {

using inventory::Rect;

struct Monitor {
    std::u16string device; // the system's name for it (\\.\DISPLAY1); not part of the key
    Rect rect;             // physical pixels, the primary's top-left corner at 0,0
    Rect work;             // without the taskbar and other docked bars
    int dpi = 96;
    bool primary = false;
    friend bool operator==(const Monitor&, const Monitor&) = default;
};

// The monitors in a canonical order (by left edge, then top), whatever order the system listed
// them in, so that equal arrangements compare and key equal.
struct Configuration {
    std::vector<Monitor> monitors;
    friend bool operator==(const Configuration&, const Configuration&) = default;
};

Configuration MakeConfiguration(std::vector<Monitor> monitors);

// What decides where windows belong: each monitor's rectangle, work area, DPI and whether it is
// the primary, in canonical order, as text ("1920x1080+0+0 w1920x1040+0+0 96 p;..."). Device
// names are left out: the system numbers them anew after a driver update or a dock, and the same
// arrangement must find its snapshot again.
std::u16string CanonicalText(const Configuration& configuration);

// 16 lower-case hex digits of a 64-bit FNV-1a hash of CanonicalText: a file name everywhere.
std::u16string ConfigurationKey(const Configuration& configuration);

// "2 monitors: 2560×1440 primary, 1920×1080 right"; a DPI other than 96 is given as scaling
// ("1920×1080 at 150% left"), the primary comes first, the others by where they sit from it.
std::u16string ConfigurationName(const Configuration& configuration);

// The index of the monitor that shares the most area with the rectangle, else the one nearest
// to it; none when there are no monitors.
std::optional<std::size_t> NearestMonitor(const Configuration& configuration, const Rect& rect);

// The monitors of the system (or of the fake desktop).
class MonitorSource {
public:
    virtual ~MonitorSource() = default;
    virtual std::vector<Monitor> Monitors() = 0;
};

} // namespace profiles
