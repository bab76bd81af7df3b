#include "services/commands_win32.h"

#include "services/feedback_form_win32.h"

namespace services {

void TimerCheckerTick(HWND mainWindow, const ProgramIdentity& identity,
                      std::u16string systemLocaleName) {
    TimerCheckerTimer(ProgramChecker(),
                      ProgramCheckerIdentity(identity.appTitle, identity.versionText),
                      SystemCheckerPorts(std::move(systemLocaleName)), mainWindow);
}

UpdateCheckDone CheckerDoneMessage(HWND mainWindow, const ProgramIdentity& identity) {
    UpdateCheckDone done;
    const CheckerShared& shared = ProgramChecker();
    done.finish = CheckerFinished(shared);
    if (done.finish.showNotice)
        done.notice =
            TNewVer::Create(mainWindow, {identity.productName, shared.result.ServerVersion,
                                         shared.result.DownloadUrl, WebSite()});
    return done;
}

bool UpdateNotificationsCommand(bool checkedNow) {
    return UpdateNotifications1Click(ProgramChecker(), checkedNow);
}

void SendFeedbackCommand(HWND mainWindow, const ProgramIdentity& identity) {
    TFeedbackForm::ShowModal(mainWindow, FeedbackContext{identity.appTitle, identity.versionText,
                                                         identity.productName, ServiceHost(),
                                                         PlainHttpRetryEnabled(), nullptr});
}

} // namespace services
