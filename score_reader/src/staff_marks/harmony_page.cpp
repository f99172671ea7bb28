// The chord symbols of a page: text rebuilt from single placed characters (text, accidental
// glyphs of the music font, and the short drawn line of a major-seventh triangle), grouped on
// one line, parsed, and kept only where their place and their neighbours make a chord likely.
#include <algorithm>
#include <cmath>

#include "score_reader/src/notation/page.hpp"
#include "score_reader/src/scene/page_scene.hpp"
#include "score_reader/src/staff_marks/common.hpp"
#include "score_reader/src/staff_marks/harmony.hpp"
#include "score_reader/src/staff_marks/text.hpp"

namespace score_reader::harmony {

namespace {

using marks_common::total_less;

struct Piece {
  char32_t c = 0;
  float left = 0, right = 0, y = 0;
  float size = 0;  // x units
  bool glyph = false;
  bool drawn = false;
  std::size_t mark_glyph = SIZE_MAX;  // the page glyph a sign of the music font is
};

bool big_allowed(char32_t c) { return c == U'\u00b0' || c == U'\u00f8' || c == U'\u0394' || c == U'\u2206'; }

bool root_letter(char32_t c) { return c >= U'A' && c <= U'G'; }

// The digits and signs of a suffix that a jazz text font draws small and raised inside a larger
// em: their runs are set from a larger size than the root's, and stand a little lower.
bool raised_in_em(char32_t c) { return (c >= '0' && c <= '9') || c == U'\u266d' || c == U'\u266f'; }

bool alnum(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return marks_text::is_alpha(c);
}

// Where a chord printed over a held note stands in the bar, when no note starts under it. The
// bar's time at the chord's x is read between the onsets printed either side of it (the bar line
// closing the last); the note started last before that time and still sounding holds the chord,
// which stands on the beat nearest that time inside the note: a quarter, a dotted one in bars
// counted in threes, or an eighth and then a sixteenth when no coarser beat falls inside it. Gives
// the note's index and the chord's time after its onset.
std::optional<std::pair<std::size_t, Frac>> held_under(const notation::MeasureMusic& music, float bar_end,
                                                       float target) {
  struct Anchor {
    Frac onset;
    float x;
  };
  std::vector<Anchor> anchors;
  for (std::size_t n = 0; n < music.notes.size() && n < music.heads.size(); ++n) {
    const Frac on = music.notes[n].onset;
    auto same = std::find_if(anchors.begin(), anchors.end(), [&](const Anchor& a) { return a.onset == on; });
    if (same == anchors.end()) anchors.push_back({on, music.heads[n].first});
  }
  std::sort(anchors.begin(), anchors.end(), [](const Anchor& a, const Anchor& b) { return a.onset < b.onset; });
  if (anchors.empty() || music.length <= anchors.back().onset) return std::nullopt;
  anchors.push_back({music.length, bar_end});
  std::optional<double> time;
  for (std::size_t k = 0; k + 1 < anchors.size(); ++k) {
    const Anchor &a = anchors[k], &b = anchors[k + 1];
    if (!(a.x <= target && target < b.x)) continue;
    const double along = double(target - a.x) / double(b.x - a.x);
    time = a.onset.to_double() + along * (b.onset.to_double() - a.onset.to_double());
    break;
  }
  if (!time) return std::nullopt;
  std::optional<std::size_t> held;
  for (std::size_t n = 0; n < music.notes.size() && n < music.heads.size(); ++n) {
    const auto& e = music.notes[n];
    if (e.onset.to_double() > *time || (e.onset + e.dur).to_double() <= *time) continue;
    if (!held || music.notes[*held].onset < e.onset) held = n;
  }
  if (!held) return std::nullopt;
  const Frac onset = music.notes[*held].onset, end = onset + music.notes[*held].dur;
  // A meter of six, nine or twelve eighths (or sixteenths) counts in dotted beats.
  Frac beat = Frac::make(1, 4);
  if (const auto& meter = music.written.meter; meter && meter->in_threes && meter->in_threes->num == 1) {
    const uint32_t unit = meter->in_threes->den;
    const Frac count = meter->len * Frac::make(unit, 1);
    if (unit >= 8 && count.den == 1 && count.num >= 6 && count.num % 3 == 0) beat = Frac::make(3, unit);
  }
  for (const Frac grid : {beat, Frac::make(1, 8), Frac::make(1, 16)}) {
    std::optional<Frac> best;
    double gap = 0;
    for (uint32_t k = 1; k <= 64; ++k) {
      const Frac at = grid * Frac::make(k, 1);
      if (at >= end) break;
      if (at <= onset) continue;
      const double d = std::fabs(at.to_double() - *time);
      if (!best || d < gap) best = at, gap = d;
    }
    if (best) return std::pair{*held, *best - onset};
  }
  return std::nullopt;
}

// A run of placed characters that parses as a chord and stands where chords stand: on a line
// that holds more chords than other text, over no head and in no box.
struct Candidate {
  float left = 0, y = 0;
  Chord chord;
  std::vector<std::size_t> signs;  // the page glyphs of its music-font signs
};

std::vector<Candidate> candidates(const primitives::PagePrimitives& prims, std::span<const page::Mark> marks) {
  std::vector<Candidate> out;
  const float aspect = marks_common::aspect(prims);

  std::vector<Piece> pieces;
  for (std::size_t r = 0; r < prims.texts.size(); ++r) {
    if (r < prims.text_unmapped.size() && prims.text_unmapped[r]) continue;
    const auto& run = prims.texts[r];
    auto ws = marks_text::words(run.text);
    const std::vector<std::pair<float, float>>* boxes = nullptr;
    if (r < prims.word_spans.size() && prims.word_spans[r].size() == ws.size()) boxes = &prims.word_spans[r];
    for (std::size_t k = 0; k < ws.size(); ++k) {
      float x0 = boxes ? (*boxes)[k].first : run.left;
      float x1 = boxes ? (*boxes)[k].second : run.right;
      auto cs = marks_text::chars(ws[k].text);
      float n = float(std::max<std::size_t>(cs.size(), 1));
      float w = x1 - x0;
      for (std::size_t i = 0; i < cs.size(); ++i)
        pieces.push_back({cs[i], x0 + float(i) * w / n, x0 + float(i + 1) * w / n, run.bottom, run.size * aspect});
    }
  }
  for (const auto& m : marks) {
    if (m.symbol.kind() != symbols::SymbolKind::Accidental || m.glyph >= prims.glyphs.size()) continue;
    char32_t c;
    switch (m.symbol.accidental_kind()) {
      case symbols::Accidental::Sharp: c = U'\u266f'; break;
      case symbols::Accidental::Flat: c = U'\u266d'; break;
      case symbols::Accidental::Natural: c = U'\u266e'; break;
      default: continue;
    }
    const auto& g = prims.glyphs[m.glyph];
    pieces.push_back({c, g.x, g.x + g.width, g.y, 0.0f, true, false, m.glyph});
  }
  for (const auto& l : prims.hlines) {
    float len = l.x1 - l.x0;
    if (len > 0.002f && len < 0.03f) pieces.push_back({U'\u0394', l.x0, l.x1, l.y, 0.0f, true, true});
  }
  std::stable_sort(pieces.begin(), pieces.end(),
                   [](const Piece& a, const Piece& b) { return total_less(a.left, b.left); });

  struct Group {
    std::vector<std::size_t> members;
    std::u32string text;
  };
  std::vector<Group> groups;
  std::vector<bool> used(pieces.size(), false);
  for (std::size_t s = 0; s < pieces.size(); ++s) {
    if (used[s] || pieces[s].glyph) continue;
    used[s] = true;
    Group g;
    g.members.push_back(s);
    g.text.push_back(pieces[s].c);
    const Piece& S = pieces[s];
    float sz = S.size, sy = sz / aspect;
    std::size_t last = s;
    bool grew = true;
    while (grew) {
      grew = false;
      float reach = pieces[last].right + 0.3f * sz;
      float min_left = pieces[last].right - 0.15f * sz;
      for (std::size_t c = last + 1; c < pieces.size(); ++c) {
        if (used[c]) continue;
        const Piece& P = pieces[c];
        if (P.left > reach) break;
        float dy = P.y - S.y;
        bool ok = P.left >= min_left;
        ok = ok && std::fabs(dy) <= (P.glyph ? 1.0f : 0.6f) * sy;
        if (!P.glyph) ok = ok && (std::fabs(dy) <= 0.1f * sy || dy < 0 || P.size >= 0.6f * sz);
        if (P.drawn) {
          float len = P.right - P.left;
          ok = ok && dy < -0.3f * sy && len >= 0.3f * sz && len <= sz;
        }
        bool big = big_allowed(P.c) || (raised_in_em(P.c) && std::fabs(dy) <= 0.3f * sy);
        ok = ok && P.size <= (big ? 1.4f : 1.05f) * sz;
        // A letter A..G is a root, or a bass after "/": met anywhere else it opens the next
        // chord, set close after this one.
        if (ok && !P.glyph && root_letter(P.c) && g.text.back() != U'/') break;
        // A sign of the music font alters the root or the bass before it, or the degree after
        // it; one between a chord and the next is the accidental of a note under them.
        if (ok && P.glyph && !P.drawn && !root_letter(g.text.back())) {
          bool degree = false;
          for (std::size_t d = c + 1; d < pieces.size() && pieces[d].left <= P.right + 0.3f * sz; ++d)
            if (!used[d] && !pieces[d].glyph) {
              degree = pieces[d].c >= U'0' && pieces[d].c <= U'9';
              break;
            }
          ok = degree;
        }
        if (ok) {
          used[c] = true;
          g.members.push_back(c);
          g.text.push_back(P.c);
          last = c;
          grew = true;
          break;
        }
      }
    }
    groups.push_back(std::move(g));
  }

  struct HeadBox {
    float l, r, y;
  };
  std::vector<HeadBox> heads;
  for (const auto& m : marks) {
    if (!m.symbol.is_note_head() || m.glyph >= prims.glyphs.size()) continue;
    const auto& g = prims.glyphs[m.glyph];
    heads.push_back({g.x, g.x + g.width, g.y});
  }
  struct Line {
    float left, y, sy;
    bool chord, number;
  };
  std::vector<Line> lines;
  std::vector<std::optional<Chord>> parsed;
  for (const auto& g : groups) {
    auto chord = parse_chord(marks_text::encode(g.text));
    parsed.push_back(chord);
    if (std::any_of(g.text.begin(), g.text.end(), alnum)) {
      const Piece& f = pieces[g.members.front()];
      const bool number = std::all_of(g.text.begin(), g.text.end(), [](char32_t c) { return c >= '0' && c <= '9'; });
      lines.push_back({f.left, f.y, f.size / aspect, chord.has_value(), number});
    }
  }

  for (std::size_t gi = 0; gi < groups.size(); ++gi) {
    const auto& g = groups[gi];
    if (!parsed[gi]) continue;
    const Piece& f = pieces[g.members.front()];
    float left = f.left, right = pieces[g.members.back()].right, y = f.y, sy = f.size / aspect;
    // A number set smaller than the chord beside it (the bar number at a line's start, a
    // fingering) is no word of a text line the chord would be part of.
    int yes = 0, no = 0;
    for (const auto& l : lines)
      if (std::fabs(l.y - y) < 0.3f * sy && (l.chord || !l.number || l.sy >= 0.8f * sy)) (l.chord ? yes : no)++;
    if (yes <= no) continue;
    // Text on a head (a note name printed inside it) stands over the head's centre; a head just
    // under a chord symbol, as a high note under its chord, is no reason to drop it.
    bool on_head = std::any_of(heads.begin(), heads.end(),
                               [&](const HeadBox& h) { return h.l < right && h.r > left && h.y > y - sy && h.y < y; });
    if (on_head) continue;
    bool boxed = std::any_of(prims.enclosures.begin(), prims.enclosures.end(), [&](const Rect& r) {
      return r.left <= left && r.right >= right && r.top <= y - sy / 2 && r.bottom >= y;
    });
    if (boxed) continue;
    Candidate c{left, y, *parsed[gi], {}};
    for (std::size_t p : g.members)
      if (pieces[p].mark_glyph != SIZE_MAX) c.signs.push_back(pieces[p].mark_glyph);
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace

std::vector<std::size_t> chord_name_signs(const primitives::PagePrimitives& prims, std::span<const page::Mark> marks) {
  std::vector<std::size_t> out;
  for (const Candidate& c : candidates(prims, marks)) out.insert(out.end(), c.signs.begin(), c.signs.end());
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<ChordSymbol> page_chords(const primitives::PagePrimitives& prims, std::span<const page::Mark> marks,
                                     const notation::PageNotation& page) {
  std::vector<ChordSymbol> out;
  if (page.staves.empty()) return out;
  const float aspect = marks_common::aspect(prims);
  for (const Candidate& cand : candidates(prims, marks)) {
    const float left = cand.left, y = cand.y;
    std::optional<std::size_t> staff;
    for (std::size_t k = 0; k < page.staves.size(); ++k) {
      const auto& st = page.staves[k];
      float gap = st.top - y;
      if (st.x0 <= left && left <= st.x1 + 0.01f && st.top > y && gap <= 1.25f * (st.bottom - st.top))
        if (!staff || gap < page.staves[*staff].top - y) staff = k;
    }
    if (!staff) continue;
    const auto& chosen = page.staves[*staff];
    float below = chosen.top - y;
    bool nearer_above = std::any_of(page.staves.begin(), page.staves.end(), [&](const notation::Staff& st) {
      return st.bottom <= y && y - st.bottom < below && st.x0 - 0.01f <= left && left <= st.x1 + 0.01f;
    });
    if (nearer_above) continue;
    ChordSymbol cs{*staff, left, y, cand.chord, std::nullopt, std::nullopt};
    float space = aspect * (chosen.bottom - chosen.top) / 4;
    for (std::size_t mi = 0; mi < page.measures.size(); ++mi) {
      const auto& m = page.measures[mi];
      if (m.staff != *staff || !(m.x0 - space / 2 <= left && left < m.x1)) continue;
      const auto* music = notation::reading_of(m.music);
      if (music && !music->heads.empty()) {
        float target = left + 0.6f * space;
        std::optional<std::size_t> best;
        for (std::size_t h = 0; h < music->heads.size() && h < music->notes.size(); ++h) {
          float d = std::fabs(music->heads[h].first - target);
          if (d < 1.5f * space && (!best || d < std::fabs(music->heads[*best].first - target))) best = h;
        }
        if (best) {
          const auto onset = music->notes[*best].onset;
          std::size_t first = *best;
          for (std::size_t n = 0; n < music->notes.size(); ++n)
            if (music->notes[n].onset == onset) {
              first = n;
              break;
            }
          cs.note = notation::NoteRef{mi, first};
        } else if (auto held = held_under(*music, m.x1, target)) {
          cs.note = notation::NoteRef{mi, held->first};
          cs.offset = held->second;
        }
      }
      break;
    }
    out.push_back(std::move(cs));
  }

  for (std::size_t k = 0; k < page.staves.size(); ++k) {
    // Note names printed over the notes stand only where notes start: a chord over a held note
    // shows the staff's texts are chord symbols, however many of its notes carry one.
    std::size_t attached = 0;
    bool any = false, held = false;
    for (const auto& c : out)
      if (c.staff == k) {
        any = true;
        if (c.note && !c.offset) ++attached;
        held |= c.offset.has_value();
      }
    if (!any || held || attached < 4) continue;
    std::size_t onsets = 0;
    for (const auto& m : page.measures) {
      if (m.staff != k) continue;
      const auto* music = notation::reading_of(m.music);
      if (!music) continue;
      for (std::size_t n = 0; n < music->notes.size(); ++n)
        if (n == 0 || !(music->notes[n].onset == music->notes[n - 1].onset)) ++onsets;
    }
    if (attached * 10 >= onsets * 9)
      out.erase(std::remove_if(out.begin(), out.end(), [&](const ChordSymbol& c) { return c.staff == k; }), out.end());
  }
  return out;
}

}  // namespace score_reader::harmony
