/*
 * Builds the folder view in two stages: scores are first hung into nested drafts keyed by folder
 * name, and finish then turns each draft into sorted nodes with ids, paths and counts. Tracked
 * roots come first, in the order given, followed by the top-level virtual folders. Both groups
 * share one list of taken names, so a virtual folder named like a root is the one that gets the
 * counter.
 */
#include "shared/src/library/folder_tree.hpp"

#include <algorithm>
#include <filesystem>
#include <map>

#include <fmt/format.h>

#include "base/src/utf8.hpp"
#include "shared/src/library/query.hpp"

namespace shared::library {

namespace {

// Keying children by name merges scores from the same folder into one node, whatever order they
// arrive in.
struct Draft {
  std::map<std::string, Draft> children;                    // ordered by the bytes of the name
  std::vector<std::pair<std::string, std::string>> scores;  // (file name, score id)
};

// Follows the first count segments and creates the folders that are missing, so calling it without
// using the result still adds an empty folder. A count of 0 gives the starting draft.
Draft& walk(Draft& from, const std::vector<std::string>& segments, size_t count) {
  Draft* d = &from;
  for (size_t i = 0; i < count; ++i) d = &d->children[segments[i]];
  return *d;
}

std::string file_name_text(std::string_view path) {
  std::filesystem::path p(path);
  std::string name = p.filename().string();
  // A path ending in a separator has an empty file name, so "a/b/" falls back to its parent and
  // gives "b".
  if (name.empty() && p.has_relative_path()) name = p.parent_path().filename().string();
  if (name == "." || name == "..") return {};
  return base::utf8_lossy(name);
}

// Subfolders in the map's order, sorted stably by natural order of their names.
std::vector<std::pair<const std::string*, const Draft*>> sorted_children(const Draft& d) {
  // Points into the draft's map instead of copying subtrees, so the draft must outlive the result
  // and stay unchanged.
  std::vector<std::pair<const std::string*, const Draft*>> out;
  for (const auto& [name, child] : d.children) out.emplace_back(&name, &child);
  std::stable_sort(out.begin(), out.end(),
                   [](const auto& a, const auto& b) { return natural_cmp(*a.first, *b.first) < 0; });
  return out;
}

// Works from the bottom up: the children are finished first, because their counts go into this
// folder's score_count. A folder with 2 scores and a child counting 3 gets 5.
FolderTreeNode finish(const Draft& d, std::string id, std::string name, std::string path,
                      std::optional<std::string> abs_path, std::optional<std::string> root_id, bool is_virtual) {
  FolderTreeNode n;
  auto files = d.scores;
  std::stable_sort(files.begin(), files.end(),
                   [](const auto& a, const auto& b) { return natural_cmp(a.first, b.first) < 0; });
  for (auto& f : files) n.score_ids.push_back(f.second);
  for (const auto& [child_name, child] : sorted_children(d)) {
    std::optional<std::string> child_abs;
    if (abs_path) child_abs = (std::filesystem::path(*abs_path) / *child_name).string();
    n.children.push_back(
        finish(*child, id + "/" + *child_name, *child_name, path + "/" + *child_name, child_abs, root_id, is_virtual));
  }
  n.score_count = n.score_ids.size();
  for (const auto& c : n.children) n.score_count += c.score_count;
  // Moved only now, since the loop above still builds the children's ids and paths from these
  // values.
  n.id = std::move(id);
  n.name = std::move(name);
  n.path = std::move(path);
  n.abs_path = std::move(abs_path);
  n.root_id = std::move(root_id);
  n.is_virtual = is_virtual;
  return n;
}

}  // namespace

// Counting starts at 2 and takes the first free number: with "A" and "A (2)" taken, "A" gives "A
// (3)".
std::string unique_name(const std::string& name, const std::vector<std::string>& taken) {
  auto is_taken = [&](const std::string& n) { return std::find(taken.begin(), taken.end(), n) != taken.end(); };
  if (!is_taken(name)) return name;
  for (uint64_t k = 2;; ++k) {
    std::string candidate = fmt::format("{} ({})", name, k);
    if (!is_taken(candidate)) return candidate;
  }
}

std::vector<FolderTreeNode> FolderTreeEngine::build_tree_with_virtual(const std::vector<ScoreRecord>& scores,
                                                                      const std::vector<WatchedDirectoryRoot>& roots,
                                                                      const std::vector<std::string>& virtual_folders) {
  std::vector<std::string> taken;
  std::vector<FolderTreeNode> out;
  for (const auto& root : roots) {
    Draft d;
    for (const auto& s : scores) {
      // A score belongs to a root only if it carries both that root's id and a relative path. It
      // can still appear under a virtual folder as well.
      if (s.root_id != root.id || !s.relative_path) continue;
      auto segs = path_segments(*s.relative_path);
      // The last segment is the file itself, so "Bach/Suites/1.pdf" lands in Bach/Suites. A path
      // without segments puts the score in the root folder.
      Draft& at = walk(d, segs, segs.empty() ? 0 : segs.size() - 1);
      at.scores.emplace_back(file_name_text(s.file_path), s.id);
    }
    std::string name = unique_name(root.display_name, taken);
    taken.push_back(name);
    out.push_back(finish(d, "root:" + root.id, name, name, root.root_path, root.id, false));
  }
  Draft virt;
  for (const auto& path : virtual_folders) {
    // The listed folders are walked before the scores, so that those holding no score still
    // appear.
    auto segs = split_virtual(path);
    walk(virt, segs, segs.size());
  }
  for (const auto& s : scores) {
    if (!s.virtual_folder_path) continue;
    auto segs = split_virtual(*s.virtual_folder_path);
    if (segs.empty()) continue;
    walk(virt, segs, segs.size()).scores.emplace_back(file_name_text(s.file_path), s.id);
  }
  for (const auto& [stored, child] : sorted_children(virt)) {
    std::string name = unique_name(*stored, taken);
    taken.push_back(name);
    // The id keeps the stored name while name and path use the displayed one, so a counter added
    // for display does not alter the ids of the folder or its children.
    out.push_back(finish(*child, "virtual:" + *stored, name, name, std::nullopt, std::nullopt, true));
  }
  return out;
}

}  // namespace shared::library
