/*
 * Turns library score records into forScore's metadata rows, then into a CSV index or a ZIP
 * setlist package. Both outputs go through to_forscore and csv_row, so a score reads the same in
 * either. The package export first settles one entry name per score; the index, the manifest and
 * the ZIP entries then all use that list, which is what ties a row or a setlist item to its PDF.
 * The ZIP is built in a temporary file and read back into memory at the end.
 */
#include "client/src/archives/forscore_export.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <system_error>

#include <unistd.h>
#include <fstream>
#include <iterator>
#include <memory>

#include <fmt/format.h>

#include "base/src/ascii.hpp"
#include "client/src/archives/forscore_sniffer.hpp"
#include "client/src/archives/forscore_text.hpp"
#include "client/src/archives/zip_writer.hpp"
#include "shared/src/library/archive_import.hpp"
#include "shared/src/library/staged_files.hpp"

namespace client::archives {

namespace lib = shared::library;

namespace {

std::string joined(const std::vector<std::string>& list, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i) out += sep;
    out += list[i];
  }
  return out;
}

// An empty list becomes no value rather than an empty string; csv_row writes an empty cell for it.
std::optional<std::string> joined_or_none(const std::vector<std::string>& list) {
  if (list.empty()) return std::nullopt;
  return joined(list, "; ");
}

// The column order here must stay that of the cells array in csv_row.
const char* kHeader = "Title,Composer,Genre,Tags,Rating,Difficulty,Time,Key,Page,Reference\r\n";

// A score with two bookmarks gives three lines: the whole score, then the bookmarks in stored
// order.
std::string rows_of(const lib::ScoreRecord& r) {
  std::string out;
  for (const auto& m : to_forscore(r)) out += csv_row(m) + "\r\n";
  return out;
}

// Repeated endings go too: "a.pdf.pdf" gives "a". The lower-case endings are taken first, then the
// upper-case ones.
std::string strip_pdf(std::string name) {
  while (name.size() >= 4 && name.compare(name.size() - 4, 4, ".pdf") == 0) name.resize(name.size() - 4);
  while (name.size() >= 4 && name.compare(name.size() - 4, 4, ".PDF") == 0) name.resize(name.size() - 4);
  return name;
}

}  // namespace

std::vector<ForscoreScoreMetadata> to_forscore(const lib::ScoreRecord& r) {
  ForscoreScoreMetadata whole;
  whole.title = r.title;
  whole.composer = joined_or_none(r.composers);
  whole.genre = joined_or_none(r.genres);
  whole.tags = r.tags;
  // Zero stands for "not rated", so the field stays unset and its cell comes out empty instead of
  // "0".
  if (r.rating) whole.rating = r.rating;
  if (r.difficulty) whole.difficulty = r.difficulty;
  whole.key = r.key_signature;
  whole.duration_seconds = r.duration_seconds;
  whole.reference = r.file_name();
  std::vector<ForscoreScoreMetadata> out{whole};
  for (const auto& b : r.bookmarks) {
    // A bookmark's row starts as a copy of the whole score, so composer, genre, tags, key and
    // reference carry over; only the title and the pages are its own.
    ForscoreScoreMetadata m = whole;
    m.title = b.title;
    m.start_page = b.start_page;
    m.page_count = b.page_count;
    // The time is that of the whole score, so a bookmark's row leaves it out.
    m.duration_seconds.reset();
    out.push_back(std::move(m));
  }
  return out;
}

// Quotes are added only around a cell that holds a comma, a quote or a line break; quotes inside
// are doubled. For example, a 5" b becomes "a 5"" b", while a; b stays bare.
std::string csv_escape(std::string_view t) {
  if (t.find_first_of(",\"\n\r") == std::string_view::npos) return std::string(t);
  std::string out = "\"";
  for (char c : t) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Works one character at a time over the input, so the ampersands it writes are not escaped again.
std::string xml_escape(std::string_view t) {
  std::string out;
  for (char c : t) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string csv_row(const ForscoreScoreMetadata& m) {
  // std::to_string widens the byte to int, so a rating of 4 is written as the digit 4 and not as
  // the character with code 4.
  auto num = [](const std::optional<uint8_t>& v) { return v ? std::to_string(*v) : std::string(); };
  // Pages are stored from 0 and written from 1, so start page 0 gives "1". Several tags share one
  // cell, joined by a comma, which makes csv_escape quote that cell.
  const std::string cells[10] = {m.title,
                                 m.composer.value_or(""),
                                 m.genre.value_or(""),
                                 joined(m.tags, ", "),
                                 num(m.rating),
                                 num(m.difficulty),
                                 m.duration_seconds ? format_duration(*m.duration_seconds) : std::string(),
                                 m.key.value_or(""),
                                 std::to_string(m.start_page + 1),
                                 m.reference};
  std::string out;
  for (int i = 0; i < 10; ++i) {
    if (i) out += ',';
    out += csv_escape(cells[i]);
  }
  return out;
}

std::string export_csv(const std::vector<lib::ScoreRecord>& records) {
  std::string out = kHeader;
  for (const auto& r : records) out += rows_of(r);
  return out;
}

// Setlist items whose score is not among the given scores are left out. A score with no entry in
// `names` still gets its line, with an empty file attribute.
std::string setlist_manifest_xml(const lib::SetlistRecord& s, const std::vector<lib::ScoreRecord>& scores,
                                 const PackageNames& names) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += fmt::format("<setlist name=\"{}\" version=\"1\">\n", xml_escape(s.name));
  std::vector<lib::SetlistItem> items = s.items;
  // The sort is on a copy, since the setlist is const; being stable, it keeps the stored order of
  // items with equal sequence numbers.
  std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.sequence < b.sequence; });
  for (const auto& item : items) {
    auto score = std::find_if(scores.begin(), scores.end(), [&](const auto& r) { return r.id == item.score_id; });
    if (score == scores.end()) continue;
    auto name = std::find_if(names.begin(), names.end(), [&](const auto& n) { return n.first == score->id; });
    // Stays null when the item names no bookmark or one the score does not have; the item then
    // stands for the whole score, from page 1.
    const lib::ScoreBookmark* bm = nullptr;
    if (item.bookmark_id)
      for (const auto& b : score->bookmarks)
        if (b.id == *item.bookmark_id) {
          bm = &b;
          break;
        }
    // The item's own title wins, then the bookmark's, then the score's.
    std::string title = item.custom_title ? *item.custom_title : bm ? bm->title : score->title;
    std::string pages = bm && bm->page_count ? fmt::format(" pages=\"{}\"", *bm->page_count) : std::string();
    out += fmt::format("  <item sequence=\"{}\" file=\"{}\" title=\"{}\" composer=\"{}\" page=\"{}\"{}/>\n",
                       item.sequence, xml_escape(name == names.end() ? std::string() : name->second), xml_escape(title),
                       xml_escape(joined(score->composers, "; ")), bm ? bm->start_page + 1 : 1, pages);
  }
  return out + "</setlist>\n";
}

