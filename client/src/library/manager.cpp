#include "client/src/library/manager.hpp"

#include "base/src/atomic_file.hpp"

#include <algorithm>
#include <cstdio>

#include <fmt/format.h>

#include "base/src/text_space.hpp"
#include "base/src/utf8.hpp"
#include "client/src/library/manager_archives.hpp"
#include "client/src/library/worker.hpp"
#include "shared/src/library/archive_import.hpp"
#include "shared/src/library/identity.hpp"
#include "shared/src/library/operations.hpp"
#include "shared/src/library/records.hpp"
#include "shared/src/library/sync.hpp"
#include "shared/src/library/text_clean.hpp"

namespace client::library {

namespace fs = std::filesystem;

namespace {

bool ascii_iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto l = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
           return l(x) == l(y);
         });
}

// The same path once the extensions are set aside, and both extensions "pdf" in any case.
bool same_pdf(const fs::path& a, const fs::path& b) {
  return ascii_iequals(a.extension().string(), ".pdf") && ascii_iequals(b.extension().string(), ".pdf") &&
         lib::same_path(fs::path(a).replace_extension().string(), fs::path(b).replace_extension().string());
}

bool is_leading_part(const fs::path& root, const fs::path& path) {
  auto r = root.begin(), p = path.begin();
  for (; r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // a trailing slash
    if (p == path.end() || *r != *p) return false;
  }
  return true;
}

}  // namespace

std::function<void(lib::SetlistRecord&)> append_score_edit(std::string score_id) {
  return [id = std::move(score_id)](lib::SetlistRecord& s) {
    s.items.push_back(lib::SetlistItem{id, std::nullopt, std::nullopt, std::nullopt, s.items.size()});
  };
}

std::function<void(lib::SetlistRecord&)> remove_score_edit(std::string score_id) {
  return [id = std::move(score_id)](lib::SetlistRecord& s) {
    auto it = std::find_if(s.items.begin(), s.items.end(), [&](const lib::SetlistItem& i) { return i.score_id == id; });
    if (it != s.items.end()) s.remove_item(size_t(it - s.items.begin()));
  };
}

std::string import_folder_name(const std::string& zip_path) {
  std::string stem = base::utf8_lossy(fs::path(zip_path).stem().string());
  for (char& c : stem)
    if (c == '/' || c == '\\' || c == '\0') c = '_';
  std::string_view t = base::trim_unicode_space(stem);
  while (!t.empty() && t.front() == '.') t.remove_prefix(1);
  return t.empty() ? "Import" : std::string(t);
}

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

LibraryManager LibraryManager::open(fs::path root, const std::optional<std::string>& account,
                                    std::optional<std::string> profile, ManagerServices services) {
  LibraryStorage storage{std::move(root)};
  auto loaded = storage.load(lib::user_key(account, profile));
  LibraryManager m(std::move(storage), std::move(loaded.manifest), std::move(profile), std::move(services));
  if (loaded.problem) m.pending_errors_.push_back(*loaded.problem);
  m.keep_file_ = loaded.keep_file;
  return m;
}

base::Result<void> LibraryManager::save_if_dirty() {
  if (!dirty_ || keep_file_) return base::ok();
  return save_now();
}

base::Result<void> LibraryManager::save_now() {
  if (keep_file_) return base::ok();  // the user was told; their file is never written over
  auto r = storage_.save(manifest_);
  if (r) {
    dirty_ = false;
    last_save_ = services_.now();
  }
  return r;
}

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


