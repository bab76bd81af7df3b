// The window tools' commands: screenshots, the black backdrop, the responsiveness check, ending
// a program's processes, showing its file, starting it again, and the online help. Each acts on
// the rows selected in the window list, given in list order; the first is "the selected row".
#pragma once

#include "inventory/desktop.h"
#include "tools/capture.h"
#include "tools/shell.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// What a command needs of a window-list row.
struct Row {
    inventory::WindowHandle handle = 0;
    std::u16string title;
    std::u16string filename; // the owning executable's path
};

enum class MessageIcon { Information, Warning, Error };

// What the commands show the user.
class Prompts {
public:
    virtual ~Prompts() = default;
    virtual void Beep() = 0;
    // A message box with only an OK button; text and caption are shown as given.
    virtual void ShowMessage(std::u16string_view text, std::u16string_view caption,
                             MessageIcon icon) = 0;
    // The standard error box (the program's title, the error icon) for a file error.
    virtual void ShowError(std::u16string_view text) = 0;
    // The file a screenshot goes to; empty when the user cancels.
    virtual std::optional<std::u16string> AskScreenshotFile() = 0;
};

// What the commands do to windows beyond the desktop's lookups.
class WindowTools {
public:
    virtual ~WindowTools() = default;
    virtual std::optional<Picture> CaptureWholeWindow(inventory::WindowHandle window) = 0;
    // The client rectangle's size; empty when the window has gone.
    virtual std::optional<Size> ClientSize(inventory::WindowHandle window) = 0;
    // The pixels of the client area from its top-left corner, as the screen shows them.
    virtual std::optional<Picture> CaptureClientArea(inventory::WindowHandle window, Size size) = 0;
    // Writes the file whole; the reason it could not, or empty when it was written.
    virtual std::u16string SavePicture(std::u16string_view path, const Picture& picture) = 0;
    // False only when the system reports the window as hung.
    virtual bool IsWindowResponding(inventory::WindowHandle window) = 0;
    // Opens the black backdrop behind the window and raises the window.
    virtual void OpenBackdrop(inventory::WindowHandle window) = 0;
    // The process that owns the window, then every process it started and they started in
    // turn, still running; empty when the window has gone.
    virtual std::vector<std::uint32_t> ProcessTreeOf(inventory::WindowHandle window) = 0;
};

struct ToolContext {
    inventory::Desktop& desktop;
    Shell& shell;
    Prompts& prompts;
    WindowTools& windows;
    inventory::WindowHandle mainWindow = 0; // the program's own main window
    std::u16string productName;
};

// Messages, in English: they are shown through Translate.
inline constexpr char16_t kNotRunning[] = u"Application is not running!";
inline constexpr char16_t kResponding[] = u"Application is responding.";
inline constexpr char16_t kNotResponding[] = u"Application is not responding!";
inline constexpr char16_t kNotCaptured[] = u"The window could not be captured.";

// "Save Screenshot...": the whole window of the selected row's title, frame included. The window
// is looked up before the file is asked for and captured after.
void Screenshot2Click(ToolContext& context, std::span<const Row> selected);
// "Save Screenshot (Client Area Only)...".
void Screenshot1Click(ToolContext& context, std::span<const Row> selected);
// Finds the window titled `title`, asks for a file and saves the window, whole or its client
// area only. A capture that yields nothing is reported rather than saved as an empty picture.
void TakeScreenshot(ToolContext& context, std::u16string_view title, bool FullWindow);

// "Blackened Background".
void BlackenedBackground1Click(ToolContext& context, std::span<const Row> selected);
// The program's own main window only beeps.
void ShowBlackBackdrop(ToolContext& context, inventory::WindowHandle window);

void CheckResponsiveness1Click(ToolContext& context, std::span<const Row> selected);
// Ends the process that owns the selected row's window, with the processes it started, without
// asking. A row whose window has gone only beeps: its handle names no process any more.
void EndTask1Click(ToolContext& context, std::span<const Row> selected);
// One file-manager window per selected row.
void Openfilelocation1Click(ToolContext& context, std::span<const Row> selected);
// One new instance per selected row.
void Run1Click(ToolContext& context, std::span<const Row> selected);
// "Online Help" (F1).
void Help2Click(ToolContext& context);

} // namespace tools
