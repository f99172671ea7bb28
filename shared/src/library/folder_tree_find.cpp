// Finding nodes of the folder tree, a node's scope and score ids, and breadcrumbs.
#include "shared/src/library/folder_tree.hpp"

#include <algorithm>

#include "shared/src/library/query.hpp"

namespace shared::library {

namespace {

// The size test has to come first: std::equal reads as many elements of `b` as `a` has and would
// run past the end of a shorter `b`.
bool is_prefix(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  return a.size() <= b.size() && std::equal(a.begin(), a.end(), b.begin());
}

const FolderTreeNode* find_in(const std::vector<FolderTreeNode>& nodes, const std::vector<std::string>& target) {
  for (const auto& n : nodes) {
    auto segs = path_segments(n.path);
    if (segs == target) return &n;
    // Only a branch whose segments begin the target can hold it: for a/b/c the search enters a,
    // then a/b, and passes x by. A branch that yields nothing does not end the loop, so a later
    // sibling is still tried.
    if (is_prefix(segs, target))
      if (const auto* found = find_in(n.children, target)) return found;
  }
  return nullptr;
}

std::string join(const std::vector<std::string>& segs, size_t from) {
  std::string out;
  for (size_t i = from; i < segs.size(); ++i) out += (out.empty() ? "" : "/") + segs[i];
  return out;
}

}  // namespace

const FolderTreeNode* FolderTreeEngine::find_node(const std::vector<FolderTreeNode>& nodes, std::string_view path) {
  return find_in(nodes, path_segments(path));
}

std::pair<std::optional<std::string>, std::optional<std::string>> FolderTreeEngine::filter_scope(
    const FolderTreeNode& node) {
  auto segs = path_segments(node.path);
  if (node.is_virtual) {
    // The top-level segment of the display path may carry a counter; the id keeps the name the
    // scores are filed under.
    constexpr std::string_view kVirtual = "virtual:";
    // With the id "virtual:Etudes/Sor" and the display path "Etudes (3)/Sor", the first segment
    // becomes "Etudes" and the result is "Etudes/Sor".
    if (!segs.empty() && node.id.starts_with(kVirtual)) {
      std::string_view rest = std::string_view(node.id).substr(kVirtual.size());
      size_t slash = rest.find('/');
      segs[0] = std::string(slash == std::string_view::npos ? rest : rest.substr(0, slash));
    }
    return {std::nullopt, join(segs, 0)};
  }
  // The first segment stands for the root, which the id already names, so it is dropped; a path of
  // one segment gives an empty folder.
  return {node.root_id, join(segs, 1)};
}

std::vector<std::string> FolderTreeEngine::collect_score_ids(const FolderTreeNode& node, bool with_subfolders) {
  std::vector<std::string> out = node.score_ids;
  if (with_subfolders)
    for (const auto& c : node.children) {
      // The node's own ids come first, then each child's whole subtree in order; an id filed under
      // two nodes appears twice.
      auto more = collect_score_ids(c, true);
      out.insert(out.end(), more.begin(), more.end());
    }
  return out;
}

std::vector<BreadcrumbSegment> FolderTreeEngine::generate_breadcrumbs(std::string_view path,
                                                                      std::string_view root_label) {
  std::vector<BreadcrumbSegment> out{{std::string(root_label), "", true}};
  std::string running;
  for (const auto& seg : path_segments(path)) {
    // For "a/b" the entries after the root carry "a" and "a/b", each the full path down to itself.
    running += (running.empty() ? "" : "/") + seg;
    out.push_back({seg, running, false});
  }
  return out;
}

}  // namespace shared::library
