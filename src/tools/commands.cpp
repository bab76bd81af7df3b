/*
 * Carries out each window-tool command through the ports of ToolContext: the desktop finds
 * windows, WindowTools captures, saves and reads process trees, Prompts talks to the user, and
 * Shell runs the calls that shell_calls builds. Most commands beep on an empty selection and use
 * only its first row, while the file-location and run commands act on every row. Screenshots find
 * the window, then ask for the file, then capture, so a cancelled dialog captures nothing.
 */
#include "tools/commands.h"

#include "i18n/translate.h"
#include "tools/shell_calls.h"

namespace tools {

namespace {

void ShowTranslated(ToolContext& context, std::u16string_view text, std::u16string_view caption,
                    MessageIcon icon) {
    context.prompts.ShowMessage(i18n::Translate(text), i18n::Translate(caption), icon);
}

void ShowNotRunning(ToolContext& context) {
    ShowTranslated(context, kNotRunning, u"WARNING", MessageIcon::Warning);
}

// The window of the selected row, found by its title; 0 after a beep for no selection or the
// "not running" message for a window that is gone.
inventory::WindowHandle RunningWindowOf(ToolContext& context, std::span<const Row> selected) {
    if (selected.empty()) {
        context.prompts.Beep();
        return 0;
    }
    const inventory::WindowHandle window =
        context.desktop.FindWindowByTitle(selected.front().title);
    // A vanished window is told to the user here, whereas the screenshot commands only beep for
    // it.
    if (window == 0)
        ShowNotRunning(context);
    return window;
}

void Save(ToolContext& context, const std::optional<Picture>& picture, const std::u16string& path) {
    // An absent picture and an empty one are both reported as not captured, so no empty file is
    // written; a failed save shows the port's reason in the error box.
    if (!picture || picture->empty()) {
        ShowTranslated(context, kNotCaptured, u"WARNING", MessageIcon::Warning);
        return;
    }
    const std::u16string reason = context.windows.SavePicture(path, *picture);
    if (!reason.empty())
        context.prompts.ShowError(reason);
}

// The title is looked up before the dialog opens, so a window that has gone only beeps and the
// user is never asked for a file.
void SaveWholeWindow(ToolContext& context, std::u16string_view title) {
    const inventory::WindowHandle window = context.desktop.FindWindowByTitle(title);
    if (window == 0) {
        context.prompts.Beep();
        return;
    }
    const std::optional<std::u16string> path = context.prompts.AskScreenshotFile();
    if (!path)
        return;
    Save(context, context.windows.CaptureWholeWindow(window), *path);
}

void SaveClientArea(ToolContext& context, std::u16string_view title) {
    const inventory::WindowHandle window = context.desktop.FindWindowByTitle(title);
    if (window == 0) {
        context.prompts.Beep();
        return;
    }
    const std::optional<Size> size = context.windows.ClientSize(window);
    // A client area of zero or negative width or height has no pixels to save, so this beeps
    // before the dialog opens.
    if (!size || size->width <= 0 || size->height <= 0) {
        context.prompts.Beep();
        return;
    }
    const std::optional<std::u16string> path = context.prompts.AskScreenshotFile();
    if (!path)
        return;
    Save(context, context.windows.CaptureClientArea(window, *size), *path);
}

} // namespace

void Screenshot2Click(ToolContext& context, std::span<const Row> selected) {
    if (selected.empty()) {
        context.prompts.Beep();
        return;
    }
    SaveWholeWindow(context, selected.front().title);
}

void Screenshot1Click(ToolContext& context, std::span<const Row> selected) {
    if (selected.empty()) {
        context.prompts.Beep();
        return;
    }
    TakeScreenshot(context, selected.front().title, false);
}

// FullWindow true saves the whole window, frame included; false saves the client area, whose size
// is read before the dialog opens.
void TakeScreenshot(ToolContext& context, std::u16string_view title, bool FullWindow) {
    if (FullWindow)
        SaveWholeWindow(context, title);
    else
        SaveClientArea(context, title);
}

void BlackenedBackground1Click(ToolContext& context, std::span<const Row> selected) {
    const inventory::WindowHandle window = RunningWindowOf(context, selected);
    if (window == 0)
        return;
    ShowBlackBackdrop(context, window);
}

void ShowBlackBackdrop(ToolContext& context, inventory::WindowHandle window) {
    // The program's own main window is refused with a beep before any backdrop is opened.
    if (window == context.mainWindow) {
        context.prompts.Beep();
        return;
    }
    context.windows.OpenBackdrop(window);
}

void CheckResponsiveness1Click(ToolContext& context, std::span<const Row> selected) {
    const inventory::WindowHandle window = RunningWindowOf(context, selected);
    if (window == 0)
        return;
    if (context.windows.IsWindowResponding(window))
        ShowTranslated(context, kResponding, u"INFORMATION", MessageIcon::Information);
    else
        ShowTranslated(context, kNotResponding, u"WARNING", MessageIcon::Warning);
}

void EndTask1Click(ToolContext& context, std::span<const Row> selected) {
    if (selected.empty()) {
        context.prompts.Beep();
        return;
    }
    // The row's handle, never a lookup by title: another program's window may bear the title.
    const inventory::WindowHandle window = selected.front().handle;
    // IsWindow catches a row whose window has closed since the list was filled; an empty process
    // tree makes EndTaskCall empty as well, and both cases only beep.
    const auto call = context.desktop.IsWindow(window)
                          ? EndTaskCall(context.windows.ProcessTreeOf(window))
                          : std::nullopt;
    if (call)
        context.shell.Execute(*call);
    else
        context.prompts.Beep();
}

void Openfilelocation1Click(ToolContext& context, std::span<const Row> selected) {
    // Rows whose path no file could have are skipped without a sound; each other row gets its own
    // call, in list order.
    for (const Row& row : selected) {
        if (const auto call = OpenFileLocationCall(row.filename))
            context.shell.Execute(*call);
    }
}

void Run1Click(ToolContext& context, std::span<const Row> selected) {
    for (const Row& row : selected) {
        if (const auto call = RunCall(row.filename))
            context.shell.Execute(*call);
    }
}

void Help2Click(ToolContext& context) {
    context.shell.Execute(OnlineHelpCall(context.productName, WebSite()));
}

} // namespace tools
