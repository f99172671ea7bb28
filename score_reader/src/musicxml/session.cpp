/*
 * Turns what the export dialog holds into export options, file names and page selections, and
 * keeps the graded reports an export session has made. The text helpers are layered: title and
 * file_name_for rely on clean, which decodes UTF-8 one character at a time. options_of and
 * file_name apply the same test for a split movement, so a file's name agrees with its content.
 * ExportSession::qualities grades on demand and reuses a report when the layer, selection and
 * lucky flag match.
 */
#include "score_reader/src/musicxml/session.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <set>

namespace score_reader::musicxml {

namespace {

constexpr std::string_view kGrammar = "Pages: use page numbers and ranges, like 4-10, 12.";

// Decodes one UTF-8 character at i (a stray byte counts as itself).
char32_t next_char(std::string_view t, std::size_t& i, std::size_t& len) {
  unsigned char c = static_cast<unsigned char>(t[i]);
  len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  // A sequence cut off by the end of the text is read as a single byte, which keeps the loop below
  // inside the text.
  if (i + len > t.size()) len = 1;
  if (len == 1) return c;
  // The mask removes the length bits of the lead byte. For bytes C3 A9 it leaves 3, and adding the
  // low six bits of A9 gives E9, the letter é.
  char32_t v = c & (0x3F >> (len - 1));
  for (std::size_t k = 1; k < len; ++k) v = (v << 6) | (static_cast<unsigned char>(t[i + k]) & 0x3F);
  return v;
}

bool unicode_space(char32_t c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_ascii(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t' || t.front() == '\n' || t.front() == '\r'))
    t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\n' || t.back() == '\r'))
    t.remove_suffix(1);
  return t;
}

// Accepts digits with an optional plus sign and outer blanks. Zero is refused because pages count
// from 1, and so is a number too large for 64 bits, which from_chars reports as an error.
std::optional<uint64_t> page_number(std::string_view t) {
  t = trim_ascii(t);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  for (char c : t)
    if (c < '0' || c > '9') return std::nullopt;
  uint64_t v = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (r.ec != std::errc() || v == 0) return std::nullopt;
  return v;
}

}  // namespace

// Blank text is not an error and gives a default selection. Otherwise "4-10, 12" gives the indexes
// 3 to 9 and 11, sorted and without repeats; "10-4" means the same as "4-10". An empty piece, as
// after a trailing comma, fails with the grammar hint.
PageSelection parse_pages(std::string_view text, std::size_t page_count) {
  if (trim_ascii(text).empty()) return {};
  std::set<std::size_t> pages;
  std::size_t start = 0;
  while (true) {
    std::size_t comma = text.find(',', start);
    std::string_view piece =
        text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    std::vector<std::string_view> parts;
    for (std::size_t s = 0;;) {
      std::size_t h = piece.find('-', s);
      parts.push_back(piece.substr(s, h == std::string_view::npos ? std::string_view::npos : h - s));
      if (h == std::string_view::npos) break;
      s = h + 1;
    }
    if (parts.size() > 2) return {std::nullopt, std::string(kGrammar)};
    std::vector<uint64_t> nums;
    for (auto p : parts) {
      auto n = page_number(p);
      if (!n) return {std::nullopt, std::string(kGrammar)};
      nums.push_back(*n);
    }
    uint64_t lo = std::min(nums.front(), nums.back()), hi = std::max(nums.front(), nums.back());
    // Checked before the loop, so a huge range is refused without being walked.
    if (hi > page_count) return {std::nullopt, fmt::format("Page {} is past the last page ({}).", hi, page_count)};
    for (uint64_t p = lo; p <= hi; ++p) pages.insert(static_cast<std::size_t>(p - 1));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return {std::vector<std::size_t>(pages.begin(), pages.end()), std::nullopt};
}

// Makes text fit for a file name: control characters and the listed punctuation go, and each run
// of spaces becomes one.
std::string clean(std::string_view text) {
  std::string out;
  bool gap = false;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t len = 1;
    char32_t c = next_char(text, i, len);
    std::string_view piece = text.substr(i, len);
    i += len;
    if (unicode_space(c)) {
      gap = true;
      continue;
    }
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) continue;
    if (std::u32string_view(U"\"*/:<>?\\|").find(c) != std::u32string_view::npos) continue;
    // The space is added only once another character follows, so none is left at either end. Since
    // a removed character does not clear the gap, "a / b" becomes "a b".
    if (gap && !out.empty()) out.push_back(' ');
    gap = false;
    out.append(piece);
  }
  return out;
}

std::string title(std::string_view name) {
  auto slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name = name.substr(slash + 1);
  auto dot = name.rfind('.');
  // A dot in first place is part of the name, not the start of an extension.
  if (dot != std::string_view::npos && dot != 0) {
    std::string_view ext = name.substr(dot + 1);
    // Only one to five letters or digits count as an extension: "Sonata No. 2.pdf" loses "pdf",
    // while "Sonata No. 2" stays whole because a space follows its last dot. The cast is needed
    // since isalnum is undefined for negative values.
    bool short_ext = !ext.empty() && ext.size() <= 5 && std::all_of(ext.begin(), ext.end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c));
    });
    if (short_ext) name = name.substr(0, dot);
  }
  std::string t = clean(name);
  return t.empty() ? std::string("Score") : t;
}

