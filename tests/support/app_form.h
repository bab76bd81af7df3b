// The real main window, created inside a test.
#pragma once

#include "app/main_window.h"
#include "support/harness.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// The maker's service as a test scripts it: every request is kept, and `answer` gives its
// answer; without one, every request fails as it does without a network. The update check
// posts from its own thread.
class ScriptedService : public services::ServiceClient {
public:
    struct Request {
        std::u16string url;
        std::vector<std::u16string> fields;
    };
    using Answer = std::function<std::u16string(const Request&)>;

    std::u16string Post(std::u16string_view url, const std::vector<std::u16string>& fields,
                        int timeoutMs, int budgetMs) override;
    void setAnswer(Answer answer);
    std::vector<Request> requests() const;

private:
    mutable std::mutex mutex_;
    Answer answer_;
    std::vector<Request> requests_;
};

// Fills the program's folder before the window is created.
using PrepareFolder = std::function<void(const std::wstring& folder)>;

// A main window run from a copy of panewright.exe in a folder of its own, so that its data
// folder (settings, memory) is that fresh folder. Closing it does not end the test's loop.
class TestForm {
public:
    TestForm(TestForm&&) = default;
    app::TAppForm* operator->() const { return form_.get(); }
    app::TAppForm& operator*() const { return *form_; }
    // The folder of the program's copy, with a trailing backslash.
    const std::wstring& folder() const { return dir_.path(); }
    // What the window's update check and feedback reach instead of the network.
    ScriptedService& service() const { return *service_; }
    void reset() { form_.reset(); }

private:
    friend TestForm CreateTestForm(bool, const std::string&, const std::vector<std::wstring>&,
                                   const std::wstring&, const PrepareFolder&, const std::wstring&,
                                   const std::optional<inventory::Win32Desktop::Waits>&);
    TestForm() = default;
    TempDir dir_;
    std::shared_ptr<ScriptedService> service_ = std::make_shared<ScriptedService>();
    std::unique_ptr<app::TAppForm> form_;
};

// `settingsIni` is written as "settings.ini" beside the copy first, when not empty.
// With `runStart`, the start's one-shot timers have run when this returns.
// Tests keep the logon start out of the real Run key.
inline constexpr wchar_t kTestRunKey[] = L"Software\\PanewrightTests\\Run";
// ... and the update check's values out of the program's own key.
inline constexpr wchar_t kTestUpdateKey[] = L"Software\\PanewrightTests\\Update";

// The program's command-line arguments are `arguments`; its Run key is `runKeyPath`; its
// application data `appDataFolder` (empty: the user's roaming one).
TestForm CreateTestForm(bool runStart = true, const std::string& settingsIni = "",
                        const std::vector<std::wstring>& arguments = {},
                        const std::wstring& runKeyPath = kTestRunKey,
                        const PrepareFolder& prepare = {}, const std::wstring& appDataFolder = {},
                        const std::optional<inventory::Win32Desktop::Waits>& desktopWaits = {});

// Copies panewright.exe into `folder`; returns the copy's path.
std::wstring CopyProgramTo(const std::wstring& folder);

// The first row whose title is exactly `title`, or -1.
int FindRow(app::TAppForm& form, const std::wstring& title);

// Selects exactly these rows.
void SelectRows(app::TAppForm& form, std::initializer_list<int> rows);

} // namespace testing_support
