// What the main window calls for the services: the update check's timer and done message,
// "Update Notifications" and "Send Feedback...". Each is glue over the program-wide checker.
#pragma once

#include "services/checker_win32.h"
#include "services/notice_win32.h"

#include <windows.h>

#include <memory>
#include <string>

namespace services {

struct ProgramIdentity {
    std::u16string appTitle;    // AppTitle
    std::u16string versionText; // VersionText
    std::u16string productName; // ProductName
};

// TimerChecker's one tick: starts the check. The caller waits for kCheckerDoneMessage instead
// of polling.
void TimerCheckerTick(HWND mainWindow, const ProgramIdentity& identity,
                      std::u16string systemLocaleName);

// kCheckerDoneMessage: the menu item's new state, and the notice when one is due (the main
// window keeps it until the program ends).
struct UpdateCheckDone {
    CheckerFinish finish;
    std::unique_ptr<TNewVer> notice;
};
UpdateCheckDone CheckerDoneMessage(HWND mainWindow, const ProgramIdentity& identity);

// "Update Notifications": returns the item's new check state.
bool UpdateNotificationsCommand(bool checkedNow);

// "Send Feedback...": the modal feedback window over the main window.
void SendFeedbackCommand(HWND mainWindow, const ProgramIdentity& identity);

} // namespace services
