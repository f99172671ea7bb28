/*
 * Gives a glyph that classifies as unknown a code, Unicode value and name from a built-in table
 * keyed by font and 64-bit print. The table text is compiled in and parsed once, on the first call
 * of glyph_prints, into rows sorted by font and then print, plus an index from print to rows.
 * Lookups are binary searches over these two lists, so both must keep their order after parsing. A
 * row found for a glyph counts only if the classifier, given the row's values, returns the symbol
 * text the row records. A second path works out which font a set of prints belongs to.
 */
#include "score_reader/src/symbols/prints.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <map>

#include "score_reader/src/symbols/classify.hpp"

namespace score_reader::symbols {

namespace {

// The included file has to expand to string literals alone, which the compiler joins into one
// array ending in a NUL.
const char kTable[] =
#include "score_reader/src/symbols/glyph_prints.inc"
    ;

constexpr auto hex_digit = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };

// One leading '+' is dropped before the digits are counted. The callers pass at most 16 digits,
// which always fit in 64 bits, so the result of from_chars needs no check.
std::optional<uint64_t> parse_hex(std::string_view s, std::size_t max_digits) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty() || s.size() > max_digits || !std::all_of(s.begin(), s.end(), hex_digit)) return std::nullopt;
  uint64_t v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v, 16);
  return v;
}

// Ten digits cannot overflow the 64-bit value, so the range test comes after the conversion:
// 4294967295 is accepted and 4294967296 gives none.
std::optional<uint32_t> parse_dec32(std::string_view s) {
  if (s.empty() || s.size() > 10 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  uint64_t v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  if (v > 0xFFFFFFFFull) return std::nullopt;
  return uint32_t(v);
}

// Surrogates (D800 to DFFF) are not characters on their own, so they are refused along with values
// above 10FFFF.
bool scalar(uint64_t v) { return v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF); }

}  // namespace

// The texts stand in ascending byte order, the numbered ones included. The parser does not consult
// this list; it takes its symbol texts from the table's own "!" lines.
const std::vector<std::string>& print_symbol_texts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> t = {"Accidental(DoubleFlat)",
                                  "Accidental(DoubleSharp)",
                                  "Accidental(Flat)",
                                  "Accidental(Natural)",
                                  "Accidental(Sharp)",
                                  "BarRepeat",
                                  "BarRest",
                                  "BreveRest",
                                  "Clef(C)",
                                  "Clef(F)",
                                  "Clef(F8va)",
                                  "Clef(F8vb)",
                                  "Clef(G)",
                                  "Clef(G8va)",
                                  "Clef(G8vb)",
                                  "ClefOctave",
                                  "CommonTime",
                                  "CutTime"};
    for (int d = 0; d <= 9; ++d) t.push_back("Digit(" + std::to_string(d) + ")");
    t.push_back("Dot");
    for (int n = 1; n <= 4; ++n) t.push_back("Flag { up: false, count: " + std::to_string(n) + " }");
    for (int n = 1; n <= 4; ++n) t.push_back("Flag { up: true, count: " + std::to_string(n) + " }");
    for (const char* s : {"GraceHead",
                          "GraceSlash",
                          "Head(Black)",
                          "Head(BlackDiamond)",
                          "Head(Breve)",
                          "Head(Diamond)",
                          "Head(Half)",
                          "Head(HollowDiamond)",
                          "Head(Square)",
                          "Head(Whole)",
                          "Ignored",
                          "Note { head: Black, up: false, flags: 0 }",
                          "Note { head: Black, up: false, flags: 1 }",
                          "Note { head: Black, up: true, flags: 0 }",
                          "Note { head: Black, up: true, flags: 1 }",
                          "Note { head: Half, up: false, flags: 0 }",
                          "Note { head: Half, up: true, flags: 0 }",
                          "Ornament(Mordent)",
                          "Ornament(Prall)",
                          "Ornament(ReverseTurn)",
                          "Ornament(Trill)",
                          "Ornament(Turn)",
                          "Ottava { octaves: 1, down: None }",
                          "Ottava { octaves: 1, down: Some(false) }",
                          "Ottava { octaves: 1, down: Some(true) }",
                          "Ottava { octaves: 2, down: Some(false) }",
                          "OttavaBassa",
                          "Paren",
                          "PercussionClef",
                          "RepeatDot",
                          "Rest(Eighth)",
                          "Rest(Half)",
                          "Rest(Quarter)",
                          "Rest(Sixteenth)",
                          "Rest(SixtyFourth)",
                          "Rest(ThirtySecond)",
                          "Rest(Whole)",
                          "StringNumber"})
      t.push_back(s);
    for (int d = 0; d <= 9; ++d) t.push_back("TupletDigit(" + std::to_string(d) + ")");
    t.push_back("XHead");
    return t;
  }();
  return texts;
}

