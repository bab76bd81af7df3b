// The window tools' commands as the main window runs them: their messages, dialogs and the
// backdrop on the real system. All of them are always enabled; each checks the selection.
#pragma once

#include "inventory/desktop.h"
#include "tools/commands.h"
#include "tools/shell.h"

#include <windows.h>

#include <string>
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
    std::vector<std::uint32_t> ProcessTreeOf(inventory::WindowHandle window) override;

private:
    HWND owner_;
};

// The one factory of the tools' commands on the real system: the context every command in
// tools/commands.h takes, with message boxes, the screenshot dialog and the backdrop owned by
// `owner`, the program's main window. The main window's command table runs each command on it.
class Win32ToolContext {
public:
    Win32ToolContext(HWND owner, inventory::Desktop& desktop, Shell& shell,
                     std::u16string productName = {});
    Win32ToolContext(const Win32ToolContext&) = delete;
    Win32ToolContext& operator=(const Win32ToolContext&) = delete;
    operator ToolContext&() { return context_; }

private:
    Win32Prompts prompts_;
    Win32WindowTools windows_;
    ToolContext context_;
};

} // namespace tools
