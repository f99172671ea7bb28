// A directory sync's comparison of a folder's scanned files with the library's records: new,
// moved, updated, missing and annotated scores.
#include "shared/src/library/sync.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace shared::library {

// Matches each file by path, then by digest against vanished scores, and calls it new only when
// both fail and no record holds its content. Annotation changes come last, so that apply_prepared
// already has new and moved scores at their paths when it sets the flags.
std::vector<SyncChange> DirectorySyncEngine::diff(const std::vector<ScannedFile>& scanned_in,
                                                  const std::vector<ScoreRecord>& records) const {
  std::vector<ScannedFile> scanned = fold_annotations(scanned_in);
  std::vector<const ScoreRecord*> folder;
  std::unordered_map<std::string, const ScoreRecord*> by_path;
  for (const auto& r : records)
    if (r.root_id == root_.id) {
      folder.push_back(&r);
      if (r.relative_path) by_path.emplace(*r.relative_path, &r);
    }
  std::unordered_set<std::string> scanned_paths;
  for (const auto& f : scanned) scanned_paths.insert(f.relative_path);
  std::vector<const ScoreRecord*> vanished;
  // A record of this root without a relative path counts as vanished too, and so can be matched by
  // digest.
  for (const auto* r : folder)
    if (!r->relative_path || !scanned_paths.count(*r->relative_path)) vanished.push_back(r);
  std::unordered_set<std::string> known;
  // Digests of the whole library, not just this root.
  for (const auto& r : records) known.insert(r.sha256_hash);

  std::vector<SyncChange> out;
  for (const auto& f : scanned) {
    std::string abs = join_path(root_.root_path, f.relative_path);
    if (auto it = by_path.find(f.relative_path); it != by_path.end()) {
      const ScoreRecord* r = it->second;
      // A missing score whose file is back is reported even with an unchanged digest, because
      // applying the update clears the flag.
      if (r->sha256_hash != f.sha256_hash || r->missing)
        out.push_back(SyncUpdated{r->id, abs, f.sha256_hash, f.file_size, f.file_mtime});
      continue;
    }
    auto moved = std::find_if(vanished.begin(), vanished.end(),
                              [&](const ScoreRecord* r) { return r->sha256_hash == f.sha256_hash; });
    if (moved != vanished.end()) {
      out.push_back(SyncMoved{(*moved)->id, (*moved)->file_path, abs, f.relative_path, f.file_size, f.file_mtime});
      // One record can move only once. If two new paths hold its content, the first becomes the
      // move and the second is skipped below as already known.
      vanished.erase(moved);
      continue;
    }
    if (known.count(f.sha256_hash)) continue;
    out.push_back(SyncNew{root_.id, abs, f.relative_path, f.sha256_hash, f.file_size, f.file_mtime});
  }
  // What is left matched no file; scores already marked missing are not reported again.
  for (const auto* r : vanished)
    if (!r->missing) out.push_back(SyncMissing{r->id, r->file_path});
  for (const auto& f : scanned) {
    auto it = by_path.find(f.relative_path);
    if (it != by_path.end()) {
      if (it->second->annotated != f.annotated) out.push_back(SyncAnnotated{root_.id, f.relative_path, f.annotated});
    } else if (f.annotated) {
      out.push_back(SyncAnnotated{root_.id, f.relative_path, true});
    }
  }
  return out;
}

base::Result<std::vector<SyncChange>> DirectorySyncEngine::scan_root(const std::vector<ScoreRecord>& records) const {
  auto files = list_files(records);
  // A failed listing ends here and is never compared, as an empty list would report the root's
  // scores as missing.
  if (!files) return base::err(files.error());
  return diff(*files, records);
}

}  // namespace shared::library
