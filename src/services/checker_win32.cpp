/*
 * Connects the update check to the system: SystemCheckerPorts assembles the HTTP client, registry
 * settings and a system adapter, and TChecker::Start runs RunUpdateCheck on a worker thread. The
 * worker hands its result to the UI side through CheckerShared: Publish fills the result and
 * settings key, then sets CheckerDone with release order and posts doneMessage. CheckerFinished
 * reads the flag with acquire order before touching the result. TimerCheckerTimer starts the check
 * only once per CheckerShared, and UpdateNotifications1Click later writes the user's choice
 * through the settings key that Publish moved in.
 */
#include "services/checker_win32.h"

#include "services/http_win32.h"
#include "services/os_description_win32.h"
#include "services/registry_win32.h"
#include "win32/error.h"
#include "win32/text.h"

#include <exception>

namespace services {
namespace {

class SystemCheckerSystem : public CheckerSystem {
public:
    SystemCheckerSystem(std::u16string locale, std::u16string importantCaption)
        : locale_(std::move(locale)), importantCaption_(std::move(importantCaption)) {}
    std::u16string ReadMachineGuid() override { return services::ReadMachineGuid(); }
    std::u16string OsDescription() override { return services::OsDescription(); }
    // The locale given at construction, not read again from the system.
    std::u16string SystemLocaleName() override { return locale_; }
    std::u16string Today() override {
        wchar_t buffer[128] = {};
        const int length = ::GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, nullptr,
                                             nullptr, buffer, 128, nullptr);
        // The returned length counts the terminating null, hence length - 1; 0 means failure and
        // gives an empty string.
        return length > 0 ? win32::U16(std::wstring_view(buffer, length - 1)) : u"";
    }
    void ShowImportant(std::u16string_view message) override {
        // A system message box of this thread: it neither touches nor blocks the main window. It
        // asks for neither the foreground nor the top of the stack: while the user types into
        // another program, the system's foreground rules keep the keyboard there.
        const std::wstring text = win32::W(message);
        const std::wstring caption = win32::W(importantCaption_);
        ::MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONWARNING);
    }

private:
    std::u16string locale_;
    std::u16string importantCaption_;
};

void Publish(CheckerShared& shared, CheckerResult result, CheckerPorts& ports, HWND notifyWindow,
             UINT doneMessage) {
    // Result and settings key are written before the release store, so a reader that sees
    // CheckerDone true with acquire sees both.
    shared.result = std::move(result);
    // The settings move to the shared state so the UI thread can still write the show-update value
    // once the worker is gone.
    shared.UpdateSettingsKey = std::move(ports.settings);
    shared.CheckerDone.store(true, std::memory_order_release);
    // With no window, only the flag tells that the check is done.
    if (notifyWindow != nullptr)
        ::PostMessageW(notifyWindow, doneMessage, 0, 0);
}

} // namespace

CheckerPorts SystemCheckerPorts(std::u16string systemLocaleName, std::u16string importantCaption,
                                std::shared_ptr<ServiceClient> client,
                                const std::wstring& updateKeyPath) {
    CheckerPorts ports;
    // A null client is replaced by the WinHTTP one.
    ports.client = client ? std::move(client) : std::make_shared<WinHttpServiceClient>();
    ports.settings = std::make_unique<RegistryUpdateSettings>(HKEY_CURRENT_USER, updateKeyPath);
    ports.system = std::make_unique<SystemCheckerSystem>(std::move(systemLocaleName),
                                                         std::move(importantCaption));
    return ports;
}

CheckerIdentity ProgramCheckerIdentity(std::u16string appTitle, std::u16string versionText) {
    return CheckerIdentity{std::move(appTitle), std::move(versionText), ServiceHost(),
                           PlainHttpRetryEnabled()};
}

void TChecker::Start(const std::shared_ptr<CheckerShared>& shared, CheckerIdentity identity,
                     CheckerPorts ports, HWND notifyWindow, UINT doneMessage) {
    // Reset before the worker starts, so a done flag from an earlier check is not read as this
    // one's.
    shared->CheckerDone.store(false, std::memory_order_relaxed);
    // The body owns the ports; shared_ptr because std::function must be copyable.
    auto owned = std::make_shared<CheckerPorts>(std::move(ports));
    try {
        worker_ = win32::Worker([shared, identity = std::move(identity), owned, notifyWindow,
                                 doneMessage](std::stop_token stop) {
            CheckerPorts& held = *owned;
            CheckerResult result;
            try {
                // Any exception from the check becomes a failed result, so the window still gets
                // its done message.
                result = RunUpdateCheck(identity, *held.client, *held.settings, *held.system);
            } catch (...) {
                result = FailedCheck(*held.settings);
            }
            // A check stopped on the program's way out tells nobody: the window is going.
            if (!stop.stop_requested())
                Publish(*shared, std::move(result), held, notifyWindow, doneMessage);
        });
    } catch (const win32::Win32Error&) {
        // When the worker cannot be created, the failure is published at once on the calling
        // thread; owned still holds the ports here.
        Publish(*shared, FailedCheck(*owned->settings), *owned, notifyWindow, doneMessage);
    }
}

bool TimerCheckerTimer(TChecker& checker, const std::shared_ptr<CheckerShared>& shared,
                       CheckerIdentity identity, CheckerPorts ports, HWND mainWindow,
                       UINT doneMessage) {
    // A second call returns false and its ports are dropped unused.
    if (shared->CheckerStarted)
        return false;
    shared->CheckerStarted = true;
    checker.Start(shared, std::move(identity), std::move(ports), mainWindow, doneMessage);
    return true;
}

CheckerFinish CheckerFinished(const CheckerShared& shared) {
    CheckerFinish finish;
    // Default finish (not done) until a started check has published.
    if (!shared.CheckerStarted || !shared.CheckerDone.load(std::memory_order_acquire))
        return finish;
    finish.done = true;
    finish.menuChecked = shared.result.ShowUpdateValue != 0;
    finish.showNotice = shared.result.UpdateAvailable;
    return finish;
}

bool UpdateNotifications1Click(CheckerShared& shared, bool checked) {
    // The flipped state is returned even when there is no settings key or the write throws, so the
    // menu shows it though it may not be stored.
    const bool now = !checked;
    if (shared.UpdateSettingsKey) {
        try {
            shared.UpdateSettingsKey->Write(kShowUpdateName, ShowUpdateText(now));
        } catch (const std::exception&) {
        }
    }
    return now;
}

} // namespace services
