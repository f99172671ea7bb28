#include "shared/src/score_transpose/keys.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "score_reader/src/patch_engine/bar_fixes.hpp"
#include "score_reader/src/patch_engine/glyph.hpp"

namespace shared::score_transpose {

namespace {

namespace nt = score_reader::notation;
namespace pe = score_reader::patch_engine;
namespace sym = score_reader::symbols;
namespace tr = score_reader::transposition;

constexpr uint32_t kFlat = 0xE260, kNatural = 0xE261, kSharp = 0xE262;
constexpr uint32_t kMeterDigit = 0xE080, kCommonTime = 0xE08A, kCutTime = 0xE08B;

// Steps of the signs in writing order, seven steps to the octave, F5 (the treble top line) = 38.
constexpr int32_t kSharpSteps[7] = {38, 35, 39, 36, 33, 37, 34};
constexpr int32_t kFlatSteps[7] = {34, 37, 33, 36, 32, 35, 31};

std::optional<tr::KeySignature> written_key(const nt::Measure& m) {
  const nt::MeasureMusic* r = nt::reading_of(m.music);
  if (!r && m.partial) r = &*m.partial;
  if (!r || !r->written.key) return std::nullopt;
  return tr::KeySignature::from_alters(*r->written.key);
}

// The staff's bars in x order.
std::vector<std::size_t> bars_of(const nt::PageNotation& reading, std::size_t staff) {
  std::vector<std::size_t> out;
  for (std::size_t j = 0; j < reading.measures.size(); ++j)
    if (reading.measures[j].staff == staff) out.push_back(j);
  std::stable_sort(out.begin(), out.end(), [&](std::size_t a, std::size_t b) {
    return std::strong_order(reading.measures[a].x0, reading.measures[b].x0) < 0;
  });
  return out;
}

std::optional<tr::KeySignature> first_written_key(const nt::PageNotation& reading, std::size_t staff) {
  for (std::size_t j : bars_of(reading, staff))
    if (auto key = written_key(reading.measures[j])) return key;
  return std::nullopt;
}

// The key of the same staff of the next system: the staff at the same place among its system's.
std::optional<tr::KeySignature> next_line_key(const nt::PageNotation& reading, std::size_t staff) {
  const uint64_t system = reading.staves[staff].system;
  std::size_t place = 0;
  for (std::size_t k = 0; k < staff; ++k)
    if (reading.staves[k].system == system) ++place;
  std::size_t seen = 0;
  for (std::size_t k = 0; k < reading.staves.size(); ++k) {
    if (reading.staves[k].system != system + 1) continue;
    if (seen++ == place) return first_written_key(reading, k);
  }
  return std::nullopt;
}

struct Width {
  float width = 1;  // in staff spaces
  float left = 0;   // left bearing
};

Width width_of(uint32_t code) {
  const auto b = pe::glyph::glyph_bounds(char32_t(code));
  if (!b) return {};
  return {b->max.first - b->min.first, b->min.first};
}

bool in_band(const StaffGlyph& g, const nt::Staff& st, float s) {
  return st.top - 0.5f * s < g.y && g.y < st.bottom + 0.5f * s;
}

struct Staffed {
  const nt::PageNotation& reading;
  const PagePrint& print;
  std::size_t staff;
  const nt::Staff& st;
  float s, sx;
  std::vector<const StaffGlyph*> glyphs;
};

// Whether the last bar of a line holds nothing (a bar that can carry the next line's key).
bool courtesy(const Staffed& w, const nt::Measure& m) {
  if (!nt::is_refusal(m.music, nt::Unplayable::Empty) || !m.left_out.empty()) return false;
  if (w.print.staff_glyphs.empty()) return true;
  return !std::any_of(w.glyphs.begin(), w.glyphs.end(), [&](const StaffGlyph* g) {
    const bool music = g->symbol.is(sym::SymbolKind::Head) || g->symbol.is(sym::SymbolKind::Rest) ||
                       g->symbol.is(sym::SymbolKind::Note);
    return music && g->right > m.x0 && g->left < m.x1 && g->y > w.st.top - 8 * w.s && g->y < w.st.bottom + 8 * w.s;
  });
}

std::vector<Point> notes_of(const nt::Measure& m, const MovedBar* moved) {
  std::vector<Point> out;
  if (moved) {
    for (const Moving& mv : moved->moves) out.emplace_back(mv.printed_x, mv.printed_y);
    return out;
  }
  const nt::MeasureMusic* r = nt::reading_of(m.music);
  if (!r && m.partial) r = &*m.partial;
  if (r) out.insert(out.end(), r->heads.begin(), r->heads.end());
  out.insert(out.end(), m.left_out.begin(), m.left_out.end());
  return out;
}

bool followed(const std::vector<Point>& notes, const pe::AccidentalMark& a, float s, float aspect) {
  return std::any_of(notes.begin(), notes.end(), [&](const Point& p) {
    return std::fabs(p.second - a.anchor.second) < 0.5f * s && p.first > a.rect[0] &&
           (p.first - a.rect[2]) * aspect < 3 * s;
  });
}

// The time signature at the head of a line: common or cut time on the middle line, else digits
// as large as the staff's heads spanning at least a space.
std::vector<const StaffGlyph*> opening_meter(const Staffed& w, float start, float first) {
  std::vector<const StaffGlyph*> candidates;
  for (const StaffGlyph* g : w.glyphs)
    if (g->left > start && g->left < first) candidates.push_back(g);
  std::vector<const StaffGlyph*> out;
  const float middle = (w.st.top + w.st.bottom) / 2;
  for (const StaffGlyph* g : candidates)
    if ((g->symbol.is(sym::SymbolKind::CommonTime) || g->symbol.is(sym::SymbolKind::CutTime)) &&
        std::fabs(g->y - middle) < w.s)
      out.push_back(g);
  if (!out.empty()) return out;
  std::optional<float> head;
  for (const StaffGlyph* g : w.glyphs)
    if (g->symbol.is(sym::SymbolKind::Head)) head = std::max(head.value_or(g->size), g->size);
  if (!head) return {};
  float low = 0, high = 0;
  for (const StaffGlyph* g : candidates) {
    if (!g->symbol.is(sym::SymbolKind::Digit) || g->size < 0.8f * *head || !in_band(*g, w.st, w.s)) continue;
    if (out.empty()) low = high = g->y;
    low = std::min(low, g->y);
    high = std::max(high, g->y);
    out.push_back(g);
  }
  if (out.empty() || high - low < w.s) return {};
  return out;
}

struct KeyGlyph {
  uint32_t code;
  float y;
  bool natural;
};

// One bar's key signature (and, at a line's start, its meter) drawn anew in key `key`.
// `m` is the bar laid out, bar `j` of the reading or the room after a line's last bar line (its
// clef then that of bar `j`, the line's last).
void redraw_key(const Staffed& w, std::size_t j, const nt::Measure& m, const MovedBar* moved, std::size_t i,
                bool courtesy_bar, tr::KeySignature key, std::optional<tr::KeySignature> last_shown, bool flats,
                int8_t semitones, TransposedPage& page) {
  const float s = w.s, sx = w.sx, aspect = w.print.aspect;
  const tr::TranspositionInterval interval{semitones, flats};
  const tr::Transposer t = tr::Transposer::make(key, interval);
  const tr::KeySignature target = t.key;

  // 6. Where the key signature stands: after the bar's clef, before its first note.
  const std::vector<Point> notes = notes_of(m, moved);
  float first = m.x1;
  for (const Point& p : notes) first = std::min(first, p.first);
  float start = m.x0;
  bool clef = false;
  for (const StaffGlyph* g : w.glyphs)
    if (g->symbol.is(sym::SymbolKind::Clef) && g->left >= m.x0 - 0.5f * sx && g->left < first) {
      start = clef ? std::max(start, g->right) : g->right;
      clef = true;
    }
  std::vector<const pe::AccidentalMark*> printed;
  for (const pe::AccidentalMark& a : w.print.accidentals)
    if (a.staff == w.staff && a.anchor.first >= start - 0.2f * sx && a.anchor.first < first &&
        !followed(notes, a, s, aspect))
      printed.push_back(&a);

  // 7. The opening meter.
  std::vector<const StaffGlyph*> meter;
  if (i == 0) meter = opening_meter(w, start, first);

  // 8. The room: up to the first note, and to whatever else stands after the key.
  float limit = first - 1.2f * sx;
  for (const StaffGlyph* g : w.glyphs) {
    if (!(g->left > start + 0.1f * sx) || g->symbol.is(sym::SymbolKind::Accidental)) continue;
    if (std::find(meter.begin(), meter.end(), g) != meter.end()) continue;
    if (g->symbol.is(sym::SymbolKind::Digit) && !in_band(*g, w.st, s)) continue;
    limit = std::min(limit, g->left);
  }
  for (const pe::AccidentalMark& a : w.print.accidentals)
    if (a.staff == w.staff && a.anchor.first >= start && a.anchor.first < first && followed(notes, a, s, aspect))
      limit = std::min(limit, a.rect[0] - 0.5f * sx);

  // 9. The printed key goes. An accidental's box is the standard music font's, from its origin;
  // the font a page was printed with may set ink left of the origin (LilyPond's flat stands about
  // a fifth of a space further left), and a sliver of it left beside the white shows as a grey
  // line on the screen. So after a clef, the white of the key's first sign reaches back to just
  // after the clef, where nothing else is printed.
  float first_left = std::numeric_limits<float>::max();
  for (const pe::AccidentalMark* a : printed) first_left = std::min(first_left, a->rect[0]);
  for (const pe::AccidentalMark* a : printed) {
    float left = a->rect[0] - 0.15f * sx;
    if (clef && a->rect[0] == first_left) left = std::min(left, std::max(start + 0.1f * sx, a->rect[0] - 0.6f * sx));
    page.whiteouts.push_back({left, a->rect[1] - 0.2f * s, a->rect[2] + 0.15f * sx, a->rect[3] + 0.2f * s});
  }
  if (i > 0 && printed.empty()) return;

  // 10. Naturals for the old key's signs the new key does not share, then the new key's signs.
  const auto frame = pe::pitch_frame(w.reading, j);
  const int32_t top_step = frame ? frame->top : 38;
  auto y_of = [&](std::size_t order, bool sharp) {
    return w.st.top + float(key_sign_position(order, sharp, top_step)) * s / 2;
  };
  std::vector<KeyGlyph> list;
  const auto new_alters = target.alters();
  if (i > 0 && last_shown) {
    const auto old_signs = last_shown->transposed_by(interval).signs();
    for (std::size_t k = 0; k < old_signs.size(); ++k) {
      const auto [letter, alter] = old_signs[k];
      if (new_alters[std::size_t(letter)] != alter) list.push_back({kNatural, y_of(k, alter > 0), true});
    }
  }
  const auto signs = target.signs();
  for (std::size_t k = 0; k < signs.size(); ++k)
    list.push_back({signs[k].second > 0 ? kSharp : kFlat, y_of(k, signs[k].second > 0), false});

  // 11. Layout, squeezed into the room.
  float x_start = start + 0.4f * sx;
  for (const pe::AccidentalMark* a : printed) x_start = std::min(x_start, a->rect[0]);
  auto key_width = [&] {
    float wk = 0;
    for (const KeyGlyph& g : list) wk += 0.12f * sx + sx * width_of(g.code).width;
    return wk;
  };
  float wk = key_width();
  if (courtesy_bar && 0.75f * wk > limit - 0.35f * sx - x_start) {
    std::erase_if(list, [](const KeyGlyph& g) { return g.natural; });
    wk = key_width();
  }

  struct MeterGlyph {
    uint32_t code;
    float row_y;
  };
  std::vector<std::vector<MeterGlyph>> rows;
  for (const StaffGlyph* g : meter) {
    uint32_t code = 0;
    float row_y = 0;
    if (g->symbol.is(sym::SymbolKind::Digit) && g->symbol.digit_value() < 10) {
      code = kMeterDigit + g->symbol.digit_value();
      row_y = g->y < w.st.top + 2.1f * s ? w.st.top + s : w.st.top + 3 * s;
    } else if (g->symbol.is(sym::SymbolKind::CommonTime) || g->symbol.is(sym::SymbolKind::CutTime)) {
      code = g->symbol.is(sym::SymbolKind::CommonTime) ? kCommonTime : kCutTime;
      row_y = w.st.top + 2 * s;
    } else {
      continue;
    }
    page.whiteouts.push_back({g->left - 0.1f * sx, w.st.top - 0.2f * s, g->right + 0.1f * sx, w.st.top + 4.2f * s});
    auto row = std::find_if(rows.begin(), rows.end(),
                            [&](const std::vector<MeterGlyph>& r) { return std::fabs(r.front().row_y - row_y) < 0.5f * s; });
    if (row == rows.end())
      rows.push_back({{code, row_y}});
    else
      row->push_back({code, row_y});
  }
  std::vector<float> row_widths;
  float wm = 0;
  for (const auto& row : rows) {
    float rw = 0;
    for (const MeterGlyph& g : row) rw += sx * width_of(g.code).width;
    row_widths.push_back(rw);
    wm = std::max(wm, rw);
  }
  const float meter_part = rows.empty() ? 0 : 0.4f * sx + wm;
  const float total = wk + meter_part;
  if (total <= 0) return;
  const float room = limit - 0.35f * sx - x_start;
  const float f = std::clamp(room / total, 0.5f, 1.0f);
  float fk = f, fm = f;
  if (!rows.empty() && f < 0.85f) {
    fm = 0.85f;
    fk = std::clamp((room - 0.85f * meter_part) / std::max(wk, 1e-6f), 0.5f, 1.0f);
  }
  float cursor = x_start;
  for (const KeyGlyph& g : list) {
    const Width gw = width_of(g.code);
    page.glyphs.push_back({g.code, cursor - sx * gw.left * fk, g.y, s, fk});
    cursor += fk * (0.12f * sx + sx * gw.width);
  }
  const float mx = cursor + 0.4f * sx * fm;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    float x = mx + (fm * wm - fm * row_widths[r]) / 2;
    for (const MeterGlyph& g : rows[r]) {
      const Width gw = width_of(g.code);
      page.glyphs.push_back({g.code, x - sx * gw.left * fm, g.row_y, s, fm});
      x += fm * sx * gw.width;
    }
  }
}

}  // namespace

