/*
 * Builds a real main window for tests and stands in for the network. ScriptedService records each
 * Post under its mutex and answers through a function the test sets, so the update check's own
 * thread and the test thread can share it. CreateTestForm writes the settings, runs the prepare
 * hook, copies the executable into a fresh folder, fills AppOptions, and then creates the form and
 * its test view. When asked to, it also waits for the start timers. FindRow and SelectRows work on
 * the list view through that view.
 */
#include "support/app_form.h"

#include "support/harness.h"

namespace testing_support {

std::u16string ScriptedService::Post(std::u16string_view url,
                                     const std::vector<std::u16string>& fields, int, int) {
    // The request is recorded before any failure, so requests() also lists the posts that threw.
    Answer answer;
    Request request{std::u16string(url), fields};
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        // The answer is copied under the lock and called outside it, so a slow answer never blocks
        // setAnswer or requests() on another thread.
        answer = answer_;
    }
    if (!answer)
        throw services::ServiceError(u"no network in tests");
    return answer(request);
}

void ScriptedService::setAnswer(Answer answer) {
    std::lock_guard lock(mutex_);
    answer_ = std::move(answer);
}

// Returns a copy, so a test can inspect it while the service thread keeps appending.
std::vector<ScriptedService::Request> ScriptedService::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::wstring CopyProgramTo(const std::wstring& folder) {
    // The name is joined directly to `folder`, which must end with a backslash, as TempDir paths
    // do. FALSE lets an existing copy be overwritten.
    const std::wstring target = folder + L"panewright.exe";
    if (!::CopyFileW((BinaryDir() + L"panewright.exe").c_str(), target.c_str(), FALSE))
        throw std::runtime_error("cannot copy panewright.exe");
    return target;
}

TestForm CreateTestForm(bool runStart, const std::string& settingsIni,
                        const std::vector<std::wstring>& arguments, const std::wstring& runKeyPath,
                        const PrepareFolder& prepare, const std::wstring& appDataFolder,
                        const std::optional<inventory::Win32Desktop::Waits>& desktopWaits) {
    TestForm test;
    // The settings and the prepare hook come before the form is created, so the program finds them
    // when it starts.
    if (!settingsIni.empty())
        WriteFileBytes(test.dir_.path() + L"settings.ini", settingsIni);
    if (prepare)
        prepare(test.dir_.path());
    app::AppOptions options;
    options.exePath = CopyProgramTo(test.dir_.path());
    options.quitOnClose = false;
    options.arguments = arguments;
    options.runKeyPath = runKeyPath;
    options.appDataFolder = appDataFolder;
    options.services = {test.service_, kTestUpdateKey};
    options.desktopWaits = desktopWaits;
    test.form_ = std::make_unique<app::TAppForm>(options);
    // The view holds a reference to the form, which is why reset() drops the view first.
    test.view_ = std::make_unique<app::TAppFormTestView>(*test.form_);
    test.form_->Create();
    if (runStart) {
        // The start's one-shot timers run first, so that they do not interfere later.
        const app::TAppFormTestView& form = *test.view_;
        WaitUntil([&] { return !form.TimerStart().enabled() && !form.TimerAutoStart().enabled(); });
    }
    return test;
}

int FindRow(const app::TAppFormTestView& form, const std::wstring& title) {
    // Scans rows in list order and stops at the first exact match; an empty list gives -1.
    for (int row = 0; row < form.ListView1().itemCount(); ++row)
        if (form.RowTitle(row) == title)
            return row;
    return -1;
}

void SelectRows(const app::TAppFormTestView& form, std::initializer_list<int> rows) {
    // Clears first, so rows selected earlier do not stay selected.
    form.ListView1().clearSelection();
    for (int row : rows)
        form.ListView1().setSelected(row, true);
}

} // namespace testing_support
