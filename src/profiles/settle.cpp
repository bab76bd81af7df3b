#include "profiles/settle.h"

namespace profiles {

void SettleWatch::SignOfChange(std::int64_t nowMs) {
    changing_ = true;
    candidateKnown_ = false;
    since_ = nowMs;
}

SettleWatch::Verdict SettleWatch::Observe(std::int64_t nowMs, const std::u16string& key) {
    // Steady means looked at and found the same for kSettleMs: a gap in the looks (the machine
    // slept, the thread was held up) proves nothing about the time in between.
    const bool gap = nowMs - lastLookMs_ > kSettleMs / 2;
    lastLookMs_ = nowMs;
    if (!changing_) {
        if (key == key_)
            return Verdict::Steady;
        changing_ = true;
        candidate_ = key;
        candidateKnown_ = true;
        since_ = nowMs;
        return Verdict::Unsettled;
    }
    // The wait runs from the first look after a sign, and anew from each different
    // configuration seen.
    if (!candidateKnown_ || key != candidate_ || gap) {
        since_ = nowMs;
        candidate_ = key;
        candidateKnown_ = true;
    }
    if (nowMs - since_ < kSettleMs)
        return Verdict::Unsettled;
    changing_ = false;
    key_ = candidate_;
    return Verdict::Settled;
}

} // namespace profiles
