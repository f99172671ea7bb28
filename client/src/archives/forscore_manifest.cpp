/*
 * Gathers one collection from a file or folder, with the Builder holding the items, warnings and
 * optional setlist while it grows. inspect_path_with sniffs the input, picks one branch (archive,
 * single score, CSV index or folder) and lets that branch fill the Builder. Index rows are parsed
 * before the PDFs they describe are added, and a setlist is applied once all items exist, because
 * it matches them by file name. finish then numbers the items, derives the play order and totals,
 * and moves everything out. A problem with one PDF becomes a warning, while a failure to read the
 * input itself ends the import with an error.
 */
#include "client/src/archives/forscore_manifest.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <system_error>

#include <fmt/format.h>

#include "base/src/utf8.hpp"
#include "client/src/archives/forscore_index.hpp"
#include "client/src/archives/forscore_plist.hpp"
#include "client/src/archives/forscore_text.hpp"
#include "shared/src/library/text_clean.hpp"

namespace client::archives {

namespace fs = std::filesystem;
using K = ForscoreImportError::Kind;

namespace {

ForscoreImportError io_error(const std::error_code& ec) { return ForscoreImportError{K::Io, ec.message()}; }

// Loads the whole file into memory, so callers that face an input of unknown size compare it with
// the entry cap first. An empty result comes with `ec` set; EIO stands in when the failed open
// left errno at zero.
std::optional<std::vector<uint8_t>> read_all(const fs::path& p, std::error_code& ec) {
  std::ifstream in(p, std::ios::binary);
  if (!in) {
    ec = std::error_code(errno ? errno : EIO, std::generic_category());
    return std::nullopt;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    ec = std::error_code(EIO, std::generic_category());
    return std::nullopt;
  }
  return bytes;
}

// Folds A to Z and nothing else, so the bytes of a multi-byte UTF-8 character pass through
// untouched.
char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lower_ascii(c);
  return out;
}
bool iequal(std::string_view a, std::string_view b) { return lower_ascii(a) == lower_ascii(b); }

// Cuts at either kind of slash, so "Scores\Bach.pdf" and "Scores/Bach.pdf" both give "Bach.pdf".
// Text that ends in a slash gives an empty string.
std::string last_component(std::string_view s) {
  auto p = s.find_last_of("/\\");
  return std::string(p == std::string_view::npos ? s : s.substr(p + 1));
}

std::string lossy(const fs::path& p) { return base::utf8_lossy(p.string()); }

// The dot must come after the last slash: "set.pdf/readme" has no extension here, while
// "a.b/Scan.PDF" matches "pdf".
bool has_ext(std::string_view name, std::string_view ext) {
  auto dot = name.rfind('.');
  auto slash = name.find_last_of("/\\");
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return false;
  return iequal(name.substr(dot + 1), ext);
}

std::string container_name(ForscoreContainerType t) {
  switch (t) {
    case ForscoreContainerType::Score4sc: return "Score4sc";
    case ForscoreContainerType::Setlist4ss: return "Setlist4ss";
    case ForscoreContainerType::Archive4sb: return "Archive4sb";
    case ForscoreContainerType::CsvIndexWithPdfs: return "CsvIndexWithPdfs";
    case ForscoreContainerType::LoosePdfCollection: return "LoosePdfCollection";
  }
  return {};
}

// Compares in lower case but keeps the spelling that came first: "Bach" followed by "BACH" leaves
// "Bach". Text that is empty once trimmed is dropped.
void push_distinct(std::vector<std::string>& list, std::string_view text) {
  std::string t = nfc(text);
  if (t.empty()) return;
  std::string l = shared::library::lower(t);
  for (const auto& e : list)
    if (shared::library::lower(e) == l) return;
  list.push_back(std::move(t));
}

// Filled by the add_ methods, then emptied by one call of finish. An unset `setlist` means that no
// manifest was applied, which differs from a setlist that came out empty.
struct Builder {
  std::vector<ForscoreImportItem> items;
  std::vector<std::string> warnings;
  std::optional<std::vector<ForscoreSetlistEntry>> setlist;

