/*
 * Changes the user's library manifest in memory and marks it dirty, leaving most writes to a later
 * save. Opening loads the manifest for one user and keeps any load problem for the next report;
 * from then on each edit finds its record, alters it and sets the mark, which also counts the
 * change. Folder edits and saved annotations ask for a rescan once the manifest holds what they
 * changed. The sample functions differ: they put files on disk first, then record them and save at
 * once. When the loaded file must be kept, saving does nothing, whichever path asks for it.
 */
#include "client/src/library/manager.hpp"

#include "base/src/atomic_file.hpp"

#include <algorithm>
#include <cstdio>

#include <fmt/format.h>

#include "base/src/text_space.hpp"
#include "base/src/utf8.hpp"
#include "shared/src/library/archive_import.hpp"
#include "shared/src/library/identity.hpp"
#include "shared/src/library/operations.hpp"
#include "shared/src/library/records.hpp"
#include "shared/src/library/sync.hpp"
#include "shared/src/library/text_clean.hpp"

namespace client::library {

namespace fs = std::filesystem;

namespace {

// Folds only A to Z, so the answer does not depend on the locale. The sizes are compared first
// because std::equal would otherwise read past a shorter second string.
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

// Compares whole path components, not characters: /music leads /music/bach/a.zorv but not
// /music2/a.zorv.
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
  // The id is held by value, so the edit may outlive the caller's string and be run more than
  // once.
  return [id = std::move(score_id)](lib::SetlistRecord& s) {
    s.items.push_back(lib::SetlistItem{id, std::nullopt, std::nullopt, std::nullopt, s.items.size()});
  };
}

std::function<void(lib::SetlistRecord&)> remove_score_edit(std::string score_id) {
  return [id = std::move(score_id)](lib::SetlistRecord& s) {
    auto it = std::find_if(s.items.begin(), s.items.end(), [&](const lib::SetlistItem& i) { return i.score_id == id; });
    // A setlist without the score is left as it is, though edit_setlist still renews its time of
    // change.
    if (it != s.items.end()) s.remove_item(size_t(it - s.items.begin()));
  };
}

std::string import_folder_name(const std::string& zip_path) {
  std::string stem = base::utf8_lossy(fs::path(zip_path).stem().string());
  // Separators and null characters become underscores so that the name stays one component.
  // Leading dots are dropped next, which rules out the parent folder: ..scores.zip gives scores,
  // and a stem with nothing left gives Import.
  for (char& c : stem)
    if (c == '/' || c == '\\' || c == '\0') c = '_';
  std::string_view t = base::trim_unicode_space(stem);
  while (!t.empty() && t.front() == '.') t.remove_prefix(1);
  return t.empty() ? "Import" : std::string(t);
}

LibraryManager LibraryManager::open(fs::path root, const std::optional<std::string>& account,
                                    std::optional<std::string> profile, ManagerServices services) {
  LibraryStorage storage{std::move(root)};
  // Loading comes before the storage is moved into the manager. A problem is queued rather than
  // returned, so opening still yields a usable manager.
  auto loaded = storage.load(lib::user_key(account, profile));
  LibraryManager m(std::move(storage), std::move(loaded.manifest), std::move(profile), std::move(services));
  if (loaded.problem) m.pending_errors_.push_back(*loaded.problem);
  m.keep_file_ = loaded.keep_file;
  return m;
}

base::Result<void> LibraryManager::save_if_dirty() {
  // Success here can also mean that the file is being kept; the mark then stays set and dirty()
  // goes on saying so.
  if (!dirty_ || keep_file_) return base::ok();
  return save_now();
}

base::Result<void> LibraryManager::save_now() {
  if (keep_file_) return base::ok();  // the user was told; their file is never written over
  auto r = storage_.save(manifest_);
  // A failed write leaves both the mark and the time of the last save alone, so the changes still
  // count as unsaved.
  if (r) {
    dirty_ = false;
    last_save_ = services_.now();
  }
  return r;
}

void LibraryManager::note_opened(const std::string& path) {
  for (auto& s : manifest_.scores) {
    if (!lib::same_path(s.file_path, path)) continue;
    s.last_opened = lib::unix_now();
    if (lib::is_score_file(path)) {
      fs::path sidecar = fs::path(path).replace_extension("zorv");
      // The error code form does not throw; a sidecar that cannot be checked counts as absent and
      // clears the flag.
      std::error_code ec;
      s.annotated = fs::exists(sidecar, ec);
    }
    dirty_ = true;
    return;
  }
}

void LibraryManager::note_annotations_saved(const std::string& sidecar_path) {
  // The rebuilt path ends in lower-case pdf while the stored one may not, hence same_pdf: A.zorv
  // still finds A.PDF.
  fs::path pdf = fs::path(sidecar_path).replace_extension("pdf");
  for (auto& s : manifest_.scores) {
    if (!same_pdf(s.file_path, pdf)) continue;
    if (!s.annotated) {
      s.annotated = true;
      dirty_ = true;
    }
    break;
  }
  // Tracked folders may be nested, so several can contain the sidecar. Their ids are copied first,
  // which keeps the loop independent of whatever resync does to the list.
  std::vector<std::string> roots;
  for (const auto& r : manifest_.watched_roots)
    if (is_leading_part(r.root_path, sidecar_path)) roots.push_back(r.id);
  for (const auto& id : roots) resync(id);
}

bool LibraryManager::replace_score(const lib::ScoreRecord& edited, const lib::ScoreRecord* base) {
  lib::ScoreRecord* stored = manifest_.score_mut(edited.id);
  if (!stored) return false;
  // Without a base the whole record is overwritten, background changes included.
  if (!base) {
    *stored = edited;
  } else {
    // The details the inspector edits, merged one by one where the user changed them.
    auto merge = [](auto& into, const auto& from, const auto& was) {
      // A field goes in only if the edit differs from the base. With a base rating of 3, a stored
      // 4 survives an edit that still says 3, while an edit to 5 replaces it. Fields not merged
      // below keep their stored values.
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
  // The limit is applied after either path, so a whole-record replacement cannot store more than 5
  // either.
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
  // Two libraries may share a name but not an id: when lib_x is taken, lib_x_2 is tried, then
  // lib_x_3.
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
  // The count alone does not make the id unique. If set_T_0 and set_T_1 are made in one second and
  // the first is deleted, the count is 1 again, so the loop below moves on to set_T_2.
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
      // The edit receives a reference into the setlists vector and must not add or remove
      // setlists, which could leave that reference dangling before updated_at is written.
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
  // An unknown id changes nothing, so it causes no write and no new revision.
  if (manifest_.setlists.size() != before) dirty_ = true;
}

std::string LibraryManager::link_folder(const std::string& path) {
  // The folder is linked before its scan is requested, because resync is given only the id.
  std::string id = lib::link_root(manifest_, path);
  dirty_ = true;
  resync(id);
  return id;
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
  // The node lies inside the local tree, so it is returned as a copy; later changes to the
  // manifest do not show in it.
  return *node;
}

base::Result<std::vector<PlacedSample>> LibraryManager::write_samples() {
  // The samples stay in services_ after the first use because each PlacedSample returned points
  // into that vector; replacing it would invalidate those pointers.
  if (!services_.samples) services_.samples = builtin_samples();
  fs::path dir = storage_.samples_dir(manifest_.user_key);
  std::error_code ec;
  fs::create_directories(dir, ec);
  // The error code is tested, not the return value, which is also false when the folder already
  // exists.
  if (ec) return base::err(fmt::format("{}: {}", dir.string(), ec.message()));
  std::vector<PlacedSample> out;
  // The samples are written whole through a temporary file and a rename, but not each flushed to
  // disk: they are copies of what the program carries, written at a first start before its
  // first screen, where a flush per file would keep the window waiting; one lost to a power cut
  // is shown missing, and resetting the samples writes it again from the program's own copy.
  base::AtomicWriteOptions unflushed;
  unflushed.sync_each = false;
  // An error stops the loop and leaves the files written so far. Both callers return before
  // touching the manifest, so no record is made for a partly written set.
  for (const auto& s : *services_.samples) {
    fs::path pdf = dir / s.file_name;
    if (auto r = base::write_file_atomic(pdf, std::span<const uint8_t>(s.pdf), unflushed); !r)
      return base::err(r.error());
    fs::path sidecar = fs::path(pdf).replace_extension("zorv");
    if (auto r = base::write_file_atomic(sidecar, std::span<const uint8_t>(s.sidecar), unflushed); !r)
      return base::err(r.error());
    out.push_back(PlacedSample{pdf, lib::sha256_hex(std::span<const uint8_t>(s.pdf)), &s});
  }
  return out;
}

base::Result<void> LibraryManager::seed_samples_if_new() {
  // Samples go only into an untouched library: the seeded mark, a score or a tracked folder is
  // each enough to stop.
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
    // Each sample's path is returned, even when no score matched it.
    paths.push_back(p.path);
  }
  dirty_ = true;
  // If this save fails the repaired records stay in memory, still marked as unsaved.
  if (auto r = save_now(); !r) return base::err(r.error());
  return paths;
}

}  // namespace client::library
