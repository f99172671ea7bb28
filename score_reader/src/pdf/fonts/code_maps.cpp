/*
 * Fills a font's code-to-character maps where its encoding or ToUnicode says too little, from
 * glyph names, glyph shapes, private-use names and Mac Roman. fill_code_maps splits on two_byte:
 * two-byte fonts get entries in f.unicode, simple ones in f.byte_unicode. The order of its rules
 * matters, since emplace keeps an entry already there while an indexed write replaces it. A
 * missing program, key or measure ends a rule and leaves the map as earlier rules made it.
 * truetype_outline_unicode is a separate entry point, and its byte_unicode entries must be in
 * place first for the later emplace calls to respect them.
 */
#include "score_reader/src/pdf/fonts/code_maps.hpp"

#include <cctype>

#include "score_reader/src/pdf/fonts/cff.hpp"
#include "score_reader/src/pdf/fonts/encodings.hpp"
#include "score_reader/src/pdf/fonts/glyph_measures.hpp"
#include "score_reader/src/pdf/fonts/program_files.hpp"
#include "score_reader/src/pdf/fonts/to_unicode.hpp"
#include "score_reader/src/symbols/classify.hpp"

namespace score_reader::pdf::fonts {

namespace {

bool private_use(char32_t c) { return c >= 0xE000 && c <= 0xF8FF; }

bool has_key(Handle dict, const char* key) {
  try {
    return dict.isDictionary() && dict.hasKey(key);
  } catch (...) {
    return false;
  }
}

// Opus and Helsinki fonts whose characters were written as Latin-1 bytes of their Mac Roman codes.
bool mac_roman_family(std::string_view font) {
  // "ABCDEF+OpusStd-Regular" loses its subset prefix, then its style, then "std", and ends as
  // "opus". The dash part must go before "std" does, or "std" would not be at the end.
  std::string l(font);
  for (char& c : l) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (auto plus = l.rfind('+'); plus != std::string::npos) l = l.substr(plus + 1);
  if (auto dash = l.find('-'); dash != std::string::npos) l = l.substr(0, dash);
  while (l.ends_with("std")) l.resize(l.size() - 3);
  return l == "opus" || l == "opusspecial" || l == "helsinki" || l == "helsinkispecial";
}

// Looks through the whole map before writing. One character above U+00FF shows real Unicode and
// stops the rule, and pure ASCII needs no rereading. With {1: 0x41, 2: 0x8A}, put is called for
// code 2 alone.
template <class Map, class Put>
void reread_mac_roman(const Map& t, Put put) {
  bool high = false;
  for (const auto& [code, c] : t) {
    if (c > 0xFF) return;
    high = high || c >= 0x80;
  }
  if (!high) return;
  for (const auto& [code, c] : t)
    if (c >= 0x80) put(code, symbols::mac_roman(uint8_t(c)));
}

symbols::OutlineSummary summary(const GlyphMeasure& m) {
  return symbols::OutlineSummary{m.contours, m.x_min, m.y_min, m.x_max, m.y_max, m.advance};
}

std::optional<int64_t> integer(Handle h) {
  try {
    if (h.isInteger()) return h.getIntValue();
  } catch (...) {}
  return std::nullopt;
}

}  // namespace

void type0_outline_unicode(FontInfo& f, const OutlineIdentify& identify) {
  if (!f.two_byte || !f.music) return;
  // One informative entry, such as code 5 giving U+0041, leaves the whole map untouched.
  for (const auto& [code, c] : f.unicode)
    if (c != 0xFFFD && uint32_t(c) != code) return;
  auto program = descendant_file(f.font_dict);
  if (!program) return;
  auto measures = glyph_measures(*program);
  if (!measures) return;
  // The glyph id itself serves as the two-byte code under which the character is stored.
  for (std::size_t gid = 0; gid < measures->size(); ++gid)
    if (const auto& m = (*measures)[gid])
      if (auto c = identify(f.name, summary(*m))) f.unicode[uint32_t(gid)] = *c;
}

void truetype_outline_unicode(FontInfo& f, std::string_view subtype, const std::vector<symbols::OutlineRow>& exact) {
  if (subtype != "TrueType") return;
  bool rows = false;
  for (const auto& r : exact) rows = rows || r.font == f.name;
  if (!rows) return;
  const auto t = cid_unicode(f.font_dict);
  const auto first = integer(entry(f.font_dict, "/FirstChar")), last = integer(entry(f.font_dict, "/LastChar"));
  // Checked before the casts below, where a negative or larger value would wrap to an unrelated
  // code.
  auto u32 = [](const std::optional<int64_t>& v) { return v && *v >= 0 && *v <= int64_t(UINT32_MAX); };
  if (u32(first) && u32(last)) {
    // With FirstChar 32 and LastChar 255, an entry for code 65 ends the rule, but a map holding
    // only code 300 does not.
    if (*first <= *last)
      if (auto it = t.lower_bound(uint32_t(*first)); it != t.end() && it->first <= uint32_t(*last)) return;
  } else if (!t.empty()) {
    return;
  }
  auto program = truetype_file(f.font_dict);
  if (!program) return;
  auto measures = code_measures(*program);
  if (!measures) return;
  for (const auto& [code, m] : *measures)
    for (const auto& r : exact)
      if (r.font == f.name && r.summary == summary(m)) {
        f.byte_unicode[code] = r.character;
        break;
      }
}

void fill_code_maps(FontInfo& f, std::string_view subtype) {
  if (f.two_byte) {
    // Names go first: a character they add that is neither U+FFFD nor the code itself makes
    // type0_outline_unicode return at once.
    if (auto program = descendant_file(f.font_dict))
      if (auto names = Cff::names(*program))
        for (std::size_t i = 0; i < names->glyphs.size(); ++i)
          if (names->glyphs[i])
            if (auto c = symbols::glyph_name_char(*names->glyphs[i])) f.unicode.emplace(uint32_t(i), *c);
    type0_outline_unicode(
        f, [](std::string_view font, const symbols::OutlineSummary& s) { return symbols::std_outline_glyph(font, s); });
    if (f.music && mac_roman_family(f.name)) {
      // A copy, so that the writes to f.unicode do not touch the map being read.
      const auto t = f.unicode;
      reread_mac_roman(t, [&](uint32_t code, char32_t c) { f.unicode[code] = c; });
    }
    return;
  }
  if (!f.music) {
    // A code the encoding leaves without a printable character (an embedded subset that numbers
    // its glyphs from 0) prints what the font's Unicode map says: "B♭" set with a fallback font.
    if (!has_key(f.font_dict, "/ToUnicode")) return;
    for (const auto& [code, c] : cid_unicode(f.font_dict)) {
      if (code > 0xFF || c < 0x20) continue;
      // Without an encoding a code stands for the character of its own number.
      std::optional<char32_t> own = f.encoding ? decode_code(*f.encoding, uint8_t(code)) : char32_t(code);
      // Without an encoding, code 3 is a control character and takes the map's character, while
      // code 0x41 already prints as "A" and is left alone.
      if (!own || *own < 0x20 || (*own >= 0x7F && *own <= 0x9F)) f.byte_unicode.emplace(uint8_t(code), c);
    }
    return;
  }
  const bool truetype = subtype == "TrueType";
  const bool to_unicode = has_key(f.font_dict, "/ToUnicode");
  if (truetype && !to_unicode)
    for (const auto& [code, name] : f.differences)
      if (name.starts_with("uni"))
        if (auto c = symbols::glyph_name_char(name); c && *c >= 0xF020 && *c <= 0xF0FF)
          f.byte_unicode.emplace(code, *c);
  bool smufl_names = false;
  for (const auto& [code, name] : f.differences)
    smufl_names = smufl_names || (name.size() >= 4 && name.starts_with("uniE"));
  if (smufl_names && symbols::family(f.name) == symbols::FontFamily::Smufl)
    for (const auto& [code, name] : f.differences) {
      auto c = symbols::glyph_name_char(name);
      if (!c || !private_use(*c)) continue;
      std::optional<char32_t> present;
      if (auto it = f.byte_unicode.find(code); it != f.byte_unicode.end())
        present = it->second;
      else if (f.encoding)
        present = decode_code(*f.encoding, code);
      // A private-use character already present wins over the glyph name; an ordinary letter is
      // replaced by it.
      if (!present || !private_use(*present)) f.byte_unicode[code] = *c;
    }
  if (mac_roman_family(f.name)) {
    const auto t = cid_unicode(f.font_dict);
    reread_mac_roman(t, [&](uint32_t code, char32_t c) {
      if (code <= 0xFF) f.byte_unicode[uint8_t(code)] = c;
    });
  }
  if (truetype && !has_key(f.font_dict, "/Encoding") && !to_unicode) {
    // In a PDF font descriptor the flag value 4 marks a symbolic font.
    Handle flags = entry(entry(f.font_dict, "/FontDescriptor"), "/Flags");
    try {
      // The counter is wider than a byte because a uint8_t could not pass 255 to end the loop.
      // emplace keeps what the earlier rules found.
      if (flags.isInteger() && (flags.getIntValue() & 4) != 0)
        for (uint32_t code = 32; code <= 255; ++code)
          f.byte_unicode.emplace(uint8_t(code), symbols::mac_roman(uint8_t(code)));
    } catch (...) {}
  }
}

}  // namespace score_reader::pdf::fonts