  // Turns the further index rows of one PDF into bookmarks, kept in row order. Rows count pages
  // from 0 and bookmarks from 1: start_page 4 with a page_count of 3 covers pages 5 to 7. Without
  // a count, a piece runs to the page before the next start, so starts 4 and 9 give 5 to 9 and
  // then 10 to the end of the PDF.
  std::vector<ForscoreBookmarkItem> catalog_for(const std::vector<const ForscoreScoreMetadata*>& later, uint64_t pages,
                                                const std::optional<std::string>& composer) {
    std::vector<uint64_t> starts;
    for (auto* r : later) starts.push_back(r->start_page + 1);
    std::stable_sort(starts.begin(), starts.end());
    std::vector<ForscoreBookmarkItem> out;
    for (auto* r : later) {
      ForscoreBookmarkItem b;
      b.title = r->title;
      b.first_page = r->start_page + 1;
      if (r->page_count) {
        // A count of 0 is read as 1, which keeps last_page from falling below first_page.
        b.last_page = r->start_page + std::max<uint64_t>(*r->page_count, 1);
      } else {
        // Searching for a strictly greater start steps over pieces that begin on the same page;
        // otherwise such a piece would end before it began.
        auto next = std::upper_bound(starts.begin(), starts.end(), b.first_page);
        b.last_page = next != starts.end() ? *next - 1 : std::max(b.first_page, pages);
      }
      // A composer equal to that of the whole score is not repeated on the bookmark; the title is
      // then searched for one instead.
      if (r->composer && r->composer != composer)
        b.composer = r->composer;
      else
        b.composer = split_title_composer(r->title).second;
      out.push_back(std::move(b));
    }
    return out;
  }

  // Adds one PDF with whatever the index says about it. The first row that names the file
  // describes the whole score and any further rows become bookmarks, so three rows for "Album.pdf"
  // give one item with two bookmarks. With no matching row, the title comes from the file name.
  void push_pdf(const fs::path& path, const std::string& name, const std::vector<ForscoreScoreMetadata>& rows) {
    std::error_code ec;
    auto bytes = read_all(path, ec);
    if (!bytes) {
      warnings.push_back(fmt::format("{}: {}", name, ec.message()));
      return;
    }
    const uint64_t pages = forscore_page_count(*bytes);
    std::vector<const ForscoreScoreMetadata*> matches;
    for (const auto& r : rows)
      if (iequal(last_component(r.reference), name)) matches.push_back(&r);
    ForscoreImportItem item;
    if (!matches.empty()) item.metadata = *matches.front();
    // The name given here replaces the row's own reference, because apply_setlist finds items by
    // this field. The start and count are cleared since the item stands for the entire PDF.
    item.metadata.reference = name;
    item.metadata.start_page = 0;
    item.metadata.page_count.reset();
    if (item.metadata.title.empty()) item.metadata.title = shared::library::sanitized_stem(name);
    if (matches.size() > 1)
      item.bookmarks = catalog_for({matches.begin() + 1, matches.end()}, pages, item.metadata.composer);
    // The item keeps the path and not the bytes, so the file has to stay in place until it is read
    // again.
    item.pdf = ForscorePdfFile{path};
    item.pdf_pages = pages;
    items.push_back(std::move(item));
  }

  // Visits each distinct file name once, in the order the index first mentions it, and lets
  // push_pdf collect all rows of that name. A listed file that is not there costs a warning, not
  // the import.
  void add_csv_folder(std::string_view text, const fs::path& folder) {
    auto rows = parse_csv(text);
    std::vector<std::string> names;
    for (const auto& r : rows) {
      std::string n = last_component(r.reference);
      if (n.empty()) continue;
      if (std::none_of(names.begin(), names.end(), [&](const std::string& e) { return iequal(e, n); }))
        names.push_back(n);
    }
    for (const auto& n : names) {
      std::error_code ec;
      // Any folder part of the reference is already gone: "old/a.pdf" is looked for as "a.pdf"
      // directly in `folder`.
      fs::path p = folder / n;
      if (fs::is_regular_file(p, ec))
        push_pdf(p, n, rows);
      else
        warnings.push_back(fmt::format("the index lists {}, which is not beside it", n));
    }
  }

  std::optional<ForscoreImportError> add_loose_folder(const fs::path& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return io_error(ec);
    std::vector<fs::path> pdfs;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      if (ec) break;
      if (has_ext(it->path().filename().string(), "pdf")) pdfs.push_back(it->path());
    }
    // Directory iteration has no defined order, so sorting is what gives the same item order on
    // each run.
    std::sort(pdfs.begin(), pdfs.end());
    for (const auto& p : pdfs) push_pdf(p, lossy(p.filename()), {});
    return std::nullopt;
  }

