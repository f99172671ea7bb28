#pragma once
// Where each user's library lives (libraries/<user key>/ beside the settings file) and how its
// manifest, library.json, is read and written.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/src/result.hpp"
#include "shared/src/library/manifest.hpp"

namespace client::library {

namespace lib = shared::library;

struct LoadedManifest {
  lib::UserLibraryManifest manifest;
  // Set when a library.json existed but could not be read: the sentence for the user, naming
  // where the damaged file was kept.
  std::optional<std::string> problem;
  // The unreadable file could not be moved aside: saving must not replace it.
  bool keep_file = false;
};

// A library.json larger than this is read as a stream (its memory is then that of the records,
// not of the text and its parse as well); a smaller one is read whole, the quicker way.
inline constexpr uint64_t kStreamedManifestBytes = uint64_t{16} << 20;

struct LibraryStorage {
  std::filesystem::path root;  // the folder that holds the settings file

  std::filesystem::path user_dir(const std::string& user_key) const { return root / "libraries" / user_key; }
  std::filesystem::path imports_dir(const std::string& key) const { return user_dir(key) / "imports"; }
  std::filesystem::path samples_dir(const std::string& key) const { return user_dir(key) / "samples"; }
  std::filesystem::path thumbs_dir(const std::string& key) const { return user_dir(key) / "thumbs"; }
  std::filesystem::path manifest_path(const std::string& key) const { return user_dir(key) / "library.json"; }

  // Only a missing file means a new library. A file that exists but cannot be read (no
  // permission, not UTF-8, not a manifest) is moved to library.json.unreadable-<secs> and
  // reported, so the next save never replaces it with an empty library.
  LoadedManifest load(const std::string& user_key) const;
  // Pretty JSON, replaced atomically; the folders are created when missing.
  base::Result<void> save(const lib::UserLibraryManifest& manifest) const;
};

}  // namespace client::library