// With "!7 Clef(G)" and "@F" read before it, the line "1a2b 65|E050|g 7" gives font F, print
// 0x1a2b, code 65, Unicode E050, name "g" and symbol text "Clef(G)". A line that does not fit its
// form is skipped without an error.
PrintsTable PrintsTable::parse(std::string_view text) {
  // Rows are read into the table's own list in the text's order, then put in (font, print)
  // order where a later row of the same font and print replaces an earlier one. No map of
  // rows is built and no list grows by copying: on a fresh process every page of memory the
  // parse touches costs more than its arithmetic.
  PrintsTable t;
  std::map<uint32_t, std::string> symbols;
  std::string font;
  // There is at most one row per line, so this capacity is enough and the list never reallocates
  // while it is filled.
  t.glyphs_.reserve(std::size_t(std::count(text.begin(), text.end(), '\n')) + 1);
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '!') {
      std::size_t sp = line.find(' ');
      if (sp == std::string_view::npos) continue;
      // Symbol numbers must be defined before the rows that use them. Defining a number again
      // affects later rows only, because each row copies the text.
      if (auto k = parse_dec32(line.substr(1, sp - 1))) symbols[*k] = std::string(line.substr(sp + 1));
      continue;
    }
    if (line[0] == '@') {
      font = std::string(line.substr(1));
      continue;
    }
    // The first and last spaces delimit the key, so a glyph name may itself contain spaces. It may
    // also contain '|', since only the first two bars are looked for.
    std::size_t first = line.find(' '), last = line.rfind(' ');
    if (first == std::string_view::npos || first == last) continue;
    auto print = parse_hex(line.substr(0, first), 16);
    auto k = parse_dec32(line.substr(last + 1));
    std::string_view key = line.substr(first + 1, last - first - 1);
    std::size_t bar1 = key.find('|');
    std::size_t bar2 = bar1 == std::string_view::npos ? bar1 : key.find('|', bar1 + 1);
    if (!print || !k || bar2 == std::string_view::npos) continue;
    auto symbol = symbols.find(*k);
    if (symbol == symbols.end()) continue;
    auto code = parse_dec32(key.substr(0, bar1));
    if (!code) continue;
    Entry& e = t.glyphs_.emplace_back();
    e.font = font;
    e.print = *print;
    KnownGlyph& g = e.glyph;
    g.code = *code;
    // A missing or invalid Unicode field does not drop the row; it only leaves the glyph without a
    // Unicode value.
    if (auto u = parse_hex(key.substr(bar1 + 1, bar2 - bar1 - 1), 8); u && scalar(*u)) g.unicode = uint32_t(*u);
    std::string_view name = key.substr(bar2 + 1);
    if (!name.empty()) g.name = std::string(name);
    g.symbol = symbol->second;
  }
  auto& rows = t.glyphs_;
  const std::size_t n = rows.size();
  // order[j]: the row that goes to place j; among rows of one font and print, the text's order.
  std::vector<uint32_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = uint32_t(i);
  // std::sort is not stable, so the row number is the final key. It puts the latest of several
  // equal rows at the end of its run, where the step that removes duplicates expects it.
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    if (int c = rows[a].font.compare(rows[b].font); c != 0) return c < 0;
    if (rows[a].print != rows[b].print) return rows[a].print < rows[b].print;
    return a < b;
  });
  // Rows moved into their places along the cycles of the order, in place.
  std::vector<bool> placed(n, false);
  for (std::size_t i = 0; i < n; ++i) {
    if (placed[i]) continue;
    // Taking row i out leaves a gap that is filled from order[j], which moves the gap on until the
    // cycle returns to i. With order {2, 0, 1}, row 2 goes to place 0, row 1 to place 2, and the
    // held row 0 to place 1.
    Entry held = std::move(rows[i]);
    std::size_t j = i;
    while (true) {
      placed[j] = true;
      const std::size_t from = order[j];
      if (from == i) {
        rows[j] = std::move(held);
        break;
      }
      rows[j] = std::move(rows[from]);
      j = from;
    }
  }
  // The last of each run of one font and print is kept.
  std::size_t kept = 0;
  // Since kept never passes r, rows r and r + 1 are still untouched when they are compared. The
  // test against r avoids moving a row onto itself.
  for (std::size_t r = 0; r < n; ++r) {
    if (r + 1 < n && rows[r + 1].print == rows[r].print && rows[r + 1].font == rows[r].font) continue;
    if (kept != r) rows[kept] = std::move(rows[r]);
    ++kept;
  }
  rows.erase(rows.begin() + std::ptrdiff_t(kept), rows.end());
  // Each print with the rows holding it, in font order (the rows' order within one print).
  t.fonts_of_.reserve(rows.size());
  // The index stores row numbers, so it can be built only once the rows have their final places.
  // The two fonts left out here can still be found by find, but font_by_prints never answers with
  // them.
  for (std::size_t r = 0; r < rows.size(); ++r)
    if (rows[r].font != "MScore" && rows[r].font != "Type3 Sonata") t.fonts_of_.emplace_back(rows[r].print, uint32_t(r));
  std::sort(t.fonts_of_.begin(), t.fonts_of_.end());
  return t;
}

