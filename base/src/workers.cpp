#include "base/src/workers.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <system_error>
#include <vector>

namespace base {

void Workers::spawn(std::function<void()> job, std::shared_ptr<std::atomic<bool>> stop) {
  std::list<Slot> ended;  // joined outside the lock
  std::exception_ptr refused;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = slots_.begin(); it != slots_.end();) {
      auto next = std::next(it);
      if (it->ended->load()) ended.splice(ended.end(), slots_, it);
      it = next;
    }
    Slot& slot = slots_.emplace_back();
    slot.stop = std::move(stop);
    try {
      slot.thread = std::thread([flag = slot.ended, job = std::move(job)]() mutable {
        job();
        job = nullptr;  // what the job holds goes before the owner learns it ended
        flag->store(true);
      });
    } catch (...) {
      // No thread: the slot goes, and the caller hears why once the ended threads are joined.
      slots_.pop_back();
      refused = std::current_exception();
    }
  }
  for (Slot& s : ended) s.thread.join();
  if (refused) std::rethrow_exception(refused);
}

void spawn_or_end(Workers& workers, std::function<void()> job) {
  try {
    workers.spawn(std::move(job));
  } catch (const std::system_error&) {
    thread_start_failed();
  }
}

void thread_start_failed() {
  std::fputs("failed to spawn thread\n", stderr);
  std::abort();
}

void Workers::stop_and_join() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Slot& s : slots_)
      if (s.stop) s.stop->store(true);
  }
  join();
}

void Workers::join() {
  for (;;) {
    std::list<Slot> taken;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (slots_.empty()) return;
      taken.splice(taken.end(), slots_);
    }
    for (Slot& s : taken) {
      if (s.thread.get_id() == std::this_thread::get_id())
        s.thread.detach();  // the caller is this very job: it ends as soon as it returns
      else if (s.thread.joinable())
        s.thread.join();
    }
  }
}

namespace {
struct Lingering {
  std::mutex mutex;
  std::vector<std::thread> threads;
  ~Lingering() {
    std::vector<std::thread> taken;
    {
      std::lock_guard<std::mutex> lock(mutex);
      taken = std::move(threads);
    }
    for (std::thread& t : taken)
      if (t.joinable()) t.join();
  }
};
Lingering& lingering() {
  static Lingering l;
  return l;
}
}  // namespace

void join_at_exit(std::thread thread) {
  if (!thread.joinable()) return;
  Lingering& l = lingering();
  std::lock_guard<std::mutex> lock(l.mutex);
  l.threads.push_back(std::move(thread));
}

}  // namespace base
