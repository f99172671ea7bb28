// The library's manifest: its records' edits, and library.json written and read.
#include "shared/src/library/manifest.hpp"
#include "base/src/json_codec.hpp"

#include <algorithm>

#include "base/src/json.hpp"
#include "base/src/json_stream.hpp"
#include "base/src/json_value_text.hpp"
#include "base/src/text_space.hpp"
#include "base/src/utf8.hpp"
#include "shared/src/library/manifest_stream.hpp"

namespace shared::library {

// Restores the rule that an item's sequence equals its index, after which `display_order` is
// simply the list order.
void SetlistRecord::renumber() {
  for (size_t i = 0; i < items.size(); ++i) items[i].sequence = i;
}

void SetlistRecord::remove_item(size_t index) {
  if (index >= items.size()) return;
  items.erase(items.begin() + std::ptrdiff_t(index));
  renumber();
}

void SetlistRecord::move_item(size_t from, size_t to) {
  if (from >= items.size() || to >= items.size()) return;
  SetlistItem moved = std::move(items[from]);
  // `to` is the final index, counted after the removal: moving 0 to 2 in a, b, c, d leaves b, c, d
  // and then gives b, c, a, d. The shortened list still has room for the largest allowed `to`,
  // which is then its end.
  items.erase(items.begin() + std::ptrdiff_t(from));
  items.insert(items.begin() + std::ptrdiff_t(to), std::move(moved));
  renumber();
}

// Sorts indexes, not items, so the list itself stays as it is: sequences 2, 0, 0 give the order 1,
// 2, 0.
std::vector<size_t> SetlistRecord::display_order() const {
  std::vector<size_t> order(items.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return items[a].sequence < items[b].sequence; });
  return order;
}

void SetlistRecord::move_shown(size_t from, size_t to) {
  if (from >= items.size() || to >= items.size()) return;
  std::vector<SetlistItem> shown;
  shown.reserve(items.size());
  // The order is computed once before the first move, so emptying the items cannot disturb it.
  // Their old sequences travel along and are out of step with the positions until `move_item`
  // renumbers.
  for (size_t i : display_order()) shown.push_back(std::move(items[i]));
  items = std::move(shown);
  move_item(from, to);
}

std::pair<uint32_t, size_t> SetlistRecord::cumulative_duration(const std::vector<ScoreRecord>& scores) const {
  uint64_t total = 0;
  size_t unknown = 0;
  for (const auto& item : items) {
    auto it = std::find_if(scores.begin(), scores.end(), [&](const ScoreRecord& s) { return s.id == item.score_id; });
    if (it != scores.end() && it->duration_seconds) {
      // The sum is taken in 64 bits and capped at each step, so the narrowing at the end loses
      // nothing: 4294967290 plus 10 stays at 4294967295. An item whose score is no longer listed
      // counts as unknown, like one without a duration.
      total = std::min<uint64_t>(total + *it->duration_seconds, UINT32_MAX);
    } else {
      ++unknown;
    }
  }
  return {uint32_t(total), unknown};
}

UserLibraryManifest UserLibraryManifest::new_(std::string user_key) {
  UserLibraryManifest m;
  m.user_key = std::move(user_key);
  // The creation time is a fixed 0, not the clock's, so two new manifests for one user key compare
  // equal.
  m.libraries.push_back(LibraryDefinition{"default", "All Scores", true, 0});
  return m;
}

// The pointer leads into `scores` and lasts only until that vector grows or loses a record; null
// means no record has the id.
ScoreRecord* UserLibraryManifest::score_mut(std::string_view id) {
  for (auto& s : scores)
    if (s.id == id) return &s;
  return nullptr;
}

const ScoreRecord* UserLibraryManifest::score(std::string_view id) const {
  for (const auto& s : scores)
    if (s.id == id) return &s;
  return nullptr;
}

bool UserLibraryManifest::remove_score(std::string_view id) {
  size_t before = scores.size();
  remove_by_id(scores, id);
  // Setlists are cleaned even when no record had the id, so stale references go too; the return
  // value speaks of the records alone.
  for (auto& sl : setlists) {
    std::erase_if(sl.items, [&](const SetlistItem& it) { return it.score_id == id; });
    sl.renumber();
  }
  return scores.size() < before;
}

bool UserLibraryManifest::add_virtual_folder(std::string_view path) {
  std::vector<std::string> segments;
  size_t start = 0;
  // The loop runs one step past the last character so that the final segment is closed like the
  // others. " Jazz // Duets/" yields "Jazz" and "Duets", stored as "Jazz" and "Jazz/Duets".
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      std::string_view seg = base::trim_unicode_space(path.substr(start, i - start));
      if (!seg.empty()) segments.emplace_back(seg);
      start = i + 1;
    }
  }
  bool added = false;
  std::string prefix;
  for (const auto& seg : segments) {
    prefix = prefix.empty() ? seg : prefix + "/" + seg;
    if (std::find(virtual_folders.begin(), virtual_folders.end(), prefix) == virtual_folders.end()) {
      virtual_folders.push_back(prefix);
      added = true;
    }
  }
  return added;
}

base::Result<std::string> write_manifest(const UserLibraryManifest& m, bool pretty) {
  // File system paths may hold arbitrary bytes, which JSON text cannot carry, so they are checked
  // before any output is made.
  auto bad = [](std::string_view p) { return !base::utf8_valid(p); };
  bool invalid = std::any_of(m.watched_roots.begin(), m.watched_roots.end(),
                             [&](const WatchedDirectoryRoot& r) { return bad(r.root_path); }) ||
                 std::any_of(m.scores.begin(), m.scores.end(), [&](const ScoreRecord& s) {
                   return bad(s.file_path) || (s.relative_path && bad(*s.relative_path));
                 });
  if (invalid) return base::err("path contains invalid UTF-8 characters");
  return pretty ? base::json::write_pretty(m) : base::json::write(m);
}

base::Result<UserLibraryManifest> read_manifest_text(std::string_view text) {
  return base::json::read<UserLibraryManifest>(text);
}

base::Result<UserLibraryManifest> read_manifest_parsed(std::string_view text) {
  // nlohmann's parser keeps the last of a repeated key; writing the value back gives a text
  // without repeats, which the strict reader then reads by the same rules as library.json.
  auto rewritten = base::json::rewrite_last_key_wins(text);
  if (!rewritten) return read_manifest_text(text);  // the strict reader words the syntax error
  return read_manifest_text(*rewritten);
}

base::Result<UserLibraryManifest> read_manifest_stream(std::istream& in) {
  std::vector<ScoreRecord> scores;
  auto manifest = base::json::read_stream_split<UserLibraryManifest>(in, "scores", scores);
  // A refused text is returned as it is; the test after it catches a stream that broke while being
  // read even though the parser was satisfied. Only then are the separately collected records
  // moved in.
  if (!manifest) return manifest;
  if (in.bad()) return base::err("the file could not be read");
  manifest->scores = std::move(scores);
  return manifest;
}

}  // namespace shared::library
