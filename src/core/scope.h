// Small scope helpers.
#pragma once

#include <utility>

namespace core {

// Runs a function when the scope ends, whichever way it ends.
template <typename F> class ScopeExit {
public:
    explicit ScopeExit(F f) : f_(std::move(f)) {}
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;
    ~ScopeExit() { f_(); }

private:
    F f_;
};

// Marks a flag for the life of the scope, so that a handler that lets messages run inside it can
// tell that it is already running.
class ReentryGuard {
public:
    explicit ReentryGuard(bool& flag) : flag_(flag), entered_(!flag) {
        if (entered_)
            flag_ = true;
    }
    ReentryGuard(const ReentryGuard&) = delete;
    ReentryGuard& operator=(const ReentryGuard&) = delete;
    ~ReentryGuard() {
        if (entered_)
            flag_ = false;
    }
    // False when the flag was already set: the caller is running nested and should return.
    bool entered() const { return entered_; }

private:
    bool& flag_;
    bool entered_;
};

} // namespace core
