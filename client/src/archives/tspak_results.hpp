#pragma once
// What the library archive's export, preview and import answer, and how an import settles a
// score both libraries have: for the files that hold or show them without the archive's reader
// and writer (tspak.hpp).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace client::archives {

struct TspakSkipped {
  std::string title;
  std::string reason;  // "missing", "unreadable" or "too large"
  bool operator==(const TspakSkipped&) const = default;
};

struct TspakExportResult {
  std::vector<TspakSkipped> skipped;
  uint64_t score_count = 0;
  uint64_t setlist_count = 0;
  uint64_t annotation_count = 0;
  uint64_t bytes_written = 0;
  bool operator==(const TspakExportResult&) const = default;
};

struct TspakImportResult {
  std::vector<std::string> added_ids;
  uint64_t matched = 0;
  uint64_t updated = 0;
  uint64_t relinked = 0;
  uint64_t setlists_added = 0;
  uint64_t setlists_updated = 0;
  uint64_t annotations_written = 0;
  uint64_t annotations_kept = 0;
  uint64_t annotations_failed = 0;
  uint64_t pdfs_skipped = 0;
  bool operator==(const TspakImportResult&) const = default;
};

struct TspakPreview {
  uint64_t created_at = 0;
  bool has_annotations = false;
  uint64_t total_pdf_bytes = 0;
  std::string client;
  std::string app_version;
  uint64_t score_count = 0;
  uint64_t setlist_count = 0;
  uint64_t annotation_count = 0;
  uint64_t library_count = 0;
  uint64_t virtual_folder_count = 0;
  uint64_t already_in_library = 0;
  uint64_t new_scores = 0;
  uint64_t existing_setlists = 0;
  std::vector<std::string> sample_titles;
  std::vector<std::string> warnings;
  bool operator==(const TspakPreview&) const = default;
};

enum class ConflictPolicy : uint8_t { KeepMine, TakeArchive };
std::string_view policy_label(ConflictPolicy policy);  // "Keep mine", "Take the archive's"

}  // namespace client::archives
