/*
 * Turns one PDF font dictionary into a FontInfo through a run of steps that fill and refine the
 * same struct. Name, encoding, widths and first code are read first, because the renaming rules
 * judge a font by them. The music flag is then asked of the corrected name, and asked again when a
 * better name turns up. Type 3 scales follow, and the MusiXTeX codes come near the end, since they
 * depend on the final name. Entries of an unexpected type are passed over, and an exception ends
 * the reading with what was gathered so far.
 */
#include "score_reader/src/pdf/fonts/font_info.hpp"

#include "score_reader/src/pdf/fonts/cff.hpp"
#include "score_reader/src/pdf/fonts/code_maps.hpp"
#include "score_reader/src/pdf/fonts/encodings.hpp"
#include "score_reader/src/pdf/fonts/font_names.hpp"
#include "score_reader/src/pdf/fonts/program_files.hpp"
#include "score_reader/src/pdf/fonts/to_unicode.hpp"
#include "score_reader/src/symbols/legacy.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace score_reader::pdf::fonts {

// The first cut takes whatever stands before a '+', tag or not, so "My+Opus" becomes "Opus".
// "ABCDEF+GHIJKL+Opus" needs the loop as well to get there.
std::string without_subset_tags(std::string_view name) {
  std::size_t plus = name.find('+');
  std::string_view rest = plus == std::string_view::npos ? name : name.substr(plus + 1);
  while (rest.size() >= 7 && rest[6] == '+') {
    bool tag = true;
    for (int i = 0; i < 6; ++i)
      if (rest[i] < 'A' || rest[i] > 'Z') tag = false;
    if (!tag) break;
    rest = rest.substr(7);
  }
  return std::string(rest);
}

// The name is lowered first, so the words in the table must be lower case. "OpusText" holds "opus"
// but is refused for its "text". "harp" counts just at the start with nothing but digits after it:
// "Harp" and "Harp12" pass, "Harpsichord" does not.
bool music_font(std::string_view subtype, std::string_view name) {
  if (subtype == "Type3") return true;
  std::string l(name);
  for (char& c : l)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  static constexpr std::string_view kWords[] = {
      "bravura",  "petaluma", "leland",      "emmentaler", "feta",       "opus",      "helsinki", "maestro",
      "sonata",   "petrucci", "engraver",    "mscore",     "gonville",   "gootville", "abc2svg",  "aruvarb",
      "leipzig",  "finale",   "jazz",        "november",   "sebastian",  "musisync",  "musical",  "fiati",
      "toccata",  "broadway", "reprise",     "ashmusic",   "golden age", "kousaku",   "metdemo",  "capella",
      "tef",      "nwcv",     "texmusix",    "tex-musix",  "texxsl",     "tex-xsl",   "ttkstava", "aloisennew",
      "betvnfin", "stemsfin", "extrasymbols"};
  static_assert(std::size(kWords) == 43);
  bool candidate = false;
  for (std::string_view w : kWords)
    if (l.find(w) != std::string::npos) candidate = true;
  if (!candidate && l.rfind("harp", 0) == 0) {
    candidate = true;
    for (char c : std::string_view(l).substr(4))
      if (c < '0' || c > '9') candidate = false;
  }
  return candidate && l.find("text") == std::string::npos && l.find("lyrics") == std::string::npos;
}

