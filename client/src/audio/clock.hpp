#pragma once
// The monotonic clock of the synthetic devices. Tests replace it to move time by hand.
#include <chrono>

namespace client::audio {

using Instant = std::chrono::steady_clock::time_point;

Instant monotonic_now();
// Replaces the clock (nullptr restores the real one).
void set_clock_for_tests(Instant (*now)());

inline double seconds_between(Instant from, Instant to) { return std::chrono::duration<double>(to - from).count(); }

}  // namespace client::audio