  // Resolves each setlist step to a whole score, to a bookmark that is already there, or to a
  // bookmark added for it. Entries hold positions in `items` and in its `bookmarks`, so neither
  // may be reordered afterwards; appending bookmarks leaves earlier positions valid.
  void apply_setlist(const SetlistXml& xml) {
    std::vector<ForscoreSetlistEntry> entries;
    // Each item by its file name in any ASCII case (the first of a name), and whether the setlist
    // holds it yet: one look-up per setlist entry, however long the setlist.
    std::map<std::string, uint64_t> by_name;
    // Walking down from the last item lets the lowest index write last and win when two items
    // share a name. The test before the decrement also copes with an empty list of this unsigned
    // type.
    for (uint64_t i = items.size(); i-- > 0;) by_name[lower_ascii(items[i].metadata.reference)] = i;
    std::vector<bool> listed(items.size(), false);
    for (const auto& x : xml.second) {
      const std::string name = last_component(x.file);
      auto named = by_name.find(lower_ascii(name));
      if (named == by_name.end()) {
        warnings.push_back(fmt::format("setlist item \"{}\" names a missing file ({})", x.title, name));
        continue;
      }
      const uint64_t index = named->second;
      ForscoreImportItem& item = items[index];
      // True while the title is still the bare stem of the file, such as "Mass" for "Mass.pdf".
      // Only such a title may be replaced by one from the setlist.
      const bool named_by_file =
          base::utf8_lossy(fs::path(item.metadata.reference).stem().string()) == item.metadata.title;
      // The manifest's own composer comes first, and only without one is the title split.
      auto composer_of = [&](const std::string& t) { return x.composer ? x.composer : split_title_composer(t).second; };
      bool whole = false, check_title = true;
      if (x.page <= 1) {
        bool bookmark_at_start = std::any_of(item.bookmarks.begin(), item.bookmarks.end(),
                                             [&](const auto& b) { return b.first_page <= 1 && b.title == x.title; });
        if (!bookmark_at_start && named_by_file) {
          if (x.title.empty()) {
            whole = true;
          } else if (!listed[index]) {
            item.metadata.title = x.title;
            if (!item.metadata.composer) item.metadata.composer = composer_of(x.title);
          }
        }
      }
      // An untitled step, or one that bears the score's title, means the whole score. This also
      // catches the step that has just renamed the score above.
      if (!whole && check_title && (x.title.empty() || item.metadata.title == x.title)) whole = true;
      listed[index] = true;
      if (whole) {
        entries.push_back({index, std::nullopt});
        continue;
      }
      auto bm = std::find_if(item.bookmarks.begin(), item.bookmarks.end(), [&](const auto& b) {
        return b.first_page == x.page && (x.title.empty() || b.title == x.title);
      });
      if (bm != item.bookmarks.end()) {
        // The manifest's length overrides the known end of the bookmark: page 4 with 3 pages ends
        // at 4 + 3 - 1 = 6.
        if (x.pages) bm->last_page = x.page + std::max<std::size_t>(*x.pages, 1) - 1;
        entries.push_back({index, uint64_t(bm - item.bookmarks.begin())});
        continue;
      }
      ForscoreBookmarkItem b;
      b.title = x.title;
      b.composer = composer_of(x.title);
      b.first_page = x.page;
      // Without a stated length the new bookmark covers a single page.
      b.last_page = x.pages ? x.page + std::max<std::size_t>(*x.pages, 1) - 1 : x.page;
      item.bookmarks.push_back(std::move(b));
      entries.push_back({index, uint64_t(item.bookmarks.size() - 1)});
    }
    // Set even when no step could be matched, so finish then keeps an empty play order instead of
    // building the default one.
    setlist = std::move(entries);
  }

