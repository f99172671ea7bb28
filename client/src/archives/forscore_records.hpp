#pragma once
// The values the forScore import passes around: one score's metadata, the pieces (bookmarks)
// inside one PDF, an importable item, the play order, and the whole inspected collection. Plain
// values, moved from the library worker to the UI thread.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "client/src/archives/forscore_sniffer.hpp"

namespace client::archives {

struct ForscoreScoreMetadata {
  std::string title;
  std::optional<std::string> composer;
  std::optional<std::string> genre;
  std::vector<std::string> tags;
  std::optional<uint8_t> rating;      // 1 to 5
  std::optional<uint8_t> difficulty;  // 1 to 5
  std::optional<std::string> key;
  std::optional<uint32_t> duration_seconds;
  uint64_t start_page = 0;  // counted from 0
  std::optional<uint64_t> page_count;
  std::string reference;  // the PDF's file name (or relative path)
  bool operator==(const ForscoreScoreMetadata&) const = default;
};

struct ForscoreBookmarkItem {
  std::string title;
  std::optional<std::string> composer;
  std::optional<std::string> identifier;
  uint64_t first_page = 1;  // counted from 1
  uint64_t last_page = 1;   // inclusive, never below first_page
  uint64_t indent = 1;
  bool operator==(const ForscoreBookmarkItem&) const = default;
};

// Where an item's PDF is: its bytes in memory (from a ".4sc") or a file on disk.
struct ForscorePdfBytes {
  std::vector<uint8_t> bytes;
  bool operator==(const ForscorePdfBytes&) const = default;
};
struct ForscorePdfFile {
  std::filesystem::path path;
  bool operator==(const ForscorePdfFile&) const = default;
};
using ForscorePdfPayload = std::variant<ForscorePdfBytes, ForscorePdfFile>;

struct ForscoreImportItem {
  ForscoreScoreMetadata metadata;
  ForscorePdfPayload pdf;
  std::string id;  // "item_" and the index, set when the collection is finished
  std::vector<ForscoreBookmarkItem> bookmarks;
  uint64_t pdf_pages = 0;
  uint64_t index = 0;
  bool operator==(const ForscoreImportItem&) const = default;
};

struct ForscoreSetlistEntry {
  uint64_t item = 0;
  std::optional<uint64_t> bookmark;  // none: the whole score
  bool operator==(const ForscoreSetlistEntry&) const = default;
};

struct ForscoreCollectionManifest {
  std::string title;
  std::string file_name;
  std::vector<ForscoreImportItem> items;
  std::vector<ForscoreSetlistEntry> setlist;
  std::vector<std::string> composers;
  std::vector<std::string> tags;
  std::vector<std::string> warnings;
  uint64_t file_size = 0;
  uint64_t total_pages = 0;
  uint64_t total_bookmarks = 0;
  ForscoreContainerType container = ForscoreContainerType::LoosePdfCollection;
  bool operator==(const ForscoreCollectionManifest&) const = default;

  // The key every item shares (exact bytes), for one badge over the whole collection.
  std::optional<std::string> common_key() const {
    if (items.empty() || !items.front().metadata.key) return std::nullopt;
    for (const auto& it : items)
      if (it.metadata.key != items.front().metadata.key) return std::nullopt;
    return items.front().metadata.key;
  }
};

template <class T>
using ForscoreResult = std::variant<T, ForscoreImportError>;

}  // namespace client::archives