PollReport LibraryManager::poll() {
  PollReport report;
  report.errors = std::move(pending_errors_);
  pending_errors_.clear();
  report.forscore = std::move(pending_forscore_);
  pending_forscore_.clear();
  report.tspak = std::move(pending_tspak_);
  pending_tspak_.clear();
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
      for (auto& [record, folder] : *zi->records) {
        std::optional<std::string> vf;
        if (!folder.empty()) vf = folder;
        auto ins = lib::insert_prepared(manifest_, std::move(record), vf);
        if (ins.duplicate)
          ++report.duplicates;
        else
          report.added.push_back(ins.score_id);
      }
    } else {
      take_archive_result(*result, manifest_, report, dirty_);
    }
  }
  if (!report.is_empty()) dirty_ = true;
  auto now = services_.now();
  bool due = !last_save_ || now - *last_save_ >= std::chrono::seconds(1) || !report.is_empty();
  // An earlier user's library whose save failed is tried again at most once a second.
  if (!unsaved_.empty() && (!last_unsaved_try_ || now - *last_unsaved_try_ >= std::chrono::seconds(1))) {
    last_unsaved_try_ = now;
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

void LibraryManager::note_opened(const std::string& path) {
  for (auto& s : manifest_.scores) {
    if (!lib::same_path(s.file_path, path)) continue;
    s.last_opened = lib::unix_now();
    if (lib::is_score_file(path)) {
      fs::path sidecar = fs::path(path).replace_extension("zorv");
      std::error_code ec;
      s.annotated = fs::exists(sidecar, ec);
    }
    dirty_ = true;
    return;
  }
}

void LibraryManager::note_annotations_saved(const std::string& sidecar_path) {
  fs::path pdf = fs::path(sidecar_path).replace_extension("pdf");
  for (auto& s : manifest_.scores) {
    if (!same_pdf(s.file_path, pdf)) continue;
    if (!s.annotated) {
      s.annotated = true;
      dirty_ = true;
    }
    break;
  }
  std::vector<std::string> roots;
  for (const auto& r : manifest_.watched_roots)
    if (is_leading_part(r.root_path, sidecar_path)) roots.push_back(r.id);
  for (const auto& id : roots) resync(id);
}

bool LibraryManager::replace_score(const lib::ScoreRecord& edited, const lib::ScoreRecord* base) {
  lib::ScoreRecord* stored = manifest_.score_mut(edited.id);
  if (!stored) return false;
  if (!base) {
    *stored = edited;
  } else {
    // The details the inspector edits, merged one by one where the user changed them.
    auto merge = [](auto& into, const auto& from, const auto& was) {
      if (!(from == was)) into = from;
    };
    merge(stored->title, edited.title, base->title);
    merge(stored->composers, edited.composers, base->composers);
    merge(stored->arrangers, edited.arrangers, base->arrangers);
    merge(stored->genres, edited.genres, base->genres);
    merge(stored->tags, edited.tags, base->tags);
    merge(stored->rating, edited.rating, base->rating);
    merge(stored->difficulty, edited.difficulty, base->difficulty);
    merge(stored->key_signature, edited.key_signature, base->key_signature);
    merge(stored->duration_seconds, edited.duration_seconds, base->duration_seconds);
    merge(stored->virtual_folder_path, edited.virtual_folder_path, base->virtual_folder_path);
    merge(stored->notes, edited.notes, base->notes);
    merge(stored->bookmarks, edited.bookmarks, base->bookmarks);
    merge(stored->library_ids, edited.library_ids, base->library_ids);
    merge(stored->confidence, edited.confidence, base->confidence);
  }
  stored->rating = std::min<uint8_t>(stored->rating, 5);
  stored->difficulty = std::min<uint8_t>(stored->difficulty, 5);
  dirty_ = true;
  return true;
}

std::optional<std::string> LibraryManager::create_library(std::string_view name) {
  std::string_view trimmed = base::trim_unicode_space(name);
  if (trimmed.empty()) return std::nullopt;
  std::string base_id = "lib_" + lib::slug(trimmed);
  auto taken = [&](const std::string& id) {
    return std::any_of(manifest_.libraries.begin(), manifest_.libraries.end(),
                       [&](const auto& l) { return l.id == id; });
  };
  std::string id = base_id;
  for (uint64_t k = 2; taken(id); ++k) id = fmt::format("{}_{}", base_id, k);
  manifest_.libraries.push_back(lib::LibraryDefinition{id, std::string(trimmed), false, lib::unix_now()});
  dirty_ = true;
  return id;
}

std::string LibraryManager::create_setlist(std::string_view name) {
  uint64_t now = lib::unix_now();
  size_t n = manifest_.setlists.size();
  auto taken = [&](const std::string& id) {
    return std::any_of(manifest_.setlists.begin(), manifest_.setlists.end(), [&](const auto& s) { return s.id == id; });
  };
  std::string id = fmt::format("set_{}_{}", now, n);
  while (taken(id)) id = fmt::format("set_{}_{}", now, ++n);
  std::string_view trimmed = base::trim_unicode_space(name);
  manifest_.setlists.push_back(
      lib::SetlistRecord{id, trimmed.empty() ? "New Setlist" : std::string(trimmed), std::nullopt, {}, now, now});
  dirty_ = true;
  return id;
}

bool LibraryManager::edit_setlist(std::string_view id, const std::function<void(lib::SetlistRecord&)>& edit) {
  for (auto& s : manifest_.setlists)
    if (s.id == id) {
      edit(s);
      s.updated_at = lib::unix_now();
      dirty_ = true;
      return true;
    }
  return false;
}

void LibraryManager::delete_setlist(std::string_view id) {
  size_t before = manifest_.setlists.size();
  std::erase_if(manifest_.setlists, [&](const lib::SetlistRecord& s) { return s.id == id; });
  if (manifest_.setlists.size() != before) dirty_ = true;
}

std::string LibraryManager::link_folder(const std::string& path) {
  std::string id = lib::link_root(manifest_, path);
  dirty_ = true;
  resync(id);
  return id;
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

void LibraryManager::resync_all() {
  std::vector<std::string> ids;
  for (const auto& r : manifest_.watched_roots) ids.push_back(r.id);
  for (const auto& id : ids) resync(id);
}

std::optional<lib::FolderTreeNode> LibraryManager::folder(std::string_view path) const {
  auto tree = lib::FolderTreeEngine::build_tree_with_virtual(manifest_);
  const auto* node = lib::FolderTreeEngine::find_node(tree, path);
  if (!node) return std::nullopt;
  return *node;
}

void LibraryManager::add_file_async(const std::string& path, std::optional<std::string> virtual_folder) {
  submit(AddFileJob{path, std::move(virtual_folder)});
}

void LibraryManager::import_zip_async(const std::string& zip_path) {
  fs::path target = storage_.imports_dir(manifest_.user_key) / import_folder_name(zip_path);
  submit(ImportZipJob{zip_path, target.string()});
}

base::Result<std::vector<PlacedSample>> LibraryManager::write_samples() {
  if (!services_.samples) services_.samples = builtin_samples();
  fs::path dir = storage_.samples_dir(manifest_.user_key);
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return base::err(fmt::format("{}: {}", dir.string(), ec.message()));
  std::vector<PlacedSample> out;
  for (const auto& s : *services_.samples) {
    fs::path pdf = dir / s.file_name;
    if (auto r = base::write_file_atomic(pdf, std::span<const uint8_t>(s.pdf)); !r) return base::err(r.error());
    fs::path sidecar = fs::path(pdf).replace_extension("zorv");
    if (auto r = base::write_file_atomic(sidecar, std::span<const uint8_t>(s.sidecar)); !r) return base::err(r.error());
    out.push_back(PlacedSample{pdf, lib::sha256_hex(std::span<const uint8_t>(s.pdf)), &s});
  }
  return out;
}

base::Result<void> LibraryManager::seed_samples_if_new() {
  if (manifest_.samples_seeded || !manifest_.scores.empty() || !manifest_.watched_roots.empty()) return base::ok();
  auto placed = write_samples();
  if (!placed) return base::err(placed.error());
  seed_sample_scores(manifest_, *placed);
  dirty_ = true;
  return save_now();
}

base::Result<std::vector<fs::path>> LibraryManager::reset_sample_scores() {
  auto placed = write_samples();
  if (!placed) return base::err(placed.error());
  seed_sample_scores(manifest_, *placed);
  std::vector<fs::path> paths;
  for (const auto& p : *placed) {
    for (auto& s : manifest_.scores)
      if (s.sha256_hash == p.sha256) {
        s.file_path = p.path.string();
        s.missing = false;
        s.annotated = true;
        s.is_sample = true;
        break;
      }
    paths.push_back(p.path);
  }
  dirty_ = true;
  if (auto r = save_now(); !r) return base::err(r.error());
  return paths;
}

}  // namespace client::library
