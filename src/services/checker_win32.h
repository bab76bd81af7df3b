// TChecker, the update check's background thread, and the main window's side of it.
//
// The main window owns TimerChecker (1000 ms). Its one tick calls TimerCheckerTimer, which
// starts the checker; the timer is then stopped for good. The checker posts doneMessage to the
// main window when it has finished, and the main window's handler calls CheckerFinished.
#pragma once

#include "services/update_check.h"
#include "win32/worker.h"

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>

namespace services {

// The message the checker posts to the main window when it is done.
inline constexpr UINT kCheckerDoneMessage = WM_APP + 12;

// The values the checker thread shares with the main thread. The checker writes result and
// UpdateSettingsKey and then sets CheckerDone with a release store; the main thread reads them
// only after it has seen CheckerDone set with an acquire load. Nothing else is shared.
struct CheckerShared {
    bool CheckerStarted = false; // main thread only
    std::atomic<bool> CheckerDone{false};
    CheckerResult result;
    std::unique_ptr<UpdateSettings> UpdateSettingsKey;
};

struct CheckerPorts {
    std::shared_ptr<ServiceClient> client;
    std::unique_ptr<UpdateSettings> settings;
    std::unique_ptr<CheckerSystem> system;
};

// `client` (WinHTTP when null), the registry key `updateKeyPath` under HKEY_CURRENT_USER and
// this system. The locale name and the caption of the "important" message are read on the main
// thread before the checker starts: the language belongs to the main thread.
CheckerPorts SystemCheckerPorts(std::u16string systemLocaleName, std::u16string importantCaption,
                                std::shared_ptr<ServiceClient> client,
                                const std::wstring& updateKeyPath);

// The build's identity of the request: AppTitle, VersionText, ServiceHost and the retry option.
CheckerIdentity ProgramCheckerIdentity(std::u16string appTitle, std::u16string versionText);

// The checker's worker. Its owner's end stops a check still running: the exchange is closed,
// nothing is published, and the thread is gone within the worker's stop deadline.
class TChecker {
public:
    // Starts the check on the worker, which keeps `shared` alive while it runs. When no thread
    // can be made, the check counts as failed and is reported done at once.
    void Start(const std::shared_ptr<CheckerShared>& shared, CheckerIdentity identity,
               CheckerPorts ports, HWND notifyWindow, UINT doneMessage = kCheckerDoneMessage);
    // Stops a check still running (see win32::Worker::Stop); true when no thread of it runs.
    bool Stop() noexcept { return worker_.Stop(); }

private:
    win32::Worker worker_;
};

// TimerChecker's tick: the first one starts the checker and returns true, and the caller stops
// the timer for good; later ticks (there should be none) change nothing.
bool TimerCheckerTimer(TChecker& checker, const std::shared_ptr<CheckerShared>& shared,
                       CheckerIdentity identity, CheckerPorts ports, HWND mainWindow,
                       UINT doneMessage = kCheckerDoneMessage);

struct CheckerFinish {
    bool done = false;       // the check is over: enable "Update Notifications"
    bool menuChecked = true; // its check mark
    bool showNotice = false; // create the notice
};

// On the checker's done message.
CheckerFinish CheckerFinished(const CheckerShared& shared);

// "Update Notifications": toggles the check mark and writes "ShowUpdate" through the checker's
// key; a failed write is ignored. Returns the new check state.
bool UpdateNotifications1Click(CheckerShared& shared, bool checked);

} // namespace services