// The comparison must match the order parse sorted by, font first and then print. The pointer
// refers into the table and is valid only as long as the table is.
const KnownGlyph* PrintsTable::find(std::string_view font, uint64_t print) const {
  auto it = std::lower_bound(glyphs_.begin(), glyphs_.end(), std::pair(font, print), [](const Entry& e, const auto& k) {
    return std::pair<std::string_view, uint64_t>(e.font, e.print) < k;
  });
  if (it == glyphs_.end() || it->font != font || it->print != print) return nullptr;
  return &it->glyph;
}

std::optional<std::string> PrintsTable::font_by_prints(std::vector<uint64_t> prints) const {
  std::sort(prints.begin(), prints.end());
  // Each distinct print votes once, however often it was passed. As a font has one row per print,
  // a font's count is the number of distinct prints it holds.
  prints.erase(std::unique(prints.begin(), prints.end()), prints.end());
  using Holders = std::pair<std::vector<std::pair<uint64_t, uint32_t>>::const_iterator,
                            std::vector<std::pair<uint64_t, uint32_t>>::const_iterator>;
  std::vector<Holders> lists;
  std::map<std::string, int> counts;
  for (uint64_t p : prints) {
    auto lo =
        std::lower_bound(fonts_of_.begin(), fonts_of_.end(), p, [](const auto& e, uint64_t v) { return e.first < v; });
    auto hi = std::upper_bound(lo, fonts_of_.end(), p, [](uint64_t v, const auto& e) { return v < e.first; });
    // A print that no indexed font holds is ignored and does not count against any font.
    if (lo == hi) continue;
    lists.emplace_back(lo, hi);
    for (auto h = lo; h != hi; ++h) ++counts[glyphs_[h->second].font];
  }
  std::string best;
  int best_count = 0;
  bool tie = false;
  for (const auto& [f, n] : counts) {
    if (n > best_count) {
      best = f;
      best_count = n;
      // A higher count clears an earlier tie: counts of 5, 5 and 6 leave the third font as the
      // sole best.
      tie = false;
    } else if (n == best_count) {
      tie = true;
    }
  }
  // The winner needs at least five prints, no equal rival, and every print that was found. With
  // six found prints, a font holding five of them is refused even if no other font holds more.
  if (best_count < 5 || tie) return std::nullopt;
  for (const auto& [lo, hi] : lists)
    if (std::none_of(lo, hi, [&](const auto& h) { return glyphs_[h.second].font == best; })) return std::nullopt;
  return best;
}

