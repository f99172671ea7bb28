/*
 * Reads the steady clock unless a replacement function is installed; the atomic pointer lets
 * threads read during a swap.
 */
#include "client/src/audio/clock.hpp"

#include <atomic>

namespace client::audio {

namespace {
std::atomic<Instant (*)()> g_now{nullptr};
}

Instant monotonic_now() {
  if (auto* f = g_now.load(std::memory_order_acquire)) return f();
  return std::chrono::steady_clock::now();
}

void set_clock_for_tests(Instant (*now)()) { g_now.store(now, std::memory_order_release); }

}  // namespace client::audio
