#pragma once
// One PDF score of the user's library (`ScoreRecord`), a named place inside it (`ScoreBookmark`)
// and where its descriptive details came from (`MetadataConfidence`). Plain values that own all
// their texts; nothing here touches the disk.
//
// JSON form: an object with every field, in declaration order, null for an absent optional
// value. Reading skips unknown keys, takes an absent optional key as none, gives file_size and
// file_mtime 0 and the three flags false when their keys are absent, and fails on any other
// missing key or a value of the wrong form. A record may also be an array of its values in
// order; the last five may then be left off.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/src/fields.hpp"

namespace shared::library {

enum class MetadataConfidence { High, Inferred, Uncertain, UserVerified };
TESSALINE_ENUM(MetadataConfidence, High, Inferred, Uncertain, UserVerified)

struct ScoreBookmark {
  std::string id;
  std::string title;
  uint64_t start_page = 0;  // counted from 0
  std::optional<uint64_t> page_count;
  uint64_t created_at = 0;
  TESSALINE_RECORD(ScoreBookmark, id, title, start_page, page_count, created_at)
  bool operator==(const ScoreBookmark&) const = default;
};

struct MetadataCandidate;

struct ScoreRecord {
  std::string id;
  std::string file_path;
  std::optional<std::string> root_id;
  std::optional<std::string> relative_path;
  std::optional<std::string> virtual_folder_path;
  std::string sha256_hash;
  std::string title;
  std::vector<std::string> composers;
  std::vector<std::string> arrangers;
  std::vector<std::string> genres;
  std::vector<std::string> tags;
  uint8_t rating = 0;
  uint8_t difficulty = 0;
  std::optional<std::string> key_signature;
  std::optional<uint32_t> duration_seconds;
  uint64_t page_count = 0;
  std::vector<std::string> library_ids;
  std::vector<ScoreBookmark> bookmarks;
  std::string notes;
  MetadataConfidence confidence = MetadataConfidence::Uncertain;
  uint64_t date_added = 0;
  uint64_t last_opened = 0;
  std::optional<std::array<uint8_t, 3>> blank_color;
  uint64_t file_size = 0;
  uint64_t file_mtime = 0;
  bool missing = false;
  bool annotated = false;
  bool is_sample = false;
  TESSALINE_RECORD(ScoreRecord, id, file_path, root_id, relative_path, virtual_folder_path, sha256_hash, title,
                   composers, arrangers, genres, tags, rating, difficulty, key_signature, duration_seconds, page_count,
                   library_ids, bookmarks, notes, confidence, date_added, last_opened, blank_color, file_size,
                   file_mtime, missing, annotated, is_sample)
  TESSALINE_FIELD_OPTIONS(base::defaulted("file_size"), base::defaulted("file_mtime"), base::defaulted("missing"),
                          base::defaulted("annotated"), base::defaulted("is_sample"))

  // A record for a file: its title from the file name, in the "default" library, Uncertain,
  // every time 0 (the caller sets what it knows).
  static ScoreRecord new_(std::string id, std::string file_path, std::string sha256_hash);

  // Copies what metadata inference found: a non-empty title, the composers and genres, tags not
  // yet held (exact comparison), the key and the confidence.
  void apply_candidate(const MetadataCandidate& candidate);

  // The last component of file_path (invalid UTF-8 as U+FFFD); empty when there is none.
  std::string file_name() const;

  // Every field equal; paths compare component by component ("a//b" equals "a/b").
  bool operator==(const ScoreRecord& other) const;
};

// Keeps, in order, exactly the records whose id differs from `id`.
void remove_by_id(std::vector<ScoreRecord>& records, std::string_view id);

// Paths equal component by component.
bool same_path(std::string_view a, std::string_view b);

}  // namespace shared::library
