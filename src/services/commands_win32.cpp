/*
 * Routes the main window's service events to the checker and the feedback form. The timer tick
 * builds the checker's identity and ports and starts the check. The done message turns the shared
 * result into the menu state and, when one is due, a notice. The menu command works through the
 * same state, and Send Feedback opens the modal form. Every checker call goes through the one
 * CheckerShared held in checker_.
 */
#include "services/commands_win32.h"

#include "i18n/translate.h"
#include "services/feedback_form_win32.h"

namespace services {

void MainWindowServices::TimerCheckerTick(HWND mainWindow, const ProgramIdentity& identity,
                                          std::u16string systemLocaleName) {
    // The "IMPORTANT" caption is translated here, on the main thread, so the checker thread only
    // ever receives finished text.
    TimerCheckerTimer(checkerThread_, checker_,
                      ProgramCheckerIdentity(identity.appTitle, identity.versionText),
                      SystemCheckerPorts(std::move(systemLocaleName), i18n::Translate(u"IMPORTANT"),
                                         ports_.client, ports_.updateKeyPath),
                      mainWindow);
}

MainWindowServices::UpdateCheckDone
MainWindowServices::CheckerDoneMessage(const ProgramIdentity& identity) const {
    UpdateCheckDone done;
    // The result's version and URL are read only when CheckerFinished asks for a notice.
    const CheckerShared& shared = *checker_;
    done.finish = CheckerFinished(shared);
    if (done.finish.showNotice)
        done.notice = TNewVer::Create({identity.productName, shared.result.ServerVersion,
                                       shared.result.DownloadUrl, WebSite()});
    return done;
}

bool MainWindowServices::UpdateNotificationsCommand(bool checkedNow) {
    return UpdateNotifications1Click(*checker_, checkedNow);
}

void MainWindowServices::SendFeedbackCommand(HWND mainWindow,
                                             const ProgramIdentity& identity) const {
    TFeedbackForm::ShowModal(
        mainWindow, FeedbackContext{identity.appTitle, identity.versionText, identity.productName,
                                    ServiceHost(), PlainHttpRetryEnabled(), ports_.client.get()});
}

} // namespace services
