#pragma once
// Keeping the library in step with a tracked folder. On the library worker: walk the folder,
// identify files by content digest, compare with the folder's records and prepare records for
// new files. On the thread that owns the manifest: apply the changes in one step. Sidecars
// (".zorv") pair with the PDF of the same folder and stem, so a score shows it has annotations.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/src/result.hpp"
#include "shared/src/library/manifest.hpp"
#include "shared/src/library/metadata.hpp"

namespace shared::library {

struct ScannedFile {
  std::string relative_path;
  std::string sha256_hash;  // empty for an annotation file that pairs with a PDF
  uint64_t file_size = 0;
  uint64_t file_mtime = 0;
  bool annotated = false;
  bool operator==(const ScannedFile&) const = default;
};

struct SyncNew {
  std::string root_id, absolute_path, relative_path, sha256_hash;
  uint64_t file_size = 0, file_mtime = 0;
  bool operator==(const SyncNew&) const = default;
};
struct SyncMoved {
  std::string score_id, previous_path, absolute_path, relative_path;
  uint64_t file_size = 0, file_mtime = 0;
  bool operator==(const SyncMoved&) const = default;
};
struct SyncUpdated {
  std::string score_id, absolute_path, sha256_hash;
  uint64_t file_size = 0, file_mtime = 0;
  bool operator==(const SyncUpdated&) const = default;
};
struct SyncMissing {
  std::string score_id, previous_path;
  bool operator==(const SyncMissing&) const = default;
};
struct SyncAnnotated {
  std::string root_id, relative_path;
  bool annotated = false;
  bool operator==(const SyncAnnotated&) const = default;
};
using SyncChange = std::variant<SyncNew, SyncMoved, SyncUpdated, SyncMissing, SyncAnnotated>;

class DirectorySyncEngine {
 public:
  explicit DirectorySyncEngine(WatchedDirectoryRoot root) : root_(std::move(root)) {}
  const WatchedDirectoryRoot& root() const { return root_; }

  // list_files then diff. Fails when the root cannot be read, is not a folder, or exists but
  // cannot be listed (so a scan never marks every score missing because of a permission).
  base::Result<std::vector<SyncChange>> scan_root(const std::vector<ScoreRecord>& records) const;
  base::Result<std::vector<ScannedFile>> list_files(const std::vector<ScoreRecord>& records) const;
  std::vector<SyncChange> diff(const std::vector<ScannedFile>& scanned, const std::vector<ScoreRecord>& records) const;

 private:
  WatchedDirectoryRoot root_;
};

// One record per New change, in order, with metadata inferred from the file (or its path alone
// when it cannot be read).
std::vector<ScoreRecord> prepare_new_scores(const std::vector<WatchedDirectoryRoot>& roots,
                                            const std::vector<SyncChange>& changes,
                                            const FirstPageText& first_page = {});
void apply_prepared(UserLibraryManifest& m, std::vector<SyncChange> changes, std::vector<ScoreRecord> prepared);
std::vector<ScannedFile> fold_annotations(std::vector<ScannedFile> files);
// (parent folder, lower-cased stem).
std::pair<std::string, std::string> sibling_key(std::string_view path);

// A folder and a path inside it, joined with one '/' (either may be empty).
std::string join_path(const std::string& a, const std::string& b);

}  // namespace shared::library
