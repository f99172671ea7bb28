#pragma once
// Waits for a condition that another thread or process makes true, checking it often, up to a
// limit: the test goes on the moment the condition holds, never after a fixed sleep. The checks
// start a millisecond apart and spread out to 50 ms, so a costly check (one that starts a tool)
// does not run in a tight loop.
//
//   ASSERT_TRUE(test_support::eventually([&] { return rx.senders_waiting() == 1; }));
#include <algorithm>
#include <chrono>
#include <thread>

namespace test_support {

template <class Pred>
bool eventually(Pred&& pred, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  auto pause = std::chrono::milliseconds(1);
  while (!pred()) {
    if (std::chrono::steady_clock::now() >= deadline) return pred();
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
  return true;
}

}  // namespace test_support