  // Reads the indexes and the setlist manifest, then adds the PDFs and scores in name order.
  std::optional<ForscoreImportError> add_entries(std::vector<UnpackedEntry> entries, const ForscoreLimits& limits,
                                                 uint64_t& total, std::string& title) {
    std::vector<ForscoreScoreMetadata> rows;
    std::optional<SetlistXml> manifest;
    // A first pass of its own, because push_pdf needs the rows of all indexes, wherever they stand
    // in the archive. An index or manifest that cannot be read ends the import, unlike an
    // unreadable PDF.
    for (const auto& e : entries) {
      const bool csv = has_ext(e.name, "csv");
      if (!csv && lower_ascii(last_component(e.name)) != "manifest.xml") continue;
      std::error_code ec;
      auto bytes = read_all(e.path, ec);
      if (!bytes) return io_error(ec);
      std::string text = base::utf8_lossy(std::span<const uint8_t>(*bytes));
      if (csv) {
        auto r = parse_csv(text);
        rows.insert(rows.end(), r.begin(), r.end());
      } else {
        manifest = parse_setlist_xml(text);
      }
    }
    // Makes the item order depend on entry names and not on how the archive was packed; entries of
    // equal name keep their archive order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const UnpackedEntry& a, const UnpackedEntry& b) { return a.name < b.name; });
    for (const auto& e : entries) {
      if (has_ext(e.name, "pdf")) {
        push_pdf(e.path, last_component(e.name), rows);
      } else if (has_ext(e.name, "4sc")) {
        std::error_code ec;
        auto bytes = read_all(e.path, ec);
        if (!bytes) return io_error(ec);
        // The same `total` is handed to each score in turn, so the limits apply to the package as
        // a whole and not to each score afresh.
        auto r = unpack_4sc_with(*bytes, limits, total, e.name);
        if (auto* err = std::get_if<ForscoreImportError>(&r)) {
          // Exceeding the size limits stops the whole import, while any other bad score is skipped
          // with a warning.
          if (err->kind == K::EntryTooLarge) return *err;
          warnings.push_back(fmt::format("{}: {}", e.name, err->message()));
          continue;
        }
        auto& item = std::get<ForscoreImportItem>(r);
        // The entry's name replaces the reference stored inside the score, since setlist steps are
        // matched against file names.
        item.metadata.reference = last_component(e.name);
        items.push_back(std::move(item));
      }
    }
    // Runs after both passes because steps can only be matched to items that exist by now. A named
    // setlist also gives the collection its title.
    if (manifest) {
      apply_setlist(*manifest);
      if (!manifest->first.empty()) title = manifest->first;
    }
    return std::nullopt;
  }

  // Numbers the items by position, "item_0" onward, which is the same index the setlist entries
  // already hold. It moves the members out at the end, so the Builder is spent after this call.
  ForscoreCollectionManifest finish(std::string title) {
    ForscoreCollectionManifest m;
    for (std::size_t i = 0; i < items.size(); ++i) {
      items[i].index = i;
      items[i].id = fmt::format("item_{}", i);
    }
    if (setlist) {
      m.setlist = std::move(*setlist);
    } else {
      // The default play order: a score without bookmarks is one step, while a score with three
      // bookmarks is three steps and has no step for the whole.
      for (const auto& it : items) {
        if (it.bookmarks.empty()) m.setlist.push_back({it.index, std::nullopt});
        for (std::size_t b = 0; b < it.bookmarks.size(); ++b) m.setlist.push_back({it.index, b});
      }
    }
    for (const auto& it : items) {
      if (it.metadata.composer) {
        std::string_view c = *it.metadata.composer;
        std::size_t start = 0;
        // A score's composer field may name several people: "Bach; Gounod" is cut at the semicolon
        // and push_distinct trims the pieces. `start` passes the size after the last piece, which
        // ends the loop even when the text closes with a semicolon.
        while (start <= c.size()) {
          std::size_t end = c.find(';', start);
          if (end == std::string_view::npos) end = c.size();
          push_distinct(m.composers, c.substr(start, end - start));
          start = end + 1;
        }
      }
      for (const auto& b : it.bookmarks)
        if (b.composer) push_distinct(m.composers, *b.composer);
      for (const auto& t : it.metadata.tags) push_distinct(m.tags, t);
      m.total_pages += it.pdf_pages;
      m.total_bookmarks += it.bookmarks.size();
    }
    auto by_lower = [](const std::string& a, const std::string& b) {
      return shared::library::lower(a) < shared::library::lower(b);
    };
    std::stable_sort(m.composers.begin(), m.composers.end(), by_lower);
    std::stable_sort(m.tags.begin(), m.tags.end(), by_lower);
    // Has to come before `items` and `warnings` are moved away.
    if (items.empty()) warnings.push_back("no scores were found in this package");
    m.title = std::move(title);
    m.items = std::move(items);
    m.warnings = std::move(warnings);
    return m;
  }
};

}  // namespace

// Scans the raw bytes without parsing the PDF, so it counts the page objects that are written in
// plain. "/Type /Page/Parent" counts as one page, while "/Type /Pages", a node of the page tree,
// does not.
uint64_t forscore_page_count(std::span<const uint8_t> bytes) {
  std::string_view s(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  uint64_t n = 0;
  for (std::size_t at = s.find("/Type"); at != std::string_view::npos; at = s.find("/Type", at + 1)) {
    std::size_t p = at + 5;
    while (p < s.size() && (s[p] == ' ' || s[p] == '\t' || s[p] == '\n' || s[p] == '\f' || s[p] == '\r')) ++p;
    if (s.substr(p, 5) != "/Page") continue;
    p += 5;
    // Data that ends right after "/Page" still counts, and leaving here keeps the next line from
    // reading past the end.
    if (p == s.size()) {
      ++n;
      continue;
    }
    char c = s[p];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) ++n;
  }
  return n;
}

