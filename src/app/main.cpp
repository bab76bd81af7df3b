// The program body: a command from the command line, or the instance mutex, the main window
// and the message loop.
#include "app/command_line.h"
#include "app/main_window.h"
#include "ui/message_loop.h"
#include "ui/window.h"
#include "win32/module.h"
#include "win32/worker.h"

#include <windows.h>
#include <shellapi.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Before anything loads a DLL by name: none may come from the current folder.
    win32::RestrictDllSearchToSystemFolder();
    app::AppOptions options;
    options.exePath = win32::ModulePath();
    int argc = 0;
    if (wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc)) {
        for (int i = 1; i < argc; ++i)
            options.arguments.emplace_back(argv[i]);
        ::LocalFree(argv);
    }
    // A command runs without a window, a tray icon or an update check, and is no instance.
    if (app::IsCommandLine(options.arguments))
        return app::RunCommandLine(options.arguments, options.exePath);

    // Marks a running instance; a second instance runs all the same.
    ::CreateMutexW(nullptr, FALSE, app::kMutexName);

    ui::InitializeUiThread(app::kApplicationTitle);

    const int exitCode = [&options] {
        app::TAppForm form(std::move(options));
        try {
            form.Create();
        } catch (...) {
            ui::ShowException(nullptr);
            return 1;
        }
        return ui::RunMessageLoop();
    }();
    // The window and what it owned are gone; what they left running ends here, or goes with
    // the process once its deadline has passed.
    win32::EndKeptWorkers();
    return exitCode;
}
