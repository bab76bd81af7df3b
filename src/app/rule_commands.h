// Rules for new windows in the main window: "rules.csv" in the data folder, read again when it
// changes, and the window events that tell which windows open.
#pragma once

#include "app/app_context.h"
#include "inventory/window_events.h"
#include "layout/rules.h"
#include "layout/rules_win32.h"

#include <windows.h>

#include <string>

namespace app {

// Posted to the main window when a window has opened: the placements run outside the system's
// event callback, since they wait with the message loop running.
inline constexpr UINT kRunRulesMessage = WM_APP + 3;

inline constexpr wchar_t kRulesFileName[] = L"rules.csv";

class RuleCommands final : public inventory::WindowEventSink {
public:
    // Listens while "Apply Rules to New Windows" is on, from now on.
    RuleCommands(AppContext& app, MainView& view);
    ~RuleCommands() override;
    RuleCommands(const RuleCommands&) = delete;
    RuleCommands& operator=(const RuleCommands&) = delete;

    // "Edit Rules...": creates the file with its comment line when missing and opens it.
    void EditRules1Click();
    // kRunRulesMessage.
    void RunPending();

    void OnWindowEvent(inventory::WindowEvent event, inventory::WindowHandle window) override;

private:
    // Listens to window events while the switch is on, and stops while it is off: an idle
    // program then has nothing to do.
    void follow(bool on);
    // Reads the file again when it changed; its problems are shown once per change.
    void reloadIfChanged();

    AppContext& app_;
    MainView& view_;
    layout::RulesFileWatch file_;
    layout::Win32ShownWindows shown_;
    layout::NewWindowRules rules_;
    bool listening_ = false;
    bool posted_ = false;
    SettingsFile::Subscription switch_; // last: it ends before the rest goes
};

} // namespace app
