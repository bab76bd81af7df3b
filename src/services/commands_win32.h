// What the main window calls for the services: the update check's timer and done message,
// "Update Notifications" and "Send Feedback...". Each is glue over the window's checker.
#pragma once

#include "services/checker_win32.h"
#include "services/notice_win32.h"
#include "services/registry_win32.h"

#include <windows.h>

#include <memory>
#include <string>

namespace services {

struct ProgramIdentity {
    std::u16string appTitle;    // AppTitle
    std::u16string versionText; // VersionText
    std::u16string productName; // ProductName
};

// How the main window reaches the maker's service. The program uses WinHTTP and its own key;
// tests give a scripted client and a key of their own, so that no window of theirs reaches the
// network or the program's real state.
struct ServicePorts {
    std::shared_ptr<ServiceClient> client; // WinHTTP when null
    std::wstring updateKeyPath = kUpdateKeyPath;
};

// The main window's side of the update check: the state it shares with the checker thread,
// which keeps it alive while it runs, and the checker's worker, stopped when this goes.
class MainWindowServices {
public:
    explicit MainWindowServices(ServicePorts ports) : ports_(std::move(ports)) {}

    // TimerChecker's one tick: starts the check. The caller waits for kCheckerDoneMessage
    // instead of polling.
    void TimerCheckerTick(HWND mainWindow, const ProgramIdentity& identity,
                          std::u16string systemLocaleName);

    // kCheckerDoneMessage: the menu item's new state, and the notice when one is due (the main
    // window keeps it until the program ends).
    struct UpdateCheckDone {
        CheckerFinish finish;
        std::unique_ptr<TNewVer> notice;
    };
    UpdateCheckDone CheckerDoneMessage(const ProgramIdentity& identity) const;

    // "Update Notifications": returns the item's new check state.
    bool UpdateNotificationsCommand(bool checkedNow);

    // "Send Feedback...": the modal feedback window over the main window.
    void SendFeedbackCommand(HWND mainWindow, const ProgramIdentity& identity) const;

private:
    ServicePorts ports_;
    std::shared_ptr<CheckerShared> checker_ = std::make_shared<CheckerShared>();
    TChecker checkerThread_; // after checker_: stopped before the state it shares goes
};

} // namespace services
