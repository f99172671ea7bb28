#pragma once
// Bulk changes of the manifest and what goes into it: tracked folders linked and unlinked, a
// prepared score inserted without duplicating content, a folder's scores tagged, and a folder
// turned into a setlist. All run on the thread that owns the manifest, except prepare_file,
// which the library worker runs with the file's bytes.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/src/result.hpp"
#include "shared/src/library/folder_tree.hpp"
#include "shared/src/library/manifest.hpp"

namespace shared::library {

// The id of the tracked folder for the path, added when no tracked folder has that path.
std::string link_root(UserLibraryManifest& m, std::string_view folder_path);
// Removes the folder's scores (and their setlist items) and the folder; returns how many scores.
size_t unlink_root(UserLibraryManifest& m, std::string_view root_id);

// A new record without id for the file: metadata inferred from its name and bytes, digest, page
// count and size.
ScoreRecord prepare_file(const std::string& path, std::span<const uint8_t> bytes);
// The same from the file itself, never held whole: its digest is taken a piece at a time and its
// metadata and page count read through the PDF's own objects (a file that does not parse as a
// PDF is read whole and prepared as above). The error names the path and the system's reason.
base::Result<ScoreRecord> prepare_file_on_disk(const std::string& path);

struct Inserted {
  std::string score_id;
  bool duplicate = false;
  bool operator==(const Inserted&) const = default;
};
// A record whose digest is already in the library is dropped and the existing id returned.
Inserted insert_prepared(UserLibraryManifest& m, ScoreRecord record, const std::optional<std::string>& virtual_folder);

// Adds each tag's slug to every score under the node; returns how many scores gained a tag.
size_t batch_tag(UserLibraryManifest& m, const FolderTreeNode& node, const std::vector<std::string>& tags);
// The folder's present scores as a setlist to play (not stored).
SetlistRecord folder_setlist(const UserLibraryManifest& m, const FolderTreeNode& node, bool with_subfolders);

}  // namespace shared::library
