/*
 * Brings a forScore collection into the library in two steps. stage_pdfs hashes the collection's
 * PDFs, writes those that are new and returns one PreparedPdf for each item. ingest_prepared then
 * finds or creates a score record by that hash, adds tags and bookmarks, and can build a setlist.
 * The two are joined by item_index, the item's position in the collection, so both must be given
 * the same collection with its items in the same order.
 */
#include "client/src/archives/forscore_import.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>

#include <fmt/format.h>

#include "base/src/atomic_file.hpp"
#include "base/src/text_space.hpp"
#include "shared/src/library/archive_import.hpp"
#include "shared/src/library/identity.hpp"
#include "shared/src/library/metadata.hpp"
#include "shared/src/library/query.hpp"
#include "shared/src/library/staged_files.hpp"
#include "shared/src/library/text_clean.hpp"

namespace client::archives {

namespace fs = std::filesystem;
namespace lib = shared::library;

namespace {

// Pieces are trimmed and blank ones dropped: "Bach; ;Busoni;" gives "Bach" and "Busoni". No text
// gives an empty list.
std::vector<std::string> split_semicolons(const std::optional<std::string>& text) {
  std::vector<std::string> out;
  if (!text) return out;
  std::string_view t = *text;
  std::size_t start = 0;
  while (start <= t.size()) {
    std::size_t end = t.find(';', start);
    if (end == std::string_view::npos) end = t.size();
    std::string piece(base::trim_unicode_space(t.substr(start, end - start)));
    if (!piece.empty()) out.push_back(std::move(piece));
    start = end + 1;
  }
  return out;
}

void append_missing(std::vector<std::string>& to, const std::string& v) {
  if (std::find(to.begin(), to.end(), v) == to.end()) to.push_back(v);
}

// A tag the score has under another spelling ("Sample" for "sample", "Real Book" for
// "real-book") is the same tag: the package's slug is added only when no tag slugs to it.
void append_missing_tag(std::vector<std::string>& to, const std::string& slug) {
  if (std::none_of(to.begin(), to.end(), [&](const std::string& t) { return lib::slug(t) == slug; }))
    to.push_back(slug);
}

// A stream can fail without setting errno; 0 would read as success, so it is reported as EIO.
std::string system_message(int e) { return std::error_code(e ? e : EIO, std::generic_category()).message(); }

}  // namespace

lib::ScoreRecord score_from_forscore(const ForscoreScoreMetadata& m, std::string path, std::string sha256,
                                     std::string id) {
  lib::ScoreRecord r = lib::ScoreRecord::new_(std::move(id), std::move(path), std::move(sha256));
  // A blank title leaves the one the new record was made with.
  if (std::string t(base::trim_unicode_space(m.title)); !t.empty()) r.title = std::move(t);
  r.composers = split_semicolons(m.composer);
  r.genres = split_semicolons(m.genre);
  // Tags are stored as slugs; a tag that leaves an empty slug is dropped.
  for (const auto& tag : m.tags)
    if (std::string s = lib::slug(tag); !s.empty()) r.tags.push_back(std::move(s));
  // Ratings above 5 are cut to 5, and a missing one becomes 0, which ingest_prepared takes as "not
  // set" when it completes a record.
  r.rating = m.rating ? std::min<uint8_t>(*m.rating, 5) : 0;
  r.difficulty = m.difficulty ? std::min<uint8_t>(*m.difficulty, 5) : 0;
  if (m.key) {
    // A key that has no canonical form is kept as written, only trimmed.
    auto k = lib::canonical_key(*m.key);
    r.key_signature = k ? *k : std::string(base::trim_unicode_space(*m.key));
  }
  r.duration_seconds = m.duration_seconds;
  r.page_count = m.page_count.value_or(0);
  r.confidence = lib::MetadataConfidence::High;
  return r;
}

// A PDF whose hash is in `known` is marked duplicate and gets no path. One that repeats an earlier
// item of this collection is not marked, but shares the earlier item's path, so its content is
// written once.
base::Result<std::vector<PreparedPdf>> stage_pdfs(const ForscoreCollectionManifest& c, const fs::path& destination,
                                                  const std::set<std::string>& known) {
  std::vector<PreparedPdf> out;
  // A failed staging takes away the PDFs it wrote, so that a retry does not add another copy.
  lib::WrittenFiles written;
  lib::NameIndex taken_names;
  std::map<std::string, fs::path> staged;  // content → where this staging put it
  for (std::size_t i = 0; i < c.items.size(); ++i) {
    const auto& item = c.items[i];
    // Holds the bytes of a PDF read from disk. `bytes` is only a view, into this buffer or into
    // the item itself, so the buffer has to last until the end of the loop's pass.
    std::vector<uint8_t> file_bytes;
    std::span<const uint8_t> bytes;
    if (const auto* b = std::get_if<ForscorePdfBytes>(&item.pdf)) {
      bytes = b->bytes;
    } else {
      const auto& path = std::get<ForscorePdfFile>(item.pdf).path;
      // Cleared so that a failed open does not report an error left by an earlier call.
      errno = 0;
      std::ifstream in(path, std::ios::binary);
      if (!in) return base::err(system_message(errno));
      file_bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      if (in.bad()) return base::err(system_message(EIO));
      bytes = file_bytes;
    }
    PreparedPdf p;
    p.sha256 = lib::sha256_hex(bytes);
    p.item_index = i;
    // A page count of 0 means it is not known yet, and the PDF is then counted.
    p.page_count = item.pdf_pages ? item.pdf_pages : lib::count_pages(bytes);
    p.byte_size = bytes.size();
    if (known.count(p.sha256)) {
      p.duplicate = true;
      out.push_back(std::move(p));
      continue;
    }
    if (auto earlier = staged.find(p.sha256); earlier != staged.end()) {
      p.path = earlier->second;
      out.push_back(std::move(p));
      continue;
    }
    std::error_code ec;
    // Reached only for content that has to be placed, so a collection of known PDFs creates no
    // folder.
    if (!written.create_folders(destination, ec)) return base::err(ec.message());
    const std::string name =
        lib::safe_pdf_name(item.metadata.reference.empty() ? item.metadata.title : item.metadata.reference);
    std::string stem = name;
    while (stem.size() >= 4 && stem.compare(stem.size() - 4, 4, ".pdf") == 0) stem.resize(stem.size() - 4);
    auto slot = taken_names.place(destination, name, stem, ".pdf", p.sha256);
    // With the same content already in place, nothing is written and the path is not passed to
    // `written`, so a later failure does not take away a file this staging did not make.
    if (!slot.same_content) {
      // An exclusive temporary renamed into place: a reader never sees half a PDF.
      if (auto w = base::write_file_atomic(slot.path, bytes); !w) return base::err(w.error());
      written.wrote(slot.path);
      taken_names.taken(destination, name, p.sha256);
    }
    p.path = slot.path;
    staged.emplace(p.sha256, p.path);
    out.push_back(std::move(p));
  }
  // Reached only when the whole collection was staged; the error returns above leave before it.
  written.keep();
  return out;
}

// Walks the prepared PDFs, not the items: an item without a prepared entry gets no record, and
// setlist entries that point to it are skipped.
ForscoreImportResult ingest_prepared(lib::UserLibraryManifest& L, const ForscoreCollectionManifest& C,
                                     const std::vector<PreparedPdf>& P, const ForscoreImportOptions& O, uint64_t now) {
  ForscoreImportResult result;
  std::string name(base::trim_unicode_space(O.name));
  if (name.empty()) name = C.title;
  std::optional<std::string> folder;
  if (O.virtual_folder)
    if (std::string v(base::trim_unicode_space(*O.virtual_folder)); !v.empty()) {
      L.add_virtual_folder(v);
      folder = v;
    }
  std::vector<std::string> extra;
  for (const auto& t : O.tags)
    if (std::string s = lib::slug(t); !s.empty()) extra.push_back(std::move(s));
  std::optional<std::string> library;
  // An id the library does not define is ignored, and the scores are then added to no library.
  if (O.library_id && std::any_of(L.libraries.begin(), L.libraries.end(),
                                  [&](const lib::LibraryDefinition& d) { return d.id == *O.library_id; }))
    library = O.library_id;
  // Both lists are indexed by item position, because the collection's setlist names its scores and
  // bookmarks by position and not by id.
  std::vector<std::optional<std::string>> record_ids(C.items.size());
  std::vector<std::vector<std::string>> bookmark_ids(C.items.size());

  for (const auto& p : P) {
    if (p.item_index >= C.items.size()) continue;
    const auto& I = C.items[p.item_index];
    // An empty hash matches nothing; otherwise it would match any record that has no hash either.
    auto existing = p.sha256.empty() ? L.scores.end()
                                     : std::find_if(L.scores.begin(), L.scores.end(), [&](const lib::ScoreRecord& r) {
                                         return r.sha256_hash == p.sha256;
                                       });
    std::string id;
    if (existing != L.scores.end()) {
      // Two items with the same new PDF count here as well: the first creates the record, the
      // second finds it. The id then stands twice in score_ids and once in new_score_ids.
      ++result.duplicates;
      id = existing->id;
      auto F = score_from_forscore(I.metadata, existing->file_path, existing->sha256_hash, id);
      auto& e = *existing;
      // What the record already holds wins: fields are filled only where they are empty or 0, and
      // tags are only added.
      if (e.composers.empty()) e.composers = F.composers;
      if (e.genres.empty()) e.genres = F.genres;
      for (const auto& t : F.tags) append_missing_tag(e.tags, t);
      if (e.rating == 0) e.rating = F.rating;
      if (e.difficulty == 0) e.difficulty = F.difficulty;
      if (!e.key_signature) e.key_signature = F.key_signature;
      if (!e.duration_seconds) e.duration_seconds = F.duration_seconds;
      if (!e.virtual_folder_path && folder) e.virtual_folder_path = folder;
    } else {
      id = lib::unique_id(L, p.sha256);
      auto r = score_from_forscore(I.metadata, p.path.string(), p.sha256, id);
      // The PDF's page count replaces the one score_from_forscore took from the metadata.
      r.page_count = p.page_count;
      r.date_added = now;
      r.file_size = p.byte_size;
      r.virtual_folder_path = folder;
      L.scores.push_back(std::move(r));
      result.new_score_ids.push_back(id);
    }
    // Looked up again by id, since push_back may have moved the records and left `existing`
    // invalid.
    auto& rec = *std::find_if(L.scores.begin(), L.scores.end(), [&](const lib::ScoreRecord& r) { return r.id == id; });
    for (const auto& t : extra) append_missing_tag(rec.tags, t);
    if (library) append_missing(rec.library_ids, *library);
    auto has_id = [&](const std::string& candidate) {
      return std::any_of(rec.bookmarks.begin(), rec.bookmarks.end(),
                         [&](const lib::ScoreBookmark& b) { return b.id == candidate; });
    };
    for (const auto& B : I.bookmarks) {
      // Pages count from 1 in the collection and from 0 in the record; a first page of 0 is taken
      // as the first page.
      const uint64_t start = B.first_page > 0 ? B.first_page - 1 : 0;
      std::string title(base::trim_unicode_space(B.title));
      auto same = std::find_if(rec.bookmarks.begin(), rec.bookmarks.end(),
                               [&](const lib::ScoreBookmark& b) { return b.start_page == start && b.title == title; });
      if (same != rec.bookmarks.end()) {
        // A bookmark that is already there still fills its position, so that the setlist's
        // bookmark numbers keep pointing to the right one.
        bookmark_ids[p.item_index].push_back(same->id);
        continue;
      }
      std::string bid;
      if (B.identifier && !has_id(*B.identifier)) {
        bid = *B.identifier;
      } else {
        const std::size_t n = rec.bookmarks.size();
        // With two bookmarks present and a start page of 4 this gives "bm_2_4", then "bm_2_4_2" if
        // that is taken.
        bid = fmt::format("bm_{}_{}", n, start);
        for (int k = 2; has_id(bid); ++k) bid = fmt::format("bm_{}_{}_{}", n, start, k);
      }
      lib::ScoreBookmark nb;
      nb.id = bid;
      nb.title = title;
      nb.start_page = start;
      // Both ends count: pages 3 to 5 make 3 pages. A last page before the first gives 1.
      nb.page_count = B.last_page >= B.first_page ? B.last_page - B.first_page + 1 : 1;
      nb.created_at = now;
      rec.bookmarks.push_back(std::move(nb));
      ++result.bookmarks_added;
      bookmark_ids[p.item_index].push_back(bid);
    }
    record_ids[p.item_index] = id;
    result.score_ids.push_back(id);
  }
  result.imported = result.score_ids.size();

  if (O.create_setlist) {
    std::string setlist_name(base::trim_unicode_space(O.setlist_name));
    if (setlist_name.empty()) setlist_name = name;
    std::size_t n = L.setlists.size();
    auto taken = [&](const std::string& id) {
      return std::any_of(L.setlists.begin(), L.setlists.end(), [&](const lib::SetlistRecord& s) { return s.id == id; });
    };
    // Starts from the number of setlists and counts up while the id is taken.
    std::string sid = fmt::format("set_{}_{}", now, n);
    while (taken(sid)) sid = fmt::format("set_{}_{}", now, ++n);
    lib::SetlistRecord s;
    s.id = sid;
    s.name = setlist_name;
    s.library_id = library;
    s.created_at = s.updated_at = now;
    for (const auto& E : C.setlist) {
      if (E.item >= record_ids.size() || !record_ids[E.item]) continue;
      lib::SetlistItem it;
      it.score_id = *record_ids[E.item];
      // A bookmark number out of range leaves the item pointing to the whole score.
      if (E.bookmark && *E.bookmark < bookmark_ids[E.item].size()) it.bookmark_id = bookmark_ids[E.item][*E.bookmark];
      // Numbered anew from 0, so skipped entries leave no gaps.
      it.sequence = s.items.size();
      s.items.push_back(std::move(it));
    }
    // A setlist with no items left is not added, and setlist_id stays empty.
    if (!s.items.empty()) {
      L.setlists.push_back(std::move(s));
      result.setlist_id = sid;
    }
  }
  result.name = std::move(name);
  return result;
}

}  // namespace client::archives
