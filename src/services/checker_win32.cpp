#include "services/checker_win32.h"

#include "i18n/translate.h"
#include "services/http_win32.h"
#include "services/os_description_win32.h"
#include "services/registry_win32.h"
#include "win32/text.h"

#include <exception>

namespace services {
namespace {

class SystemCheckerSystem : public CheckerSystem {
public:
    explicit SystemCheckerSystem(std::u16string locale) : locale_(std::move(locale)) {}
    std::u16string ReadMachineGuid() override { return services::ReadMachineGuid(); }
    std::u16string OsDescription() override { return services::OsDescription(); }
    std::u16string SystemLocaleName() override { return locale_; }
    std::u16string Today() override {
        wchar_t buffer[128] = {};
        const int length = ::GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, nullptr,
                                             nullptr, buffer, 128, nullptr);
        return length > 0 ? win32::U16(std::wstring_view(buffer, length - 1)) : u"";
    }
    void ShowImportant(std::u16string_view message) override {
        // A system message box of this thread: it neither touches nor blocks the main window. It
        // asks for neither the foreground nor the top of the stack: while the user types into
        // another program, the system's foreground rules keep the keyboard there.
        const std::wstring text = win32::W(message);
        const std::wstring caption = win32::W(i18n::Translate(u"IMPORTANT"));
        ::MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONWARNING);
    }

private:
    std::u16string locale_;
};

struct CheckerContext {
    std::shared_ptr<CheckerShared> shared; // outlives the window that started the check
    CheckerIdentity identity;
    CheckerPorts ports;
    HWND notifyWindow;
    UINT doneMessage;
};

void Publish(CheckerContext& context, CheckerResult result) {
    context.shared->result = std::move(result);
    context.shared->UpdateSettingsKey = std::move(context.ports.settings);
    context.shared->CheckerDone.store(true, std::memory_order_release);
    if (context.notifyWindow != nullptr)
        ::PostMessageW(context.notifyWindow, context.doneMessage, 0, 0);
}

} // namespace

CheckerPorts SystemCheckerPorts(std::u16string systemLocaleName,
                                std::shared_ptr<ServiceClient> client,
                                const std::wstring& updateKeyPath) {
    CheckerPorts ports;
    ports.client = client ? std::move(client) : std::make_shared<WinHttpServiceClient>();
    ports.settings = std::make_unique<RegistryUpdateSettings>(HKEY_CURRENT_USER, updateKeyPath);
    ports.system = std::make_unique<SystemCheckerSystem>(std::move(systemLocaleName));
    return ports;
}

CheckerIdentity ProgramCheckerIdentity(std::u16string appTitle, std::u16string versionText) {
    return CheckerIdentity{std::move(appTitle), std::move(versionText), ServiceHost(),
                           PlainHttpRetryEnabled()};
}

void TChecker::Start(const std::shared_ptr<CheckerShared>& shared, CheckerIdentity identity,
                     CheckerPorts ports, HWND notifyWindow, UINT doneMessage) {
    shared->CheckerDone.store(false, std::memory_order_relaxed);
    auto context = std::make_unique<CheckerContext>(
        CheckerContext{shared, std::move(identity), std::move(ports), notifyWindow, doneMessage});
    const HANDLE thread = ::CreateThread(nullptr, 0, &TChecker::Execute, context.get(), 0, nullptr);
    if (thread == nullptr) {
        Publish(*context, FailedCheck(*context->ports.settings));
        return;
    }
    context.release(); // the thread owns it now
    ::CloseHandle(thread);
}

DWORD WINAPI TChecker::Execute(void* raw) noexcept {
    std::unique_ptr<CheckerContext> context(static_cast<CheckerContext*>(raw));
    CheckerResult result;
    try {
        result = RunUpdateCheck(context->identity, *context->ports.client, *context->ports.settings,
                                *context->ports.system);
    } catch (...) {
        result = FailedCheck(*context->ports.settings);
    }
    try {
        Publish(*context, std::move(result));
    } catch (...) {
        context->shared->CheckerDone.store(true, std::memory_order_release);
    }
    return 0;
}

bool TimerCheckerTimer(const std::shared_ptr<CheckerShared>& shared, CheckerIdentity identity,
                       CheckerPorts ports, HWND mainWindow, UINT doneMessage) {
    if (shared->CheckerStarted)
        return false;
    shared->CheckerStarted = true;
    TChecker::Start(shared, std::move(identity), std::move(ports), mainWindow, doneMessage);
    return true;
}

CheckerFinish CheckerFinished(const CheckerShared& shared) {
    CheckerFinish finish;
    if (!shared.CheckerStarted || !shared.CheckerDone.load(std::memory_order_acquire))
        return finish;
    finish.done = true;
    finish.menuChecked = shared.result.ShowUpdateValue != 0;
    finish.showNotice = shared.result.UpdateAvailable;
    return finish;
}

bool UpdateNotifications1Click(CheckerShared& shared, bool checked) {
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
