// The desktop's listed windows, the executables behind them and their icons: the Win32 side
// of a refresh of the window list.
#pragma once

#include "inventory/window_source.h"
#include "win32/handle.h"

#include <windows.h>
#include <commctrl.h>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace inventory {

// The full path of a process's executable from its module list (a tool-help snapshot of the
// process); empty when the list cannot be read (access denied, the process is gone).
std::wstring GetProcessExePath(DWORD processId);

// The full path of the executable of an open process (opened with at least limited query
// rights); empty on failure.
std::wstring QueryProcessImagePath(HANDLE process);

class Win32WindowSource final : public WindowSource {
public:
    Win32WindowSource() = default;
    Win32WindowSource(const Win32WindowSource&) = delete;
    Win32WindowSource& operator=(const Win32WindowSource&) = delete;

    std::vector<EnumeratedWindow> EnumerateWindows() override;
    std::optional<std::uint64_t> ProcessStartTime(ProcessId process) override;
    // Asks the process with limited query rights, then reads its module list, then takes the
    // bare name the process list reports.
    std::u16string ProcessExePath(ProcessId process) override;
    // Compares the integrity levels of the window's process and ours.
    bool RefusesPlacement(WindowHandle window) override;

private:
    // An integrity level, or none when it cannot be read.
    using Integrity = std::optional<DWORD>;
    struct HeldProcess {
        win32::UniqueHandle handle;
        std::uint64_t startTime = 0;
        // Read once: a running process cannot raise its own level.
        std::optional<Integrity> integrity;
    };
    std::wstring bareName(ProcessId process);

    // The processes of listed windows, held open until none of their windows is listed. While
    // we hold a process, the system cannot give its id to another one, so a held id always
    // names the process that was opened.
    std::unordered_map<ProcessId, HeldProcess> held_;
    // The process list, read at most once per enumeration and only when a bare name is needed.
    bool namesRead_ = false;
    std::unordered_map<ProcessId, std::wstring> bareNames_;
    std::optional<Integrity> ours_;
};

// The list's small icons in an image list that the list view shows. A removed icon's place is
// given to the next one, so the images of the other rows keep their indexes.
class Win32Icons final : public IconSource {
public:
    explicit Win32Icons(HIMAGELIST images) : images_(images) {}
    int AddIcon(std::u16string_view path) override;
    void RemoveIcon(int image) override;

private:
    HIMAGELIST images_; // borrowed: the main window owns it
    std::vector<int> free_;
};

} // namespace inventory
