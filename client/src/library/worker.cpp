#include "client/src/library/worker.hpp"

#include <pthread.h>

#include <chrono>
#include <future>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "base/src/workers.hpp"

namespace client::library {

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
      while (auto job = jobs.recv()) {
        if (!results.send(run_job(std::move(*job), first_page))) break;
        if (wake) wake();
      }
      finished.set_value();
    });
  } catch (const std::system_error& e) {
    return base::err(fmt::format("The library worker could not be started: {}", e.what()));
  }
  return SyncController(std::move(worker), std::move(job_tx), std::move(result_rx));
}

SyncController::SyncController(SyncController&&) noexcept = default;

SyncController& SyncController::operator=(SyncController&& o) noexcept {
  if (this != &o) {
    jobs_ = std::move(o.jobs_);
    results_ = std::move(o.results_);
    in_flight_ = o.in_flight_;
    thread_ = std::move(o.thread_);
  }
  return *this;
}

SyncController::~SyncController() = default;

void SyncController::submit(Job job) {
  if (jobs_.send(std::move(job))) ++in_flight_;
}

std::optional<JobResult> SyncController::try_take() {
  auto r = results_.try_recv();
  if (!r) return std::nullopt;
  if (in_flight_ > 0) --in_flight_;
  return std::move(*r);
}

}  // namespace client::library
