// The library's side of a directory sync: the new scores read and described, and the changes
// applied to the manifest.
#include "shared/src/library/sync.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "shared/src/library/identity.hpp"
#include "shared/src/library/text_clean.hpp"

namespace shared::library {

// Yields one record per SyncNew, in the order of the changes, even when a file cannot be read;
// apply_prepared hands them out by position. The id stays empty and date_added 0 until then, as
// both depend on the manifest at that moment.
std::vector<ScoreRecord> prepare_new_scores(const std::vector<WatchedDirectoryRoot>& roots,
                                            const std::vector<SyncChange>& changes, const FirstPageText& first_page) {
  std::vector<ScoreRecord> out;
  for (const auto& change : changes) {
    const auto* n = std::get_if<SyncNew>(&change);
    if (!n) continue;
    auto root = std::find_if(roots.begin(), roots.end(), [&](const auto& r) { return r.id == n->root_id; });
    std::string hint = n->relative_path;
    if (root != roots.end() && !root->auto_tag_from_subfolders) {
      // With tagging from subfolders off, only the file name serves as the hint: "Bach/Suite.pdf"
      // becomes "Suite.pdf". An unknown root keeps the full relative path.
      size_t slash = hint.rfind('/');
      if (slash != std::string::npos) hint = hint.substr(slash + 1);
    }
    std::ifstream in(n->absolute_path, std::ios::binary);
    // No value means the file could not be read, which is kept apart from a file of zero bytes.
    std::optional<std::vector<uint8_t>> bytes;
    if (in) {
      std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (!in.bad()) bytes = std::move(b);
    }
    std::optional<std::span<const uint8_t>> view;
    // The span points into `bytes`, which must stay alive and unchanged while it is used.
    if (bytes) view = std::span<const uint8_t>(*bytes);
    MetadataCandidate c = sniff_score(hint, view, first_page);
    ScoreRecord r = ScoreRecord::new_("", n->absolute_path, n->sha256_hash);
    // Comes after new_, so an inferred title that is not empty replaces the one made from the file
    // name.
    r.apply_candidate(c);
    r.root_id = n->root_id;
    r.relative_path = n->relative_path;
    r.file_size = n->file_size;
    r.file_mtime = n->file_mtime;
    r.page_count = bytes ? count_pages(*bytes) : 0;
    out.push_back(std::move(r));
  }
  return out;
}

// `prepared` must come from prepare_new_scores with these same changes, since records and SyncNew
// entries are matched by position alone.
void apply_prepared(UserLibraryManifest& m, std::vector<SyncChange> changes, std::vector<ScoreRecord> prepared) {
  uint64_t now = unix_now();
  size_t next = 0;
  for (auto& change : changes) {
    if (std::holds_alternative<SyncNew>(change)) {
      if (next >= prepared.size()) continue;
      // The index moves on even if the record is dropped just below, so the next SyncNew still
      // gets its own record.
      ScoreRecord r = std::move(prepared[next++]);
      // The manifest is searched again here, including scores added earlier in this loop: two new
      // files with the same content add one score. An empty digest is never taken for a duplicate.
      if (!r.sha256_hash.empty() && std::any_of(m.scores.begin(), m.scores.end(),
                                                [&](const ScoreRecord& s) { return s.sha256_hash == r.sha256_hash; }))
        continue;
      r.id = unique_id(m, r.sha256_hash);
      r.date_added = now;
      m.scores.push_back(std::move(r));
    } else if (auto* mv = std::get_if<SyncMoved>(&change)) {
      // A score no longer in the manifest is not found, and its change is dropped.
      if (ScoreRecord* s = m.score_mut(mv->score_id)) {
        s->file_path = mv->absolute_path;
        s->relative_path = mv->relative_path;
        s->file_size = mv->file_size;
        s->file_mtime = mv->file_mtime;
        s->missing = false;
      }
    } else if (auto* up = std::get_if<SyncUpdated>(&change)) {
      if (ScoreRecord* s = m.score_mut(up->score_id)) {
        s->file_path = up->absolute_path;
        s->sha256_hash = up->sha256_hash;
        s->file_size = up->file_size;
        s->file_mtime = up->file_mtime;
        s->missing = false;
      }
    } else if (auto* mi = std::get_if<SyncMissing>(&change)) {
      if (ScoreRecord* s = m.score_mut(mi->score_id)) s->missing = true;
    } else if (auto* an = std::get_if<SyncAnnotated>(&change)) {
      // Found by root and path rather than by id, so a score added or moved earlier in this loop
      // can be marked too.
      for (auto& s : m.scores)
        if (s.root_id == an->root_id && s.relative_path && same_path(*s.relative_path, an->relative_path)) {
          s.annotated = an->annotated;
          break;
        }
    }
  }
  // Counted afresh once all changes are in, so the totals include added scores and leave out
  // missing ones.
  for (auto& root : m.watched_roots)
    root.score_count = uint64_t(std::count_if(
        m.scores.begin(), m.scores.end(), [&](const ScoreRecord& s) { return s.root_id == root.id && !s.missing; }));
}

}  // namespace shared::library
