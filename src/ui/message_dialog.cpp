/*
 * Shows a task dialog whose buttons come from core::LayoutDialogButtons, with an icon chosen by
 * DialogKind, and returns the result of the button pressed.
 */
#include "ui/message_dialog.h"

#include "win32/text.h"

#include <commctrl.h>

namespace ui {

int CustomMessageDialog(HWND owner, const std::wstring& message, DialogKind kind, unsigned buttons,
                        const std::vector<std::u16string>& captions, const std::wstring& caption) {
    const std::vector<core::DialogButtonSpec> layout = core::LayoutDialogButtons(buttons, captions);
    std::vector<std::wstring> texts;
    // Reserving up front keeps texts from reallocating, which would move the strings and leave the
    // pointers in taskButtons dangling.
    texts.reserve(layout.size());
    std::vector<TASKDIALOG_BUTTON> taskButtons;
    for (const core::DialogButtonSpec& button : layout) {
        texts.push_back(win32::W(button.caption));
        taskButtons.push_back({button.result, texts.back().c_str()});
    }
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.hwndParent = owner;
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
    config.pszWindowTitle = caption.c_str();
    config.pszContent = message.c_str();
    config.cButtons = static_cast<UINT>(taskButtons.size());
    config.pButtons = taskButtons.data();
    switch (kind) {
    case DialogKind::Warning:
        config.pszMainIcon = TD_WARNING_ICON;
        break;
    case DialogKind::Error:
        config.pszMainIcon = TD_ERROR_ICON;
        break;
    case DialogKind::Information:
        config.pszMainIcon = TD_INFORMATION_ICON;
        break;
    case DialogKind::Confirmation: // the task dialog has no question icon of its own
        config.dwFlags |= TDF_USE_HICON_MAIN;
        // A shared system icon loaded with no module, so nothing destroys it.
        config.hMainIcon = ::LoadIconW(nullptr, IDI_QUESTION);
        break;
    // No main icon at all.
    case DialogKind::Custom:
        break;
    }
    // A dialog that cannot be shown counts as cancelled, so a caller never acts on a prompt nobody
    // saw.
    int pressed = core::kResultCancel;
    if (FAILED(::TaskDialogIndirect(&config, &pressed, nullptr, nullptr)))
        return core::kResultCancel;
    // The close box and Esc report IDCANCEL even without a Cancel button.
    return pressed;
}

} // namespace ui