// Movement indexes count from 0 but are shown from 1, so index 1 named "Adagio." gives "Sonata - 2
// Adagio" and the extension. Trailing dots go, so that two do not meet before it.
std::string file_name_for(std::string_view document_name, ExportFormat format,
                          const std::optional<std::pair<std::size_t, std::string>>& movement) {
  std::string t = title(document_name);
  if (!movement) return fmt::format("{}.{}", t, extension_of(format));
  std::string n = clean(movement->second);
  while (!n.empty() && (n.back() == '.' || n.back() == ' ')) n.pop_back();
  std::string suffix = n.empty() ? std::string() : " " + n;
  return fmt::format("{} - {}{}.{}", t, movement->first + 1, suffix, extension_of(format));
}

MusicXmlExportOptions options_of(const DialogRequest& r, std::string_view document_name) {
  MusicXmlExportOptions o;
  // A MIDI file always holds the whole selection.
  if (r.split_movements && r.format != ExportFormat::Midi) o.movement = r.movement;
  o.title = title(document_name);
  o.precision = PrecisionSetting::from_percent(r.precision_percent);
  o.tempo_bpm = r.tempo_bpm;
  o.source_layer = r.source_layer;
  o.format = r.format;
  o.mode = r.mode;
  return o;
}

std::string file_name(const DialogRequest& r, std::string_view document_name) {
  std::optional<std::pair<std::size_t, std::string>> mv;
  if (r.movement && r.split_movements && r.format != ExportFormat::Midi)
    mv.emplace(*r.movement, r.movement_name.value_or(""));
  return file_name_for(document_name, r.format, mv);
}

std::vector<BarKey> confirmed_bars(const Pages& pages, const ScoreFingerprint& fingerprint, std::string_view owner,
                                   const std::vector<std::string>& confirmed_keys) {
  std::vector<BarKey> out;
  if (fingerprint.hash.empty()) return out;
  std::set<std::string> keys(confirmed_keys.begin(), confirmed_keys.end());
  for (std::size_t p = 0; p < pages.size(); ++p) {
    std::map<uint64_t, std::size_t> along;
    for (const auto& m : pages[p].measures) {
      // Counts along the staff from 1, before the skip below, so a bar without music still holds
      // its place and later bars keep their positions.
      std::size_t position = ++along[m.staff];
      if (m.music.index() != 1) continue;
      // The key must match the stored text exactly; a change to its fields or their order makes
      // earlier confirmations stop matching.
      std::string key = fmt::format("{}|{}|{}|{}|{}|0.1.0", owner, fingerprint.hash, p, m.staff, position);
      if (keys.count(key)) out.push_back({p, static_cast<std::size_t>(m.staff), m.x0});
    }
  }
  return out;
}

ExportSession::ExportSession(std::shared_ptr<const Pages> pages, std::shared_ptr<const ScoreFingerprint> fingerprint,
                             ManualEdits edits, const Assembly& assembly)
    : edits_(std::move(edits)), pages_(std::move(pages)), fingerprint_(std::move(fingerprint)), assembly_(&assembly) {}

// Returns a reference into the stored reports. At four entries the oldest is erased to make room,
// so a caller should not hold the reference across later calls with other arguments.
const ExportQualities& ExportSession::qualities(ExportSourceLayer layer,
                                                const std::optional<std::vector<std::size_t>>& selection, bool lucky) {
  for (const Entry& e : reports_)
    if (e.layer == layer && e.lucky == lucky && e.selection == selection) return *e.report;
  bool scanned = fingerprint_ && fingerprint_->scanned;
  std::shared_ptr<const ExportQualities> report;
  if (selection) {
    Pages some;
    some.reserve(pages_->size());
    for (std::size_t p = 0; p < pages_->size(); ++p) {
      const auto& page = (*pages_)[p];
      // binary_search needs an ascending selection, which parse_pages delivers.
      if (std::binary_search(selection->begin(), selection->end(), p))
        some.push_back(page);
      else
        some.push_back(notation::PageNotation::empty(page.size_pts.first, page.size_pts.second));
    }
    report = std::make_shared<ExportQualities>(qualities_as(some, layer, edits_, scanned, lucky, *assembly_));
  } else {
    report = std::make_shared<ExportQualities>(qualities_as(*pages_, layer, edits_, scanned, lucky, *assembly_));
  }
  ++computed_;
  if (reports_.size() >= 4) reports_.erase(reports_.begin());
  reports_.push_back({layer, selection, lucky, std::move(report)});
  return *reports_.back().report;
}

}  // namespace score_reader::musicxml
