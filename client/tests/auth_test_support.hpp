#pragma once
// Shared pieces of the account tests: environment variables set for one test, a fake service
// that AUTH_SERVER_URL points at, and waiting (bounded) for the controller's workers.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "client/src/auth/controller.hpp"
#include "tests/support/fake_account_service.hpp"

namespace client::auth::testing {

// Sets (or unsets, with nullopt) variables for its lifetime and puts the old values back.
class ScopedEnv {
 public:
  ScopedEnv() = default;
  ScopedEnv(std::initializer_list<std::pair<const char*, std::optional<std::string>>> vars) {
    for (const auto& [k, v] : vars) set(k, v);
  }
  ~ScopedEnv() {
    for (const auto& [k, v] : saved_) {
      if (v)
        ::setenv(k.c_str(), v->c_str(), 1);
      else
        ::unsetenv(k.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  void set(const std::string& name, const std::optional<std::string>& value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      ::setenv(name.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// A fake service with AUTH_SERVER_URL pointing at it for the test's lifetime.
struct ServiceFixture {
  tests::support::FakeAccountService service;
  ScopedEnv env{{"AUTH_SERVER_URL", service.base_url()}};
  api::Client client() const { return api::client(); }
};

// Drains until `done` holds (at most 10 s); collects the frame events and the change flag.
template <class Pred>
bool drain_until(AuthController& c, Pred done, DrainResult* all = nullptr) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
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
  // The next address opened (at most 10 s).
  std::optional<std::string> wait_for_url(std::size_t index = 0) {
    std::unique_lock lock(state_->mutex);
    if (!state_->cv.wait_for(lock, std::chrono::seconds(10), [&] { return state_->opened.size() > index; }))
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

inline const char* kAccountMe =
    R"({"authenticated":true,"email":"ann@example.com","username":"ann","display_name":"Ann"})";

}  // namespace client::auth::testing
