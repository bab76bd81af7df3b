// What the commands need to know of the desktop beyond the Desktop port: which windows the
// list would show, and with which executable.
#pragma once

#include "inventory/desktop.h"

#include <string>
#include <vector>

namespace layout {

struct ListedWindow {
    std::u16string title;   // exactly as the window reports it
    std::u16string exePath; // full path, or the bare file name when the process cannot be read
    inventory::WindowHandle handle = 0;
};

class WindowSource {
public:
    virtual ~WindowSource() = default;
    // Visible, unowned top-level windows with a title, in the system's enumeration order: the
    // rows of the window list.
    virtual std::vector<ListedWindow> ListWindows() = 0;
    // Whether the system refuses to let us move the window (its program runs with higher
    // rights than ours).
    virtual bool RefusesPlacement(inventory::WindowHandle window) = 0;
};

} // namespace layout
