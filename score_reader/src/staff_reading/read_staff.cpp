#include "score_reader/src/staff_reading/read_staff.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "score_reader/src/staff_reading/bar_music.hpp"
#include "score_reader/src/staff_reading/checks.hpp"
#include "score_reader/src/staff_reading/faults.hpp"
#include "score_reader/src/staff_reading/graces.hpp"
#include "score_reader/src/staff_reading/items.hpp"
#include "score_reader/src/staff_reading/marks.hpp"
#include "score_reader/src/staff_reading/salvage.hpp"
#include "score_reader/src/staff_reading/separation.hpp"
#include "score_reader/src/staff_reading/stems.hpp"
#include "score_reader/src/staff_reading/voices.hpp"
#include "score_reader/src/page_reading/signs.hpp"
#include "score_reader/src/page_reading/triplets.hpp"

namespace score_reader::staff_reading {

using notation::Measure;
using notation::MeasureMusic;
using notation::Music;

std::vector<ClefAt> clefs_of(std::span<const G> glyphs, std::optional<symbols::Clef> carried, std::vector<bool>& used) {
  std::vector<ClefAt> out;
  if (carried) out.push_back(ClefAt{std::numeric_limits<float>::lowest(), carried});
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const G& g = glyphs[i];
    if (g.symbol.is(SymbolKind::Clef)) {
      out.push_back(ClefAt{g.x, g.symbol.clef_kind()});
      used[i] = true;
    } else if (g.symbol.is(SymbolKind::PercussionClef)) {
      out.push_back(ClefAt{g.x, symbols::Clef::Percussion});
      used[i] = true;
    } else if (g.symbol.is(SymbolKind::ClefOctave)) {
      used[i] = true;
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const ClefAt& a, const ClefAt& b) { return float_less(a.x, b.x); });
  return out;
}

std::vector<TimeAt> times_of(std::span<const G> glyphs, const Frame& f, std::vector<bool>& used) {
  // The signs are found as the page reader finds them: digit pairs by their two rows, then the
  // common and cut time signs. The glyphs' sizes here are their ink heights, which do not
  // compare with the heads' (a digit without ink of its own stands at one staff space), so no
  // digit is set aside as small.
  const layout::StaffPt staff{f.top, f.bottom, f.left, f.right, f.sp, 5};
  std::vector<TimeAt> out;
  for (const auto& t : page_reading::time_signs(glyphs, staff, used, 0))
    out.push_back(TimeAt{t.x, Meter{t.meter.length, t.meter.cut}});
  return out;
}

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

