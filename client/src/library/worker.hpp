#pragma once
// The "library-worker" thread: every library job that reads many or large files (adding a file,
// unpacking a ZIP folder, rescanning a tracked folder, writing, previewing and staging a library
// archive) runs here, one at a time, on copies of
// what it needs. It never touches the manifest; each job sends one result back.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/src/channel.hpp"
#include "base/src/result.hpp"
#include "client/src/archives/forscore_import.hpp"
#include "client/src/archives/tspak.hpp"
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
struct ExportTspakJob {
  lib::UserLibraryManifest manifest;
  std::string target;
  archives::TspakExportOptions options;
};
struct InspectTspakJob {
  std::string archive;
  lib::UserLibraryManifest current;
};
struct StageTspakJob {
  std::string archive;
  std::string staging_dir;
  std::map<std::string, archives::ExistingScore> existing;
  archives::ConflictPolicy policy = archives::ConflictPolicy::KeepMine;
};
struct InspectForscoreJob {
  std::string source;
  std::string staging_dir;
};
struct StageForscoreJob {
  archives::ForscoreCollectionManifest collection;
  archives::ForscoreImportOptions options;
  std::set<std::string> known_hashes;
  // The folder the inspection unpacked the source into (empty: none), removed once the PDFs are
  // staged: the job reads its files, so nothing else may remove it first.
  std::string inspection_dir;
};
using Job = std::variant<AddFileJob, ImportZipJob, ResyncJob, ExportTspakJob, InspectTspakJob, StageTspakJob,
                         InspectForscoreJob, StageForscoreJob>;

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
  uint64_t left_out = 0;  // entries not extracted: their names lead outside the folder
  std::vector<std::string> renamed;  // entries whose names were shortened to fit the file system
};
struct TspakExported {
  std::string target;
  base::Result<archives::TspakExportResult> result;  // the error names the target
};
struct TspakInspected {
  std::string archive;
  archives::TspakResult<archives::TspakPreview> preview;
};
struct TspakStaged {
  std::string archive;
  archives::ConflictPolicy policy = archives::ConflictPolicy::KeepMine;
  archives::TspakResult<archives::StagedTspak> staged;
};
struct ForscoreInspected {
  std::string source;
  archives::ForscoreResult<archives::ForscoreCollectionManifest> collection;
};
struct ForscoreStaged {
  archives::ForscoreCollectionManifest collection;
  archives::ForscoreImportOptions options;
  base::Result<std::vector<archives::PreparedPdf>> prepared;  // the error names the folder
};
using JobResult = std::variant<FileAdded, Resynced, ZipImported, TspakExported, TspakInspected, TspakStaged,
                               ForscoreInspected, ForscoreStaged>;

// The readers an archive export runs with: the score's whole file, and the portable copy of
// the sidecar beside it (its extension replaced by "zorv"); nothing when either cannot be read
// or does not decode.
std::optional<std::vector<uint8_t>> read_score_file(const lib::ScoreRecord& record, uint64_t max_bytes);
std::optional<std::vector<uint8_t>> read_portable_sidecar(const lib::ScoreRecord& record);

// Runs one job; what the thread does for each job it takes.
JobResult run_job(Job job, const lib::FirstPageText& first_page);

class SyncController {
 public:
  // Starts the thread; fails with a sentence when the system cannot start one. `wake` is called
  // after each result (the window's repaint request).
  static base::Result<SyncController> spawn(std::function<void()> wake, lib::FirstPageText first_page = {});

  // Defined in worker_controller.cpp: moving and ending the channels of every job and answer is compiled
  // there once, not in each file that holds a controller.
  SyncController(SyncController&&) noexcept;
  // The old job channel closes before the old thread is waited for.
  SyncController& operator=(SyncController&& o) noexcept;
  ~SyncController();

  // Drops the job without a word when the thread is gone.
  void submit(Job job);
  std::optional<JobResult> try_take();
  uint64_t in_flight() const { return in_flight_; }

 private:
  struct Thread;
  // What the thread does until the job channel closes or the answers are no longer taken: runs
  // each job in turn, sends its answer, then calls `wake`.
  static void serve(base::Receiver<Job>& jobs, base::Sender<JobResult>& results, const std::function<void()>& wake,
                    const lib::FirstPageText& first_page);
  SyncController(std::shared_ptr<Thread> thread, base::Sender<Job> jobs, base::Receiver<JobResult> results)
      : thread_(std::move(thread)), jobs_(std::move(jobs)), results_(std::move(results)) {}
  // Declared first, so gone last: once the job channel has closed, the worker is waited for (a
  // bounded time) and does not outlive the program's teardown in the middle of a job.
  std::shared_ptr<Thread> thread_;
  base::Sender<Job> jobs_;
  base::Receiver<JobResult> results_;
  uint64_t in_flight_ = 0;
};

}  // namespace client::library
