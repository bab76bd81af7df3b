#include "tools/commands_win32.h"

#include "inventory/desktop_win32.h"
#include "tools/backdrop_win32.h"
#include "tools/capture_win32.h"
#include "ui/message_box.h"
#include "win32/error.h"
#include "win32/text.h"

namespace tools {

Win32ToolContext::Win32ToolContext(HWND owner, inventory::Desktop& desktop, Shell& shell,
                                   std::u16string productName)
    : prompts_(owner), windows_(owner), context_{desktop,
                                                 shell,
                                                 prompts_,
                                                 windows_,
                                                 inventory::ToHandle(owner),
                                                 std::move(productName)} {}

void Win32Prompts::Beep() {
    ui::Beep();
}

void Win32Prompts::ShowError(std::u16string_view text) {
    ui::ShowError(owner_, win32::W(text));
}

void Win32Prompts::ShowMessage(std::u16string_view text, std::u16string_view caption,
                               MessageIcon icon) {
    UINT flags = MB_OK;
    switch (icon) {
    case MessageIcon::Information:
        flags |= MB_ICONINFORMATION;
        break;
    case MessageIcon::Warning:
        flags |= MB_ICONWARNING;
        break;
    case MessageIcon::Error:
        flags |= MB_ICONERROR;
        break;
    }
    ui::ShowMessage(owner_, win32::W(text), win32::W(caption), flags);
}

std::optional<std::u16string> Win32Prompts::AskScreenshotFile() {
    const std::optional<std::wstring> file = tools::AskScreenshotFile(owner_);
    if (!file)
        return std::nullopt;
    return win32::U16(*file);
}

std::optional<Picture> Win32WindowTools::CaptureWholeWindow(inventory::WindowHandle window) {
    return tools::CaptureWholeWindow(inventory::ToHwnd(window));
}

std::optional<Size> Win32WindowTools::ClientSize(inventory::WindowHandle window) {
    return tools::ClientSize(inventory::ToHwnd(window));
}

std::optional<Picture> Win32WindowTools::CaptureClientArea(inventory::WindowHandle window,
                                                           Size size) {
    return tools::CaptureClientArea(inventory::ToHwnd(window), size);
}

std::u16string Win32WindowTools::SavePicture(std::u16string_view path, const Picture& picture) {
    try {
        tools::SavePicture(win32::W(path), picture);
        return {};
    } catch (const win32::Win32Error& e) {
        return win32::U16(e.message());
    } catch (const std::exception& e) {
        return win32::U16(win32::DescribeException(e));
    }
}

bool Win32WindowTools::IsWindowResponding(inventory::WindowHandle window) {
    return tools::IsWindowResponding(inventory::ToHwnd(window));
}

void Win32WindowTools::OpenBackdrop(inventory::WindowHandle window) {
    TFormBlack::ShowBlackBackdrop(owner_, inventory::ToHwnd(window));
}

} // namespace tools
