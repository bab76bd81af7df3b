// What the main window's commands share, and what they ask of the window. The window makes the
// context first and ends it last, so every command may keep a reference to it.
#pragma once

#include "app/settings.h"
#include "app/window_rows.h"
#include "inventory/desktop.h"
#include "inventory/geometry.h"
#include "inventory/window_events_win32.h"
#include "placement/apply.h"
#include "placement/undo.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace app {

struct AppContext {
    std::wstring exePath;    // our executable, for the logon start and a restart
    std::wstring dataFolder; // where settings.ini, memory.csv and rules.csv are; ends with '\'
    SettingsFile settings;
    SettingsPresetStore presets{settings};
    std::unique_ptr<inventory::Desktop> desktop;
    // What happens to the desktop's top-level windows: the program's one set of window-event
    // hooks, there while at least one sink listens.
    inventory::Win32WindowEvents windowEvents;
    // The window list's rows, and through them the listed windows a layout load searches.
    WindowRows rows;
    // The last window measured, with its border deltas; the commands' waits pass it on.
    inventory::WindowGeometry CurrentGeometry;
    // Where the last moving action found the windows it moved: "Undo Last Move" puts them back.
    placement::MoveHistory lastMove;
};

// Who a report is for. `Action`: the user just did it in the main window. `Background`: it ran
// while the user may be elsewhere (a hotkey, a rule, a monitor restore), so a hidden main window
// shows it as a quiet notification from the tray icon.
enum class ReportKind { Action, Background };

// What the commands ask of the main window.
class MainView {
public:
    // The window their messages and dialogs stand over, and that receives their posts.
    virtual HWND owner() const = 0;
    // The selected rows, in list order.
    virtual std::vector<int> SelectedRows() const = 0;
    // The four fields as the user left them.
    virtual placement::GeometryText FieldsText() const = 0;
    // The list read again from the desktop, as "Refresh" does.
    virtual void RefreshList() = 0;
    // The fields read from the selected row's window, as a click on the row does.
    virtual void ShowSelectedWindow() = 0;
    // The rows drawn again: the locked window's row shows in bold.
    virtual void RedrawList() = 0;
    // Says in one line what an action did: the status bar shows it, and a notification from
    // the tray icon too for a background report while the window is hidden.
    virtual void Report(std::u16string_view line, ReportKind kind) = 0;

protected:
    ~MainView() = default;
};

} // namespace app
