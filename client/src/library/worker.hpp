#pragma once
// The "library-worker" thread: every library job that reads many or large files (adding a file,
// unpacking a ZIP folder, rescanning a tracked folder) runs here, one at a time, on copies of
// what it needs. It never touches the manifest; each job sends one result back.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/src/channel.hpp"
#include "base/src/result.hpp"
#include "shared/src/library/manifest.hpp"
#include "shared/src/library/metadata.hpp"
#include "shared/src/library/sync.hpp"

namespace client::library {

namespace lib = shared::library;

struct AddFileJob {
  std::string path;
  std::optional<std::string> virtual_folder;
};
struct ImportZipJob {
  std::string zip_path;
  std::string target_dir;
};
struct ResyncJob {
  lib::WatchedDirectoryRoot root;
  std::vector<lib::WatchedDirectoryRoot> all_roots;
  std::vector<lib::ScoreRecord> records;
};
using Job = std::variant<AddFileJob, ImportZipJob, ResyncJob>;

struct FileAdded {
  std::string path;
  std::optional<std::string> virtual_folder;
  base::Result<lib::ScoreRecord> record;
};
struct Resynced {
  std::string root_id;
  base::Result<std::pair<std::vector<lib::SyncChange>, std::vector<lib::ScoreRecord>>> result;
};
struct ZipImported {
  std::string zip_path;
  base::Result<std::vector<std::pair<lib::ScoreRecord, std::string>>> records;
};
using JobResult = std::variant<FileAdded, Resynced, ZipImported>;

// Runs one job; what the thread does for each job it takes.
JobResult run_job(Job job, const lib::FirstPageText& first_page);

class SyncController {
 public:
  // Starts the thread; fails with a sentence when the system cannot start one. `wake` is called
  // after each result (the window's repaint request).
  static base::Result<SyncController> spawn(std::function<void()> wake, lib::FirstPageText first_page = {});

  // Drops the job without a word when the thread is gone.
  void submit(Job job);
  std::optional<JobResult> try_take();
  uint64_t in_flight() const { return in_flight_; }

 private:
  SyncController(base::Sender<Job> jobs, base::Receiver<JobResult> results)
      : jobs_(std::move(jobs)), results_(std::move(results)) {}
  base::Sender<Job> jobs_;
  base::Receiver<JobResult> results_;
  uint64_t in_flight_ = 0;
};

}  // namespace client::library
