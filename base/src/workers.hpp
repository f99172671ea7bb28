#pragma once
// Threads owned by one object. Each runs one job to its end; join() and the destructor wait for
// every job started, so no worker outlives what started it. A thread that has ended is joined
// when the next one starts, so an owner that lives long does not pile up ended threads.
//
// A job that can be given up is started with its stop flag: the destructor raises every such flag
// before it waits. Other jobs are waited for as they are (an owner whose jobs end when a channel
// closes drops its end of the channel first).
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
  ~Workers() { stop_and_join(); }

  // Starts `job` on a thread of its own; `stop`, when given, is raised when the owner goes.
  void spawn(std::function<void()> job, std::shared_ptr<std::atomic<bool>> stop = nullptr);
  // Waits for every job started so far, and for those they start meanwhile. From one of this
  // owner's own jobs (its last owner went away on it), that job's own thread cannot wait for
  // itself: it is let go, and ends as soon as it returns.
  void join();
  // Raises the stop flag of every job started with one, then joins as above.
  void stop_and_join();

 private:
  struct Slot {
    std::thread thread;
    // Set by the thread itself as its last step, which touches nothing else of the owner.
    std::shared_ptr<std::atomic<bool>> ended = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> stop;
  };
  std::mutex mutex_;
  std::list<Slot> slots_;
};

// Starts `job` on a thread of `workers`, for a job the program cannot go on without: a thread
// that cannot be started ends the program with "failed to spawn thread" on standard error.
void spawn_or_end(Workers& workers, std::function<void()> job);
// Ends the program with "failed to spawn thread" on standard error.
[[noreturn]] void thread_start_failed();

// Takes a thread whose owner went away without waiting for it (its job could not be interrupted
// and was taking too long) and joins it when the process ends, after the owners made before the
// first such thread came here are gone.
void join_at_exit(std::thread thread);

}  // namespace base
