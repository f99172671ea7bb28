/*
 * Collects dynamic marks in two passes, one joining neighbouring music glyphs into words and one
 * joining text runs, and both fill the same word list. Each word that dynamic_word accepts goes to
 * the staff nearest in height. If it stands between two staves of a system, the closer note across
 * decides which of them owns it. A mark with no note in reach is still reported, with its staff
 * alone.
 */
#include "score_reader/src/staff_marks/dynamics.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "score_reader/src/staff_marks/common.hpp"
#include "score_reader/src/staff_marks/text.hpp"
#include "score_reader/src/symbols/classify.hpp"

namespace score_reader::dynamics {

namespace {

// The final filter on joined words. Single letters that are mere parts, such as "m" or "s", are
// absent, so a stray one is dropped.
constexpr std::array<std::string_view, 24> kWords = {"p",   "f",    "n",    "pp",   "mp",   "mf",   "ff",    "fp",
                                                     "fz",  "sf",   "rf",   "pf",   "ppp",  "fff",  "sfp",   "sfz",
                                                     "rfz", "pppp", "ffff", "sfpp", "sffz", "sfzp", "ppppp", "fffff"};

// Indexed by code point minus 0xE520, so the order is fixed: 0xE539 is entry 25, "sfz". The empty
// entry makes page_dynamics skip that glyph.
constexpr std::array<std::string_view, 30> kSmufl = {
    "p",  "m",   "f",    "r",     "s", "z",  "n",  "pppppp", "ppppp", "pppp", "ppp", "pp",   "mp",   "mf", "pf",
    "ff", "fff", "ffff", "fffff", "",  "fp", "fz", "sf",     "sfp",   "sfpp", "sfz", "sfzp", "sffz", "rf", "rfz"};

bool control(uint32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

std::string lower_ascii(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

bool dynamic_word(std::string_view word) { return std::find(kWords.begin(), kWords.end(), word) != kWords.end(); }

std::string_view glyph_letters(const primitives::MusicGlyph& g) {
  if (lower_ascii(g.font).find("maestro") != std::string::npos) {
    uint32_t c = g.unicode;
    if (c == marks_common::kNoChar || control(c)) {
      if (g.code > 255) return {};
      c = symbols::mac_roman(static_cast<uint8_t>(g.code));
    }
    switch (c) {
      case 'p': return "p";
      case 'f': return "f";
      case 's': return "s";
      case 'z': return "z";
      // One Maestro character can stand for a whole word, so a glyph may contribute several
      // letters at once.
      case 'F': return "mf";
      case 'P': return "mp";
      case 'S': return "sf";
      case 'Z': return "fz";
      case 0x00CF: return "fff";
      case 0x00DF: return "sfz";
      case 0x0192: return "ff";
      case 0x03C0: return "pp";
      case 0x220F: return "ppp";
      default: return {};
    }
  }
  // LilyPond's music font sets its dynamic letters, unnamed, at the code points of the Latin
  // letters they draw.
  if (!g.name && symbols::family(g.font) == symbols::FontFamily::Feta) {
    switch (g.unicode) {
      case 'p': return "p";
      case 'm': return "m";
      case 'f': return "f";
      case 'r': return "r";
      case 's': return "s";
      case 'z': return "z";
      case 'n': return "n";
      // An unlisted character goes on to the SMuFL lookup below.
      default: break;
    }
  }
  auto code = marks_common::smufl_code(g);
  // This range test also guards the index into kSmufl, which has exactly 30 entries for 0xE520 to
  // 0xE53D.
  if (!code || *code < 0xE520 || *code > 0xE53D) return {};
  return kSmufl[*code - 0xE520];
}

// The result pairs a bar index with a note index in that bar.
std::optional<std::pair<std::size_t, std::size_t>> note_near(const notation::PageNotation& page, std::size_t staff,
                                                             float x, float r) {
  if (staff >= page.staves.size()) return std::nullopt;
  const auto& st = page.staves[staff];
  float space = (st.bottom - st.top) * 0.25f;
  for (std::size_t mi = 0; mi < page.measures.size(); ++mi) {
    const auto& m = page.measures[mi];
    if (m.staff != staff || !(m.x0 <= x && x < m.x1)) continue;
    const auto* music = notation::reading_of(m.music);
    // The first bar of the staff that holds x decides; when it has no reading or no heads,
    // neighbouring bars are not tried.
    if (!music || music->heads.empty()) return std::nullopt;
    std::optional<std::size_t> best;
    float best_d = 0;
    for (std::size_t n = 0; n < music->notes.size() && n < music->heads.size(); ++n) {
      float d = std::fabs(music->heads[n].first - x);
      // With a space of 0.01 and an aspect of 1.4, the head must be less than 0.028 away.
      if (d < 2 * r * space && (!best || d < best_d)) {
        best = n;
        best_d = d;
      }
    }
    if (!best) return std::nullopt;
    return std::pair{mi, *best};
  }
  return std::nullopt;
}

std::vector<Dynamic> page_dynamics(const primitives::PagePrimitives& prims, const notation::PageNotation& page) {
  std::vector<Dynamic> out;
  if (page.staves.empty()) return out;
  const float r = marks_common::aspect(prims);

  struct Word {
    std::string text;
    float x, y, end;
  };
  std::vector<Word> words;
  // The word still being built. It moves to the list when a piece does not join it, and again
  // after each loop, or the last word would be lost.
  std::optional<Word> open;
  for (const auto& g : prims.glyphs) {
    auto letters = glyph_letters(g);
    // A glyph without letters does not close the open word, so an "s" and an "f" with another
    // glyph between them in the list can still join.
    if (letters.empty()) continue;
    float t = 0.3f * g.size / r;
    // The next piece must sit on nearly the same baseline and start within t of the word's end, on
    // either side, so slight overlaps join as well.
    if (open && std::fabs(open->y - g.y) < 0.1f * g.size && g.x >= open->end - t && g.x - open->end < t) {
      open->text += letters;
      open->end = g.x + g.width;
      continue;
    }
    if (open) words.push_back(std::move(*open));
    open = Word{std::string(letters), g.x, g.y, g.x + g.width};
  }
  if (open) words.push_back(std::move(*open));
  // Moving the word out leaves the optional engaged. Without this reset the text pass would treat
  // the emptied word as open and could append to it or list it.
  open.reset();
  // Pages whose slur engraver is Dorico take their dynamics from music glyphs alone.
  if (page.slur_engraver != notation::SlurEngraver::Dorico) {
    for (std::size_t i = 0; i < prims.texts.size(); ++i) {
      // The length test covers a flag list shorter than the list of texts.
      if (i < prims.text_unmapped.size() && prims.text_unmapped[i]) continue;
      const auto& run = prims.texts[i];
      std::string text = marks_text::trim(run.text);
      if (text.empty()) continue;
      // Text joins across a gap of up to 0.35 of its size, so runs "s" and "fz" become "sfz". The
      // floor of 0.004 keeps the allowed gap at 0.0014 or more for tiny sizes.
      if (open && std::fabs(open->y - run.bottom) < 0.003f && run.left >= open->end - 0.003f &&
          run.left - open->end < 0.35f * std::max(run.size, 0.004f)) {
        open->text += text;
        open->end = run.right;
        continue;
      }
      if (open) words.push_back(std::move(*open));
      open = Word{text, run.left, run.bottom, run.right};
    }
    if (open) words.push_back(std::move(*open));
  }

  const float kFar = std::numeric_limits<float>::max();
  // A missing note or head counts as infinitely far, so it cannot win a comparison.
  auto distance = [&](std::optional<std::pair<std::size_t, std::size_t>> n, float cx) {
    if (!n) return kFar;
    const auto* music = notation::reading_of(page.measures[n->first].music);
    if (!music || n->second >= music->heads.size()) return kFar;
    return std::fabs(music->heads[n->second].first - cx);
  };
  for (const auto& w : words) {
    if (!dynamic_word(w.text)) continue;
    float cx = (w.x + w.end) * 0.5f;
    std::optional<std::size_t> staff;
    float best = 0;
    for (std::size_t k = 0; k < page.staves.size(); ++k) {
      const auto& st = page.staves[k];
      if (!(st.x0 - 0.01f <= cx && cx <= st.x1 + 0.01f)) continue;
      float d = marks_common::band_distance(st.top, st.bottom, w.y);
      if (!staff || d < best) {
        staff = k;
        best = d;
      }
    }
    if (!staff) continue;
    const auto& st = page.staves[*staff];
    std::optional<std::size_t> neighbour;
    // Heights grow downward and staves are taken in index order from top to bottom. The neighbour
    // counts only in the same system and only when the word lies in the gap between the two
    // staves.
    if (w.y<st.top&& * staff> 0) {
      std::size_t n = *staff - 1;
      if (page.staves[n].system == st.system && w.y > page.staves[n].bottom) neighbour = n;
    } else if (w.y > st.bottom && *staff + 1 < page.staves.size()) {
      std::size_t n = *staff + 1;
      if (page.staves[n].system == st.system && w.y < page.staves[n].top) neighbour = n;
    }
    auto own = note_near(page, *staff, cx, r);
    std::optional<std::pair<std::size_t, std::size_t>> chosen = own;
    std::size_t chosen_staff = *staff;
    if (neighbour) {
      auto other = note_near(page, *neighbour, cx, r);
      // The neighbour must be strictly closer: with heads 0.010 away on the own staff and 0.004 on
      // the other, the mark moves, while a tie stays.
      if (other && (!own || distance(other, cx) < distance(own, cx))) {
        chosen = other;
        chosen_staff = *neighbour;
      }
    }
    Dynamic d;
    d.staff = chosen_staff;
    d.text = w.text;
    d.x = w.x;
    d.y = w.y;
    if (chosen) d.note = notation::NoteRef{chosen->first, chosen->second};
    out.push_back(std::move(d));
  }
  return out;
}

}  // namespace score_reader::dynamics
