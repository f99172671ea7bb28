#include "score_reader/src/staff_reading/staff_content.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "score_reader/src/staff_reading/bar_music.hpp"
#include "score_reader/src/staff_reading/graces.hpp"
#include "score_reader/src/staff_reading/items.hpp"
#include "score_reader/src/staff_reading/marks.hpp"
#include "score_reader/src/staff_reading/salvage.hpp"

namespace score_reader::staff_reading {

using notation::Measure;
using notation::MeasureMusic;
using notation::Music;

namespace {

uint8_t clef_line(symbols::Clef c) {
  switch (c) {
    case symbols::Clef::F:
    case symbols::Clef::F8vb:
    case symbols::Clef::F8va: return 4;
    case symbols::Clef::C:
    case symbols::Clef::Percussion:
    case symbols::Clef::PercussionOneLine: return 3;
    default: return 2;
  }
}

bool spans_staff(const Stroke& s, const Frame& f) {
  return s.top <= f.top + 0.3f * f.sp && s.bottom >= f.bottom - 0.3f * f.sp;
}

// A bar that was read short before a repeat sign gives up its reading when the bar after the
// sign does not complete it: refused as not filling, its reading kept clipped as its partial.
void refuse_keeping_reading(Measure& m) {
  if (const MeasureMusic* r = notation::reading_of(m.music)) m.partial = clip(*r, m.expected);
  m.music = notation::refusal(Unplayable::DoesNotFill);
}

}  // namespace

void read_bars(const StaffInput& in, StaffContent& content, std::optional<Frac>& upbeat, Tally& tally, StaffRead& out) {
  const Frame& f = in.frame;
  const float sp = f.sp;
  const Switches& sw = in.sw;
  auto& glyphs = content.glyphs;
  auto& strokes = content.strokes;
  auto& unpitched = content.unpitched;
  auto& drums_read = content.drums_read;
  auto& drum_heads = content.drum_heads;
  auto& used = content.used;
  auto& clefs = content.clefs;
  auto& times = content.times;
  auto& il = content.il;
  auto& items = content.items;
  auto& graces = content.graces;
  auto& chord_beams = content.chord_beams;
  auto& alternatives = content.alternatives;
  auto& orn_signs = content.orn_signs;
  auto& acc = content.acc;
  auto& faults = content.faults;
  auto& rests = content.rests;
  auto& ornaments = content.ornaments;

  HeadPos pos = [&](std::size_t h) {
    return notation::Point{centre_x(glyphs[h]) / in.page_scale, glyphs[h].y / in.second_scale};
  };
  PitchContext pc{glyphs, &f, clefs, acc.keys, in.ottavas, &acc, unpitched};

  // Lines spanning the staff that are not bar lines (the thin line of a double bar, a repeat
  // sign's thick line), and the dots of repeat signs.
  std::vector<float> spanning;
  for (const Stroke& s : strokes)
    if (s.top <= f.top + 0.3f * sp && s.bottom >= f.bottom - 0.3f * sp) spanning.push_back(s.x);
  std::vector<float> repeat_dots;  // centres
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    if (glyphs[i].symbol.is(SymbolKind::RepeatDot) ||
        (glyphs[i].symbol.is(SymbolKind::Dot) && repeat_dot(glyphs, i, f, in.bar_lines, strokes)))
      repeat_dots.push_back(centre_x(glyphs[i]));
  }
  std::optional<Waiting> waiting;
  std::optional<Chain> chain;

