#pragma once
// A thread of its own that runs what it is given while the caller waits: work whose blocks should
// be allocated apart from the caller's. The C library serves each thread from an arena of its
// own (up to its limit of arenas), so what such work allocates and frees again does not lie
// among what the caller keeps, where the holes it leaves would keep their pages resident.
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace base {

class SideThread {
 public:
  SideThread() : thread_([this] { serve(); }) {}
  ~SideThread() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ending_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  SideThread(const SideThread&) = delete;
  SideThread& operator=(const SideThread&) = delete;

  // Runs `job` on the side thread and returns once it is done; what it threw is thrown here.
  void run(const std::function<void()>& job) {
    std::unique_lock<std::mutex> lock(mutex_);
    job_ = &job;
    failure_ = nullptr;
    wake_.notify_all();
    wake_.wait(lock, [this] { return job_ == nullptr; });
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  }

 private:
  void serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return job_ != nullptr || ending_; });
      if (!job_) return;
      const std::function<void()>* job = job_;
      std::exception_ptr failure;
      lock.unlock();
      try {
        (*job)();
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
      failure_ = std::move(failure);
      job_ = nullptr;
      wake_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  const std::function<void()>* job_ = nullptr;
  std::exception_ptr failure_;
  bool ending_ = false;
  std::thread thread_;  // last: started once the rest is made
};

}  // namespace base
