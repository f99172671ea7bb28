#include "client/src/library/ui_state.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "shared/src/library/folder_tree.hpp"

namespace client::library {

namespace {

std::string_view trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n\f\v");
  return s.substr(first, last - first + 1);
}

}  // namespace

void LibraryUiState::set_category(const lib::UserLibraryManifest& manifest, LibraryCategory next) {
  if (next == category) return;
  switch (category) {
    case LibraryCategory::Folders: select_folder(manifest, std::nullopt); break;
    case LibraryCategory::Composers: filter.composer.reset(); break;
    case LibraryCategory::Genres: filter.genre.reset(); break;
    case LibraryCategory::Tags: filter.tag.reset(); break;
    default: break;
  }
  category = next;
}

void LibraryUiState::select_folder(const lib::UserLibraryManifest& manifest, const std::optional<std::string>& path) {
  filter.root_id.reset();
  filter.folder_path.reset();
  if (!path || path->empty()) {
    selected_folder.reset();
    return;
  }
  const auto tree = lib::FolderTreeEngine::build_tree_with_virtual(manifest);
  if (const lib::FolderTreeNode* node = lib::FolderTreeEngine::find_node(tree, *path)) {
    auto [root, folder] = lib::FolderTreeEngine::filter_scope(*node);
    filter.root_id = std::move(root);
    filter.folder_path = std::move(folder);
    std::string prefix;
    for (std::size_t start = 0; start <= path->size();) {
      const std::size_t slash = std::min(path->find('/', start), path->size());
      prefix = path->substr(0, slash);
      if (const lib::FolderTreeNode* up = lib::FolderTreeEngine::find_node(tree, prefix))
        expanded_folders.insert(up->id);
      start = slash + 1;
    }
  }
  selected_folder = *path;
}

std::string_view category_name(LibraryCategory c) {
  switch (c) {
    case LibraryCategory::AllScores: return "All Scores";
    case LibraryCategory::Folders: return "Folders";
    case LibraryCategory::Composers: return "Composers";
    case LibraryCategory::Genres: return "Genres";
    case LibraryCategory::Tags: return "Tags";
    case LibraryCategory::Setlists: return "Setlists";
    case LibraryCategory::Bookmarks: return "Bookmarks";
  }
  return "";
}

std::vector<std::string> category_chips(const lib::UserLibraryManifest& m,
                                        const std::optional<std::string>& library_id) {
  const lib::LibraryFacets facets = lib::LibraryQueryEngine::facet_counts(m.scores, library_id);
  const std::size_t folders = lib::FolderTreeEngine::build_tree_with_virtual(m).size();
  std::size_t bookmarks = 0;
  for (const auto& s : m.scores) bookmarks += s.bookmarks.size();
  const std::size_t counts[] = {
      m.scores.size(),   folders,  facets.composers.size(), facets.genres.size(), facets.tags.size(),
      m.setlists.size(), bookmarks};
  std::vector<std::string> out;
  for (std::size_t i = 0; i < std::size(kCategories); ++i)
    out.push_back(fmt::format("{} ({})", category_name(kCategories[i]), counts[i]));
  return out;
}

std::vector<lib::LibrarySort> offered_sorts() {
  using F = lib::LibrarySortField;
  using D = lib::SortDirection;
  return {{F::Title, D::Ascending},      {F::Title, D::Descending},      {F::Composer, D::Ascending},
          {F::DateAdded, D::Descending}, {F::LastOpened, D::Descending}, {F::Rating, D::Descending},
          {F::Difficulty, D::Ascending}, {F::Difficulty, D::Descending}};
}

std::string sort_label(const lib::LibrarySort& sort) {
  const bool up = sort.direction == lib::SortDirection::Ascending;
  switch (sort.field) {
    case lib::LibrarySortField::Title: return up ? "Title A\u2013Z" : "Title Z\u2013A";
    case lib::LibrarySortField::Composer: return up ? "Composer A\u2013Z" : "Composer Z\u2013A";
    case lib::LibrarySortField::DateAdded: return up ? "Oldest first" : "Newest first";
    case lib::LibrarySortField::LastOpened: return up ? "Least recently opened" : "Recently opened";
    case lib::LibrarySortField::Rating: return up ? "Lowest rated" : "Highest rated";
    case lib::LibrarySortField::Difficulty: return up ? "Easiest first" : "Hardest first";
  }
  return "";
}

std::string library_summary(const lib::UserLibraryManifest& m, std::uint64_t indexing) {
  const auto present = static_cast<std::size_t>(
      std::count_if(m.scores.begin(), m.scores.end(), [](const lib::ScoreRecord& s) { return !s.missing; }));
  std::string out = fmt::format("{} {} \u00b7 {} {}", present, present == 1 ? "score" : "scores", m.setlists.size(),
                                m.setlists.size() == 1 ? "setlist" : "setlists");
  if (indexing != 0) out += fmt::format(" \u00b7 indexing {}\u2026", indexing);
  return out;
}

std::vector<std::string> split_list(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view piece = trimmed(text.substr(start, end - start));
    if (!piece.empty()) out.emplace_back(piece);
    start = end + 1;
  }
  return out;
}

std::string join_list(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

const std::vector<std::string>& key_names() {
  static const std::vector<std::string> names{"C major",  "G major",  "D major",  "A major",  "E major",  "B major",
                                              "F# major", "Db major", "Ab major", "Eb major", "Bb major", "F major",
                                              "A minor",  "E minor",  "B minor",  "F# minor", "C# minor", "G# minor",
                                              "Eb minor", "Bb minor", "F minor",  "C minor",  "G minor",  "D minor"};
  return names;
}

std::string library_label(const lib::UserLibraryManifest& m, const std::optional<std::string>& library_id) {
  const std::string key = library_id.value_or("default");
  for (const auto& def : m.libraries)
    if (def.id == key) return def.name;
  return "All Scores";
}

bool has_search(const LibraryUiState& ui) { return !trimmed(ui.filter.search_text).empty(); }

std::vector<const lib::ScoreRecord*> listed_scores(const lib::UserLibraryManifest& m, const LibraryUiState& ui) {
  std::vector<const lib::ScoreRecord*> out;
  if (has_search(ui)) {
    if (ui.search_scope != lib::SearchScope::All && ui.search_scope != lib::SearchScope::Scores) return out;
    for (const auto& hit :
         lib::LibraryQueryEngine::unified_search_in(m, ui.filter.search_text, ui.search_scope, ui.filter.library_id))
      if (const auto* s = std::get_if<lib::ScoreHit>(&hit))
        if (const auto* record = m.score(s->score_id)) out.push_back(record);
    return out;
  }
  lib::LibraryFilter filter = ui.filter;
  if (ui.category == LibraryCategory::AllScores) {
    filter.root_id.reset();
    filter.folder_path.reset();
  }
  out = lib::LibraryQueryEngine::query(m.scores, filter, ui.sort);
  if (ui.category == LibraryCategory::AllScores)
    std::stable_partition(out.begin(), out.end(), [](const lib::ScoreRecord* s) { return s->is_sample; });
  return out;
}

}  // namespace client::library
