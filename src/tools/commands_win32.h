// The window tools' commands as the main window calls them: each takes the main window, the
// selected rows in list order, the desktop and the shell, and shows its messages, dialogs and
// the backdrop on the real system. All of them are always enabled; each checks the selection.
#pragma once

#include "inventory/desktop.h"
#include "tools/commands.h"
#include "tools/shell.h"

#include <windows.h>

#include <span>
#include <string_view>

namespace tools {

// Message boxes, beeps and the screenshot dialog, owned by `owner`.
class Win32Prompts final : public Prompts {
public:
    explicit Win32Prompts(HWND owner) : owner_(owner) {}
    void Beep() override;
    void ShowError(std::u16string_view text) override;
    void ShowMessage(std::u16string_view text, std::u16string_view caption,
                     MessageIcon icon) override;
    std::optional<std::u16string> AskScreenshotFile() override;

private:
    HWND owner_;
};

class Win32WindowTools final : public WindowTools {
public:
    explicit Win32WindowTools(HWND owner) : owner_(owner) {}
    std::optional<Picture> CaptureWholeWindow(inventory::WindowHandle window) override;
    std::optional<Size> ClientSize(inventory::WindowHandle window) override;
    std::optional<Picture> CaptureClientArea(inventory::WindowHandle window, Size size) override;
    std::u16string SavePicture(std::u16string_view path, const Picture& picture) override;
    bool IsWindowResponding(inventory::WindowHandle window) override;
    void OpenBackdrop(inventory::WindowHandle window) override;

private:
    HWND owner_;
};

// The shape of every command below but Help2Click, for the main window's command table.
using WindowCommand = void (*)(HWND owner, std::span<const Row> selected,
                               inventory::Desktop& desktop, Shell& shell);

// "Save Screenshot..." (Screenshot2).
void Screenshot2Click(HWND owner, std::span<const Row> selected, inventory::Desktop& desktop,
                      Shell& shell);
// "Save Screenshot (Client Area Only)..." (Screenshot1).
void Screenshot1Click(HWND owner, std::span<const Row> selected, inventory::Desktop& desktop,
                      Shell& shell);
// "Blackened Background" (BlackenedBackground1).
void BlackenedBackground1Click(HWND owner, std::span<const Row> selected,
                               inventory::Desktop& desktop, Shell& shell);
// "Check Responsiveness" (CheckResponsiveness1).
void CheckResponsiveness1Click(HWND owner, std::span<const Row> selected,
                               inventory::Desktop& desktop, Shell& shell);
// "End Task" (EndTask1).
void EndTask1Click(HWND owner, std::span<const Row> selected, inventory::Desktop& desktop,
                   Shell& shell);
// "Open File Location" (Openfilelocation1).
void Openfilelocation1Click(HWND owner, std::span<const Row> selected, inventory::Desktop& desktop,
                            Shell& shell);
// "Run" (Run1).
void Run1Click(HWND owner, std::span<const Row> selected, inventory::Desktop& desktop,
               Shell& shell);
// "Online Help" (Help2, F1); `productName` is the program's ProductName.
void Help2Click(HWND owner, std::u16string_view productName, inventory::Desktop& desktop,
                Shell& shell);

} // namespace tools
