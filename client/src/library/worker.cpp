#include "client/src/library/worker.hpp"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "base/src/workers.hpp"

namespace client::library {

namespace {

// The worker's niceness, on top of the program's own: its jobs read whole files (a score just
// opened is hashed end to end, tens of milliseconds for a long one) while the window draws, which
// on one processor would otherwise take half of it from the first page.
constexpr int kWorkerNice = 10;

}  // namespace

struct SyncController::Thread {
  static constexpr std::chrono::seconds kJoinWait{5};
  std::thread thread;
  std::future<void> done;
  ~Thread() {
    if (!thread.joinable()) return;
    if (done.valid() && done.wait_for(kJoinWait) == std::future_status::ready)
      thread.join();
    else
      base::join_at_exit(std::move(thread));
  }
};

base::Result<SyncController> SyncController::spawn(std::function<void()> wake, lib::FirstPageText first_page) {
  auto [job_tx, job_rx] = base::channel<Job>();
  auto [result_tx, result_rx] = base::channel<JobResult>();
  auto worker = std::make_shared<Thread>();
  std::promise<void> finished;
  worker->done = finished.get_future();
  try {
    worker->thread = std::thread([jobs = std::move(job_rx), results = std::move(result_tx), wake = std::move(wake),
                                  first_page = std::move(first_page), finished = std::move(finished)]() mutable {
      pthread_setname_np(pthread_self(), "library-worker");
      (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kWorkerNice);
      serve(jobs, results, wake, first_page);
      finished.set_value();
    });
  } catch (const std::system_error& e) {
    return base::err(fmt::format("The library worker could not be started: {}", e.what()));
  }
  return SyncController(std::move(worker), std::move(job_tx), std::move(result_rx));
}

}  // namespace client::library
