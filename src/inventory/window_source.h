// What a refresh of the window list and a layout load read from the system: the desktop's
// windows, their processes and the shell's icons. The Win32 adapters live in window_list_win32;
// tests use the fake desktop.
#pragma once

#include "inventory/desktop.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace inventory {

using ProcessId = std::uint32_t;

struct EnumeratedWindow {
    WindowHandle handle = 0;
    std::u16string title; // exactly as the window reports it
    ProcessId processId = 0;
};

class WindowSource {
public:
    virtual ~WindowSource() = default;

    // The visible top-level windows that have no owner, in the system's enumeration order, with
    // their titles (blank ones too) and the ids of their processes.
    virtual std::vector<EnumeratedWindow> EnumerateWindows() = 0;
    // When the process started, in the system's own unit; none when the process cannot be asked
    // (it has ended, or even limited query rights are denied). A process id that the system has
    // given to a new process reports the new process's time, so the pair names one process.
    virtual std::optional<std::uint64_t> ProcessStartTime(ProcessId process) = 0;
    // The process's executable: its full path, else its bare file name, else empty.
    virtual std::u16string ProcessExePath(ProcessId process) = 0;
    // Whether the system refuses to let us move the window (its program runs with higher
    // rights than ours).
    virtual bool RefusesPlacement(WindowHandle window) = 0;
};

class IconSource {
public:
    virtual ~IconSource() = default;

    // Adds the shell's small icon of the file to the list's images: its image index, or -1
    // when the shell gives none.
    virtual int AddIcon(std::u16string_view path) = 0;
    // No row shows the image any more; its index may be given out again.
    virtual void RemoveIcon(int image) = 0;
};

} // namespace inventory