namespace {

// Gives the name without its leading slash, or an empty string for a non-name or an exception, so
// callers cannot tell a missing entry from an empty name.
std::string name_text(Handle h) {
  try {
    if (h.isName()) return utf8_lossy(std::string_view(h.getName()).substr(1));
  } catch (...) {}
  return {};
}

bool is_num(Handle h) { return is_number(h); }

uint32_t code_of(float v) {
  if (!(v > 0)) return 0;  // negative and not-a-number give 0
  // As a float this limit rounds up to 2^32, so what passes it fits the cast below, which would be
  // undefined for larger values.
  if (v >= 4294967295.0f) return UINT32_MAX;
  return static_cast<uint32_t>(v);
}

// Takes both forms of a W array: [10 [500 600] 20 22 700] gives 10 the width 500, 11 the width
// 600, and 20 to 22 the width 700. A later entry overwrites an earlier one, and a malformed entry
// ends the reading but keeps the widths already stored.
void read_w(Handle w, std::map<uint32_t, float>& out) {
  try {
    if (!w.isArray()) return;
    int n = w.getArrayNItems();
    int i = 0;
    while (i + 1 < n) {
      Handle first = w.getArrayItem(i);
      if (!is_num(first)) return;
      uint32_t code = code_of(num(first));
      Handle second = w.getArrayItem(i + 1);
      if (second.isArray()) {
        int m = std::min<int>(second.getArrayNItems(), int(kMaxWidthRun));
        for (int k = 0; k < m; ++k) {
          Handle e = second.getArrayItem(k);
          // An item that is not a number gets no width but still uses up its code, so the widths
          // after it stay in place.
          if (is_num(e)) out[code] = num(e);
          if (code == UINT32_MAX) break;
          ++code;
        }
        i += 2;
      } else if (is_num(second)) {
        uint32_t last = code_of(num(second));
        if (i + 2 >= n) return;
        Handle width = w.getArrayItem(i + 2);
        if (!is_num(width)) return;
        float v = num(width);
        if (code <= last) {
          // Counted in 64 bits, since the range 0 to UINT32_MAX holds one code more than 32 bits
          // can count; the cap bounds what a damaged range can add.
          uint64_t count = std::min<uint64_t>(uint64_t(last) - code + 1, kMaxWidthRun);
          for (uint64_t k = 0; k < count; ++k) out[uint32_t(code + k)] = v;
        }
        i += 3;
      } else {
        return;
      }
    }
  } catch (...) {}
}

// MusiXTeX's fonts are laid out in TeX's Cork encoding, which its tables read: a Differences name
// of that encoding, or a character a WinAnsi or Mac Roman decoding gave, is taken back to the
// Cork position of its glyph.
void musixtex_glyph_codes(FontInfo& f) {
  std::string lower = f.name;
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (!lower.starts_with("texmusix") && !lower.starts_with("tex-musix")) return;
  for (const auto& [code, name] : f.differences)
    if (auto p = symbols::legacy::cork_position(name)) f.glyph_codes[code] = *p;
  if (f.encoding && (f.encoding->base == "WinAnsiEncoding" || f.encoding->base == "MacRomanEncoding"))
    for (uint32_t code = 0x60; code <= 0xFF; ++code) {
      // A code named in Differences was handled above, and its name outranks the base encoding.
      if (f.differences.count(uint8_t(code))) continue;
      if (auto c = decode_code(*f.encoding, uint8_t(code)))
        if (auto p = symbols::legacy::musixtex_char_code(*c)) f.glyph_codes[uint8_t(code)] = *p;
    }
  // Sweeps the whole map, including entries present before this call, so that just the codes that
  // really move remain.
  std::erase_if(f.glyph_codes, [](const auto& e) { return e.first == e.second; });
}

}  // namespace