  // The bar loop. One measure a bar line: a long score keeps thousands of these lists, so each is
  // sized once rather than grown by doubling.
  const std::size_t bars = in.bar_lines.size();
  out.measures.reserve(out.measures.size() + bars);
  out.accidentals.reserve(out.accidentals.size() + bars);
  out.few_unread.reserve(out.few_unread.size() + bars);
  out.clef_and_time.reserve(out.clef_and_time.size() + bars);
  float left = f.left;
  bool meter_change = false;
  for (std::size_t bar = 0; bar < in.bar_lines.size(); ++bar) {
    float right = in.bar_lines[bar];
    bool last_bar = bar + 1 == in.bar_lines.size();
    Measure m;
    BarAccidentals bar_accidentals;
    m.staff = in.staff;
    m.x0 = left / in.page_scale;
    m.x1 = right / in.page_scale;
    auto inside = [&](float x) { return x >= left && x < right; };
    std::vector<bool> in_bar(items.size(), false);
    std::vector<Item> bar_items, bar_graces;
    for (std::size_t n = 0; n < items.size(); ++n)
      if (inside(items[n].x)) {
        bar_items.push_back(items[n]);
        in_bar[n] = true;
      }
    for (const Item& it : graces)
      if (inside(it.x)) bar_graces.push_back(it);
    // Small chords in columns are a voice printed small only where every small chord of the bar
    // stands in a column; beside small notes between the columns they are a cue line's notes.
    auto take_out_smalls = [&](std::vector<Item>* column_smalls) {
      bool any = false;
      for (std::size_t n : content.small_items)
        if (in_bar[n]) {
          in_bar[n] = false;
          any = true;
          bar_graces.push_back(items[n]);
          // A head this close to the staff is surely one of its notes; one further off may be a
          // mark's note over it, which stays a grace note.
          const std::vector<std::size_t>& hs = items[n].heads();
          if (column_smalls && std::all_of(hs.begin(), hs.end(), [&](std::size_t h) {
                return glyphs[h].y >= f.top - 1.25f * sp && glyphs[h].y <= f.bottom + 1.25f * sp;
              }))
            column_smalls->push_back(items[n]);
        }
      if (!any) return false;
      bar_items.clear();
      for (std::size_t n = 0; n < items.size(); ++n)
        if (in_bar[n]) bar_items.push_back(items[n]);
      std::stable_sort(bar_graces.begin(), bar_graces.end(), [](const Item& a, const Item& b) { return a.x < b.x; });
      return true;
    };
    // Over rests alone, small single notes are a cue's; a small voice sounds beside the full-size
    // notes somewhere in the bar, or in chords no single player plays.
    bool sounding = false;
    for (std::size_t k = 0; k < content.small_items.size(); ++k) {
      const std::size_t n = content.small_items[k];
      if (in_bar[n] && (content.small_beside_notes[k] || items[n].heads().size() >= 2)) sounding = true;
    }
    if (!bar_graces.empty() || !sounding) take_out_smalls(nullptr);
    bool holds_chord = std::any_of(bar_items.begin(), bar_items.end(), [](const Item& it) { return it.is_chord(); });

    // Clef in force.
    std::optional<symbols::Clef> clef;
    for (const ClefAt& c : clefs)
      if (c.x < left + 0.01f) clef = c.clef;
    if (!clef)
      for (const ClefAt& c : clefs)
        if (inside(c.x) && c.clef) {
          clef = c.clef;
          break;
        }
    m.clef = clef;
    // A clef printed inside a bar that began without one rules the whole bar.
    std::vector<ClefAt> bar_clefs(clefs.begin(), clefs.end());
    if (clef && !clef_before(clefs, left + 0.01f))
      bar_clefs.insert(bar_clefs.begin(), ClefAt{std::numeric_limits<float>::lowest(), clef});
    PitchContext bpc = pc;
    bpc.clefs = bar_clefs;

    // Meter in force.
    std::optional<Meter> meter = in.meter_in;
    for (const TimeAt& t : times)
      if (t.x < right) meter = t.meter;
    std::optional<Frac> E;
    if (meter) E = meter->length;
    m.expected = E;
    bool first_time_here = false;
    for (const TimeAt& t : times) {
      if (!inside(t.x)) continue;
      if (&t == &times.front()) first_time_here = true;
      bool stroke_before = std::any_of(strokes.begin(), strokes.end(), [&](const Stroke& s) {
        return spans_staff(s, f) && s.x < left - 0.4f * sp && s.x > left - 1.5f * sp;
      });
      if (stroke_before) {
        meter_change = true;
      } else if (left <= f.left + sp) {
        // At the staff's start a signature marks a change only after an empty bar closed by a
        // double line, or when it differs from the meter carried in.
        bool stroke_before_end = std::any_of(strokes.begin(), strokes.end(), [&](const Stroke& s) {
          return spans_staff(s, f) && s.x < right - 0.4f * sp && s.x > right - 1.5f * sp;
        });
        if (bar_items.empty() && stroke_before_end) meter_change = true;
        if (in.meter_in && !(in.meter_in->length == t.meter.length)) meter_change = true;
      }
    }
    bool upbeat_flag = meter_change || (sw.first_page && first_time_here);
    {
      bool clef_seen = false, time_seen = false;
      float first_item = std::numeric_limits<float>::max();
      for (const Item& it : bar_items) first_item = std::min(first_item, it.x);
      for (const ClefAt& c : clefs) clef_seen |= c.x >= left && c.x < first_item;
      for (const TimeAt& t : times) time_seen |= t.x >= left && t.x < first_item;
      out.clef_and_time.push_back(clef_seen && time_seen);
    }

    std::vector<Fault> bar_faults;
    for (const Fault& ft : faults)
      if (inside(ft.x)) bar_faults.push_back(ft);
    bool hard = std::any_of(bar_faults.begin(), bar_faults.end(), [](const Fault& ft) { return !is_soft(ft.reason); });
    bool x_here = std::any_of(glyphs.begin(), glyphs.end(),
                              [&](const G& g) { return g.symbol.is(SymbolKind::XHead) && inside(centre_x(g)); });

    auto finish_bar = [&] {
      bool few = false;
      if (notation::is_refusal(m.music, Unplayable::UnreadNote)) {
        std::size_t plain = 0, other = 0;
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
          const G& g = glyphs[i];
          if ((i < used.size() && used[i]) || !g.symbol.is(SymbolKind::Head) || !inside(centre_x(g))) continue;
          const auto h = g.symbol.head_kind();
          ++(h == symbols::Head::Black || h == symbols::Head::Whole ? plain : other);
        }
        few = plain >= 1 && plain <= 4 && other == 0;
      }
      out.few_unread.push_back(few);
      // A short bar the bar after it did not complete gives up its reading.
      if (waiting && waiting->bar < bar) {
        refuse_keeping_reading(out.measures[waiting->bar]);
        waiting.reset();
      }
      out.measures.push_back(std::move(m));
      out.accidentals.push_back(std::move(bar_accidentals));
      left = right;
    };
    // By eye the heads are taken left to right with an accidental memory of their own.
    auto read_by_eye = [&] {
      EyePitch ep;
      ep.step = [&](std::size_t h) -> std::optional<int32_t> {
        auto c = clef_before(bar_clefs, glyphs[h].x);
        if (!c) return std::nullopt;
        return head_step(glyphs[h].y, f, *c);
      };
      ep.key = [&](int32_t step, float x) { return key_at(acc.keys, x)[std::size_t(degree_of(step))]; };
      ep.ottava = [&](float x) { return ottava_at(in.ottavas, x); };
      ep.alterations = &acc.heads;
      std::vector<std::size_t> eye_heads;
      for (const Item& it : bar_items)
        for (std::size_t h : it.heads()) eye_heads.push_back(h);
      std::map<std::size_t, std::optional<uint8_t>> eye_pitch;
      for (const auto& [h, p] : in_x_order(eye_heads, glyphs, ep)) eye_pitch[h] = p;
      m.by_eye = by_eye(bar_items, eye_pitch, sp, pos);
    };
    if (unpitched && (holds_chord || x_here)) {
      m.music = notation::refusal(Unplayable::Unpitched);
      finish_bar();
      continue;
    }
    if (hard) {
      m.music = notation::refusal(bar_faults[0].reason);
      m.culprit_x = bar_faults[0].x / in.page_scale;
      if (!unpitched) read_by_eye();
      finish_bar();
      continue;
    }
    if (bar_faults.empty() && !clef && holds_chord) {
      m.music = notation::refusal(Unplayable::NoClef);
      finish_bar();
      continue;
    }
    Tally saved_tally = tally;
    std::size_t saved_pending = out.pending.size();
    std::optional<Chain> saved_chain = chain;

