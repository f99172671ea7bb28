/*
 * Reads forScore's two text forms: the CSV index and the setlist XML. parse_csv finds the
 * delimiter, cuts the text into records and matches columns by their header names.
 * parse_setlist_xml scans for tags directly instead of building an XML tree, and takes their
 * values through xml_attr. Text values from both pass through nfc, so a title or file name spelled
 * with different Unicode sequences in the two still compares equal.
 */
#include "client/src/archives/forscore_index.hpp"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdlib>

#include "base/src/text_space.hpp"
#include "client/src/archives/forscore_text.hpp"

namespace client::archives {

// Trims, then composes: "e" followed by a combining acute accent becomes the single character "é".
std::string nfc(std::string_view text) {
  std::string_view t = base::trim_unicode_space(text);
  if (t.empty()) return {};
  // ASCII text is its own normal form; most cells of an index are ASCII.
  if (std::all_of(t.begin(), t.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return std::string(t);
  utf8proc_uint8_t* out = nullptr;
  // utf8proc_map allocates the result with malloc and returns its length in bytes, or a negative
  // error code; the text is copied by that length and the buffer released with free.
  auto n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(t.data()), static_cast<utf8proc_ssize_t>(t.size()),
                        &out, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  if (n < 0) return std::string(t);  // not UTF-8: kept as it is
  std::string s(reinterpret_cast<const char*>(out), static_cast<std::size_t>(n));
  std::free(out);
  return s;
}

// `separators` is a set of single characters, not one string: with ",;" both "a,b" and "a;b" give
// two pieces. Blank pieces are dropped.
std::vector<std::string> split_list(std::string_view text, std::string_view separators) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(separators, start);
    if (end == std::string_view::npos) end = text.size();
    std::string piece = nfc(text.substr(start, end - start));
    if (!piece.empty()) out.push_back(std::move(piece));
    start = end + 1;
  }
  return out;
}

// The first line that is not blank decides, normally the header. Separators inside quotes are not
// counted.
char detect_delimiter(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = end + 1;
    if (base::trim_unicode_space(line).empty()) continue;
    std::array<std::size_t, 3> counts{};  // comma, semicolon, tab
    bool quoted = false;
    for (char c : line) {
      if (c == '"') quoted = !quoted;
      if (quoted) continue;
      if (c == ',') ++counts[0];
      if (c == ';') ++counts[1];
      if (c == '\t') ++counts[2];
    }
    static constexpr std::array<char, 3> kChars{',', ';', '\t'};
    std::size_t best = 0;
    for (std::size_t i = 1; i < 3; ++i)
      if (counts[i] >= counts[best]) best = i;  // a tie goes to the later candidate
    // A line with no separator at all is a single column, for which a comma is assumed.
    return counts[best] == 0 ? ',' : kChars[best];
  }
  return ',';
}

// Line breaks and delimiters inside quotes belong to the cell. Outside quotes a CR is skipped, so
// CR LF and LF both end a record. A blank line gives a record with one empty cell, which parse_csv
// skips.
std::vector<std::vector<std::string>> csv_records(std::string_view text, char delimiter) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string cell;
  bool quoted = false;
  // Runs of plain characters and of quoted text are copied whole, not a character at a time.
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    if (quoted) {
      const std::size_t q = text.find('"', i);
      // A quote that is never closed takes the rest of the text into its cell.
      if (q == std::string_view::npos) {
        cell.append(text.substr(i));
        break;
      }
      cell.append(text.substr(i, q - i));
      // A doubled quote inside quotes stands for one quote character.
      if (q + 1 < n && text[q + 1] == '"') {
        cell += '"';
        i = q + 2;
      } else {
        quoted = false;
        i = q + 1;
      }
      continue;
    }
    const char c = text[i];
    // A quote opens quoted text only at the start of a cell. Later it is an ordinary character: in
    // a"b the run stops at the quote, and the next pass copies it from there.
    if (c == '"' && cell.empty()) {
      quoted = true;
      ++i;
    } else if (c == delimiter) {
      record.push_back(std::move(cell));
      cell.clear();
      ++i;
    } else if (c == '\n') {
      record.push_back(std::move(cell));
      // A moved-from string has no specified content, so it is cleared before the next cell uses
      // it.
      cell.clear();
      records.push_back(std::move(record));
      record.clear();
      ++i;
    } else if (c == '\r') {
      ++i;
    } else {
      std::size_t j = i + 1;
      while (j < n && text[j] != delimiter && text[j] != '\n' && text[j] != '\r' && text[j] != '"') ++j;
      cell.append(text.substr(i, j - i));
      i = j;
    }
  }
  // Takes up a last line without a line break; after a final line break both are empty and no
  // extra record is made.
  if (!(cell.empty() && record.empty())) {
    record.push_back(std::move(cell));
    records.push_back(std::move(record));
  }
  return records;
}

