// The windows the list shows, with their executables: what a refresh of the window list and a
// layout load both look at. One object serves both, so that what is still true from the last
// listing is not fetched again: the executable path of each process (keyed by its id and start
// time, so an id the system hands to a new process is looked up afresh) while one of its
// windows is listed.
#pragma once

#include "inventory/desktop.h"
#include "inventory/window_source.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace inventory {

struct ListedWindow {
    std::u16string title;   // exactly as the window reports it
    std::u16string exePath; // full path, or the bare file name when the process cannot be read
    WindowHandle handle = 0;
};

class ListedWindows {
public:
    explicit ListedWindows(WindowSource& source) : source_(source) {}
    ListedWindows(const ListedWindows&) = delete;
    ListedWindows& operator=(const ListedWindows&) = delete;

    // The enumerated windows with a listed title, in the system's enumeration order: the rows
    // of the window list.
    std::vector<ListedWindow> List();
    WindowSource& source() { return source_; }

    // How often the source was asked for a path, over the object's life: what listings fetched
    // anew.
    int pathLookups() const { return pathLookups_; }

private:
    struct ProcessKey {
        ProcessId id;
        std::uint64_t startTime;
        friend auto operator<=>(const ProcessKey&, const ProcessKey&) = default;
    };

    WindowSource& source_;
    std::map<ProcessKey, std::u16string> paths_;
    int pathLookups_ = 0;
};

} // namespace inventory
