#include "inventory/listed_windows.h"

#include "inventory/window_filter.h"

#include <optional>
#include <unordered_map>

namespace inventory {

std::vector<ListedWindow> ListedWindows::List() {
    std::vector<EnumeratedWindow> windows = source_.EnumerateWindows();
    std::map<ProcessKey, std::u16string> live;
    std::unordered_map<ProcessId, std::u16string> byId;
    std::vector<ListedWindow> listed;
    listed.reserve(windows.size());
    for (EnumeratedWindow& window : windows) {
        if (!IsListedTitle(window.title))
            continue;
        auto known = byId.find(window.processId);
        if (known == byId.end()) {
            std::u16string path;
            // Without a start time the id may name another process than last time, so such a
            // process is asked again at every listing.
            if (const std::optional<std::uint64_t> start =
                    source_.ProcessStartTime(window.processId)) {
                const ProcessKey key{window.processId, *start};
                if (const auto cached = paths_.find(key); cached != paths_.end()) {
                    path = cached->second;
                } else {
                    ++pathLookups_;
                    path = source_.ProcessExePath(window.processId);
                }
                live.emplace(key, path);
            } else {
                ++pathLookups_;
                path = source_.ProcessExePath(window.processId);
            }
            known = byId.emplace(window.processId, std::move(path)).first;
        }
        listed.push_back({std::move(window.title), known->second, window.handle});
    }
    // Only processes with a listed window are kept: an ended one is never asked for again.
    paths_.swap(live);
    return listed;
}

} // namespace inventory
