#pragma once
// Shared pieces of the account tests: the fake service and environment of
// auth_service_fixture.hpp, waiting (bounded) for the controller's workers, and a browser that
// records what it is asked to open.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "client/src/auth/controller.hpp"
#include "client/tests/auth_service_fixture.hpp"

namespace client::auth::testing {

// Drains until `done` holds (at most 30 s); collects the frame events and the change flag.
template <class Pred>
bool drain_until(AuthController& c, Pred done, DrainResult* all = nullptr) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (true) {
    DrainResult r = c.drain();
    if (all) {
      all->changed = all->changed || r.changed;
      for (auto& e : r.frame_events) all->frame_events.push_back(std::move(e));
    }
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Puts one event on the controller's channel, as a worker's answer does; false when the channel is
// closed. Defined in auth_test_support.cpp for the kinds of event the tests send.
template <class Event>
bool send_event(AuthController& c, Event e);

// A browser that only records the addresses it is asked to open; the test then plays the
// browser's part itself.
class RecordingBrowser {
 public:
  AuthServices services() {
    AuthServices s = AuthServices::system();
    s.open_browser = [state = state_](const std::string& url) -> base::Result<void> {
      std::lock_guard lock(state->mutex);
      state->opened.push_back(url);
      state->cv.notify_all();
      return base::ok();
    };
    return s;
  }
  // The next address opened (at most 30 s).
  std::optional<std::string> wait_for_url(std::size_t index = 0) {
    std::unique_lock lock(state_->mutex);
    if (!state_->cv.wait_for(lock, std::chrono::seconds(30), [&] { return state_->opened.size() > index; }))
      return std::nullopt;
    return state_->opened[index];
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::string> opened;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace client::auth::testing
