/*
 * Links the fixed list of hotkey slots to system registration, the "Hotkeys..." form and WM_HOTKEY
 * handling. The constructor builds slots_ once, and slot i always uses id kFirstHotkeyId + i:
 * RegisterAll registers with that id and OnHotkey maps it back. RegisterAll reads each slot's text
 * from the settings port and collects refused keys into one warning. Hotkeys1Click releases the
 * keys, runs the form, writes back what changed and registers again. Key presses become preset
 * sizing of the window in front or calls on the HotkeyActions port.
 */
#include "hotkeys/hotkey_commands.h"

#include "hotkeys/hotkey.h"
#include "i18n/translate.h"
#include "inventory/desktop_win32.h"
#include "inventory/window_filter.h"
#include "inventory/window_list_win32.h"
#include "placement/foreground.h"
#include "placement/presets.h"
#include "placement/report_text.h"
#include "ui/message_box.h"
#include "win32/text.h"

namespace hotkeys {

// The position in this list is the id offset. Hotkeys1Click also pairs the form's edited rows with
// slots by position, so rows and slots must stay in this order.
std::vector<HotkeySlot> HotkeySlots() {
    std::vector<HotkeySlot> slots;
    for (int i = 1; i <= placement::kPresetCount; ++i)
        slots.push_back({HotkeyAction::Preset, i});
    slots.push_back({HotkeyAction::LoadFromMemory, 0});
    slots.push_back({HotkeyAction::SaveToMemory, 0});
    slots.push_back({HotkeyAction::BringWindowsBack, 0});
    slots.push_back({HotkeyAction::UndoLastMove, 0});
    for (int i = 1; i <= kLayoutCount; ++i)
        slots.push_back({HotkeyAction::Layout, i});
    return slots;
}

HotkeyCommands::HotkeyCommands(HWND owner, inventory::Desktop& desktop,
                               placement::PresetStore& presets, HotkeySettings& settings,
                               HotkeyActions& actions)
    : owner_(owner), desktop_(desktop), presets_(presets), settings_(settings), actions_(actions),
      slots_(HotkeySlots()), hotkeys_(owner) {}

// A preset's caption is read from the store on each call, so it reflects the preset as it is now.
// Layout leaves the switch and uses the shared return below.
std::wstring HotkeyCommands::slotCaption(const HotkeySlot& slot) const {
    switch (slot.action) {
    case HotkeyAction::Preset:
        return L"Preset " + std::to_wstring(slot.number) + L" (" +
               win32::W(placement::PresetCaption(presets_.Read(slot.number))) + L")";
    case HotkeyAction::LoadFromMemory:
        return L"Load from Memory";
    case HotkeyAction::SaveToMemory:
        return L"Save to Memory";
    case HotkeyAction::BringWindowsBack:
        return L"Bring Windows Back on Screen";
    case HotkeyAction::UndoLastMove:
        return L"Undo Last Move";
    case HotkeyAction::Layout:
        break;
    }
    return L"Layout " + std::to_wstring(slot.number);
}

void HotkeyCommands::RegisterAll() {
    // Everything is released first so that calling this again after an edit does not leave stale
    // keys, and heldElsewhere_ lists only this pass's failures.
    hotkeys_.UnregisterAll();
    heldElsewhere_.clear();
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const auto key = ParseHotkey(settings_.KeyText(slots_[i]));
        if (!key || key->empty())
            continue; // text that names no key is no key: "Hotkeys..." shows it empty
        // Slot 0 gets id 0x100, slot 1 gets 0x101, and so on, matching the index arithmetic in
        // OnHotkey.
        if (!hotkeys_.Register(kFirstHotkeyId + static_cast<int>(i), *key))
            heldElsewhere_.push_back(win32::W(HotkeyText(*key)) + L" (" + slotCaption(slots_[i]) +
                                     L")");
    }
    // All refused keys go into a single message, and nothing is shown when every key was taken.
    if (heldElsewhere_.empty())
        return;
    std::wstring text = win32::W(i18n::Translate(u"These hotkeys are held by another program:"));
    for (const std::wstring& held : heldElsewhere_)
        text += L"\n" + held;
    ui::ShowMessage(owner_, text, win32::W(i18n::Translate(u"WARNING")), MB_ICONWARNING | MB_OK);
}

