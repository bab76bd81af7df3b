// A snapshot of where every listed window is in one monitor configuration, and its file: UTF-8
// text, one record a line, read in one pass and bounded, so that a damaged or hostile file is
// only ever "no snapshot".
#pragma once

#include "profiles/monitors.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace profiles {

using inventory::ShowState;

// A window's placement as the system keeps it: its state and the rectangle it has when it is
// neither maximised nor minimised (its restore rectangle), in screen coordinates.
struct WindowState {
    ShowState state = ShowState::Normal;
    Rect normal;
    // A minimised window that comes back maximised.
    bool restoreToMaximized = false;
    friend bool operator==(const WindowState&, const WindowState&) = default;
};

struct SavedWindow {
    inventory::WindowHandle handle = 0;
    std::u16string title;
    std::u16string exe;
    WindowState state;
    // The rectangle of the monitor it is (or comes back) maximised on; empty otherwise.
    Rect monitor;
    friend bool operator==(const SavedWindow&, const SavedWindow&) = default;
};

struct Snapshot {
    std::u16string configuration; // CanonicalText of the configuration it belongs to
    std::u16string name;          // ConfigurationName, for listings
    std::vector<SavedWindow> windows;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// Bounds of a snapshot file: more windows than a desktop holds, or more bytes than such a file
// needs, is not a snapshot.
inline constexpr std::size_t kMaxSavedWindows = 4096;
inline constexpr std::size_t kMaxSnapshotBytes = 4 * 1024 * 1024;

std::string EncodeSnapshot(const Snapshot& snapshot);
// Empty for anything that is not a whole snapshot this program wrote: a missing header, a
// record with a wrong field, too many records, text that is not UTF-8.
std::optional<Snapshot> DecodeSnapshot(std::string_view bytes);

// The file of a configuration, relative to the data folder.
std::u16string SnapshotFileName(std::u16string_view key);
inline constexpr char16_t kProfilesFolder[] = u"Profiles";

} // namespace profiles