StaffRead read_staff(const StaffInput& in, std::optional<Frac>& upbeat, Tally& tally) {
  StaffRead out;
  const Frame& f = in.frame;
  const float sp = f.sp;
  const Switches& sw = in.sw;

  // Percussion.
  std::vector<G> glyphs = in.glyphs;
  bool has_perc = false, has_clef = false, has_x = false;
  for (const G& g : glyphs) {
    has_perc |= g.symbol.is(SymbolKind::PercussionClef);
    has_clef |= g.symbol.is(SymbolKind::Clef);
    has_x |= g.symbol.is(SymbolKind::XHead);
  }
  bool unpitched = false, drums_read = false;
  std::vector<std::tuple<float, float, symbols::Notehead>> drum_heads;
  if (has_perc && sw.drum) {
    glyphs = as_round_heads(glyphs, drum_heads);
    drums_read = true;
  } else if (has_perc || (!has_clef && has_x)) {
    unpitched = true;
  }

  // A glyph that draws head, stem and flags in one becomes the three.
  std::vector<Stroke> strokes = in.strokes;
  std::size_t original = glyphs.size();
  for (std::size_t i = 0; i < original; ++i) {
    G g = glyphs[i];
    if (!g.symbol.is(SymbolKind::Note)) continue;
    bool up = g.symbol.note_up();
    uint8_t flags = g.symbol.note_flags();
    glyphs[i].symbol = symbols::Symbol::head(g.symbol.head_kind());
    float x = up ? right_edge(g) - 0.05f * sp : g.x + 0.05f * sp;
    strokes.push_back(up ? Stroke{x, g.y - 3.5f * sp, g.y} : Stroke{x, g.y, g.y + 3.5f * sp});
    if (flags > 0) {
      G fl;
      fl.x = x;
      fl.width = 0;
      fl.y = up ? g.y - 3.0f * sp : g.y + 3.0f * sp;
      fl.height = sp;
      fl.symbol = symbols::Symbol::flag(up, flags);
      glyphs.push_back(fl);
    }
  }

  // Stems.
  auto stems = stem_lines(strokes, f, in.beams, in.bar_lines, sw.opus);
  stems = join_split_stems(std::move(stems), glyphs, in.beams, sp);
  glyphs = with_shared_twins(std::move(glyphs), stems, sp);
  auto stem_of = assign_stems(glyphs, stems, in.beams, sp);

  // Clefs and meters.
  std::vector<bool> used(glyphs.size(), false);
  auto clefs = clefs_of(glyphs, in.carried.clef, used);
  auto times = times_of(glyphs, f, used);
  if (!times.empty()) out.last_meter = times.back().meter;

  // Tuplet numbers are the tuplets' own glyphs.
  for (const TupletSpan& t : in.tuplets)
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
      const G& g = glyphs[i];
      if ((g.symbol.is(SymbolKind::TupletDigit) || g.symbol.is(SymbolKind::TupletColon)) &&
          std::fabs(centre_x(g) - t.x) <= 1.5f * sp)
        used[i] = true;
    }

  // Chords and rests.
  ItemInput ii{glyphs, stems, stem_of, in.beams, in.tuplets, in.bar_lines, strokes, f, sw.opus};
  ItemList il = build_items(ii);
  for (std::size_t i : il.used) used[i] = true;
  std::vector<std::size_t> alt_items;
  for (const AltPair& p : il.alternatives) alt_items.push_back(p.item);
  std::vector<Item> items = il.items;
  std::vector<std::pair<std::size_t, std::size_t>> chord_beams = il.chord_beams;
  std::vector<AltPair> alternatives = il.alternatives;
  auto graces = take(items, glyphs, il.reference_size, chord_beams, alt_items);
  for (std::size_t n = 0; n < alternatives.size() && n < alt_items.size(); ++n) alternatives[n].item = alt_items[n];
  if (alt_items.size() < alternatives.size()) alternatives.resize(alt_items.size());

  // Accidentals: those an ornament owns first, then heads, keys and signs.
  std::vector<std::size_t> free_acc;
  for (std::size_t i = 0; i < glyphs.size(); ++i)
    if (glyphs[i].symbol.is(SymbolKind::Accidental) && !accidental_head(glyphs, i, sp)) free_acc.push_back(i);
  auto orn_signs = ornament_signs(glyphs, free_acc, sp);
  std::vector<std::size_t> orn_taken;
  for (const auto& [a, s] : orn_signs) orn_taken.push_back(a), used[a] = true;
  std::vector<float> item_xs;
  for (const Item& it : items) item_xs.push_back(it.x);
  auto acc = read_accidentals(glyphs, f, clefs, in.bar_lines, item_xs, orn_taken, sw.capella);
  if (in.carried.key && !acc.keys.empty()) {
    bool signature_printed = acc.keys[0].alter != Key{};
    if (!signature_printed) acc.keys[0].alter = *in.carried.key;
  }
  for (std::size_t i : acc.used) used[i] = true;

  std::vector<Fault> faults = acc.faults;
  faults.insert(faults.end(), il.faults.begin(), il.faults.end());

  auto rests = bar_rests(glyphs, items, in.beams, strokes, in.bar_lines, f);
  for (std::size_t i : rests.used) used[i] = true;
  faults.insert(faults.end(), rests.faults.begin(), rests.faults.end());

  std::vector<std::size_t> orn_used;
  auto ornaments = attach_ornaments(glyphs, items, sp, orn_used);
  for (std::size_t i : orn_used) used[i] = true;
  for (const Item& g : graces)
    for (std::size_t h : g.heads()) used[h] = true;
  for (const Item& it : items)
    for (std::size_t h : it.heads()) used[h] = true;

  // Fault pass.
  auto pass = fault_pass(glyphs, used, items, in.bar_lines, f, FaultSwitches{sw.opus, sw.staff_check, sw.line_below});
  faults.insert(faults.end(), pass.begin(), pass.end());
  auto heads_left = head_faults(glyphs, used);
  faults.insert(faults.end(), heads_left.begin(), heads_left.end());
  for (const Item& it : items) {
    bool small = false;
    for (std::size_t h : it.heads()) small |= glyphs[h].height < 0.8f * il.reference_size;
    if (small) faults.push_back(Fault{it.x, Unplayable::GraceOrCue, std::pair{it.x, glyphs[it.heads()[0]].y}});
  }
  for (const OttavaLine& o : in.ottavas) {
    if (o.shift) continue;
    // An ottava figure without a line beside a harmonic's diamond head is the harmonic's octave
    // mark, not an ottava line.
    bool harmonic_mark = !(o.x1 > o.x0) && std::any_of(glyphs.begin(), glyphs.end(), [&](const G& g) {
      if (!g.symbol.is(SymbolKind::Head)) return false;
      auto h = g.symbol.head_kind();
      float c = centre_x(g);
      return (h == symbols::Head::HollowDiamond || h == symbols::Head::BlackDiamond) && c > o.x0 - sp &&
             c < o.x0 + 4 * sp;
    });
    if (harmonic_mark) continue;
    faults.push_back(Fault{std::max(o.x0, f.left), Unplayable::Ottava, std::nullopt});
    for (float b : in.bar_lines)
      if (b > o.x0 && b < o.x1) faults.push_back(Fault{b + 0.01f, Unplayable::Ottava, std::nullopt});
  }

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

  // The bar loop.
  float left = f.left;
  bool meter_change = false;
  for (std::size_t bar = 0; bar < in.bar_lines.size(); ++bar) {
    float right = in.bar_lines[bar];
    bool last_bar = bar + 1 == in.bar_lines.size();
    Measure m;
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
    const BarMusicInput bmi{in,          glyphs,    items,      in_bar, alternatives, chord_beams, times,
                            spanning,    repeat_dots, bar_items, bar_graces, bp,   orn_of_head, pos,
                            meter,       E,         upbeat_flag, last_bar, bar,   left,        right,
                            upbeat,      tally,     waiting,    chain,  out.pending};
    Music music = notation::refusal(Unplayable::Empty);
    if (bp.no_pitch || orn_fail) {
      music = notation::refusal(Unplayable::NoClef);
    } else if (bp.ambiguous) {
      music = notation::refusal(Unplayable::Ambiguous);
    } else if (!bar_items.empty()) {
      music = bar_music(bmi, alternatives_found);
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

    bool was_short =
        settle(GraceBar{m.music, m.partial, m.culprit_x, m.left_out}, bar_graces, bp.midi, pos, sp, in.page_scale);
    if (MeasureMusic* r = m.music.index() == 0 ? &std::get<0>(m.music).music : nullptr) {
      r->written.key = key_at(acc.keys, left);
      if (clef) r->written.clef = notation::ClefOnLine{*clef, clef_line(*clef)};
      if (drums_read) {
        std::vector<std::tuple<float, float, symbols::Notehead>> here;
        for (const auto& [x, y, shape] : drum_heads)
          if (inside(x)) here.emplace_back(x / in.page_scale, y / in.second_scale, shape);
        r->written.drums = here;
      }
    }
    many_bars(m.music, rests, left, right, E);

    // What a refused bar keeps.
    if (m.music.index() == 1 && keep_of_refused(m, bmi, alternatives_found, was_short, il.reference_size) &&
        !unpitched)
      read_by_eye();
    finish_bar();
  }
  if (waiting && waiting->bar < out.measures.size()) refuse_keeping_reading(out.measures[waiting->bar]);
  out.key_out = key_at(acc.keys, std::numeric_limits<float>::max());
  out.clef_out = clef_before(clefs, std::numeric_limits<float>::max());
  return out;
}

}  // namespace score_reader::staff_reading
