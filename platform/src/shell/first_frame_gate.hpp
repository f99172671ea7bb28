#pragma once
// A gate that opens once the window has shown its first frame. A worker started as the window is
// built waits at it before work that the first frame does not need (a request's TLS library
// loaded with its dozen dependencies, a name looked up), which would otherwise share the
// processor with what that frame does need. A window that draws no second frame lets the waiters
// go by the time their wait gives up; one that goes away first lets them go without the work.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform::shell {

// The longest a worker waits for the window's first frame.
inline constexpr std::chrono::milliseconds kFirstFrameLongest{2000};

class FirstFrameGate {
 public:
  void open() { settle(false); }
  // The window goes away first: whoever waits is let go without the work.
  void give_up() { settle(true); }
  bool is_open() {
    std::lock_guard<std::mutex> lock(mutex_);
    return open_;
  }
  // Waits until it is opened, or `longest` passed: true, go on; false, given up.
  bool wait(std::chrono::milliseconds longest = kFirstFrameLongest) {
    std::unique_lock<std::mutex> lock(mutex_);
    opened_.wait_for(lock, longest, [this] { return open_; });
    return !given_up_;
  }

 private:
  void settle(bool given_up) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (open_) return;
      open_ = true;
      given_up_ = given_up;
    }
    opened_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
  bool given_up_ = false;
};

}  // namespace platform::shell