FontInfo font_info(Handle font) {
  FontInfo f;
  // Set before the checks, because the helpers go back to the dictionary through this field.
  f.font_dict = font;
  try {
    if (!font.isDictionary()) return f;
    f.name = without_subset_tags(name_text(entry(font, "/BaseFont")));
    std::string subtype = name_text(entry(font, "/Subtype"));
    f.two_byte = subtype == "Type0";
    if (f.two_byte) {
      f.unicode = cid_unicode(font);
    }
    Handle enc = entry(font, "/Encoding");
    if (!f.two_byte) {
      Encoding e;
      bool have = false;
      if (enc.isName()) {
        e.base = name_text(enc);
        have = true;
      } else if (enc.isDictionary()) {
        have = true;
        e.base = name_text(entry(enc, "/BaseEncoding"));
        Handle diffs = entry(enc, "/Differences");
        if (diffs.isArray()) {
          // A number sets the next code and each name then takes one: [65 /A /B 97 /x] names 65,
          // 66 and 97. Names before the first number start at 0.
          int64_t running = 0;
          int n = diffs.getArrayNItems();
          for (int i = 0; i < n; ++i) {
            Handle item = diffs.getArrayItem(i);
            if (item.isInteger()) {
              running = item.getIntValue();
            } else if (item.isName()) {
              if (running >= 0 && running < 256) f.differences[uint8_t(running)] = name_text(item);
              ++running;
            }
          }
        }
        e.differences = f.differences;
      } else if (enc.isNull()) {
        // The base stays empty here; an Encoding of some other type leaves f.encoding unset
        // instead.
        have = true;  // the font's built-in encoding
      }
      if (have) f.encoding = std::move(e);
    }
    Handle widths = entry(font, "/Widths");
    if (widths.isArray()) {
      int n = widths.getArrayNItems();
      f.widths.reserve(std::size_t(n));
      // One entry is pushed per item, so index i remains the width of code first_char + i.
      for (int i = 0; i < n; ++i) f.widths.push_back(num(widths.getArrayItem(i)));
    }
    Handle fc = entry(font, "/FirstChar");
    if (fc.isInteger()) f.first_char = fc.getIntValue();
    // Must come before the music question: it can replace a meaningless name with one such as
    // "Harp" that music_font knows.
    rename_font(f, subtype);
    f.music = music_font(subtype, f.name);
    // A font embedded as "F12" keeps its typeface's name in its CFF program; a font the name
    // did not show as music is asked again under that name.
    if (f.two_byte && f.name.size() >= 2 && f.name[0] == 'F' &&
        std::all_of(f.name.begin() + 1, f.name.end(), [](char c) { return c >= '0' && c <= '9'; }))
      if (auto program = descendant_file(font))
        if (auto names = Cff::names(*program); names && !names->font.empty()) {
          const std::size_t plus = names->font.find('+');
          f.name = plus == std::string::npos ? names->font : names->font.substr(plus + 1);
          if (!f.music) f.music = music_font(subtype, f.name);
        }
    if (f.two_byte) {
      Handle desc = entry(font, "/DescendantFonts");
      if (desc.isArray() && desc.getArrayNItems() > 0) {
        Handle d = desc.getArrayItem(0);
        if (d.isDictionary()) {
          Handle dw = entry(d, "/DW");
          if (is_num(dw)) f.default_width = num(dw);
          read_w(entry(d, "/W"), f.cid_widths);
        }
      }
    }
    float hscale = 0.001f, ratio = 1.0f;
    if (subtype == "Type3") {
      std::vector<float> m;
      Handle fm = entry(font, "/FontMatrix");
      if (fm.isArray()) {
        int n = fm.getArrayNItems();
        for (int i = 0; i < n; ++i) {
          Handle e = fm.getArrayItem(i);
          if (is_num(e)) m.push_back(num(e));
        }
      }
      // A matrix [0.01 0 0 -0.02 0 0] gives hscale 0.01, ratio 2 and y_sign -1. A first number
      // that is zero or negative keeps the default scale and ratio.
      if (!m.empty() && m[0] > 0) hscale = m[0];
      if (m.size() >= 4 && m[0] > 0) ratio = m[3] != 0 ? std::fabs(m[3]) / m[0] : 1.0f;
      if (m.size() >= 4) f.y_sign = m[3] < 0 ? -1.0f : 1.0f;
    }
    f.size_scale = 1.0f;
    // Both scales must be set before name_type3, which may replace them.
    f.width_scale = hscale / f.size_scale;
    f.glyph_scale = ratio;
    if (subtype == "Type3" && f.name.empty()) name_type3(f, hscale);
    mark_capella_order(f);
    if (!f.music) f.music = music_font(subtype, f.name);
    truetype_outline_unicode(f, subtype, symbols::std_outline_exact_rows());
    recognise_noteworthy_outlines(f, subtype);
    fill_code_maps(f, subtype);
    musixtex_glyph_codes(f);
    Handle raw_enc = entry(font, "/Encoding");
    if (f.two_byte && raw_enc.isName()) {
      std::string n = raw_enc.getName();
      // The name still has its slash, hence the offset of 1; "/Identity-H" and "/Identity-V" both
      // match.
      f.identity_unmapped = n.size() >= 9 && n.compare(1, 8, "Identity") == 0 && f.unicode.empty();
    }
  } catch (...) {}
  return f;
}

}  // namespace score_reader::pdf::fonts
