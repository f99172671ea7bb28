#pragma once
// The whole score library of one user as one value, stored as library.json: named libraries,
// tracked folders, score records, setlists, virtual folders and whether the sample scores were
// offered. The same document, written compactly, travels inside a library archive.
//
// Reading takes an object (keys in any order, unknown keys skipped; in library.json text a key
// given twice fails, while a document parsed beforehand keeps the last occurrence) or the
// positional form, an array of the values in order. Writing puts every key, always, in order.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/src/fields.hpp"
#include "base/src/result.hpp"
#include "shared/src/library/records.hpp"

namespace shared::library {

struct LibraryDefinition {
  std::string id;
  std::string name;
  bool is_default = false;
  uint64_t created_at = 0;
  TESSALINE_RECORD(LibraryDefinition, id, name, is_default, created_at)
  bool operator==(const LibraryDefinition&) const = default;
};

struct WatchedDirectoryRoot {
  std::string id;
  std::string root_path;
  std::string display_name;
  bool is_recursive = false;
  bool auto_tag_from_subfolders = false;
  std::optional<uint64_t> last_synced_at;
  uint64_t score_count = 0;
  TESSALINE_RECORD(WatchedDirectoryRoot, id, root_path, display_name, is_recursive, auto_tag_from_subfolders,
                   last_synced_at, score_count)
  bool operator==(const WatchedDirectoryRoot&) const = default;
};

struct SetlistItem {
  std::string score_id;
  std::optional<std::string> bookmark_id;
  std::optional<std::string> custom_title;
  std::optional<std::string> notes;
  uint64_t sequence = 0;
  TESSALINE_RECORD(SetlistItem, score_id, bookmark_id, custom_title, notes, sequence)
  bool operator==(const SetlistItem&) const = default;
};

struct SetlistRecord {
  std::string id;
  std::string name;
  std::optional<std::string> library_id;
  std::vector<SetlistItem> items;
  uint64_t created_at = 0;
  uint64_t updated_at = 0;
  TESSALINE_RECORD(SetlistRecord, id, name, library_id, items, created_at, updated_at)
  bool operator==(const SetlistRecord&) const = default;

  // Out-of-range indexes change nothing at all; otherwise every sequence becomes its position.
  void remove_item(size_t index);
  void move_item(size_t from, size_t to);
  // The indexes of the items in the order they are shown and played: by sequence, items of equal
  // sequence in list order.
  std::vector<size_t> display_order() const;
  // Moves the item shown at position `from` to position `to`: the list is first put in the shown
  // order, so the entry the user sees moves even when the sequences do not follow the list.
  void move_shown(size_t from, size_t to);
  // Total known playing time (saturating at 2^32 - 1) and the number of entries without one.
  std::pair<uint32_t, size_t> cumulative_duration(const std::vector<ScoreRecord>& scores) const;
  void renumber();
};

struct UserLibraryManifest {
  uint32_t version = 1;
  std::string user_key;
  std::vector<LibraryDefinition> libraries;
  std::vector<WatchedDirectoryRoot> watched_roots;
  std::vector<ScoreRecord> scores;
  std::vector<SetlistRecord> setlists;
  std::vector<std::string> virtual_folders;
  bool samples_seeded = false;
  TESSALINE_RECORD(UserLibraryManifest, version, user_key, libraries, watched_roots, scores, setlists, virtual_folders,
                   samples_seeded)
  TESSALINE_FIELD_OPTIONS(base::defaulted("virtual_folders"), base::defaulted("samples_seeded"))
  bool operator==(const UserLibraryManifest&) const = default;

  // Version 1 with the one starting library "default" ("All Scores").
  static UserLibraryManifest new_(std::string user_key);
  UserLibraryManifest clone() const { return *this; }

  ScoreRecord* score_mut(std::string_view id);
  const ScoreRecord* score(std::string_view id) const;
  // Drops every record with the id and every setlist item naming it; renumbers every setlist.
  bool remove_score(std::string_view id);
  // Adds the path and its missing parents, segments trimmed, empty segments dropped.
  bool add_virtual_folder(std::string_view path);
};

// library.json text: strict, a key given twice fails.
base::Result<UserLibraryManifest> read_manifest_text(std::string_view text);
// A document parsed into a JSON value first (the archive's manifest): a key given twice keeps its
// last occurrence; otherwise the same rules.
base::Result<UserLibraryManifest> read_manifest_parsed(std::string_view text);
// Pretty (two-space indentation) for the file, compact for archives. Fails on a path that is not
// valid UTF-8: "path contains invalid UTF-8 characters".
base::Result<std::string> write_manifest(const UserLibraryManifest& manifest, bool pretty);

}  // namespace shared::library
