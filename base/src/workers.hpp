#pragma once
// Threads owned by one object. Each runs one job to its end; join() and the destructor wait for
// every job started, so no worker outlives what started it. A thread that has ended is joined
// when the next one starts, so an owner that lives long does not pile up ended threads.
//
// An owner that can tell its jobs to stop (a cancel flag, a closed channel) does so before it
// joins; jobs here are not interrupted.
#include <atomic>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace base {

class Workers {
 public:
  Workers() = default;
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;
  ~Workers() { join(); }

  // Starts `job` on a thread of its own.
  void spawn(std::function<void()> job);
  // Waits for every job started so far, and for those they start meanwhile. From one of this
  // owner's own jobs (its last owner went away on it), that job's own thread cannot wait for
  // itself: it is let go, and ends as soon as it returns.
  void join();
  // Jobs started and not yet ended.
  std::size_t running() const;

 private:
  struct Slot {
    std::thread thread;
    // Set by the thread itself as its last step, which touches nothing else of the owner.
    std::shared_ptr<std::atomic<bool>> ended = std::make_shared<std::atomic<bool>>(false);
  };
  mutable std::mutex mutex_;
  std::list<Slot> slots_;
};

}  // namespace base
