/*
 * Plans a restore in three matching passes over the saved windows, then turns each match into a
 * step. Two vectors shared by the passes, matchOf (saved to listed index) and taken (listed window
 * already given), make each later pass see only what the earlier ones left, so handles win over
 * titles and titles over likeness. A step for a maximised window has its restore rectangle moved
 * onto the saved monitor's work area when it would otherwise maximise elsewhere. RescueRect and
 * CrossesDpi stand apart, each judging one rectangle against the configuration's monitors through
 * NearestMonitor.
 */
#include "profiles/restore.h"

#include "layout/layout_load.h"
#include "layout/title_likeness.h"
#include "core/text.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace profiles {

namespace {

// Counts comparisons over the whole plan, not per saved window.
constexpr int kMaxLikenessComparisons = 4000;

// The same program: the same full path, or the same file name where one side has only that
// (a process whose path could not be read), letter case ignored.
bool SameProgram(std::u16string_view a, std::u16string_view b) {
    // An empty path on either side is never the same program; SameExecutable is asked both ways,
    // so either side may be the one that has only a file name.
    return !a.empty() && !b.empty() &&
           (layout::SameExecutable(a, b) || layout::SameExecutable(b, a));
}

// Moves `r` as little as it takes to lie within `area`, shrinking it where it does not fit.
Rect FitInto(const Rect& r, const Rect& area) {
    // Taking the smaller size makes the clamp ranges valid: e.g. r {0,0,800,600} in area
    // {100,100,1100,700} gives w 800, left clamped into [100,300] to 100, top into [100,100] to
    // 100, so {100,100,900,700}.
    const std::int64_t w = std::min(r.wideWidth(), area.wideWidth());
    const std::int64_t h = std::min(r.wideHeight(), area.wideHeight());
    const std::int64_t left = std::clamp<std::int64_t>(r.left, area.left, area.right - w);
    const std::int64_t top = std::clamp<std::int64_t>(r.top, area.top, area.bottom - h);
    return Rect{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                static_cast<std::int32_t>(left + w), static_cast<std::int32_t>(top + h)};
}

// Nonzero only when the strip's whole `height` rows lie vertically inside `area`; then the width
// they share horizontally.
std::int64_t OverlapWidth(const Rect& strip, const Rect& area, std::int64_t height) {
    const std::int64_t top = std::max(strip.top, area.top);
    const std::int64_t bottom = std::min(strip.bottom, area.bottom);
    if (bottom - top < height)
        return 0;
    // Zero when the two do not meet side by side.
    return std::max<std::int64_t>(0, std::min<std::int64_t>(strip.right, area.right) -
                                         std::max(strip.left, area.left));
}

} // namespace

