/*
 * Builds, names, compares and removes score records in memory, without reading any file. Equality
 * goes through same_path, which splits both paths into components first, so a doubled slash does
 * not make two records differ. The same comparison serves the folder sync when it looks up the
 * record of an annotated file.
 */
#include "shared/src/library/records.hpp"

#include <algorithm>
#include <filesystem>

#include "base/src/utf8.hpp"
#include "shared/src/library/text_clean.hpp"

namespace shared::library {

ScoreRecord ScoreRecord::new_(std::string id, std::string file_path, std::string sha256_hash) {
  ScoreRecord r;
  r.id = std::move(id);
  // Must come before the move below, which leaves file_path without a usable value.
  r.title = sanitized_stem(file_path);
  r.file_path = std::move(file_path);
  r.sha256_hash = std::move(sha256_hash);
  r.library_ids = {"default"};
  return r;
}

std::string ScoreRecord::file_name() const {
  std::filesystem::path p(file_path);
  std::string name = p.filename().string();
  // A trailing slash leaves the last component empty, so the one before it is taken: "a/b/" gives
  // "b". For "/" there is no relative part and the name stays empty.
  if (name.empty() && p.has_relative_path()) name = p.parent_path().filename().string();
  if (name == "." || name == "..") return {};
  return base::utf8_lossy(name);
}

namespace {

// The components of a path as a file system sees them: the root kept, empty components (from
// repeated or trailing slashes) and "." dropped.
std::vector<std::string> components(std::string_view path) {
  std::vector<std::string> out;
  if (path.starts_with('/')) out.emplace_back("/");
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    // The loop runs one past the end to close the last component: "/a//./b/" gives "/", "a", "b".
    // A ".." is kept as it stands, so "a/../b" and "b" differ.
    if (i == path.size() || path[i] == '/') {
      std::string_view part = path.substr(start, i - start);
      if (!part.empty() && part != ".") out.emplace_back(part);
      start = i + 1;
    }
  }
  return out;
}

}  // namespace

bool same_path(std::string_view a, std::string_view b) { return components(a) == components(b); }

bool ScoreRecord::operator==(const ScoreRecord& o) const {
  auto opt_path = [](const std::optional<std::string>& x, const std::optional<std::string>& y) {
    // Two absent paths are equal, one absent and one present are not; the values are read only
    // when both exist.
    return x.has_value() == y.has_value() && (!x || same_path(*x, *y));
  };
  return id == o.id && same_path(file_path, o.file_path) && root_id == o.root_id &&
         opt_path(relative_path, o.relative_path) && virtual_folder_path == o.virtual_folder_path &&
         sha256_hash == o.sha256_hash && title == o.title && composers == o.composers && arrangers == o.arrangers &&
         genres == o.genres && tags == o.tags && rating == o.rating && difficulty == o.difficulty &&
         key_signature == o.key_signature && duration_seconds == o.duration_seconds && page_count == o.page_count &&
         library_ids == o.library_ids && bookmarks == o.bookmarks && notes == o.notes && confidence == o.confidence &&
         date_added == o.date_added && last_opened == o.last_opened && blank_color == o.blank_color &&
         file_size == o.file_size && file_mtime == o.file_mtime && missing == o.missing && annotated == o.annotated &&
         is_sample == o.is_sample;
}

void remove_by_id(std::vector<ScoreRecord>& records, std::string_view id) {
  std::erase_if(records, [&](const ScoreRecord& r) { return r.id == id; });
}

}  // namespace shared::library
