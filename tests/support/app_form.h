// The real main window, created inside a test.
#pragma once

#include "app/main_window.h"
#include "support/harness.h"
#include "win32/text.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace app {

// The window's inside as the tests reach it: its controls, timers, the command objects it holds
// and their handlers. Nothing of the program uses it.
class TAppFormTestView {
public:
    explicit TAppFormTestView(TAppForm& form) : f_(form) {}

    TAppForm& form() const { return f_; }
    HWND hwnd() const { return f_.hwnd(); }
    UINT dpi() const { return f_.dpi_; }

    // Controls.
    HMENU MainMenu() const { return f_.menus_.bar; }
    HMENU PopupMenu1() const { return f_.menus_.popupMenu1.get(); }
    HMENU PopupMenu2() const { return f_.menus_.popupMenu2.get(); }
    ui::ListView& ListView1() const { return f_.listView1_; }
    ui::SpinEdit& SpinEdit1() const { return f_.spinEdits_[0]; }
    ui::SpinEdit& SpinEdit2() const { return f_.spinEdits_[1]; }
    ui::SpinEdit& SpinEdit3() const { return f_.spinEdits_[2]; }
    ui::SpinEdit& SpinEdit4() const { return f_.spinEdits_[3]; }
    HWND Button1() const { return f_.button1_; }
    HWND Button2() const { return f_.button2_; }
    const ui::TrayIcon& TrayIcon1() const { return f_.trayIcon1_; }
    HWND StatusBar1() const { return f_.statusBar1_; }
    HWND CheckBoxClientArea() const { return f_.checkBoxClientArea_; }
    // The status bar's line.
    std::wstring StatusText() const { return win32::WindowText(f_.statusBar1_); }
    // The update notice, once the check has raised one.
    const services::TNewVer* UpdateNotice() const { return f_.updateNotice_.get(); }

    // Timers.
    const ui::Timer& TimerStart() const { return f_.timerStart_; }
    const ui::Timer& TimerAutoStart() const { return f_.timerAutoStart_; }
    const ui::Timer& TimerChecker() const { return f_.timerChecker_; }
    const ui::Timer& TimerGetProcessInfo() const { return f_.timerGetProcessInfo_; }
    const ui::Timer& TimerAutoRefresh() const { return f_.timerAutoRefresh_; }
    const ui::Timer& TimerLock() const { return f_.placement_.TimerLock(); }
    void TimerAutoStartTimer() const { f_.TimerAutoStartTimer(); }
    void TimerGetProcessInfoTimer() const { f_.TimerGetProcessInfoTimer(); }
    void TimerLockTimer() const { f_.placement_.TimerLockTimer(); }

    // What the program shares and the command objects.
    const std::wstring& DataFolder() const { return f_.app_.dataFolder; }
    inventory::Desktop& desktop() const { return *f_.app_.desktop; }
    placement::PresetStore& Presets() const { return f_.app_.presets; }
    const WindowRows& Rows() const { return f_.app_.rows; }
    // The row every command acts on: the first selected row in list order, or -1.
    int SelectedRow() const { return f_.listView1_.firstSelected(); }
    std::wstring RowTitle(int row) const { return win32::W(f_.app_.rows[row].title); }
    inventory::WindowHandle RowHandle(int row) const { return f_.app_.rows[row].handle; }
    const placement::LockedWindow& LockedWindow() const { return f_.placement_.LockedWindow(); }
    std::wstring MemoryFile() const { return f_.layout_->MemoryFile(); }
    layout::LayoutWatch& layoutWatch() const { return f_.layout_->layoutWatch(); }
    profiles::MonitorProfiles* monitorProfiles() const { return f_.monitorProfiles_.get(); }
    void SetLanguageFile(const std::wstring& fileName) const { f_.SetLanguageFile(fileName); }

    // The handlers, as the command table runs them.
    void ButtonRefreshClick() const { f_.ButtonRefreshClick(); }
    void ListView1Click() const { f_.ListView1Click(); }
    void Removefromlist1Click() const { f_.Removefromlist1Click(); }
    void TrayIcon1Click() const { f_.TrayIcon1Click(); }
    void Button1Click() const { f_.placement_.ApplyDimensions(); }
    void Button2Click() const { f_.Button2Click(); }
    void LockDimensions1Click() const { f_.placement_.TakeLock(true); }
    void LockDimensionsandPositions1Click() const { f_.placement_.TakeLock(false); }
    void Unlock1Click() const { f_.placement_.Unlock1Click(); }
    void LockedKontrolEt() const { f_.LockedKontrolEt(); }
    void ListeyiDosyayaKaydet(const std::wstring& fileName) const {
        f_.layout_->ListeyiDosyayaKaydet(fileName);
    }
    void DosyadanYukle(const std::wstring& fileName) const { f_.layout_->DosyadanYukle(fileName); }
    void Savetofile1Click() const { f_.layout_->Savetofile1Click(); }
    void Loadfromfile1Click() const { f_.layout_->Loadfromfile1Click(); }
    void Save1Click() const { f_.layout_->Save1Click(); }
    void Load1Click() const { f_.layout_->Load1Click(); }

private:
    TAppForm& f_;
};

} // namespace app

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
    app::TAppFormTestView* operator->() const { return view_.get(); }
    app::TAppFormTestView& operator*() const { return *view_; }
    // The folder of the program's copy, with a trailing backslash.
    const std::wstring& folder() const { return dir_.path(); }
    // What the window's update check and feedback reach instead of the network.
    ScriptedService& service() const { return *service_; }
    void reset() {
        view_.reset();
        form_.reset();
    }

private:
    friend TestForm CreateTestForm(bool, const std::string&, const std::vector<std::wstring>&,
                                   const std::wstring&, const PrepareFolder&, const std::wstring&,
                                   const std::optional<inventory::Win32Desktop::Waits>&);
    TestForm() = default;
    TempDir dir_;
    std::shared_ptr<ScriptedService> service_ = std::make_shared<ScriptedService>();
    std::unique_ptr<app::TAppForm> form_;
    std::unique_ptr<app::TAppFormTestView> view_;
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
int FindRow(const app::TAppFormTestView& form, const std::wstring& title);

// Selects exactly these rows.
void SelectRows(const app::TAppFormTestView& form, std::initializer_list<int> rows);

} // namespace testing_support
