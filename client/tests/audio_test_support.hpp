#pragma once
// A hand-moved clock for the synthetic devices, and a fake host installed for one test.
#include <chrono>

#include "client/src/audio/clock.hpp"
#include "client/src/audio/fake_host.hpp"

namespace audio_test {

inline client::audio::Instant& fake_now() {
  static client::audio::Instant t{};
  return t;
}

struct ManualClock {
  ManualClock() {
    fake_now() = client::audio::Instant{} + std::chrono::hours(1);
    client::audio::set_clock_for_tests([] { return fake_now(); });
  }
  ~ManualClock() { client::audio::set_clock_for_tests(nullptr); }
  void advance(double secs) {
    fake_now() += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(secs));
  }
};

}  // namespace audio_test
