// The library worker's channels in use: the thread's loop over its jobs, and the controller once
// started, moved, ended, passing jobs in and taking answers out. Apart from starting the thread
// (worker.cpp), as only that needs the thread and its waiting.
#include <optional>
#include <utility>

#include "client/src/library/worker.hpp"

namespace client::library {

void SyncController::serve(base::Receiver<Job>& jobs, base::Sender<JobResult>& results,
                           const std::function<void()>& wake, const lib::FirstPageText& first_page) {
  while (auto job = jobs.recv()) {
    if (!results.send(run_job(std::move(*job), first_page))) break;
    if (wake) wake();
  }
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
