/*
 * Turns music glyphs into articulation marks tied to a staff and, where possible, a note.
 * glyph_kinds picks a reader by the lower-cased font name, and that reader maps the glyph's name
 * or character to kinds, with none meaning the glyph is skipped. page_articulations runs every
 * glyph through it, asks for a head near an ambiguous dot, then settles the nearest staff and
 * after that the head within the bar. Vertical limits are in staff spaces; horizontal ones are
 * also multiplied by the page's aspect.
 */
#include "score_reader/src/staff_marks/articulations.hpp"

#include <cmath>
#include <string>

#include "score_reader/src/staff_marks/common.hpp"
#include "score_reader/src/symbols/classify.hpp"

namespace score_reader::articulations {

namespace {

using static_names::Name;

std::string lower_ascii(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
bool starts(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool ends(std::string_view s, std::string_view p) { return s.size() >= p.size() && s.substr(s.size() - p.size()) == p; }
bool control(uint32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

GlyphKinds lilypond(const primitives::MusicGlyph& g) {
  if (!g.name || !starts(*g.name, "scripts.")) return {};
  // The 8 is the length of "scripts.", so "scripts.ufermata" leaves "ufermata".
  std::string_view rest = std::string_view(*g.name).substr(8);
  if (rest == "tenuto") return {{"tenuto"}};
  if (rest == "ustaccatissimo" || rest == "dstaccatissimo") return {{"staccatissimo"}};
  if (rest == "sforzato") return {{"accent"}};
  if (rest == "staccato") return {{"staccato"}};
  if (rest == "umarcato" || rest == "dmarcato") return {{"marcato"}};
  if (rest == "uportato" || rest == "dportato") return {{"tenuto", "staccato"}};
  // Takes fermata variants with anything between the direction letter and the ending, such as
  // "dshortfermata". A bare "fermata" fails on its first letter.
  if (rest.size() >= 7 && (rest[0] == 'u' || rest[0] == 'd') && ends(rest, "fermata")) return {{"fermata"}};
  return {};
}

// "Opus", "OpusStd-Regular", "Helsinki Std (Type 1)" pass; "Opus Text", "Opus Special Std" do not.
std::optional<std::string> opus_family(const std::string& lower) {
  // The suffixes come off in a fixed order: "opusstd-regular" loses "-regular", then "std", and
  // leaves "opus". Stripping "std" first would find nothing to strip and leave "opusstd". "opus
  // text" has no such suffix and stays whole, so glyph_kinds turns it away.
  std::string f = lower.substr(0, lower.find('('));
  auto sp = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!f.empty() && sp(f.back())) f.pop_back();
  std::size_t a = 0;
  while (a < f.size() && sp(f[a])) ++a;
  f = f.substr(a);
  while (ends(f, "-regular")) f.resize(f.size() - 8);
  while (ends(f, "std")) f.resize(f.size() - 3);
  // A value is returned on every path, which glyph_kinds relies on when it dereferences the result
  // untested.
  return f;
}

// Prefers the glyph's Unicode value and falls back to its font code, read as a Mac Roman byte,
// when that value is absent or a control character. For Opus, U+FFFD counts as absent too.
uint32_t char_of(const primitives::MusicGlyph& g, bool opus) {
  uint32_t c = g.unicode;
  bool bad = c == marks_common::kNoChar || control(c) || (opus && c == 0xFFFD);
  if (bad) {
    // A code over 255 does not fit the byte table; kNoChar matches no case in the callers, so the
    // glyph gets no kinds.
    if (g.code > 255) return marks_common::kNoChar;
    return symbols::mac_roman(static_cast<uint8_t>(g.code));
  }
  // Folds the private use copy of a byte back to that byte: 0xF02E becomes 0x2E, a full stop.
  if (opus && c >= 0xF020 && c <= 0xF0FF) return symbols::mac_roman(static_cast<uint8_t>(c & 0xFF));
  return c;
}

GlyphKinds opus(const primitives::MusicGlyph& g) {
  switch (char_of(g, true)) {
    case '-': return {{"tenuto"}};
    // The true sets needs_head: the character alone does not tell a staccato from another dot, so
    // page_articulations looks for a head above or below it.
    case '.': return {{"staccato"}, true};
    case '>': return {{"accent"}};
    case 'U':
    case 'u': return {{"fermata"}};
    case '^': return {{"marcato"}};
    default: return {};
  }
}

GlyphKinds maestro(const primitives::MusicGlyph& g) {
  switch (char_of(g, false)) {
    case '\'':
    case 0x00AE: return {{"staccatissimo"}};
    case '-': return {{"tenuto"}};
    case '.': return {{"staccato"}, true};
    case '>':
    case 0xFB02:
    case 0x02D8: return {{"accent"}};
    case 'U':
    case 'u': return {{"fermata"}};
    case '^':
    case 'v': return {{"marcato"}};
    default: return {};
  }
}

GlyphKinds smufl(const primitives::MusicGlyph& g) {
  auto code = marks_common::smufl_code(g);
  if (!code) return {};
  char32_t c = *code;
  if (c == 0xE4A0 || c == 0xE4A1) return {{"accent"}};
  if (c == 0xE4A2 || c == 0xE4A3) return {{"staccato"}};
  if (c == 0xE4A4 || c == 0xE4A5) return {{"tenuto"}};
  if (c >= 0xE4A6 && c <= 0xE4AB) return {{"staccatissimo"}};
  if (c == 0xE4AC || c == 0xE4AD) return {{"marcato"}};
  // A combined glyph yields two kinds, and they end up in one Articulation rather than two.
  if (c == 0xE4AE || c == 0xE4AF) return {{"marcato", "staccato"}};
  if (c == 0xE4B0 || c == 0xE4B1) return {{"accent", "staccato"}};
  if (c == 0xE4B2 || c == 0xE4B3) return {{"tenuto", "staccato"}};
  if (c == 0xE4B4 || c == 0xE4B5) return {{"tenuto", "accent"}};
  if (c >= 0xE4C0 && c <= 0xE4C5) return {{"fermata"}};
  return {};
}

}  // namespace

GlyphKinds glyph_kinds(const primitives::MusicGlyph& g) {
  std::string f = lower_ascii(g.font);
  if (starts(f, "emmentaler") || starts(f, "feta")) return lilypond(g);
  if (starts(f, "opus") || starts(f, "helsinki")) {
    auto fam = opus_family(f);
    // Another face whose name starts with Opus or Helsinki stops here with no kinds instead of
    // falling through to the SMuFL reader.
    if (*fam != "opus" && *fam != "helsinki") return {};
    return opus(g);
  }
  if (f.find("maestro") != std::string::npos) return maestro(g);
  return smufl(g);
}

std::vector<Articulation> page_articulations(const primitives::PagePrimitives& prims,
                                             const notation::PageNotation& page) {
  std::vector<Articulation> out;
  if (page.staves.empty()) return out;
  const float aspect = marks_common::aspect(prims);
  auto space_of = [&](std::size_t k) { return (page.staves[k].bottom - page.staves[k].top) / 4; };

  for (const auto& g : prims.glyphs) {
    auto found = glyph_kinds(g);
    if (found.kinds.empty()) continue;
    float x = g.x + g.width / 2, y = g.y;
    if (found.needs_head) {
      // The search covers the heads of all readable bars, since no staff is chosen yet. With a
      // space of 0.01 and an aspect of 1.4, a head must lie within 0.0063 across and between 0.006
      // and 0.04 up or down. The lower bound turns away a dot level with its head.
      bool confirmed = false;
      for (const auto& m : page.measures) {
        // space_of indexes the staves by this number, so it must be in range.
        if (m.staff >= page.staves.size()) continue;
        const auto* music = notation::reading_of(m.music);
        if (!music) continue;
        float sp = space_of(m.staff);
        for (const auto& h : music->heads) {
          float dy = std::fabs(y - h.second);
          if (std::fabs(x - h.first) < 0.45f * sp * aspect && dy > 0.6f * sp && dy < 4 * sp) confirmed = true;
        }
      }
      if (!confirmed) continue;
    }
    std::optional<std::size_t> staff;
    float best = 0;
    for (std::size_t k = 0; k < page.staves.size(); ++k) {
      const auto& st = page.staves[k];
      if (!(st.x0 - 0.01f <= x && x <= st.x1 + 0.01f)) continue;
      float d = marks_common::band_distance(st.top, st.bottom, y);
      // The strict comparison leaves a tie with the earlier staff.
      if (!staff || d < best) {
        staff = k;
        best = d;
      }
    }
    if (!staff) continue;
    Articulation a;
    a.staff = *staff;
    for (auto k : found.kinds) a.kinds.push_back(Name::of_static(k));
    a.x = x;
    a.y = y;
    for (std::size_t mi = 0; mi < page.measures.size(); ++mi) {
      const auto& m = page.measures[mi];
      // Bars are half open, so a mark exactly on a shared edge belongs to the bar on the right.
      if (m.staff != *staff || !(m.x0 <= x && x < m.x1)) continue;
      if (const auto* music = notation::reading_of(m.music)) {
        float r = 0.8f * space_of(*staff) * aspect;
        std::optional<std::size_t> best_head;
        for (std::size_t h = 0; h < music->heads.size(); ++h) {
          // Heads in reach across compete by height alone, so in a chord the mark goes to the head
          // nearest to it vertically.
          if (!(std::fabs(music->heads[h].first - x) < r)) continue;
          if (!best_head || std::fabs(music->heads[h].second - y) < std::fabs(music->heads[*best_head].second - y))
            best_head = h;
        }
        // Heads and notes share their index. A head with no note at its index leaves the mark
        // without a note, but the mark is still reported.
        if (best_head && *best_head < music->notes.size()) a.note = notation::NoteRef{mi, *best_head};
      }
      break;
    }
    out.push_back(std::move(a));
  }
  return out;
}

}  // namespace score_reader::articulations