// Fails when the temporary file, a ZIP entry or the reading back fails. A source PDF that cannot
// be read does not fail the export.
base::Result<std::vector<uint8_t>> export_setlist_4ss(const lib::SetlistRecord& s,
                                                      const std::vector<lib::ScoreRecord>& scores) {
  // A score the setlist names twice is packed once. The pointers lead into `scores`, and `names`
  // is filled in the same order, so names[i] belongs to referenced[i].
  std::vector<const lib::ScoreRecord*> referenced;
  for (const auto& item : s.items) {
    auto score = std::find_if(scores.begin(), scores.end(), [&](const auto& r) { return r.id == item.score_id; });
    if (score == scores.end()) continue;
    if (std::find(referenced.begin(), referenced.end(), &*score) == referenced.end()) referenced.push_back(&*score);
  }
  PackageNames names;
  for (const auto* r : referenced) {
    std::string name = r->file_name();
    if (name.empty()) name = r->id + ".pdf";
    // A name the reader would leave out (outside the folder, hidden, not a PDF) is made safe, so
    // that the package imports again whole.
    if (validate_entry_name(name) || is_junk_entry(name) || ext_of(name) != "pdf") name = lib::safe_pdf_name(name);
    const std::string stem = strip_pdf(name);
    // Unique ignoring ASCII case, as the reader matches the index's references to the files.
    auto taken = [&](const std::string& candidate) {
      return std::any_of(names.begin(), names.end(),
                         [&](const auto& e) { return base::equal_ignoring_ascii_case(e.second, candidate); });
    };
    // Numbers start at 2 and go up until no earlier entry has the name.
    for (uint64_t n = 2; taken(name); ++n) name = lib::numbered_file_name(stem + ".pdf", stem, ".pdf", n);
    names.emplace_back(r->id, name);
  }
  std::string index = kHeader;
  for (std::size_t i = 0; i < referenced.size(); ++i) {
    // Only the copy's path becomes the entry name, for the Reference column; the original record's
    // path is still needed below to open the PDF.
    lib::ScoreRecord copy = *referenced[i];
    copy.file_path = names[i].second;
    index += rows_of(copy);
  }
  const std::string manifest = setlist_manifest_xml(s, scores, names);

  // The package is built in an anonymous temporary file: the writer keeps its own buffer on the
  // stream, which a memory stream cannot take.
  std::FILE* tmp = std::tmpfile();
  if (!tmp) return base::err(std::error_code(errno, std::generic_category()).message());
  ZipWriter zip(tmp);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(tmp, &std::fclose);  // closed before the writer goes
  auto bytes_of = [](std::string_view t) {
    return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(t.data()), t.size());
  };
  if (auto r = zip.add("manifest.xml", bytes_of(manifest), true); !r) return base::err(r.error());
  if (auto r = zip.add("index.csv", bytes_of(index), true); !r) return base::err(r.error());
  for (std::size_t i = 0; i < referenced.size(); ++i) {
    std::ifstream in(referenced[i]->file_path, std::ios::binary);
    if (!in) continue;  // an unreadable PDF is left out; its lines stay
    std::vector<uint8_t> pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) continue;
    if (auto r = zip.add(names[i].second, pdf, false); !r) return base::err(r.error());
  }
  auto size = zip.finish();
  if (!size) return base::err(size.error());
  std::vector<uint8_t> out(*size);
  const int fd = ::fileno(tmp);
  // pread takes its own offset, so the stream's position does not matter. It may return fewer
  // bytes than asked, hence the loop; an interrupted call is repeated, and an end of file before
  // the expected size is reported as EIO.
  for (std::size_t done = 0; done < out.size();) {
    ssize_t n = ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return base::err(std::error_code(n < 0 ? errno : EIO, std::generic_category()).message());
    done += static_cast<std::size_t>(n);
  }
  return out;
}

}  // namespace client::archives