    // Pitches.
    std::vector<std::vector<std::size_t>> chords;
    for (const Item& it : bar_items)
      if (it.is_chord()) chords.push_back(it.heads());
    for (const Item& it : bar_graces) chords.push_back(it.heads());
    BarPitches bp = bar_pitches(bpc, chords);
    if (!unpitched) {
      for (const auto& own : acc.heads)
        if (auto st = bp.step.find(own.first); st != bp.step.end())
          bar_accidentals.written.emplace_back(st->second, glyphs[own.first].x / in.page_scale);
      bar_accidentals.in_force = bp.memory;
    }
    std::map<std::size_t, notation::Ornamentation> orn_of_head;
    bool orn_fail = false;
    for (std::size_t n = 0; n < items.size(); ++n) {
      auto a = ornaments.find(n);
      if (a == ornaments.end() || !in_bar[n]) continue;
      auto s = bp.step.find(a->second.head);
      if (s == bp.step.end()) continue;
      auto o = auxiliary(a->second, s->second, items[n].x, orn_signs, bp.memory, acc.keys, in.ottavas);
      if (!o)
        orn_fail = true;
      else
        orn_of_head[a->second.head] = *o;
    }

    std::vector<Reading> alternatives_found;
    const BarMusicInput bmi{in,       glyphs,      items,       in_bar,     alternatives, chord_beams, times,
                            spanning, repeat_dots, bar_items,   bar_graces, bp,           orn_of_head, pos,
                            meter,    E,           upbeat_flag, last_bar,   bar,          left,        right,
                            upbeat,   tally,       waiting,     chain,      out.pending};
    Music music = notation::refusal(Unplayable::Empty);
    if (bp.no_pitch || orn_fail) {
      music = notation::refusal(Unplayable::NoClef);
    } else if (bp.ambiguous) {
      music = notation::refusal(Unplayable::Ambiguous);
    }
    // Small chords on the staff in a column that the bar did not read with: not grace notes, so
    // the bar is refused for them after the reading without them (kept as its partial reading).
    std::vector<Item> column_smalls;
    // A bar whose full-size items are rests only, under small chords of two heads or more: a
    // keyboard part printed small (a realisation of the bass), which a cue, one player's line,
    // never is. Its small chords are the bar's notes when the bar reads with them.
    const bool realised = !bar_graces.empty() && std::none_of(bar_items.begin(), bar_items.end(), [](const Item& it) {
      return it.is_chord();
    }) && std::any_of(bar_graces.begin(), bar_graces.end(), [](const Item& it) { return it.heads().size() >= 2; });
    // The running state as the bar found it, for a second reading of the bar.
    const std::optional<Waiting> saved_waiting = waiting;
    auto start_again = [&] {
      tally = saved_tally;
      out.pending.resize(saved_pending);
      chain = saved_chain;
      waiting = saved_waiting;
      alternatives_found.clear();
    };
    if (realised && !bp.no_pitch && !orn_fail && !bp.ambiguous) {
      std::vector<Item> rests = bar_items, smalls = bar_graces;
      bar_items.insert(bar_items.end(), smalls.begin(), smalls.end());
      std::stable_sort(bar_items.begin(), bar_items.end(), [](const Item& a, const Item& b) { return a.x < b.x; });
      bar_graces.clear();
      music = bar_music(bmi, alternatives_found);
      if (!notation::reading_of(music)) {
        start_again();
        bar_items = std::move(rests);
        bar_graces = std::move(smalls);
        music = notation::refusal(Unplayable::Empty);
      }
    }
    if (!notation::reading_of(music) && !bp.no_pitch && !orn_fail && !bp.ambiguous && !bar_items.empty()) {
      music = bar_music(bmi, alternatives_found);
      // Small chords standing in a column are the bar's notes when the bar reads with them;
      // otherwise the bar is read without them.
      if (!notation::reading_of(music) && take_out_smalls(&column_smalls)) {
        start_again();
        music = bar_items.empty() ? notation::refusal(Unplayable::Empty) : bar_music(bmi, alternatives_found);
      }
    }

