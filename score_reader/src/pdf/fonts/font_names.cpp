/*
 * Works out a usable font name when the one in the PDF says little, from evidence such as glyph
 * names, widths, mapped characters and outlines. The functions change the FontInfo in place and
 * are called in turn while it is being filled, so each relies on fields read before it and on the
 * name the previous one left. The resulting names matter beyond display: the music test and the
 * family lookups go by them. Where the evidence falls short, the name is mostly left as it was.
 */
#include "score_reader/src/pdf/fonts/font_names.hpp"

#include <algorithm>
#include <cctype>
#include <set>

#include "score_reader/src/pdf/fonts/glyph_measures.hpp"
#include "score_reader/src/pdf/fonts/program_files.hpp"
#include "score_reader/src/pdf/fonts/to_unicode.hpp"
#include "score_reader/src/symbols/classify.hpp"
#include "score_reader/src/symbols/legacy.hpp"

namespace score_reader::pdf::fonts {

namespace {

namespace legacy = symbols::legacy;

constexpr auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
bool dec(char c) { return c >= '0' && c <= '9'; }

// The subtraction is signed and 64 bits wide, so a code below first_char turns negative and is
// refused. With first_char 32, code 33 reads widths[1].
std::optional<float> width_of(const FontInfo& f, uint32_t code) {
  int64_t i = int64_t(code) - f.first_char;
  if (i < 0 || i >= int64_t(f.widths.size())) return std::nullopt;
  return f.widths[std::size_t(i)];
}

std::set<char32_t> to_unicode_set(const FontInfo& f) {
  std::set<char32_t> out;
  if (auto text = to_unicode_text(f.font_dict))
    for (char32_t c : to_unicode_chars(*text)) out.insert(c);
  return out;
}

// Empty Differences are refused at the start, as all_agree would otherwise hold with nothing
// checked. A single name that is not a decodable "uni" name also rules the font out. A code
// without a width is judged as width 0.
std::optional<std::string> opus_by_widths(const FontInfo& f) {
  if (!tt_name(f.name) || f.differences.empty()) return std::nullopt;
  bool all_agree = true;
  int counter = 0;
  for (const auto& [code, name] : f.differences) {
    if (!name.starts_with("uni")) return std::nullopt;
    auto c = symbols::glyph_name_char(name);
    if (!c) return std::nullopt;
    const float w = width_of(f, code).value_or(0.0f);
    if (!legacy::opus_glyph_table_agrees(*c, w)) all_agree = false;
    switch (legacy::opus_special_width(*c, w)) {
      // Once -1, the counter never rises again, so "OpusSpecial" needs at least one width within
      // its limits and none outside.
      case legacy::WidthAnswer::Other: counter = -1; break;
      case legacy::WidthAnswer::Within:
        if (counter >= 0) ++counter;
        break;
      case legacy::WidthAnswer::NotListed: break;
    }
  }
  if (all_agree) return "Opus";
  if (counter > 0) return "OpusSpecial";
  return std::nullopt;
}

std::optional<std::string> converted_type3(const FontInfo& f, const std::set<char32_t>& chars) {
  if (!tt_name(f.name)) return std::nullopt;
  std::set<std::string> names;
  for (const auto& [code, name] : f.differences) names.insert(name);
  // Characters from the ToUnicode map stand in for missing glyph names: a font that maps to 0x153
  // and '!' counts as having "oe" and "exclam", and becomes "Type3 Sonata".
  for (char32_t c : chars) {
    if (c == U'!') names.insert("exclam");
    if (c == U'&') names.insert("ampersand");
    if (c == U'?') names.insert("question");
    if (c == 0x153) names.insert("oe");
  }
  auto has = [&](const char* n) { return names.count(n) > 0; };
  if (has("uniF0CF") && (has("uniF026") || has("uniF03F"))) return "Opus";
  if (has("oe") && (has("exclam") || has("question") || has("ampersand"))) return "Type3 Sonata";
  return std::nullopt;
}

std::vector<std::string> glyph_names(const FontInfo& f) {
  std::vector<std::string> out;
  for (const auto& [code, name] : f.differences) out.push_back(name);
  return out;
}

// "prefix" followed by at least `least` characters, each passing `ok`.
template <class Ok>
bool prefixed_run(std::string_view name, std::string_view prefix, std::size_t least, Ok ok) {
  if (!name.starts_with(prefix) || name.size() < prefix.size() + least) return false;
  return std::all_of(name.begin() + prefix.size(), name.end(), ok);
}

}  // namespace

// Accepts "TT", one or more hex digits, then "t00" or "o00". "TT1At00" has the middle "1A" and
// passes; "TTt00" has an empty middle and fails.
bool tt_name(std::string_view n) {
  if (n.size() < 5 || !n.starts_with("TT") || !(n.ends_with("t00") || n.ends_with("o00"))) return false;
  std::string_view mid = n.substr(2, n.size() - 5);
  return !mid.empty() && std::all_of(mid.begin(), mid.end(), hex);
}

void rename_font(FontInfo& f, std::string_view subtype) {
  (void)subtype;
  const std::set<char32_t> chars = to_unicode_set(f);
  const legacy::NamedWidths named{f.differences, f.first_char, f.widths};
  // The first of the three tests to answer wins. The rules after them run in sequence, each seeing
  // the name as changed so far.
  std::optional<std::string> renamed = converted_type3(f, chars);
  if (!renamed) renamed = opus_by_widths(f);
  if (!renamed && legacy::noteworthy_pscript_subset(f.name, named)) renamed = "NWCV (PScript)";
  if (renamed) f.name = *renamed;

  if (prefixed_run(f.name, "F", 1, dec) && chars.count(0xF0CF) && (chars.count(0xF026) || chars.count(0xF03F)))
    f.name = "Sonata";
  if (prefixed_run(f.name, "font", 8, hex)) {
    std::set<char32_t> cid;
    for (const auto& [code, c] : cid_unicode(f.font_dict)) cid.insert(c);
    bool letters = false;
    for (char32_t c : {U'a', U'e', U'i', U'o', U't'}) letters = letters || cid.count(c);
    // A text font would hardly lack all five of these common letters, so their absence keeps one
    // that merely contains 0xCF and '&' or '?' from being taken for music.
    if (cid.count(0xCF) && (cid.count(U'&') || cid.count(U'?')) && !letters) f.name = "Harp";
  }
  if (auto alias = symbols::sibelius_font_alias(f.name)) f.name = *alias;
  // pdfTeX and dvipdfmx embed MusiXTeX's Type 1 fonts under their TeX file names ("musix20",
  // "musixspx", "xslu20"), which other producers give as "TeX-musix20": the latter is the name
  // the MusiXTeX tables know.
  if (prefixed_run(f.name, "musix", 1, dec) || f.name == "musixspx" ||
      (f.name.starts_with("xsl") && f.name.size() > 3 && std::any_of(f.name.begin() + 3, f.name.end(), dec) &&
       std::all_of(f.name.begin() + 3, f.name.end(), [](char c) { return dec(c) || (c >= 'a' && c <= 'z'); })))
    f.name = "TeX-" + f.name;
  if (symbols::family(f.name) != symbols::FontFamily::Feta && !f.differences.empty() &&
      symbols::lilypond_font_name(glyph_names(f))) {
    // Keeps a numeric ending as the size: "Abc-20" becomes "Emmentaler-20", while "Abc-Bold"
    // becomes plain "Emmentaler".
    std::string size;
    if (auto dash = f.name.rfind('-'); dash != std::string::npos) {
      std::string_view tail = std::string_view(f.name).substr(dash + 1);
      if (!tail.empty() && std::all_of(tail.begin(), tail.end(), dec)) size = std::string(tail);
    }
    f.name = size.empty() ? "Emmentaler" : "Emmentaler-" + size;
  }
}

void name_type3(FontInfo& f, float hscale) {
  std::vector<std::pair<uint32_t, float>> pairs;
  for (const auto& [code, name] : f.differences)
    if (auto w = width_of(f, code)) pairs.emplace_back(code, *w);
  std::optional<float> em = legacy::musixtex_bitmap_em(pairs);
  if (em) {
    // With em 40 and hscale 0.01, size_scale is 0.4 and width_scale 0.025, that is 1 / em. The
    // scales stay set whichever name is chosen below.
    f.size_scale = *em * hscale;
    if (f.size_scale != 0) f.width_scale = hscale / f.size_scale;
  }
  // Mup's Type 3 fonts: at least three of its glyphs at their widths, a head among them.
  {
    int counted = 0;
    bool head = false, failed = false;
    for (const auto& [code, name] : f.differences) {
      for (const legacy::MupRow& r : legacy::mup_rows()) {
        if (name != r.name || !(r.min_width > 0)) continue;
        const float w = width_of(f, code).value_or(0.0f);
        // One listed glyph more than 5 units outside its width range rules out Mup altogether;
        // names not in the table are ignored.
        if (w < r.min_width - 5 || w > r.max_width + 5) failed = true;
        ++counted;
        head = head || r.symbol.is(symbols::SymbolKind::Head);
        break;
      }
      if (failed) break;
    }
    if (!failed && counted >= 3 && head) {
      f.name = "Type3 Mup";
      return;
    }
  }
  if (em || legacy::musixtex_type3_font(legacy::NamedWidths{f.differences, f.first_char, f.widths})) {
    f.name = "TeX-musix (Type3)";
    return;
  }
  if (!f.differences.empty()) {
    // Matches names such as "x4" or "x41": an 'x' and one or two hex digits.
    bool x_names = std::all_of(f.differences.begin(), f.differences.end(), [](const auto& e) {
      const std::string& n = e.second;
      return (n.size() == 2 || n.size() == 3) && n[0] == 'x' && std::all_of(n.begin() + 1, n.end(), hex);
    });
    bool zero_widths = true;
    for (uint32_t code = 0; code <= 99 && zero_widths; ++code) {
      auto w = width_of(f, code);
      // A code without a width entry fails too, so codes 0 to 99 must all be present and exactly
      // 0.
      zero_widths = w && *w == 0;
    }
    if (x_names && zero_widths) {
      f.name = "TeX-xsl (Type3)";
      return;
    }
  }
  f.name = symbols::type3_font_name(glyph_names(f));
}

// Tried just for a TrueType font with neither Differences nor an Encoding, where the outlines are
// the evidence left. Each early return leaves f untouched, since changes begin after the last
// check.
void recognise_noteworthy_outlines(FontInfo& f, std::string_view subtype) {
  if (subtype != "TrueType" || !f.differences.empty() || !tt_name(f.name) || !f.name.ends_with("t00")) return;
  Handle encoding = entry(f.font_dict, "/Encoding");
  if (encoding.isInitialized() && !encoding.isNull()) return;
  auto program = truetype_file(f.font_dict);
  if (!program) return;
  auto measures = code_measures(*program);
  if (!measures) return;
  std::map<uint8_t, legacy::OutlineSummary> glyphs;
  for (const auto& [code, m] : *measures)
    glyphs[code] = legacy::OutlineSummary{m.contours, {m.x_min, m.y_min, m.x_max, m.y_max}, m.advance};
  auto chars = legacy::noteworthy_outline_subset(f.name, glyphs);
  if (!chars) return;
  f.name = "NWCV15";
  // Set directly, because font_info has already asked music_font for the last time.
  f.music = true;
  // The recognised characters replace the earlier map; merging would leave old entries for codes
  // not among them.
  f.byte_unicode.clear();
  for (const auto& [code, ch] : *chars) f.byte_unicode[code] = ch;
}

// Collects glyph numbers from names like "g97" and from the codes in cid_widths, so it has to run
// after the W array is read.
void mark_capella_order(FontInfo& f) {
  if (symbols::family(f.name) != symbols::FontFamily::Capella) return;
  std::vector<uint64_t> numbers;
  for (const auto& [code, name] : f.differences) {
    if (name.size() < 2 || name[0] != 'g') continue;
    std::string_view digits = std::string_view(name).substr(1);
    if (digits[0] == '+') digits.remove_prefix(1);
    // Ten digits at most keep stoull from overflowing and throwing; the check below then drops
    // values beyond 32 bits, such as 4294967296.
    if (digits.empty() || digits.size() > 10 || !std::all_of(digits.begin(), digits.end(), dec)) continue;
    uint64_t v = std::stoull(std::string(digits));
    if (v <= 0xFFFFFFFFull) numbers.push_back(v);
  }
  for (const auto& [code, w] : f.cid_widths) numbers.push_back(code);
  bool marker = false, beyond = false;
  for (uint64_t n : numbers) {
    marker = marker || n == 96 || n == 97 || n == 101 || n == 127 || n == 128;
    beyond = beyond || n > 149;
  }
  // Numbers 96 and 140 earn the suffix, 96 and 150 do not, and an empty list has no marker, so the
  // name stays.
  if (marker && !beyond) f.name += " (glyph order B)";
}

}  // namespace score_reader::pdf::fonts
