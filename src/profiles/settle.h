// When the monitors have settled after a change, decided over a clock: snapshots are kept only
// while the configuration is steady, and a restore waits until it has not changed for
// kSettleMs (the system changes monitors in several steps, and windows move in between).
#pragma once

#include <cstdint>
#include <string>

namespace profiles {

inline constexpr std::int64_t kSettleMs = 2000;
// How often the monitors are looked at while they are settling.
inline constexpr std::int64_t kSettleCheckMs = 250;
// How often they are looked at otherwise: the system does not always tell (a monitor that
// sleeps, a remote session of another size).
inline constexpr std::int64_t kRecheckMs = 15000;

class SettleWatch {
public:
    enum class Verdict {
        Steady,    // nothing changed: keep snapshots as before
        Unsettled, // changing: keep nothing, look again in kSettleCheckMs
        Settled,   // steady for kSettleMs after a change: restore (or take a first snapshot)
    };

    // The configuration at start: steady.
    explicit SettleWatch(std::u16string key) : key_(std::move(key)) {}

    // The system said something may have changed (a display, work-area or DPI change, a resume,
    // a session that came back): whatever the monitors look like, they are not trusted until
    // they have been looked at every kSettleCheckMs and found the same for kSettleMs.
    void SignOfChange(std::int64_t nowMs);
    // The configuration seen now.
    Verdict Observe(std::int64_t nowMs, const std::u16string& key);

    bool steady() const { return !changing_; }
    // The configuration last seen steady (the new one once settled).
    const std::u16string& key() const { return key_; }

private:
    std::u16string key_;
    bool changing_ = false;
    std::u16string candidate_;
    std::int64_t since_ = 0;
    bool candidateKnown_ = false; // false after a sign until the monitors are looked at
    std::int64_t lastLookMs_ = 0;
};

} // namespace profiles
