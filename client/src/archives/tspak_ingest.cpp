// Merging a staged library archive into the library: its libraries, scores and setlists, each
// kept or taken by the conflict policy. Apart from reading and staging the archive (tspak.cpp),
// as this needs neither the ZIP reader nor the hashing.
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "client/src/archives/tspak.hpp"
#include "client/src/archives/tspak_ingest.hpp"
#include "shared/src/library/identity.hpp"

namespace client::archives {

// An id match anywhere in the list wins over a name match, hence two passes. Both demand the same
// created_at, so setlists that merely share a name are not taken for one another.
std::optional<std::size_t> matching_setlist(const lib::UserLibraryManifest& m, const lib::SetlistRecord& s) {
  for (size_t i = 0; i < m.setlists.size(); ++i)
    if (m.setlists[i].created_at == s.created_at && m.setlists[i].id == s.id) return i;
  // Also finds a setlist that was given a new id by an earlier import, since its name and
  // created_at were kept.
  for (size_t i = 0; i < m.setlists.size(); ++i)
    if (m.setlists[i].created_at == s.created_at && m.setlists[i].name == s.name) return i;
  return std::nullopt;
}

// The order matters: libraries come first because scores and setlists are checked against their
// ids, and scores come before setlists because the items need id_map.
TspakImportResult ingest_staged(lib::UserLibraryManifest& m, const StagedTspak& s, ConflictPolicy policy,
                                uint64_t now) {
  TspakImportResult res;
  bool take = policy == ConflictPolicy::TakeArchive;
  // Taken before anything is added: an archive's default library becomes the default only if there
  // was none here.
  bool had_default = std::any_of(m.libraries.begin(), m.libraries.end(), [](const auto& l) { return l.is_default; });
  for (const auto& a : s.manifest.libraries) {
    auto it = std::find_if(m.libraries.begin(), m.libraries.end(), [&](const auto& l) { return l.id == a.id; });
    if (it != m.libraries.end()) {
      if (take) it->name = a.name;
    } else {
      m.libraries.push_back(lib::LibraryDefinition{a.id, a.name, a.is_default && !had_default, a.created_at});
    }
  }
  std::set<std::string> k;
  for (const auto& l : m.libraries) k.insert(l.id);
  // Drops ids of unknown libraries and falls back to "default" when none is left. With only "a"
  // known, {"a", "x"} becomes {"a"} and {"x"} becomes {"default"}.
  auto keep_libraries = [&](const std::vector<std::string>& ids) {
    std::vector<std::string> out;
    for (const auto& id : ids)
      if (k.count(id)) out.push_back(id);
    if (out.empty()) out.push_back("default");
    return out;
  };
  for (const auto& v : s.manifest.virtual_folders) m.add_virtual_folder(v);

  // Leads from the archive's score ids to the ids used here; mapped_to holds the ids here that a
  // record of this archive has already claimed.
  std::map<std::string, std::string> id_map;
  std::set<std::string> mapped_to;
  for (const auto& r : s.manifest.scores) {
    const std::string& h = r.sha256_hash;
    auto pit = s.staged.find(h);
    const StagedPdf* p = pit == s.staged.end() ? nullptr : &pit->second;
    // Points into m.scores, so it is looked up anew for each record; the push_back at the end of
    // the loop may move the elements.
    lib::ScoreRecord* t = nullptr;
    if (!h.empty())
      for (auto& x : m.scores)
        if (x.sha256_hash == h) {
          t = &x;
          break;
        }
    if (t) {
      // A further archive record with the same digest only maps its id. The first one has settled
      // the fields, and the score is neither counted nor added twice.
      if (mapped_to.count(t->id)) {
        id_map[r.id] = t->id;
        continue;
      }
      ++res.matched;
      // A staged PDF replaces the file only where the score's own is missing. The root fields and
      // the modification time described the old file, so they are reset.
      if (p && t->missing) {
        t->file_path = p->path;
        t->file_size = p->size;
        t->file_mtime = 0;
        t->root_id.reset();
        t->relative_path.reset();
        t->missing = false;
        ++res.relinked;
      }
      if (take) {
        t->library_ids = keep_libraries(r.library_ids);
        t->title = r.title;
        t->composers = r.composers;
        t->arrangers = r.arrangers;
        t->genres = r.genres;
        t->tags = r.tags;
        t->rating = r.rating;
        t->difficulty = r.difficulty;
        t->key_signature = r.key_signature;
        t->duration_seconds = r.duration_seconds;
        t->notes = r.notes;
        t->confidence = r.confidence;
        t->blank_color = r.blank_color;
        t->virtual_folder_path = r.virtual_folder_path;
        // A page count of 0 does not overwrite a known one.
        if (r.page_count != 0) t->page_count = r.page_count;
        t->last_opened = std::max(t->last_opened, r.last_opened);
        // Bookmarks merge by id: the archive's version replaces one with the same id, and those
        // found only here stay.
        for (const auto& b : r.bookmarks) {
          auto same =
              std::find_if(t->bookmarks.begin(), t->bookmarks.end(), [&](const auto& x) { return x.id == b.id; });
          if (same != t->bookmarks.end())
            *same = b;
          else
            t->bookmarks.push_back(b);
        }
        ++res.updated;
      }
      // Applies under either policy, as it follows from the staged annotations.
      if (s.annotated.count(h)) t->annotated = true;
      if (t->virtual_folder_path) m.add_virtual_folder(*t->virtual_folder_path);
      id_map[r.id] = t->id;
      mapped_to.insert(t->id);
      continue;
    }
    // With neither a match nor a staged PDF the record is left out. Its id stays out of id_map, so
    // setlist items naming it fall away below.
    if (!p) continue;
    lib::ScoreRecord n = r;
    n.id = lib::unique_id(m, h);
    n.file_path = p->path;
    n.file_size = p->size;
    n.file_mtime = 0;
    n.root_id.reset();
    n.relative_path.reset();
    n.missing = false;
    n.annotated = s.annotated.count(h) > 0;
    n.library_ids = keep_libraries(r.library_ids);
    if (n.date_added == 0) n.date_added = now;
    res.added_ids.push_back(n.id);
    id_map[r.id] = n.id;
    mapped_to.insert(n.id);
    if (n.virtual_folder_path) m.add_virtual_folder(*n.virtual_folder_path);
    m.scores.push_back(std::move(n));
  }

  for (const auto& a : s.manifest.setlists) {
    lib::SetlistRecord sl = a;
    sl.items.clear();
    for (const auto& item : a.items) {
      auto to = id_map.find(item.score_id);
      if (to == id_map.end()) continue;
      lib::SetlistItem kept = item;
      kept.score_id = to->second;
      sl.items.push_back(std::move(kept));
    }
    // Dropped items leave gaps, so the positions are counted again from 0.
    for (size_t i = 0; i < sl.items.size(); ++i) sl.items[i].sequence = i;
    if (sl.library_id && !k.count(*sl.library_id)) sl.library_id.reset();
    if (auto match = matching_setlist(m, sl)) {
      // Under the other policy a matching setlist stays as it is. When taken, it still keeps its
      // own id and created_at.
      if (take) {
        auto& target = m.setlists[*match];
        target.name = sl.name;
        target.items = sl.items;
        target.library_id = sl.library_id;
        target.updated_at = sl.updated_at;
        ++res.setlists_updated;
      }
      continue;
    }
    auto taken = [&](const std::string& id) {
      return std::any_of(m.setlists.begin(), m.setlists.end(), [&](const auto& x) { return x.id == id; });
    };
    if (taken(sl.id)) {
      // Numbering starts at the current count and rises until an id is free: with 3 setlists,
      // "set_<now>_3" is tried first, then "set_<now>_4".
      for (uint64_t n = m.setlists.size();; ++n) {
        std::string id = fmt::format("set_{}_{}", now, n);
        if (!taken(id)) {
          sl.id = id;
          break;
        }
      }
    }
    m.setlists.push_back(std::move(sl));
    ++res.setlists_added;
  }
  res.annotations_written = s.annotations_written;
  res.annotations_kept = s.annotations_kept;
  res.annotations_failed = s.annotations_failed;
  res.pdfs_skipped = s.pdfs_skipped;
  return res;
}

}  // namespace client::archives
