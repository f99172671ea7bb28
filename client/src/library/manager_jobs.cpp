// The library manager's side of its worker: starting it and handing it jobs, and ending it at a
// change of user. Apart from the manager's own edits (manager.cpp) and the taking of the answers
// (manager_poll.cpp), as only these need the jobs complete.
#include <algorithm>

#include "client/src/library/manager.hpp"
#include "client/src/library/worker.hpp"
#include "shared/src/library/identity.hpp"

namespace client::library {

namespace fs = std::filesystem;

LibraryManager::LibraryManager(LibraryStorage storage, lib::UserLibraryManifest m, std::optional<std::string> profile,
                               ManagerServices services)
    : storage_(std::move(storage)),
      manifest_(std::move(m)),
      profile_(std::move(profile)),
      services_(std::move(services)) {}
LibraryManager::LibraryManager(LibraryManager&&) noexcept = default;
LibraryManager& LibraryManager::operator=(LibraryManager&&) noexcept = default;
LibraryManager::~LibraryManager() = default;

uint64_t LibraryManager::in_flight() const { return sync_ ? sync_->in_flight() : 0; }

template <class J>
void LibraryManager::submit(J job) {
  if (!sync_) {
    auto spawned = SyncController::spawn(services_.wake, services_.first_page);
    if (!spawned) {
      pending_errors_.push_back(spawned.error());
      return;
    }
    sync_ = std::make_unique<SyncController>(std::move(*spawned));
  }
  sync_->submit(Job(std::move(job)));
}

// The archive jobs are handed over in manager_archives.cpp.
template void LibraryManager::submit<InspectForscoreJob>(InspectForscoreJob);
template void LibraryManager::submit<StageForscoreJob>(StageForscoreJob);
template void LibraryManager::submit<ExportTspakJob>(ExportTspakJob);
template void LibraryManager::submit<InspectTspakJob>(InspectTspakJob);
template void LibraryManager::submit<StageTspakJob>(StageTspakJob);

bool LibraryManager::switch_user(const std::optional<std::string>& account) {
  std::string key = lib::user_key(account, profile_);
  if (key == manifest_.user_key) return false;
  if (dirty_) {
    // A failed save is reported and the old library stays dirty in memory: poll keeps trying to
    // write it, and it comes back as it is when that user returns. The switch still happens, so
    // the new user never sees the old user's library.
    if (auto r = save_now(); !r) {
      pending_errors_.push_back("saving the library: " + r.error());
      std::erase_if(unsaved_, [&](const auto& u) { return u.user_key == manifest_.user_key; });
      unsaved_.push_back(std::move(manifest_));
    }
  }
  sync_.reset();
  auto kept = std::find_if(unsaved_.begin(), unsaved_.end(), [&](const auto& u) { return u.user_key == key; });
  if (kept != unsaved_.end()) {
    manifest_ = std::move(*kept);
    unsaved_.erase(kept);
    keep_file_ = false;
    dirty_ = true;
    return true;
  }
  auto loaded = storage_.load(key);
  manifest_ = std::move(loaded.manifest);
  if (loaded.problem) pending_errors_.push_back(*loaded.problem);
  keep_file_ = loaded.keep_file;
  dirty_ = false;
  return true;
}

void LibraryManager::resync(std::string_view root_id) {
  auto root = std::find_if(manifest_.watched_roots.begin(), manifest_.watched_roots.end(),
                           [&](const auto& w) { return w.id == root_id; });
  if (root == manifest_.watched_roots.end()) return;
  ResyncJob job{*root, manifest_.watched_roots, {}};
  for (const auto& s : manifest_.scores)
    if (s.root_id && *s.root_id == root_id) job.records.push_back(s);
  submit(std::move(job));
}

void LibraryManager::add_file_async(const std::string& path, std::optional<std::string> virtual_folder) {
  submit(AddFileJob{path, std::move(virtual_folder)});
}

void LibraryManager::import_zip_async(const std::string& zip_path) {
  fs::path target = storage_.imports_dir(manifest_.user_key) / import_folder_name(zip_path);
  submit(ImportZipJob{zip_path, target.string()});
}

}  // namespace client::library
