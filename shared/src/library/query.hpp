#pragma once
// The library's questions of the manifest: the filtered and sorted score list, the free-text
// search over scores, bookmarks and setlists, and the facet lists with counts; beside them the
// text functions the rest of the library uses (folding, natural order, search terms, keys).
// Stateless: every answer is recomputed from the manifest.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/src/fields.hpp"
#include "shared/src/library/manifest.hpp"

namespace shared::library {

struct LibraryFilter {
  std::string search_text;
  std::optional<std::string> library_id;
  std::optional<std::string> root_id;
  std::optional<std::string> folder_path;
  std::optional<std::string> composer;
  std::optional<std::string> genre;
  std::optional<std::string> tag;
  std::optional<std::string> key;
  std::optional<uint8_t> min_rating;
  std::optional<uint8_t> difficulty;
  bool include_subfolders = false;
  bool operator==(const LibraryFilter&) const = default;
};

enum class LibrarySortField : uint8_t { Title, Composer, DateAdded, LastOpened, Rating, Difficulty };
TESSALINE_ENUM(LibrarySortField, Title, Composer, DateAdded, LastOpened, Rating, Difficulty)
enum class SortDirection : uint8_t { Ascending, Descending };
TESSALINE_ENUM(SortDirection, Ascending, Descending)
enum class SearchScope : uint8_t { All, Scores, Bookmarks, Setlists };
TESSALINE_ENUM(SearchScope, All, Scores, Bookmarks, Setlists)

struct LibrarySort {
  LibrarySortField field = LibrarySortField::Title;
  SortDirection direction = SortDirection::Ascending;
  bool operator==(const LibrarySort&) const = default;
};

struct ScoreHit {
  std::string score_id, title, composers;
  std::optional<std::string> key_signature;
  uint64_t page_count = 0;
  bool missing = false;
  uint8_t rating = 0;
  bool operator==(const ScoreHit&) const = default;
};
struct BookmarkHit {
  std::optional<uint64_t> page_count;
  std::string bookmark_id, score_id, file_path, title;
  uint64_t start_page = 0;
  bool operator==(const BookmarkHit&) const = default;
};
struct SetlistHit {
  std::string setlist_id, name;
  uint64_t item_count = 0;
  uint32_t total_seconds = 0;
  bool operator==(const SetlistHit&) const = default;
};
using SearchResultItem = std::variant<ScoreHit, BookmarkHit, SetlistHit>;

struct LibraryFacets {
  std::vector<std::pair<std::string, uint64_t>> composers, genres, tags;
};

struct SearchTerms {
  std::vector<std::string> terms;
  std::optional<std::string> key;
};

// Unicode lower case, then the common Latin letters with marks folded to their base letter.
std::string fold(std::string_view text);
bool same(std::string_view a, std::string_view b);
std::strong_ordering natural_cmp(std::string_view a, std::string_view b);
std::strong_ordering prefix_first(std::string_view a, std::string_view b, std::string_view phrase);
SearchTerms search_terms(std::string_view text);
// "E♭ major", "Fis-Moll", "bb" -> "Eb major", "F# minor", "Bb minor"; nothing for text that is no key.
std::optional<std::string> canonical_key(std::string_view text);
std::string haystack(const ScoreRecord& score);

struct LibraryQueryEngine {
  static std::vector<const ScoreRecord*> query(const std::vector<ScoreRecord>& scores, const LibraryFilter& filter,
                                               const LibrarySort& sort);
  static std::vector<SearchResultItem> unified_search_in(const UserLibraryManifest& manifest, std::string_view text,
                                                         SearchScope scope, const std::optional<std::string>& library);
  static LibraryFacets facet_counts(const std::vector<ScoreRecord>& scores, const std::optional<std::string>& library);
  static bool matches(const ScoreRecord& score, const LibraryFilter& filter, const std::vector<std::string>& terms,
                      const std::optional<std::string>& key);
};

// The normal components of a path (root, "." and ".." dropped; invalid UTF-8 as U+FFFD).
std::vector<std::string> path_segments(std::string_view path);
// Cut at "/", each piece trimmed of white space, empty pieces dropped.
std::vector<std::string> split_virtual(std::string_view text);

}  // namespace shared::library
