// The program's one clock for waits with a deadline: milliseconds that only move forward.
// Code that waits takes a MonotonicClock or a `nowMs`, so that tests can drive time; the Win32
// side reads SteadyMilliseconds too, never the system's tick count, so that times taken in
// different places compare.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace core {

using MonotonicClock = std::function<std::int64_t()>;

inline std::int64_t SteadyMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace core
