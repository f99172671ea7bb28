// The library manager taking its worker's answers back into the library, and saving it when due.
// Apart from handing the jobs over (manager_jobs.cpp), as only this reads every kind of answer.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include <fmt/format.h>

#include "client/src/library/manager.hpp"
#include "client/src/library/manager_archives.hpp"
#include "client/src/library/worker.hpp"
#include "shared/src/library/identity.hpp"
#include "shared/src/library/operations.hpp"
#include "shared/src/library/sync.hpp"

namespace client::library {

// Takes the worker's finished answers into the manifest and gathers in one report what the caller
// must hear, then saves. Errors and events queued since the last poll go in first, followed by the
// answers until try_take has none left. A failed answer adds its error and the loop goes on with
// the next. Saving comes last, so what this call took in is part of what is written; libraries of
// earlier users are tried before the current one.
PollReport LibraryManager::poll() {
  PollReport report;
  report.errors = std::move(pending_errors_);
  // A moved-from vector has no promised content; clearing it makes sure the same errors are not
  // reported again by the next poll.
  pending_errors_.clear();
  report.forscore = std::move(pending_forscore_);
  pending_forscore_.clear();
  report.tspak = std::move(pending_tspak_);
  pending_tspak_.clear();
  // There is no worker before the first job or just after a change of user; the loop is then
  // skipped, but the saving below still runs.
  while (sync_) {
    auto result = sync_->try_take();
    if (!result) break;
    if (auto* fa = std::get_if<FileAdded>(&*result)) {
      if (!fa->record) {
        report.errors.push_back(fa->record.error());
        continue;
      }
      lib::ScoreRecord r = std::move(*fa->record);
      r.file_path = fa->path;
      auto ins = lib::insert_prepared(manifest_, std::move(r), fa->virtual_folder);
      if (ins.duplicate)
        ++report.duplicates;
      else
        report.added.push_back(ins.score_id);
    } else if (auto* rs = std::get_if<Resynced>(&*result)) {
      if (!rs->result) {
        report.errors.push_back(rs->result.error());
        continue;
      }
      auto root = std::find_if(manifest_.watched_roots.begin(), manifest_.watched_roots.end(),
                               [&](const auto& w) { return w.id == rs->root_id; });
      if (root == manifest_.watched_roots.end()) continue;  // unlinked meanwhile
      auto& [changes, prepared] = *rs->result;
      lib::apply_prepared(manifest_, std::move(changes), std::move(prepared));
      // The root is searched for again because apply_prepared works on the manifest, and an
      // iterator from before the call may no longer be valid.
      root = std::find_if(manifest_.watched_roots.begin(), manifest_.watched_roots.end(),
                          [&](const auto& w) { return w.id == rs->root_id; });
      root->last_synced_at = lib::unix_now();
      report.resynced.push_back(rs->root_id);
    } else if (auto* zi = std::get_if<ZipImported>(&*result)) {
      if (!zi->records) {
        std::fprintf(stderr, "importing %s: %s\n", zi->zip_path.c_str(), zi->records.error().c_str());
        report.errors.push_back(zi->records.error());
        continue;
      }
      // Entries left out or renamed do not stop the import: they add messages, and the records
      // that did arrive are still inserted below.
      if (zi->left_out > 0)
        report.errors.push_back(
            fmt::format("{} entries were left out: their names lead outside the folder.", zi->left_out));
      for (const std::string& entry : zi->renamed)
        report.errors.push_back(
            fmt::format("{} was imported under a shorter name: its name is too long for a file.", entry));
      for (auto& [record, folder] : *zi->records) {
        // An empty folder is passed as no virtual folder rather than as one with an empty name.
        std::optional<std::string> vf;
        if (!folder.empty()) vf = folder;
        auto ins = lib::insert_prepared(manifest_, std::move(record), vf);
        if (ins.duplicate)
          ++report.duplicates;
        else
          report.added.push_back(ins.score_id);
      }
    } else {
      bool archive_changed = false;
      take_archive_result(*result, manifest_, report, archive_changed);
      if (archive_changed) dirty_ = true;
    }
  }
  if (!report.is_empty()) dirty_ = true;
  auto now = services_.now();
  // With an empty report, a save waits until a second after the last: a change 0.4 s after it is
  // written by the first poll at 1.0 s or later. A report with content is saved at once.
  bool due = !last_save_ || now - *last_save_ >= std::chrono::seconds(1) || !report.is_empty();
  // An earlier user's library whose save failed is tried again at most once a second.
  if (!unsaved_.empty() && (!last_unsaved_try_ || now - *last_unsaved_try_ >= std::chrono::seconds(1))) {
    last_unsaved_try_ = now;
    // The iterator moves on by hand only after a failure, as erase already returns the next one. A
    // library that fails again stays in the list for a later try.
    for (auto it = unsaved_.begin(); it != unsaved_.end();) {
      if (auto r = storage_.save(*it); !r) {
        report.errors.push_back("saving the library: " + r.error());
        ++it;
      } else {
        it = unsaved_.erase(it);
      }
    }
  }
  if (dirty_ && due) {
    if (auto r = save_now(); !r) report.errors.push_back("saving the library: " + r.error());
  }
  return report;
}

}  // namespace client::library
