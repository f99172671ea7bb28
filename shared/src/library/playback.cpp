/*
 * Resolves a setlist into stops that can be stepped through, and finds the library record behind a
 * shared document. new_ copies title, path and start page out of the records, so advance and
 * retreat need only the stops and the index, and no manifest. Both return nothing at their end of
 * the list and leave the index where it was.
 */
#include "shared/src/library/playback.hpp"

#include <algorithm>

#include "shared/src/library/identity.hpp"

namespace shared::library {

std::optional<SetlistPlayback> SetlistPlayback::new_(const SetlistRecord& setlist, const UserLibraryManifest& m) {
  std::vector<const SetlistItem*> items;
  for (size_t i : setlist.display_order()) items.push_back(&setlist.items[i]);
  SetlistPlayback p;
  p.name = setlist.name;
  for (const auto* it : items) {
    const ScoreRecord* s = m.score(it->score_id);
    if (!s || s->missing) continue;
    const ScoreBookmark* bm = nullptr;
    if (it->bookmark_id)
      for (const auto& b : s->bookmarks)
        if (b.id == *it->bookmark_id) {
          bm = &b;
          break;
        }
    SetlistStop stop;
    // The item's own title wins, then the bookmark's, then the score's. A bookmark id without a
    // match leaves bm null, so the stop opens the score at page 0.
    stop.title = it->custom_title ? *it->custom_title : bm ? bm->title : s->title;
    stop.path = s->file_path;
    stop.start_page = bm ? bm->start_page : 0;
    p.stops.push_back(std::move(stop));
  }
  // Refusing an empty playback keeps index 0 valid from the start.
  if (p.stops.empty()) return std::nullopt;
  return p;
}

std::optional<SetlistStop> SetlistPlayback::advance() {
  if (index + 1 >= stops.size()) return std::nullopt;
  return stops[++index];
}

std::optional<SetlistStop> SetlistPlayback::retreat() {
  if (index == 0) return std::nullopt;
  return stops[--index];
}

std::optional<room_info::ScoreFields> room_score_fields(const UserLibraryManifest& m, std::string_view document_path,
                                                        std::optional<std::span<const uint8_t>> pdf_bytes) {
  const ScoreRecord* found = nullptr;
  for (const auto& s : m.scores)
    if (s.file_path == document_path) {
      found = &s;
      break;
    }
  // The whole document is hashed only when no path matches; the digest still finds a score that
  // was opened from another location.
  if (!found && pdf_bytes) {
    std::string digest = sha256_hex(*pdf_bytes);
    for (const auto& s : m.scores)
      if (s.sha256_hash == digest) {
        found = &s;
        break;
      }
  }
  if (!found) return std::nullopt;
  room_info::ScoreFields f;
  f.title = found->title;
  f.difficulty = found->difficulty;
  f.key_signature = found->key_signature;
  f.composers = found->composers;
  f.arrangers = found->arrangers;
  f.genres = found->genres;
  f.tags = found->tags;
  if (!found->sha256_hash.empty()) f.sha256 = found->sha256_hash;
  return f;
}

}  // namespace shared::library