std::vector<RestoreStep> PlanRestore(const Snapshot& snapshot,
                                     const std::vector<ListedWindow>& windows,
                                     const Configuration& configuration) {
    const auto& saved = snapshot.windows;
    std::vector<int> matchOf(saved.size(), -1); // index into windows
    std::vector<bool> taken(windows.size(), false);
    // emplace keeps the first index when a handle is listed twice.
    std::unordered_map<inventory::WindowHandle, std::size_t> byHandle;
    for (std::size_t i = 0; i < windows.size(); ++i)
        byHandle.emplace(windows[i].handle, i);

    auto give = [&](std::size_t s, std::size_t w) {
        matchOf[s] = static_cast<int>(w);
        taken[w] = true;
    };
    for (std::size_t s = 0; s < saved.size(); ++s) {
        const auto found = byHandle.find(saved[s].handle);
        // Handle 0 is never matched, and a window already given to an earlier saved window with
        // the same handle is not given twice.
        if (saved[s].handle == 0 || found == byHandle.end() || taken[found->second])
            continue;
        const ListedWindow& w = windows[found->second];
        // When either program is unknown the handle alone decides.
        if (saved[s].exe.empty() || w.exe.empty() || SameProgram(saved[s].exe, w.exe))
            give(s, found->second);
    }
    // By title, letter case ignored: the first listed window that bears it. Titles are indexed
    // once, so that hundreds of windows cost one pass each.
    std::unordered_map<std::u16string, std::vector<std::size_t>> byTitle;
    auto fold = [](std::u16string_view t) {
        std::u16string f(t);
        for (char16_t& c : f)
            c = core::AsciiLower(c);
        return f;
    };
    // Only windows not already matched by handle are indexed, in list order, so the first listed
    // bearer comes first in each vector.
    for (std::size_t i = 0; i < windows.size(); ++i)
        if (!taken[i] && !windows[i].title.empty())
            byTitle[fold(windows[i].title)].push_back(i);
    for (std::size_t s = 0; s < saved.size(); ++s) {
        if (matchOf[s] >= 0 || saved[s].title.empty())
            continue;
        const auto found = byTitle.find(fold(saved[s].title));
        if (found == byTitle.end())
            continue;
        // Earlier saved windows in this pass may have taken entries of the same title; the first
        // free one wins.
        for (std::size_t i : found->second)
            if (!taken[i]) {
                give(s, i);
                break;
            }
    }
    // Likeness costs up to kLikenessChars squared a comparison: a budget keeps a snapshot of
    // thousands of windows of one program from holding the restore up.
    int budget = kMaxLikenessComparisons;
    for (std::size_t s = 0; s < saved.size() && budget > 0; ++s) {
        // Saved windows with no program are never matched by likeness.
        if (matchOf[s] >= 0 || saved[s].exe.empty())
            continue;
        // The first candidate counts when it reaches kMinLikeness; later ones only when strictly
        // better, so ties go to the earliest listed: likenesses 0.7, 0.9, 0.9 pick the second
        // window.
        double best = layout::kMinLikeness;
        int bestIndex = -1;
        for (std::size_t i = 0; i < windows.size(); ++i) {
            // Only untaken windows of the same program spend budget; once it is spent, the
            // remaining candidates are skipped and the outer loop ends.
            if (taken[i] || !SameProgram(saved[s].exe, windows[i].exe) || budget-- <= 0)
                continue;
            const double likeness = layout::TitleLikeness(saved[s].title, windows[i].title);
            if (likeness >= best && (bestIndex < 0 || likeness > best)) {
                best = likeness;
                bestIndex = static_cast<int>(i);
            }
        }
        if (bestIndex >= 0)
            give(s, static_cast<std::size_t>(bestIndex));
    }

    std::vector<RestoreStep> steps;
    for (std::size_t s = 0; s < saved.size(); ++s) {
        if (matchOf[s] < 0)
            continue;
        RestoreStep step{windows[static_cast<std::size_t>(matchOf[s])].handle, saved[s].state, s};
        // A minimised window that comes back maximised is treated as maximised too.
        const bool maximised =
            step.target.state == ShowState::Maximized ||
            (step.target.state == ShowState::Minimized && step.target.restoreToMaximized);
        if (maximised) {
            // The system maximises a window on the monitor of its restore rectangle.
            const auto on =
                std::find_if(configuration.monitors.begin(), configuration.monitors.end(),
                             [&](const Monitor& m) { return m.rect == saved[s].monitor; });
            // Only when the saved monitor is still present (found by its rectangle) and the
            // restore rectangle's nearest monitor is not already that one, or it has none.
            if (on != configuration.monitors.end()) {
                const auto nearest = NearestMonitor(configuration, step.target.normal);
                if (!nearest || &configuration.monitors[*nearest] != &*on)
                    step.target.normal = FitInto(step.target.normal, on->work);
            }
        }
        steps.push_back(step);
    }
    return steps;
}

std::optional<Rect> RescueRect(const Rect& window, const Configuration& configuration,
                               int titleBarHeight) {
    if (configuration.monitors.empty() || window.wideWidth() <= 0 || window.wideHeight() <= 0)
        return std::nullopt;
    // At least one row, at most the window's height: a caption of 30 on a window 20 high checks
    // all 20 rows.
    const std::int64_t strip = std::clamp<std::int64_t>(titleBarHeight, 1, window.wideHeight());
    const Rect top{window.left, window.top, window.right,
                   static_cast<std::int32_t>(window.top + strip)};
    // A window narrower than kMinReachableWidth needs its whole width: 60 wide needs 60.
    const std::int64_t needed = std::min<std::int64_t>(kMinReachableWidth, window.wideWidth());
    // The strip must lie on one monitor's work area; pieces on two do not add up.
    for (const Monitor& m : configuration.monitors)
        if (OverlapWidth(top, m.work, strip) >= needed)
            return std::nullopt;
    const auto nearest = NearestMonitor(configuration, window);
    return FitInto(window, configuration.monitors[*nearest].work);
}

bool CrossesDpi(const Configuration& configuration, const Rect& from, const Rect& to) {
    const auto a = NearestMonitor(configuration, from);
    const auto b = NearestMonitor(configuration, to);
    // False when either rectangle has no nearest monitor.
    return a && b && configuration.monitors[*a].dpi != configuration.monitors[*b].dpi;
}

} // namespace profiles