std::optional<primitives::MusicGlyph> PrintsTable::identify(const primitives::MusicGlyph& glyph, uint64_t print,
                                                            bool prints_off) const {
  if (!may_identify(glyph, prints_off)) return std::nullopt;
  const KnownGlyph* k = find(glyph.font, print);
  if (!k) return std::nullopt;
  // Only code, Unicode value and name are replaced; the rest of the glyph, its font included,
  // stays as it was and takes part in the new classification.
  primitives::MusicGlyph copy = glyph;
  copy.code = k->code;
  // FFFFFFFF stands for no Unicode value; it lies outside the range of characters, so it cannot
  // clash with a value from the table.
  copy.unicode = k->unicode.value_or(0xFFFFFFFFu);
  copy.name = k->name;
  if (classify_glyph(copy).text() != k->symbol) return std::nullopt;
  return copy;
}

// This needs no print, so a caller can ask it before computing one. The switch is tested first,
// which spares the classification when prints are off.
bool PrintsTable::may_identify(const primitives::MusicGlyph& glyph, bool prints_off) {
  return !prints_off && family(glyph.font) != FontFamily::Mup && classify_glyph(glyph).is(SymbolKind::Unknown);
}

std::vector<PrintsTable::Row> PrintsTable::rows() const {
  std::vector<Row> out;
  for (const Entry& e : glyphs_) out.push_back({e.font, e.print, e.glyph});
  return out;
}

// Comparing with the last name alone is enough, because the rows of one font are adjacent.
std::vector<std::string> PrintsTable::fonts() const {
  std::vector<std::string> out;
  for (const Entry& e : glyphs_)
    if (out.empty() || out.back() != e.font) out.push_back(e.font);
  return out;
}

const PrintsTable& glyph_prints() {
  // The size is reduced by one to leave out the closing NUL, which would otherwise become part of
  // the last line.
  static const PrintsTable table = PrintsTable::parse(std::string_view(kTable, sizeof kTable - 1));
  return table;
}

// The environment is read once, so later changes have no effect in the process. Only the exact
// value "1" switches prints off; "true" or an empty value does not.
bool prints_switched_off() {
  static const bool off = [] {
    const char* v = std::getenv("SCORE_READER_NO_PRINTS");
    return v != nullptr && std::strcmp(v, "1") == 0;
  }();
  return off;
}

bool print_candidate(std::string_view f) {
  constexpr std::string_view kCairo = "CairoFont-";
  // After the prefix come groups of decimal digits joined by single dashes: "CairoFont-0-1"
  // passes, while "CairoFont-0-" fails on its empty last group.
  if (f.starts_with(kCairo)) {
    std::string_view rest = f.substr(kCairo.size());
    if (rest.empty()) return false;
    std::size_t start = 0;
    while (true) {
      std::size_t dash = rest.find('-', start);
      std::string_view part =
          rest.substr(start, dash == std::string_view::npos ? std::string_view::npos : dash - start);
      if (part.empty() || !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
      if (dash == std::string_view::npos) return true;
      start = dash + 1;
    }
  }
  if (!f.starts_with("TT")) return false;
  // "TT", hexadecimal digits, "t00" or "o00", then nothing or "*" and anything.
  for (std::size_t j = 3; j + 3 <= f.size(); ++j) {
    if (!hex_digit(f[j - 1])) break;
    std::string_view marker = f.substr(j, 3);
    if (marker != "t00" && marker != "o00") continue;
    std::string_view after = f.substr(j + 3);
    if (after.empty() || after[0] == '*') return true;
  }
  return false;
}

}  // namespace score_reader::symbols
