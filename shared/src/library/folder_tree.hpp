#pragma once
// The folder view of the library: one tree per tracked folder, mirroring the folders on disk
// that hold its scores, and one per top-level virtual folder; finding a node by path, turning a
// node into the scope of the score list, the score ids under a node, and breadcrumbs.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/src/library/manifest.hpp"

namespace shared::library {

struct FolderTreeNode {
  std::string id;    // "root:<root id>", "virtual:<stored name>", a child: parent id + "/" + name
  std::string name;  // display name
  std::string path;  // display path: the top-level name, then subfolder names, joined by "/"
  std::vector<FolderTreeNode> children;
  std::vector<std::string> score_ids;  // scores directly in this folder, by file name
  std::optional<std::string> abs_path;
  std::optional<std::string> root_id;
  uint64_t score_count = 0;  // this folder and all below
  bool is_virtual = false;
  bool operator==(const FolderTreeNode&) const = default;
};

struct BreadcrumbSegment {
  std::string label;
  std::string path;
  bool is_root = false;
  bool operator==(const BreadcrumbSegment&) const = default;
};

struct FolderTreeEngine {
  static std::vector<FolderTreeNode> build_tree_with_virtual(const std::vector<ScoreRecord>& scores,
                                                             const std::vector<WatchedDirectoryRoot>& roots,
                                                             const std::vector<std::string>& virtual_folders);
  static std::vector<FolderTreeNode> build_tree_with_virtual(const UserLibraryManifest& m) {
    return build_tree_with_virtual(m.scores, m.watched_roots, m.virtual_folders);
  }
  static const FolderTreeNode* find_node(const std::vector<FolderTreeNode>& nodes, std::string_view path);
  // (root id, folder path) for a LibraryFilter. A virtual node's scope uses the folder's stored
  // name, so a top-level virtual folder shown with a counter still scopes its own scores.
  static std::pair<std::optional<std::string>, std::optional<std::string>> filter_scope(const FolderTreeNode& node);
  static std::vector<std::string> collect_score_ids(const FolderTreeNode& node, bool with_subfolders);
  static std::vector<BreadcrumbSegment> generate_breadcrumbs(std::string_view path, std::string_view root_label);
};

// The name, or the name with " (2)", " (3)", ... when taken.
std::string unique_name(const std::string& name, const std::vector<std::string>& taken);

}  // namespace shared::library
