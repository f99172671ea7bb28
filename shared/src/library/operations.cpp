/*
 * Turns files into score records and applies bulk changes to a manifest that the caller owns. A
 * new file takes two steps: prepare_file or prepare_file_on_disk builds a record with an empty id
 * and touches no manifest, then insert_prepared gives it an id and a date, or drops it as a
 * duplicate. Tagging and setlist building start from the score ids under a folder tree node and
 * look each one up in the manifest, passing over ids that have no record.
 */
#include "shared/src/library/operations.hpp"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "base/src/file_bytes.hpp"
#include "base/src/text_space.hpp"
#include "base/src/utf8.hpp"
#include "shared/src/library/identity.hpp"
#include "shared/src/library/metadata.hpp"
#include "shared/src/library/text_clean.hpp"

namespace shared::library {

std::string link_root(UserLibraryManifest& m, std::string_view folder_path) {
  for (const auto& r : m.watched_roots)
    if (same_path(r.root_path, folder_path)) return r.id;
  std::string text = base::utf8_lossy(folder_path);
  // The id is derived from the path's digest, so linking the same path again starts from the same
  // base id. If the twelve hex digits are already in use, the loop below tries _2, _3 and so on.
  std::string base_id = "root_" + sha256_hex(std::string_view(text)).substr(0, 12);
  auto taken = [&](const std::string& id) {
    return std::any_of(m.watched_roots.begin(), m.watched_roots.end(), [&](const auto& r) { return r.id == id; });
  };
  std::string id = base_id;
  for (uint64_t k = 2; taken(id); ++k) id = fmt::format("{}_{}", base_id, k);
  std::filesystem::path p(folder_path);
  std::string name = p.filename().string();
  // A trailing slash leaves filename() empty: "/music/Scores/" takes "Scores" from its parent
  // path, while "/" has no relative part and falls through to the whole text as its name.
  if (name.empty() && p.has_relative_path()) name = p.parent_path().filename().string();
  name = name.empty() ? text : base::utf8_lossy(name);
  m.watched_roots.push_back(WatchedDirectoryRoot{id, std::string(folder_path), name, true, true, std::nullopt, 0});
  return id;
}

size_t unlink_root(UserLibraryManifest& m, std::string_view root_id) {
  // The ids are copied out first because remove_score changes m.scores, which must not happen
  // while a loop is walking it.
  std::vector<std::string> ids;
  for (const auto& s : m.scores)
    if (s.root_id && *s.root_id == root_id) ids.push_back(s.id);
  for (const auto& id : ids) m.remove_score(id);
  std::erase_if(m.watched_roots, [&](const WatchedDirectoryRoot& r) { return r.id == root_id; });
  return ids.size();
}

ScoreRecord prepare_file(const std::string& path, std::span<const uint8_t> bytes) {
  std::filesystem::path p(path);
  std::string hint = p.filename().string();
  MetadataCandidate candidate = sniff_score(hint, bytes);
  ScoreRecord r = ScoreRecord::new_("", path, sha256_hex(bytes));
  r.apply_candidate(candidate);
  // The page tree's own count; the pages found in the bytes when the file does not parse.
  const auto info = pdf_document_info(bytes);
  r.page_count = info && info->pages ? *info->pages : count_pages(bytes);
  r.file_size = bytes.size();
  return r;
}

base::Result<ScoreRecord> prepare_file_on_disk(const std::string& path) {
  auto failed = [&](int e) {
    return base::err(fmt::format("{}: {}", path, std::error_code(e, std::generic_category()).message()));
  };
  base::ReadOnlyFile file{std::filesystem::path(path)};
  if (file.get() < 0) return failed(errno);
  Sha256 digest;
  std::vector<uint8_t> piece(1 << 20);
  uint64_t size = 0;
  for (;;) {
    const ssize_t n = ::read(file.get(), piece.data(), piece.size());
    // A read interrupted by a signal delivered nothing, so it is repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failed(errno);
    if (n == 0) break;
    digest.update(std::span<const uint8_t>(piece.data(), std::size_t(n)));
    size += uint64_t(n);
  }
  const std::optional<PdfDocumentInfo> info = pdf_document_info_of_file(path);
  // Without a count from the page tree the file is read again, whole, so that prepare_file can
  // count pages in the raw bytes. It also takes the digest afresh from those bytes.
  if (!info || !info->pages) {
    auto bytes = base::read_file_bytes(path);
    if (!bytes) return failed(errno ? errno : EIO);
    return prepare_file(path, *bytes);
  }
  MetadataCandidate candidate = sniff_score_from(std::filesystem::path(path).filename().string(),
                                                 sniff_document_info(*info), {});
  ScoreRecord r = ScoreRecord::new_("", path, digest.hex_digest());
  r.apply_candidate(candidate);
  r.page_count = *info->pages;
  r.file_size = size;
  return r;
}

Inserted insert_prepared(UserLibraryManifest& m, ScoreRecord r, const std::optional<std::string>& virtual_folder) {
  // An empty digest identifies no content, so such a record is never matched as a duplicate.
  if (!r.sha256_hash.empty())
    for (const auto& s : m.scores)
      if (s.sha256_hash == r.sha256_hash) return {s.id, true};
  // Only new content gets here: a duplicate returns before its virtual folder is added, leaving
  // the manifest unchanged.
  r.id = unique_id(m, r.sha256_hash);
  r.date_added = unix_now();
  if (virtual_folder) {
    std::string_view trimmed = base::trim_unicode_space(*virtual_folder);
    if (!trimmed.empty()) {
      m.add_virtual_folder(trimmed);
      r.virtual_folder_path = std::string(trimmed);
    }
  }
  std::string id = r.id;
  m.scores.push_back(std::move(r));
  return {id, false};
}

size_t batch_tag(UserLibraryManifest& m, const FolderTreeNode& node, const std::vector<std::string>& tags) {
  std::vector<std::string> slugs;
  for (const auto& t : tags)
    if (std::string s = slug(t); !s.empty()) slugs.push_back(std::move(s));
  size_t grown = 0;
  for (const auto& id : FolderTreeEngine::collect_score_ids(node, true)) {
    ScoreRecord* s = m.score_mut(id);
    if (!s) continue;
    size_t before = s->tags.size();
    // The search also sees tags pushed a moment ago, so two input tags with the same slug add it
    // once.
    for (const auto& sl : slugs)
      if (std::find(s->tags.begin(), s->tags.end(), sl) == s->tags.end()) s->tags.push_back(sl);
    if (s->tags.size() > before) ++grown;
  }
  return grown;
}

SetlistRecord folder_setlist(const UserLibraryManifest& m, const FolderTreeNode& node, bool with_subfolders) {
  SetlistRecord sl;
  sl.id = "folder:" + node.id;
  sl.name = node.name;
  for (const auto& id : FolderTreeEngine::collect_score_ids(node, with_subfolders)) {
    const ScoreRecord* s = m.score(id);
    if (!s || s->missing) continue;
    // The last value counts the items kept so far: with the second of three scores missing, the
    // others get 0 and 1.
    sl.items.push_back(SetlistItem{s->id, std::nullopt, std::nullopt, std::nullopt, sl.items.size()});
  }
  return sl;
}

}  // namespace shared::library