namespace {

// Decimal digits with an optional leading "+", the whole trimmed text.
template <class T>
std::optional<T> unsigned_cell(std::string_view text) {
  std::string_view t = base::trim_unicode_space(text);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  // Leaves out a sign that is not a single leading "+", such as "-1" or "++1", and an empty cell.
  if (t.empty() || t.front() < '0' || t.front() > '9') return std::nullopt;
  T v{};
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // The whole cell has to be a number that fits the type: "12a" gives nothing, and so does "256"
  // for a uint8_t.
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return v;
}

// 0 means no rating, 1 to 5 stay, and 6 to 255 become 5. Larger numbers do not fit the byte and
// give nothing.
std::optional<uint8_t> score_cell(std::string_view text) {
  auto v = unsigned_cell<uint8_t>(text);
  if (!v || *v == 0) return std::nullopt;
  return std::min<uint8_t>(*v, 5);
}

std::optional<std::string> present(std::string s) {
  if (s.empty()) return std::nullopt;
  return s;
}

bool ascii_iequal(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto l = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
           return l(x) == l(y);
         });
}

}  // namespace

// The first record is the header and gives no score. Empty text gives an empty list, and rows with
// only blank cells are skipped.
std::vector<ForscoreScoreMetadata> parse_csv(std::string_view text) {
  // The UTF-8 byte order mark would otherwise become part of the first column's name.
  if (text.size() > 2 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const char delimiter = detect_delimiter(text);
  auto records = csv_records(text, delimiter);
  std::vector<ForscoreScoreMetadata> out;
  if (records.empty()) return out;
  // The positions here are the numbers passed to cell() below.
  static constexpr std::array<std::string_view, 10> kNames{"title",      "composer", "genre", "tags", "rating",
                                                           "difficulty", "time",     "key",   "page", "reference"};
  std::array<std::optional<std::size_t>, 10> column{};
  // Columns may stand in any order and case; the first one with a given name is used, and a name
  // not found leaves its field at the default.
  for (std::size_t n = 0; n < kNames.size(); ++n)
    for (std::size_t c = 0; c < records[0].size(); ++c)
      if (ascii_iequal(base::trim_unicode_space(records[0][c]), kNames[n])) {
        column[n] = c;
        break;
      }
  // In a comma-separated index only commas part the tags, so "a;b" is one tag; with the other
  // delimiters it is two.
  const std::string_view tag_separators = delimiter == ',' ? std::string_view(",") : std::string_view(",;");
  for (std::size_t r = 1; r < records.size(); ++r) {
    const auto& rec = records[r];
    if (std::all_of(rec.begin(), rec.end(), [](const std::string& c) { return base::trim_unicode_space(c).empty(); }))
      continue;
    auto cell = [&](std::size_t n) -> std::optional<std::string_view> {
      // A row may be shorter than the header; its missing cells count as absent.
      if (!column[n] || *column[n] >= rec.size()) return std::nullopt;
      return std::string_view(rec[*column[n]]);
    };
    ForscoreScoreMetadata m;
    if (auto c = cell(0)) m.title = nfc(*c);
    if (auto c = cell(1)) m.composer = present(nfc(*c));
    if (auto c = cell(2)) m.genre = present(nfc(*c));
    if (auto c = cell(3)) m.tags = split_list(nfc(*c), tag_separators);
    if (auto c = cell(4)) m.rating = score_cell(*c);
    if (auto c = cell(5)) m.difficulty = score_cell(*c);
    if (auto c = cell(6)) m.duration_seconds = parse_duration(nfc(*c));
    if (auto c = cell(7)) m.key = present(nfc(*c));
    if (auto c = cell(8)) {
      auto page = unsigned_cell<uint64_t>(*c);
      // Pages are written from 1 and kept from 0: "3" gives 2. A 0 or an unreadable number gives
      // the first page.
      m.start_page = page && *page > 0 ? *page - 1 : 0;
    }
    if (auto c = cell(9)) m.reference = nfc(*c);
    out.push_back(std::move(m));
  }
  return out;
}

namespace {

// The start of the tag counts as space.
bool is_space_before(std::string_view tag, std::size_t pos) {
  if (pos == 0) return true;
  // The character before may be multi-byte: walk back to its first byte.
  std::size_t start = pos - 1;
  while (start > 0 && (static_cast<unsigned char>(tag[start]) & 0xC0) == 0x80) --start;
  return base::trim_unicode_space(tag.substr(start, pos - start)).empty();
}

std::size_t skip_space(std::string_view s, std::size_t pos) {
  while (pos < s.size()) {
    // The character's length comes from its first UTF-8 byte, as a space may take several bytes;
    // it is cut at the end of the text.
    std::size_t len = 1;
    auto b = static_cast<unsigned char>(s[pos]);
    if (b >= 0xF0)
      len = 4;
    else if (b >= 0xE0)
      len = 3;
    else if (b >= 0xC0)
      len = 2;
    len = std::min(len, s.size() - pos);
    if (!base::trim_unicode_space(s.substr(pos, len)).empty()) break;
    pos += len;
  }
  return pos;
}

void replace_all(std::string& s, std::string_view from, std::string_view to) {
  std::size_t pos = 0;
  while ((pos = s.find(from, pos)) != std::string::npos) {
    s.replace(pos, from.size(), to);
    // Goes on after the inserted text, so a replacement is not itself replaced.
    pos += to.size();
  }
}

}  // namespace

// The name has to follow a space and be followed by "=", with spaces allowed around it. A search
// for "page" thus passes over "pages" and goes on. An absent attribute gives no value, an empty
// one gives an empty string.
std::optional<std::string> xml_attr(std::string_view tag, std::string_view name) {
  if (name.empty()) return std::nullopt;
  std::size_t from = 0;
  while (true) {
    std::size_t at = tag.find(name, from);
    if (at == std::string_view::npos) return std::nullopt;
    from = at + 1;
    if (!is_space_before(tag, at)) continue;
    std::size_t eq = skip_space(tag, at + name.size());
    if (eq >= tag.size() || tag[eq] != '=') continue;
    std::size_t q = skip_space(tag, eq + 1);
    if (q >= tag.size() || (tag[q] != '"' && tag[q] != '\'')) return std::nullopt;
    // The value ends at the same kind of quote that opened it, so it may hold the other kind.
    std::size_t close = tag.find(tag[q], q + 1);
    if (close == std::string_view::npos) return std::nullopt;
    std::string v(tag.substr(q + 1, close - q - 1));
    replace_all(v, "&lt;", "<");
    replace_all(v, "&gt;", ">");
    replace_all(v, "&quot;", "\"");
    replace_all(v, "&apos;", "'");
    // Ampersands come last: "&amp;lt;" has to give the text "&lt;", and would end as "<" if they
    // were replaced first.
    replace_all(v, "&amp;", "&");
    return nfc(v);
  }
}

// Gives no value only when there is no complete <setlist> opening tag; a setlist without items
// gives an empty list.
std::optional<SetlistXml> parse_setlist_xml(std::string_view text) {
  std::size_t open = text.find("<setlist");
  if (open == std::string_view::npos) return std::nullopt;
  std::size_t close = text.find('>', open);
  if (close == std::string_view::npos) return std::nullopt;
  SetlistXml out;
  out.first = xml_attr(text.substr(open, close - open), "name").value_or("");
  std::size_t pos = close + 1;
  while (true) {
    std::size_t at = text.find("<item", pos);
    if (at == std::string_view::npos) break;
    std::size_t end = text.find('>', at);
    // A last item tag that is not closed is read up to the end of the text.
    if (end == std::string_view::npos) end = text.size();
    std::string_view tag = text.substr(at, end - at);
    SetlistXmlItem item;
    auto number = [&](std::string_view n) -> std::optional<std::size_t> {
      auto v = xml_attr(tag, n);
      return v ? unsigned_cell<std::size_t>(*v) : std::nullopt;
    };
    // Without a readable sequence number the item takes the count of items before it, which is its
    // position in the text.
    item.sequence = number("sequence").value_or(out.second.size());
    item.file = xml_attr(tag, "file").value_or("");
    item.title = xml_attr(tag, "title").value_or("");
    if (auto c = xml_attr(tag, "composer"); c && !c->empty()) item.composer = *c;
    auto page = number("page");
    // Pages stay counted from 1 here, unlike start_page in parse_csv; a missing page or 0 gives 1.
    item.page = page && *page > 0 ? *page : 1;
    item.pages = number("pages");
    out.second.push_back(std::move(item));
    pos = end;
  }
  // Stable, so items with the same sequence number keep their order in the text.
  std::stable_sort(out.second.begin(), out.second.end(),
                   [](const SetlistXmlItem& a, const SetlistXmlItem& b) { return a.sequence < b.sequence; });
  return out;
}

}  // namespace client::archives