// Tries the archive route first, then the sniffed type. `staging` is used by the archive route
// alone; other inputs keep their PDFs where they are.
ForscoreResult<ForscoreCollectionManifest> inspect_path_with(const fs::path& path, const fs::path& staging,
                                                             const ForscoreLimits& limits) {
  auto sniffed = ForscoreSniffer::sniff_file(path);
  if (auto* e = std::get_if<ForscoreImportError>(&sniffed)) return *e;
  const auto type = std::get<ForscoreContainerType>(sniffed);
  const std::string file_name = lossy(path.filename());
  const std::string stem = nfc(lossy(path.stem()));
  std::error_code ec;
  const bool regular = fs::is_regular_file(path, ec);
  // A folder reports a size of 0.
  const uint64_t file_size = regular ? fs::file_size(path, ec) : 0;
  uint64_t total = 0;
  Builder builder;
  std::string title;

  // The signature decides, not the sniffed type: any regular file that starts with the ZIP local
  // header is unpacked as an archive, and the type is merely recorded in the result.
  bool zip = false;
  if (regular) {
    std::ifstream in(path, std::ios::binary);
    char magic[4] = {};
    zip = in.read(magic, 4) && std::string_view(magic, 4) == std::string_view("PK\x03\x04", 4);
  }
  if (zip) {
    auto entries = unpack_zip_with(path, staging, limits, total);
    if (!entries) return *entries.error;
    if (auto err = builder.add_entries(std::move(*entries.value), limits, total, title)) return *err;
  } else if (type == ForscoreContainerType::Score4sc && regular) {
    // Checked before read_all, which would otherwise load the whole file first.
    if (file_size > limits.max_entry_bytes) return ForscoreImportError{K::EntryTooLarge, file_name};
    auto bytes = read_all(path, ec);
    if (!bytes) return io_error(ec);
    auto r = unpack_4sc_with(*bytes, limits, total, file_name);
    if (auto* err = std::get_if<ForscoreImportError>(&r)) return *err;
    // The title is copied out here because the next line moves the item away.
    title = std::get<ForscoreImportItem>(r).metadata.title;
    builder.items.push_back(std::move(std::get<ForscoreImportItem>(r)));
  } else if (type == ForscoreContainerType::CsvIndexWithPdfs && regular) {
    // A bare "index.csv" has no parent path, so its PDFs are looked for in the current directory.
    fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    if (file_size > limits.max_entry_bytes) return ForscoreImportError{K::EntryTooLarge, file_name};
    auto bytes = read_all(path, ec);
    if (!bytes) return io_error(ec);
    // A CSV given directly must be valid UTF-8, whereas add_entries replaces bad bytes in one that
    // came from an archive.
    if (!base::utf8_valid(std::span<const uint8_t>(*bytes)))
      return ForscoreImportError{K::Io, "stream did not contain valid UTF-8"};
    builder.add_csv_folder(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), folder);
    title = path.has_parent_path() ? nfc(lossy(folder.filename())) : std::string();
  } else if ((type == ForscoreContainerType::CsvIndexWithPdfs || type == ForscoreContainerType::LoosePdfCollection) &&
             fs::is_directory(path, ec)) {
    fs::directory_iterator it(path, ec);
    if (ec) return io_error(ec);
    std::optional<fs::path> index;
    // Stops at the first CSV met in directory order. Without one, the folder is taken as loose
    // PDFs.
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      if (ec) break;
      if (has_ext(it->path().filename().string(), "csv")) {
        index = it->path();
        break;
      }
    }
    if (index) {
      // An index above the cap of one entry is refused unread, as in an archive.
      if (const auto size = fs::file_size(*index, ec); !ec && size > limits.max_entry_bytes)
        return ForscoreImportError{K::EntryTooLarge, lossy(index->filename())};
      auto bytes = read_all(*index, ec);
      if (!bytes) return io_error(ec);
      if (!base::utf8_valid(std::span<const uint8_t>(*bytes)))
        return ForscoreImportError{K::Io, "stream did not contain valid UTF-8"};
      builder.add_csv_folder(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), path);
    } else if (auto err = builder.add_loose_folder(path)) {
      return *err;
    }
    title = stem;
  } else {
    return ForscoreImportError{K::NotForscore, container_name(type) + " that is not an archive"};
  }
  // Applies when the chosen branch found no title, for example an archive without a named setlist.
  if (title.empty()) title = stem;
  auto m = builder.finish(std::move(title));
  m.file_name = file_name;
  m.file_size = file_size;
  m.container = type;
  return m;
}

}  // namespace client::archives
