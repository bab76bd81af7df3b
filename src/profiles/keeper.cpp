#include "profiles/keeper.h"

#include "core/text.h"

#include <algorithm>
#include <map>

namespace profiles {

std::vector<ListedWindow> ListWindows(inventory::ListedWindows& windows) {
    std::vector<ListedWindow> listed;
    for (inventory::ListedWindow& w : windows.List())
        listed.push_back({w.handle, std::move(w.title), std::move(w.exePath)});
    return listed;
}

Snapshot TakeSnapshot(const KeeperPorts& ports, const Configuration& configuration,
                      const std::vector<ListedWindow>& windows, const NormalRects& seenNormal) {
    Snapshot snapshot{CanonicalText(configuration), ConfigurationName(configuration), {}};
    for (const ListedWindow& w : windows) {
        const auto state = ports.states.Read(w.handle);
        if (!state)
            continue;
        SavedWindow saved{w.handle, w.title, w.exe, *state, {}};
        std::optional<Rect> on;
        if (state->state == ShowState::Maximized) {
            on = ports.desktop.GetWindowRect(w.handle);
            const auto seen = seenNormal.find(w.handle);
            if (on && saved.state.normal == *on && seen != seenNormal.end())
                saved.state.normal = seen->second;
        } else if (state->state == ShowState::Minimized && state->restoreToMaximized) {
            on = state->normal;
        }
        if (on)
            if (const auto monitor = NearestMonitor(configuration, *on))
                saved.monitor = configuration.monitors[*monitor].rect;
        snapshot.windows.push_back(std::move(saved));
    }
    return snapshot;
}

std::optional<Snapshot> LoadSnapshot(SnapshotStore& store, const Configuration& configuration) {
    const auto bytes = store.Read(ConfigurationKey(configuration));
    if (!bytes)
        return std::nullopt;
    auto snapshot = DecodeSnapshot(*bytes);
    if (!snapshot || snapshot->configuration != CanonicalText(configuration))
        return std::nullopt;
    return snapshot;
}

RestoreReport Restore(const KeeperPorts& ports, const Configuration& configuration,
                      const Snapshot& snapshot, const std::vector<ListedWindow>& candidates,
                      int titleBarHeight) {
    RestoreReport report;
    report.haveSnapshot = true;
    for (const RestoreStep& step : PlanRestore(snapshot, candidates, configuration)) {
        const auto now = ports.states.Read(step.window);
        if (!now) {
            ++report.failed;
            continue;
        }
        if (*now == step.target) {
            ++report.already;
            continue;
        }
        const auto from = ports.desktop.GetWindowRect(step.window);
        bool placed = ports.states.Write(step.window, step.target);
        // A window that lands on a monitor of another DPI rescales itself on arrival: the second
        // placement, on its new monitor, gives it back its physical size.
        if (placed && step.target.state == ShowState::Normal && from &&
            CrossesDpi(configuration, *from, step.target.normal))
            placed = ports.states.Write(step.window, step.target);
        placed ? ++report.placed : ++report.failed;
    }
    report.rescued = RescueWindows(ports, configuration, titleBarHeight);
    return report;
}

int RescueWindows(const KeeperPorts& ports, const Configuration& configuration,
                  int titleBarHeight) {
    int moved = 0;
    for (const ListedWindow& w : ListWindows(ports.windows)) {
        const auto state = ports.states.Read(w.handle);
        const auto rect = ports.desktop.GetWindowRect(w.handle);
        if (!state || !rect || state->state != ShowState::Normal)
            continue;
        const auto to = RescueRect(*rect, configuration, titleBarHeight);
        if (to && ports.states.Write(w.handle, WindowState{ShowState::Normal, *to, false}))
            ++moved;
    }
    return moved;
}

int PruneSnapshots(SnapshotStore& store, std::u16string_view current, std::size_t limit) {
    const std::vector<std::u16string> keys = store.KeysByUse();
    std::size_t left = keys.size();
    int removed = 0;
    for (std::size_t i = 0; i < keys.size() && left > limit; ++i)
        if (keys[i] != current && store.Remove(keys[i])) {
            --left;
            ++removed;
        }
    return removed;
}

void ProfileKeeper::SetEnabled(bool enabled) {
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    dirty_ = false;
    nextSaveMs_ = -1;
    nextCheckMs_ = -1;
    lastSaved_.reset();
    known_.clear();
    seenNormal_.clear();
    if (!enabled) {
        watch_.reset();
        timer_.WakeIn(-1);
        return;
    }
    const Configuration configuration = ReadConfiguration();
    watch_.emplace(ConfigurationKey(configuration));
    // What the store holds for this configuration is compared with, so an unchanged desktop
    // writes nothing; a configuration seen for the first time gets its snapshot now.
    lastSaved_ = LoadSnapshot(ports_.store, configuration);
    const bool seenBefore = lastSaved_.has_value();
    Save(configuration);
    NoteUse(configuration, seenBefore);
    nextCheckMs_ = timer_.NowMs() + kRecheckMs;
    Schedule();
}

void ProfileKeeper::OnWindowEvent(inventory::WindowEvent event, inventory::WindowHandle window) {
    if (!enabled_ || event == inventory::WindowEvent::Foreground)
        return;
    if (event == inventory::WindowEvent::Destroyed) {
        known_.erase(window);
        seenNormal_.erase(window);
    }
    const bool steady = watch_->steady();
    // A window that opens while the monitors change is not put anywhere by the restore.
    if (event == inventory::WindowEvent::Shown && steady)
        known_.insert(window);
    dirty_ = true;
    if (steady && nextSaveMs_ < 0) {
        nextSaveMs_ = timer_.NowMs() + kSaveDelayMs;
        Schedule();
    }
}

void ProfileKeeper::SignOfChange() {
    if (!enabled_)
        return;
    const std::int64_t now = timer_.NowMs();
    watch_->SignOfChange(now);
    nextSaveMs_ = -1; // the mess the system makes meanwhile is never saved
    nextCheckMs_ = now + kSettleCheckMs;
    Schedule();
}

void ProfileKeeper::OnTimer() {
    if (!enabled_)
        return;
    const std::int64_t now = timer_.NowMs();
    const bool checkDue = nextCheckMs_ >= 0 && now >= nextCheckMs_;
    const bool saveDue = nextSaveMs_ >= 0 && now >= nextSaveMs_;
    if (checkDue || saveDue) {
        // A save looks at the monitors too: a change the system has not told of yet (or never
        // will) must not be saved as the old configuration's arrangement.
        const Configuration configuration = ReadConfiguration();
        switch (watch_->Observe(now, ConfigurationKey(configuration))) {
        case SettleWatch::Verdict::Steady:
            // The slow look saves too (written only when something changed): window events do
            // not always come (Wine raises none for moves), and a move they missed is kept
            // within kRecheckMs.
            Save(configuration);
            if (checkDue)
                nextCheckMs_ = now + kRecheckMs;
            break;
        case SettleWatch::Verdict::Unsettled:
            nextSaveMs_ = -1;
            nextCheckMs_ = now + kSettleCheckMs;
            break;
        case SettleWatch::Verdict::Settled:
            Settled(configuration);
            nextCheckMs_ = now + kRecheckMs;
            break;
        }
    }
    Schedule();
}

Configuration ProfileKeeper::ReadConfiguration() {
    return MakeConfiguration(ports_.monitors.Monitors());
}

void ProfileKeeper::NoteUse(const Configuration& configuration, bool seenBefore) {
    const std::u16string key = ConfigurationKey(configuration);
    if (seenBefore)
        ports_.store.MarkUsed(key);
    else
        PruneSnapshots(ports_.store, key);
}

void ProfileKeeper::Save(const Configuration& configuration) {
    const std::vector<ListedWindow> windows = ListWindows(ports_.windows);
    Snapshot snapshot = TakeSnapshot(ports_, configuration, windows, seenNormal_);
    dirty_ = false;
    nextSaveMs_ = -1;
    for (const ListedWindow& w : windows)
        known_.insert(w.handle);
    for (const SavedWindow& w : snapshot.windows)
        if (w.state.state == ShowState::Normal)
            seenNormal_[w.handle] = w.state.normal;
    if (lastSaved_ && *lastSaved_ == snapshot)
        return;
    if (!ports_.store.Write(ConfigurationKey(configuration), EncodeSnapshot(snapshot)))
        return; // tried again when something moves next
    lastSaved_ = std::move(snapshot);
    ++saves_;
}

void ProfileKeeper::Settled(const Configuration& configuration) {
    lastSaved_ = LoadSnapshot(ports_.store, configuration);
    if (!lastSaved_) {
        Save(configuration); // seen for the first time: kept as it is, nothing restored
        NoteUse(configuration, false);
        return;
    }
    NoteUse(configuration, true);
    std::vector<ListedWindow> candidates;
    for (ListedWindow& w : ListWindows(ports_.windows))
        if (known_.count(w.handle) != 0)
            candidates.push_back(std::move(w));
    lastRestore_ = Restore(ports_, configuration, *lastSaved_, candidates, titleBarHeight_);
    ++restores_;
    // Placements in other programs land when those programs next read their messages: the
    // arrangement is saved once they have, not now.
    dirty_ = true;
    nextSaveMs_ = timer_.NowMs() + kSaveDelayMs;
}

void ProfileKeeper::Schedule() {
    std::int64_t next = -1;
    for (std::int64_t due : {nextCheckMs_, nextSaveMs_})
        if (due >= 0 && (next < 0 || due < next))
            next = due;
    timer_.WakeIn(next < 0 ? -1 : std::max<std::int64_t>(0, next - timer_.NowMs()));
}

} // namespace profiles