    // The upbeat record.
    if (upbeat_flag && (!upbeat || meter_change) && E) {
      if (const MeasureMusic* r = notation::reading_of(music)) {
        if (r->length < *E && !(r->length == Frac{}))
          upbeat = r->length;
        else
          upbeat.reset();
        if (meter_change) out.upbeat = upbeat;
      }
    }
    if (notation::reading_of(music) || !bar_faults.empty()) meter_change = false;

    if (!bar_faults.empty()) {
      // Soft faults: the bar was read for its partial reading only.
      if (const MeasureMusic* r = notation::reading_of(music)) m.partial = clip(*r, E);
      music = notation::refusal(bar_faults[0].reason);
      m.culprit_x = bar_faults[0].x / in.page_scale;
      tally = saved_tally;
      out.pending.resize(saved_pending);
      chain = saved_chain;
    }
    m.music = std::move(music);

    // A bar of rests only in one line: where each rest begins, for small notes over it.
    std::vector<std::pair<float, Frac>> rest_line;
    if (const MeasureMusic* r = notation::reading_of(m.music); r && r->notes.empty() && !bar_graces.empty()) {
      std::vector<const Item*> line;
      for (const Item& it : bar_items) line.push_back(&it);
      std::stable_sort(line.begin(), line.end(), [](const Item* a, const Item* b) { return a->x < b->x; });
      Frac at;
      bool one_line = std::none_of(line.begin(), line.end(), [](const Item* it) { return it->is_chord(); });
      for (std::size_t n = 0; n < line.size() && one_line; ++n) {
        one_line = n == 0 || line[n]->x - line[n - 1]->x > 0.5f * sp;
        rest_line.push_back({line[n]->x / in.page_scale, at});
        at = at + line[n]->dur;
      }
      if (!one_line || !(at == r->length)) rest_line.clear();
      // A bar rest covers the whole bar: a line over it alone enters with the bar.
      if (line.size() == 1 && line[0]->whole_rest()) {
        float first = right;
        for (const Item& g : bar_graces) first = std::min(first, g.x);
        rest_line = {{first / in.page_scale, Frac{}}};
      }
    }
    bool was_short = settle(GraceBar{m.music, m.partial, m.culprit_x, m.left_out}, bar_graces, bp.midi, pos, sp,
                            in.page_scale, in.timed_cues, rest_line);
    if (!column_smalls.empty())
      if (const MeasureMusic* r = notation::reading_of(m.music)) {
        MeasureMusic without = *r;
        without.graces.clear();
        without.cues.clear();
        m.partial = std::move(without);
        m.music = notation::refusal(Unplayable::GraceOrCue);
        m.culprit_x = column_smalls[0].x / in.page_scale;
        for (const Item& g : column_smalls)
          for (std::size_t h : g.heads()) m.left_out.push_back(pos(h));
      }
    // The key, clefs and drum heads of the bar's reading, and of what a refused bar keeps of it.
    auto write_in = [&](MeasureMusic* r) {
      // The bar is written in the key its notes open in: a change printed after its bar line,
      // before its first note, is this bar's, not the next one's.
      float opening = right;
      for (const Item& it : bar_items) opening = std::min(opening, it.x);
      for (const Item& it : bar_graces) opening = std::min(opening, it.x);
      r->written.key = key_at(acc.keys, opening);
      // A time signature printed before the bar's first note is the bar's own meter; one after
      // its notes (a warning at the end of a line) belongs to the next bar.
      for (const TimeAt& t : times)
        if (inside(t.x) && t.x < opening)
          r->written.meter =
              notation::WrittenMeter{t.meter.length, t.meter.unit, t.meter.cut,
                                     t.meter.beat_type > 0 ? std::optional(t.meter.beat_type) : std::nullopt};
      if (clef) r->written.clef = notation::ClefOnLine{*clef, clef_line(*clef)};
      // Clefs printed between the bar's notes change it from the note they stand before. One
      // after its last note is the next bar's, printed before the bar line.
      std::vector<notation::FoundClef> found;
      for (const ClefAt& c : clefs) {
        if (!c.clef || !inside(c.x) || !(c.x > opening)) continue;
        std::optional<Frac> onset;
        for (std::size_t i = 0; i < r->notes.size() && i < r->heads.size(); ++i)
          if (r->heads[i].first >= c.x / in.page_scale && (!onset || r->notes[i].onset < *onset))
            onset = r->notes[i].onset;
        if (!onset) continue;
        const uint32_t line = clef_line(*c.clef);
        found.push_back({*onset, {2 * (line - 1), *c.clef, {0, 0}}});
      }
      if (auto changes = notation::clef_changes(std::move(found))) r->written.clef_changes = std::move(*changes);
      if (drums_read) {
        std::vector<std::tuple<float, float, symbols::Notehead>> here;
        for (const auto& [x, y, shape] : drum_heads)
          if (inside(x)) here.emplace_back(x / in.page_scale, y / in.second_scale, shape);
        r->written.drums = here;
      }
    };
    if (MeasureMusic* r = m.music.index() == 0 ? &std::get<0>(m.music).music : nullptr) write_in(r);
    many_bars(m.music, rests, left, right, E);

    // What a refused bar keeps.
    if (m.music.index() == 1 && keep_of_refused(m, bmi, alternatives_found, was_short, il.reference_size) && !unpitched)
      read_by_eye();
    if (m.music.index() == 1 && m.partial) write_in(&*m.partial);
    finish_bar();
  }
  if (waiting && waiting->bar < out.measures.size()) refuse_keeping_reading(out.measures[waiting->bar]);
  // `left` is now the last bar's right edge: a line spanning the staff just before it and repeat
  // dots there close the line with a repeat sign.
  out.closed_by_repeat = !in.bar_lines.empty() && std::any_of(spanning.begin(), spanning.end(), [&](float x) {
    return x < left - 0.4f * sp && x > left - 1.5f * sp;
  }) && std::any_of(repeat_dots.begin(), repeat_dots.end(), [&](float x) { return x > left - 2.5f * sp && x < left; });
  out.key_out = key_at(acc.keys, std::numeric_limits<float>::max());
  out.clef_out = clef_before(clefs, std::numeric_limits<float>::max());
}

}  // namespace score_reader::staff_reading