int32_t key_sign_position(std::size_t order, bool sharp, int32_t top_step) {
  const std::size_t at = std::min<std::size_t>(order, 6);
  const int32_t v = sharp ? kSharpSteps[at] : kFlatSteps[at];
  const int32_t octaves = int32_t(std::lround(double(top_step - 38) / 7.0));
  return (top_step - v) - 7 * octaves;
}

void key_signatures(const nt::PageNotation& reading, const PagePrint& print, bool flats, int8_t semitones,
                    const std::vector<MovedBar>& moved, TransposedPage& page) {
  for (std::size_t k = 0; k < reading.staves.size(); ++k) {
    const std::vector<std::size_t> bars = bars_of(reading, k);
    auto moved_of = [&](std::size_t j) -> const MovedBar* {
      for (const MovedBar& b : moved)
        if (b.index == j) return &b;
      return nullptr;
    };
    if (std::none_of(bars.begin(), bars.end(), [&](std::size_t j) { return moved_of(j) != nullptr; })) continue;
    const nt::Staff& st = reading.staves[k];
    const float s = (st.bottom - st.top) / 4;
    Staffed w{reading, print, k, st, s, s / print.aspect, {}};
    for (const StaffGlyph& g : print.staff_glyphs)
      if (g.staff == k) w.glyphs.push_back(&g);

    const auto line_key = first_written_key(reading, k);
    const auto next_key = next_line_key(reading, k);
    bool shown = false;
    std::optional<tr::KeySignature> last_shown;
    for (std::size_t i = 0; i < bars.size(); ++i) {
      const std::size_t j = bars[i];
      const nt::Measure& m = reading.measures[j];
      const MovedBar* mv = moved_of(j);
      const bool courtesy_bar = i + 1 == bars.size() && i > 0 && courtesy(w, m);
      const auto written = written_key(m);
      const bool shows = written || (i == 0 && line_key);
      std::optional<tr::KeySignature> key = written ? written : i == 0 ? line_key : next_key;
      const bool key_bar = shows || (courtesy_bar && next_key);
      if (!key_bar || !key) continue;
      if (!mv && i > 0 && !courtesy_bar) {
        shown = true;
        last_shown = key;
        continue;
      }
      if (i > 0 && shown && last_shown == key) continue;
      redraw_key(w, j, m, mv, i, courtesy_bar, *key, shown ? last_shown : std::nullopt, flats, semitones, page);
      shown = true;
      last_shown = key;
    }
    // A courtesy key printed after the line's last bar line, in room the reading holds no bar for,
    // is that of an empty last bar.
    if (bars.empty() || !next_key || (shown && last_shown == next_key)) continue;
    const nt::Measure& last = reading.measures[bars.back()];
    if (bars.size() > 1 && courtesy(w, last)) continue;
    nt::Measure tail;
    tail.staff = k;
    tail.x0 = last.x1;
    tail.x1 = st.x1;
    tail.music = nt::refusal(nt::Unplayable::Empty);
    const bool keyed = std::any_of(print.accidentals.begin(), print.accidentals.end(), [&](const pe::AccidentalMark& a) {
      return a.staff == k && a.anchor.first > tail.x0 && a.anchor.first < tail.x1;
    });
    if (tail.x1 - tail.x0 > 1.5f * w.sx && keyed && courtesy(w, tail))
      redraw_key(w, bars.back(), tail, nullptr, bars.size(), true, *next_key, shown ? last_shown : std::nullopt, flats,
                 semitones, page);
  }
}

}  // namespace shared::score_transpose
