/*
 * Implements the command ports on the real system: Win32Prompts turns prompts into message boxes,
 * beeps and the screenshot dialog, and Win32WindowTools forwards captures, saving and the
 * responsiveness check to capture_win32 and the backdrop to TFormBlack, converting handles to
 * HWNDs and UTF-16 to wide strings. Win32ToolContext owns one of each and a ToolContext bound to
 * them. ProcessTreeOf walks a process snapshot outward from the window's owner.
 */
#include "tools/commands_win32.h"

#include "inventory/desktop_win32.h"
#include "tools/backdrop_win32.h"
#include "tools/capture_win32.h"
#include "tools/shell_calls.h"
#include "ui/message_box.h"
#include "win32/error.h"
#include "win32/handle.h"
#include "win32/text.h"

#include <tlhelp32.h>

#include <algorithm>
#include <map>
#include <optional>

namespace tools {

// prompts_ and windows_ are declared before context_, so they exist before context_ binds
// references to them; this is also why copying is deleted, as a copy's context would point at the
// original's members.
Win32ToolContext::Win32ToolContext(HWND owner, inventory::Desktop& desktop, Shell& shell,
                                   std::u16string productName)
    : prompts_(owner), windows_(owner), context_{desktop,
                                                 shell,
                                                 prompts_,
                                                 windows_,
                                                 inventory::ToHandle(owner),
                                                 std::move(productName)} {}

void Win32Prompts::Beep() {
    ui::Beep();
}

void Win32Prompts::ShowError(std::u16string_view text) {
    ui::ShowError(owner_, win32::W(text));
}

void Win32Prompts::ShowMessage(std::u16string_view text, std::u16string_view caption,
                               MessageIcon icon) {
    // Every box has only OK; the icon alone differs.
    UINT flags = MB_OK;
    switch (icon) {
    case MessageIcon::Information:
        flags |= MB_ICONINFORMATION;
        break;
    case MessageIcon::Warning:
        flags |= MB_ICONWARNING;
        break;
    case MessageIcon::Error:
        flags |= MB_ICONERROR;
        break;
    }
    ui::ShowMessage(owner_, win32::W(text), win32::W(caption), flags);
}

std::optional<std::u16string> Win32Prompts::AskScreenshotFile() {
    const std::optional<std::wstring> file = tools::AskScreenshotFile(owner_);
    if (!file)
        return std::nullopt;
    return win32::U16(*file);
}

std::optional<Picture> Win32WindowTools::CaptureWholeWindow(inventory::WindowHandle window) {
    return tools::CaptureWholeWindow(inventory::ToHwnd(window));
}

std::optional<Size> Win32WindowTools::ClientSize(inventory::WindowHandle window) {
    return tools::ClientSize(inventory::ToHwnd(window));
}

std::optional<Picture> Win32WindowTools::CaptureClientArea(inventory::WindowHandle window,
                                                           Size size) {
    return tools::CaptureClientArea(inventory::ToHwnd(window), size);
}

std::u16string Win32WindowTools::SavePicture(std::u16string_view path, const Picture& picture) {
    // Turns the exceptions of tools::SavePicture into the port's contract: empty on success, else
    // the system's reason from a Win32Error or a description of any other standard exception.
    try {
        tools::SavePicture(win32::W(path), picture);
        return {};
    } catch (const win32::Win32Error& e) {
        return win32::U16(e.message());
    } catch (const std::exception& e) {
        return win32::U16(win32::DescribeException(e));
    }
}

bool Win32WindowTools::IsWindowResponding(inventory::WindowHandle window) {
    return tools::IsWindowResponding(inventory::ToHwnd(window));
}

void Win32WindowTools::OpenBackdrop(inventory::WindowHandle window) {
    TFormBlack::ShowBlackBackdrop(owner_, inventory::ToHwnd(window));
}

std::vector<std::uint32_t> Win32WindowTools::ProcessTreeOf(inventory::WindowHandle window) {
    DWORD root = 0;
    // A window that has gone yields no owner and so no tree at all, which makes EndTask1Click
    // beep.
    if (::GetWindowThreadProcessId(inventory::ToHwnd(window), &root) == 0 || root == 0)
        return {};
    std::multimap<DWORD, DWORD> children; // by parent
    const win32::UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    // Without a snapshot no children are known and the tree holds the owner alone.
    if (snapshot) {
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof(entry);
        // An entry listed as its own parent is left out, so it never becomes its own child.
        for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
             more = ::Process32NextW(snapshot.get(), &entry))
            if (entry.th32ProcessID != entry.th32ParentProcessID)
                children.emplace(entry.th32ParentProcessID, entry.th32ProcessID);
    }
    // A process keeps the id of a parent that has ended, and the system gives that id to a new
    // process later: only a process started after its parent was started is its child, so that
    // a stranger never joins the tree through a reused id.
    const auto startedAt = [](DWORD process) -> std::optional<std::uint64_t> {
        const win32::UniqueHandle handle(
            ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process));
        FILETIME created{}, exited{}, kernel{}, user{};
        if (!handle || !::GetProcessTimes(handle.get(), &created, &exited, &kernel, &user))
            return std::nullopt;
        // Joins the FILETIME halves into one 64-bit count so that start times compare as plain
        // numbers.
        return (std::uint64_t{created.dwHighDateTime} << 32) | created.dwLowDateTime;
    };
    // tree and started grow together, index for index, and the loop visits them breadth first.
    // Example: owner 10 started at 500 lists children 20 started at 600 and 30 started at 400; 20
    // joins, 30 is a stranger holding a reused id and stays out.
    std::vector<std::uint32_t> tree{root};
    std::vector<std::optional<std::uint64_t>> started{startedAt(root)};
    // No new parent is visited once the tree holds kMaxEndedProcesses ids, the most that
    // EndTaskCall names.
    for (std::size_t i = 0; i < tree.size() && tree.size() < kMaxEndedProcesses; ++i) {
        if (!started[i])
            continue; // its start cannot be told, so neither can its children
        const auto [first, last] = children.equal_range(tree[i]);
        for (auto it = first; it != last; ++it) {
            const auto childStarted = startedAt(it->second);
            if (childStarted && *childStarted >= *started[i] &&
                std::find(tree.begin(), tree.end(), it->second) == tree.end()) {
                tree.push_back(it->second);
                started.push_back(childStarted);
            }
        }
    }
    return tree;
}

} // namespace tools
