#include "app/rule_commands.h"

#include "app/layout_settings.h"
#include "core/text.h"
#include "i18n/translate.h"
#include "inventory/desktop_win32.h"
#include "ui/message_box.h"
#include "win32/error.h"
#include "win32/module.h"
#include "win32/text.h"

#include <shellapi.h>

namespace app {

namespace {

// The longest problem a report shows.
constexpr std::size_t kProblemLength = 120;

} // namespace

RuleCommands::RuleCommands(AppContext& app, MainView& view)
    : app_(app), view_(view), file_(app.dataFolder + kRulesFileName),
      rules_(*app.desktop, shown_, [this] {
          if (!posted_)
              posted_ = ::PostMessageW(view_.owner(), kRunRulesMessage, 0, 0) != FALSE;
      }) {
    const ToggleSetting& on = setting::ApplyRulesToNewWindows;
    follow(app_.settings.Read(on));
    switch_ = app_.settings.Subscribe(
        on, [this] { follow(app_.settings.Read(setting::ApplyRulesToNewWindows)); });
}

RuleCommands::~RuleCommands() {
    follow(false);
}

void RuleCommands::follow(bool on) {
    if (on == listening_)
        return;
    listening_ = on;
    rules_.SetEnabled(on);
    if (!on) {
        app_.windowEvents.RemoveSink(*this);
        return;
    }
    // The windows open now are not new: only what opens from here on is placed.
    std::vector<inventory::WindowHandle> open;
    ::EnumWindows(
        [](HWND hwnd, LPARAM list) -> BOOL {
            reinterpret_cast<std::vector<inventory::WindowHandle>*>(list)->push_back(
                inventory::ToHandle(hwnd));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&open));
    rules_.NoteOpen(open);
    app_.windowEvents.AddSink(*this);
}

void RuleCommands::OnWindowEvent(inventory::WindowEvent event, inventory::WindowHandle window) {
    if (event == inventory::WindowEvent::Shown)
        rules_.OnShown(window);
    else if (event == inventory::WindowEvent::Destroyed)
        rules_.OnDestroyed(window);
}

void RuleCommands::reloadIfChanged() {
    if (!file_.Changed())
        return;
    layout::RulesFile read = file_.Read();
    rules_.SetRules(layout::RuleSet(std::move(read.rules)));
    if (read.problems.empty())
        return;
    // Once per change of the file, in one line where the user looks: a box here would stand
    // over whatever window just opened. The problem quotes the file's text: one plain line.
    // The diagnostics log is to take every problem too, not only the first.
    const std::u16string fileName = win32::U16(kRulesFileName);
    const std::u16string first = core::OneLine(read.problems.front(), kProblemLength);
    const std::u16string line =
        read.problems.size() == 1
            ? core::FillIn(i18n::Translate(u"Rules file %1: %2"), {fileName, first})
            : core::FillIn(i18n::Translate(u"Rules file %1: %2 (and %3 more)"),
                           {fileName, first,
                            core::IntToText(static_cast<std::int64_t>(read.problems.size() - 1))});
    view_.Report(line, ReportKind::Background);
}

void RuleCommands::RunPending() {
    posted_ = false;
    if (rules_.pendingCount() == 0)
        return;
    // Asked only when something opened: an idle program reads nothing.
    reloadIfChanged();
    rules_.SetApplySettings([&] {
        placement::ApplySettings settings = FieldSettingsFrom(app_.settings.store());
        settings.runMissingApplication = false;
        settings.clientArea = false; // a rule gives the frame's size, as a layout line
        return settings;
    }());
    rules_.RunPending();
}

void RuleCommands::EditRules1Click() {
    try {
        layout::CreateRulesFileIfMissing(file_.path());
    } catch (const win32::Win32Error& e) {
        ui::ShowMessage(view_.owner(), e.message(), win32::W(i18n::Translate(u"WARNING")),
                        MB_ICONERROR | MB_OK);
        return;
    }
    // The user's editor for the file; Notepad, by its full path, where no program edits it.
    const auto edited = reinterpret_cast<INT_PTR>(::ShellExecuteW(
        view_.owner(), L"edit", file_.path().c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (edited <= 32) {
        const std::wstring argument = L"\"" + file_.path() + L"\"";
        ::ShellExecuteW(view_.owner(), nullptr, win32::SystemProgramPath(L"notepad.exe").c_str(),
                        argument.c_str(), nullptr, SW_SHOWNORMAL);
    }
}

} // namespace app
