// The real main window, created inside a test.
#pragma once

#include "app/main_window.h"
#include "support/harness.h"

#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// A main window run from a copy of panewright.exe in a folder of its own, so that its data
// folder (settings, memory) is that fresh folder. Closing it does not end the test's loop.
class TestForm {
public:
    TestForm(TestForm&&) = default;
    app::TAppForm* operator->() const { return form_.get(); }
    app::TAppForm& operator*() const { return *form_; }
    // The folder of the program's copy, with a trailing backslash.
    const std::wstring& folder() const { return dir_.path(); }
    void reset() { form_.reset(); }

private:
    friend TestForm CreateTestForm(bool, const std::string&, const std::vector<std::wstring>&,
                                   const std::wstring&);
    TestForm() = default;
    TempDir dir_;
    std::unique_ptr<app::TAppForm> form_;
};

// `settingsIni` is written as "settings.ini" beside the copy first, when not empty.
// With `runStart`, the start's one-shot timers have run when this returns.
// Tests keep the logon start out of the real Run key.
inline constexpr wchar_t kTestRunKey[] = L"Software\\PanewrightTests\\Run";

// The program's command-line arguments are `arguments`; its Run key is `runKeyPath`.
TestForm CreateTestForm(bool runStart = true, const std::string& settingsIni = "",
                        const std::vector<std::wstring>& arguments = {},
                        const std::wstring& runKeyPath = kTestRunKey);

// Copies panewright.exe into `folder`; returns the copy's path.
std::wstring CopyProgramTo(const std::wstring& folder);

// The first row whose title is exactly `title`, or -1.
int FindRow(app::TAppForm& form, const std::wstring& title);

// Selects exactly these rows.
void SelectRows(app::TAppForm& form, std::initializer_list<int> rows);

} // namespace testing_support