void HotkeyCommands::Hotkeys1Click() {
    // Our own keys are let go while the window is open, so that its fields can take them.
    hotkeys_.UnregisterAll();
    std::vector<HotkeyRow> rows;
    for (const HotkeySlot& slot : slots_) {
        HotkeyRow row;
        row.caption = slotCaption(slot);
        // Text that does not parse is shown as no key, which is also what the callback compares
        // against below.
        row.key = ParseHotkey(settings_.KeyText(slot)).value_or(Hotkey{});
        if (slot.action == HotkeyAction::Layout) {
            row.takesFile = true;
            row.file = win32::W(settings_.LayoutFile(slot.number));
        }
        rows.push_back(std::move(row));
    }
    HotkeysForm::Run(owner_, std::move(rows), [this](const std::vector<HotkeyRow>& edited) {
        // Only what the user changed is written: a key the window could not show stays as
        // settings.ini has it, and keys never assigned add no lines.
        for (std::size_t i = 0; i < slots_.size() && i < edited.size(); ++i) {
            const HotkeySlot& slot = slots_[i];
            // Stored text is rewritten only when the edited key differs from what that text parses
            // to. Unparsable text parses to an empty Hotkey, so a row left empty keeps its
            // original line.
            if (!(edited[i].key == ParseHotkey(settings_.KeyText(slot)).value_or(Hotkey{})))
                settings_.SetKeyText(slot, HotkeyText(edited[i].key));
            if (slot.action != HotkeyAction::Layout)
                continue;
            if (win32::U16(edited[i].file) != settings_.LayoutFile(slot.number))
                settings_.SetLayoutFile(slot.number, win32::U16(edited[i].file));
        }
        // Save runs once per callback, after all slots are updated.
        settings_.Save();
    });
    // Taken again whether the window kept its keys or not; the keys another program took
    // meanwhile are reported, never lost silently.
    RegisterAll();
}

void HotkeyCommands::OnHotkey(int id) {
    const int index = id - kFirstHotkeyId;
    // An id outside the slot range is ignored. For example, 0xFF gives index -1.
    if (index < 0 || index >= static_cast<int>(slots_.size()))
        return;
    // The slot is copied before the checks and the action that follows.
    const HotkeySlot slot = slots_[static_cast<std::size_t>(index)];
    // A window of ours is modal (a message, a file dialog, an Apply's wait inside one): no
    // command may run inside its loop.
    if (!::IsWindowEnabled(owner_)) {
        ::MessageBeep(MB_OK);
        return;
    }
    switch (slot.action) {
    case HotkeyAction::Preset:
        sizeWindowInFront(slot.number);
        break;
    case HotkeyAction::LoadFromMemory:
        if (actions_.HasMemorySlot())
            actions_.LoadFromMemory();
        else
            ::MessageBeep(MB_OK);
        break;
    case HotkeyAction::SaveToMemory:
        actions_.SaveToMemory();
        break;
    case HotkeyAction::BringWindowsBack:
        if (!actions_.BringWindowsBack())
            ::MessageBeep(MB_OK);
        break;
    case HotkeyAction::UndoLastMove:
        actions_.UndoLastMove();
        break;
    case HotkeyAction::Layout: {
        // An unassigned layout slot beeps instead of loading.
        const std::wstring file = win32::W(settings_.LayoutFile(slot.number));
        if (file.empty())
            ::MessageBeep(MB_OK);
        else
            actions_.LoadLayout(file);
        break;
    }
    }
}

void HotkeyCommands::sizeWindowInFront(int preset) {
    placement::WindowInFront front;
    // The foreground window is resolved to its root owner, so an owned dialog or tool window
    // counts as the top-level window that owns it.
    HWND hwnd = ::GetForegroundWindow();
    if (hwnd != nullptr)
        hwnd = ::GetAncestor(hwnd, GA_ROOTOWNER);
    front.window = inventory::ToHandle(hwnd);
    // Without a foreground window, front keeps its defaults apart from the handle.
    if (hwnd != nullptr) {
        DWORD processId = 0;
        ::GetWindowThreadProcessId(hwnd, &processId);
        front.ours = processId == ::GetCurrentProcessId();
        front.title = win32::U16(win32::WindowText(hwnd));
        front.listed = ::IsWindowVisible(hwnd) && inventory::IsListedTitle(front.title);
        front.refused = inventory::Win32WindowSource().RefusesPlacement(front.window);
    }
    inventory::WindowGeometry measured;
    placement::MoveHistory& history = actions_.LastMove();
    // Only a key that can size something replaces what "Undo Last Move" would put back.
    placement::MoveHistory tried;
    const auto outcome = placement::SizeWindowInFront(desktop_, measured, actions_.PresetSettings(),
                                                      front, presets_.Read(preset), &tried);
    if (!tried.empty())
        history = std::move(tried);
    // Placed and Refused report a line, and Refused also beeps. NoWindow and OwnWindow only beep,
    // and Closing does nothing.
    switch (outcome) {
    case placement::InFrontOutcome::Placed:
        actions_.Report(placement::PresetAppliedText(preset, front.title));
        break;
    case placement::InFrontOutcome::Refused:
        actions_.Report(placement::RefusedText({front.title}));
        ::MessageBeep(MB_OK);
        break;
    case placement::InFrontOutcome::NoWindow:
    case placement::InFrontOutcome::OwnWindow:
        ::MessageBeep(MB_OK);
        break;
    case placement::InFrontOutcome::Closing:
        break;
    }
}

} // namespace hotkeys
