#include "score_reader/src/staff_reading/bar_music.hpp"

#include <algorithm>
#include <limits>

#include "score_reader/src/staff_reading/checks.hpp"
#include "score_reader/src/staff_reading/salvage.hpp"
#include "score_reader/src/staff_reading/separation.hpp"
#include "score_reader/src/page_reading/triplets.hpp"

namespace score_reader::staff_reading {

using notation::MeasureMusic;
using notation::Music;
using notation::NoteEvent;

namespace {

struct HeldOver {
  MeasureMusic music;
  Frac held;
  std::vector<NoteEvent> notes;
};

// Fits a bar read without an expected length, after the notes held into it, to the length C:
// notes running past C are cut there and what remains of them is held into the next bar. Nothing
// when the bar is shorter than C or a note would start at or after it.
std::optional<HeldOver> held_over(const MeasureMusic& read, const Chain& in, Frac C) {
  HeldOver out;
  out.music = read;
  for (NoteEvent& n : out.music.notes) {
    auto on = Frac::checked_add(n.onset, in.held);
    if (!on) return std::nullopt;
    n.onset = *on;
  }
  out.music.held = in.notes;
  auto total = Frac::checked_add(read.length, in.held);
  if (!total || *total < C) return std::nullopt;
  Frac last_end;
  for (NoteEvent& n : out.music.notes) {
    if (!(n.onset < C)) return std::nullopt;
    Frac end = n.onset + n.dur;
    if (end > C) {
      last_end = std::max(last_end, end, FracLess{});
      out.notes.push_back(NoteEvent{n.midi, Frac{}, end - C, n.voice});
      n.dur = C - n.onset;
    }
  }
  out.held = last_end > C ? last_end - C : Frac{};
  out.music.length = C;
  return out;
}

}  // namespace

Music bar_music(const BarMusicInput& b, std::vector<Reading>& alternatives_found) {
  const StaffInput& in = b.in;
  const Frame& f = in.frame;
  const float sp = f.sp;
  const Switches& sw = in.sw;
  const std::vector<G>& glyphs = b.glyphs;
  const std::vector<Item>& items = b.items;
  const std::vector<bool>& in_bar = b.in_bar;
  const std::vector<AltPair>& alternatives = b.alternatives;
  const std::vector<std::pair<std::size_t, std::size_t>>& chord_beams = b.chord_beams;
  const std::vector<TimeAt>& times = b.times;
  const std::vector<Item>& bar_items = b.bar_items;
  const std::vector<Item>& bar_graces = b.bar_graces;
  const BarPitches& bp = b.bp;
  const std::map<std::size_t, notation::Ornamentation>& orn_of_head = b.orn_of_head;
  const HeadPos& pos = b.pos;
  const std::optional<Meter>& meter = b.meter;
  const std::optional<Frac>& E = b.E;
  const bool upbeat_flag = b.upbeat_flag, last_bar = b.last_bar;
  const std::size_t bar = b.bar;
  const float left = b.left, right = b.right;
  std::optional<Frac>& upbeat = b.upbeat;
  Tally& tally = b.tally;
  std::optional<Waiting>& waiting = b.waiting;
  std::optional<Chain>& chain = b.chain;
  auto inside = [&](float x) { return x >= left && x < right; };
  auto stroke_left_of = [&](float edge) {
    return std::any_of(b.spanning.begin(), b.spanning.end(),
                       [&](float x) { return x < edge - 0.4f * sp && x > edge - 1.5f * sp; });
  };
  auto dots_between = [&](float lo, float hi) {
    return std::any_of(b.repeat_dots.begin(), b.repeat_dots.end(), [&](float x) { return x > lo && x < hi; });
  };

  auto finished = [&](const Reading& r) -> Music {
    MeasureMusic mm = finish(r, pos, bp.step);
    for (std::size_t n = 0; n < r.notes.size(); ++n)
      if (auto o = orn_of_head.find(r.notes[n].head); o != orn_of_head.end()) mm.ornaments.push_back({n, o->second});
    return notation::Ok{std::move(mm)};
  };
  auto voices = [&](std::span<const Item> its, std::optional<Frac> len, bool allow_short) -> Music {
    VoiceInput vi{its, len, sp, f.middle(), &bp.midi};
    VoiceResult r = read_voices(vi);
    if (!r.reading && allow_short && len) {
      VoiceInput free_in{its, std::nullopt, sp, f.middle(), &bp.midi};
      VoiceResult s = read_voices(free_in);
      if (s.reading && s.reading->length < *len && !(s.reading->length == Frac{})) r = std::move(s);
    }
    if (!r.reading) {
      if (r.refusal == Unplayable::Ambiguous) alternatives_found = r.alternatives;
      return notation::refusal(r.refusal);
    }
    return finished(*r.reading);
  };

  // On a Mensurstrich staff an alternative reading must keep to one voice.
  auto one_voice = [&](const Music& alt) {
    const MeasureMusic* r = notation::reading_of(alt);
    if (!r || !sw.mensurstrich) return true;
    for (const NoteEvent& n : r->notes)
      if (n.voice != r->notes[0].voice) return false;
    return true;
  };
  Music music = notation::refusal(Unplayable::Empty);
  bool tried = false;
  std::vector<Item> with_pairs;
  for (std::size_t n = 0; n < items.size(); ++n) {
    if (!in_bar[n]) continue;
    auto p = std::find_if(alternatives.begin(), alternatives.end(), [&](const AltPair& a) { return a.item == n; });
    if (p != alternatives.end()) {
      with_pairs.push_back(p->dotted);
      with_pairs.push_back(p->plain);
      tried = true;
    } else {
      with_pairs.push_back(items[n]);
    }
  }
  if (tried) music = voices(with_pairs, E, upbeat_flag);
  if (!tried || notation::reading_of(music) == nullptr) music = voices(bar_items, E, upbeat_flag);

  // Harmonics read at half their printed value.
  if (notation::is_refusal(music, Unplayable::DoesNotFill) &&
      std::any_of(bar_items.begin(), bar_items.end(),
                  [&](const Item& it) { return qualifies_as_quarter(it, glyphs); })) {
    auto q = as_quarters(bar_items, glyphs);
    Music again = voices(q, E, upbeat_flag);
    if (notation::reading_of(again)) music = again;
  }

  // Narrower two-voice readings: rests shared by both voices or a layer that falls silent
  // (Finale); a voice entering late or stopping early (most engravers), and shared rests
  // after them.
  auto narrow_at = [&](std::optional<Frac> len) -> std::optional<Music> {
    std::vector<const Item*> refs;
    for (const Item& it : bar_items) refs.push_back(&it);
    HeadAt head_at = [&](std::size_t h) { return notation::Point{centre_x(glyphs[h]), glyphs[h].y}; };
    std::optional<Reading> narrow;
    if (sw.finale) {
      narrow = sharing_rests(refs, len, bp.midi, sp);
      if (!narrow) narrow = silent_layer(refs, len, bp.midi, sp);
    } else if (!sw.capella && !sw.opus) {
      narrow = late_entry(refs, len, bp.midi, head_at, sp);
      if (!narrow) narrow = early_stop(refs, len, bp.midi, head_at, sp);
      if (!narrow) narrow = sharing_rests(refs, len, bp.midi, sp);
    }
    if (!narrow) return std::nullopt;
    Music m2 = finished(*narrow);
    if (!one_voice(m2)) return std::nullopt;
    return m2;
  };
  if (notation::is_refusal(music, Unplayable::DoesNotFill))
    if (auto m2 = narrow_at(E)) music = std::move(*m2);

  // A middle voice among the stem-up chords: entering late (most engravers) or falling
  // silent (Opus fonts); taken when exactly one such reading exists.
  if (notation::is_refusal(music, Unplayable::DoesNotFill) && (sw.opus || (!sw.capella && !sw.finale))) {
    const std::vector<const Item*> refs = sorted_by_x(bar_items);
    auto accept = [&](Frac len) { return !E || len == *E; };
    auto found = upper::readings(refs, E, accept, bp.midi, sw.opus, sp / 2);
    // Of several, the reading whose voices do not cross: wherever two voices sound together
    // the upper one is not the lower.
    if (found.size() > 1) std::erase_if(found, voices_cross);
    if (found.size() == 1) {
      Music three = notation::Ok{finish(found[0], pos, bp.step)};
      if (one_voice(three)) music = std::move(three);
    }
  }

  // A bar on a solo staff that several arrangements fit is read again as one player's line;
  // what that gives stands, a refusal included.
  if (notation::is_refusal(music, Unplayable::Ambiguous) && sw.solo_staff) {
    VoiceInput vi{bar_items, E, sp, f.middle(), &bp.midi};
    vi.short_bars = upbeat_flag;
    vi.one_line = true;
    VoiceResult r = read_voices(vi);
    if (r.reading) {
      music = finished(*r.reading);
    } else {
      if (r.refusal == Unplayable::Ambiguous) alternatives_found = r.alternatives;
      music = notation::refusal(r.refusal);
    }
  }

  // A solo staff read column by column, as tablature is: taken when no note runs past the bar.
  if (notation::is_refusal(music, Unplayable::DoesNotFill) && sw.solo_staff && E) {
    if (auto tab = by_tab_columns(bar_items, E, bp.midi, pos, bp.step, sp)) {
      const bool inside_bar = std::none_of(tab->notes.begin(), tab->notes.end(),
                                           [&](const NoteEvent& e) { return *E < e.onset + e.dur; });
      Music m2 = notation::Ok{*tab};
      if (inside_bar && one_voice(m2)) music = std::move(m2);
    }
  }

  // A head two stems share (two voices in unison) prints its dot once, for one of them: where the
  // bar does not fill, it is read again with the dot on the other stem's note, pair by pair.
  if (notation::is_refusal(music, Unplayable::DoesNotFill) && E) {
    // One head, or two drawn over each other or side by side on the same line.
    auto shares_head = [&](const Item& a, const Item& b) {
      for (std::size_t h : a.heads())
        for (std::size_t k : b.heads())
          if (h == k || (std::fabs(glyphs[h].y - glyphs[k].y) < 0.25f * sp &&
                         std::fabs(centre_x(glyphs[h]) - centre_x(glyphs[k])) < 2 * sp))
            return true;
      return false;
    };
    bool done = false;
    for (std::size_t i = 0; i < bar_items.size() && !done; ++i)
      for (std::size_t j = 0; j < bar_items.size() && !done; ++j) {
        const Item &a = bar_items[i], &b = bar_items[j];
        if (i == j || !a.is_chord() || !b.is_chord() || a.marks.dots != 1 || b.marks.dots != 0 || !a.up || !b.up ||
            *a.up == *b.up || !shares_head(a, b))
          continue;
        std::vector<Item> moved = bar_items;
        moved[i].dur = a.dur * Frac::make(2, 3);
        moved[i].marks.dots = 0;
        moved[j].dur = b.dur * Frac::make(3, 2);
        moved[j].marks.dots = 1;
        Music m2 = voices(moved, E, upbeat_flag);
        if (!notation::reading_of(m2)) {
          std::vector<const Item*> refs;
          for (const Item& it : moved) refs.push_back(&it);
          auto lined = timeline(refs, *E, bp.midi, sp / 2);
          if (lined.size() == 1) m2 = finished(lined[0]);
        }
        if (notation::reading_of(m2) && one_voice(m2)) {
          music = std::move(m2);
          done = true;
        }
      }
  }

  // The bar laid on a time line, its voices dealt out afterwards: taken when it gives exactly
  // one reading (a third voice printed shifted beside the others reads this way).
  if (notation::is_refusal(music, Unplayable::DoesNotFill) && E) {
    std::vector<const Item*> refs;
    for (const Item& it : bar_items) refs.push_back(&it);
    // A rest about the middle line under a beam, between two of its notes, is the beamed
    // voice's, in its place between them: it is laid beside neither.
    std::vector<const Item*> between_beamed;
    for (const Item& rest : bar_items) {
      if (rest.is_chord() || rest.side || rest.whole_rest()) continue;
      for (auto [i, beam] : chord_beams) {
        bool before = false, after = false;
        for (auto [j, other] : chord_beams) {
          if (other != beam || !in_bar[j]) continue;
          before |= items[j].x < rest.x - sp / 2;
          after |= items[j].x > rest.x + sp / 2;
        }
        if (in_bar[i] && before && after) {
          between_beamed.push_back(&rest);
          break;
        }
      }
    }
    auto lined = timeline(refs, *E, bp.midi, sp / 2, between_beamed);
    if (lined.size() == 1) {
      Music m2 = finished(lined[0]);
      if (one_voice(m2)) music = std::move(m2);
    }
  }

  // Triplets printed without their number: evenly beamed groups of three or six equal notes
  // read in the time of two or four, tried set by set.
  if (notation::is_refusal(music, Unplayable::DoesNotFill) && E) {
    std::vector<std::size_t> index_of(items.size(), SIZE_MAX);
    for (std::size_t n = 0, b = 0; n < items.size(); ++n)
      if (in_bar[n]) index_of[n] = b++;
    std::vector<std::pair<std::size_t, std::size_t>> members;
    for (const auto& [item, beam] : chord_beams)
      if (item < items.size() && index_of[item] != SIZE_MAX) members.emplace_back(index_of[item], beam);
    // Tried where the page prints triplets (or sextuplets) elsewhere; where it only has a line
    // under the staff, a proposed set must also agree with the bar's other chords.
    std::vector<std::vector<std::size_t>> sets;
    if (sw.triplets_seen)
      sets = page_reading::implied_triplets(bar_items, members, inside, std::nullopt, !sw.dorico, sp, false);
    else if (sw.sextuplets_seen && !sw.dorico)
      sets = page_reading::implied_triplets(bar_items, members, inside, std::nullopt, false, sp, true);
    else if (!sw.dorico && sw.line_below) {
      sets = page_reading::implied_triplets(bar_items, members, inside, std::nullopt, false, sp, false);
      std::erase_if(sets, [&](const auto& set) { return !triplet_set_fits(set, bar_items, left, right, sp); });
    }
    for (const auto& set : sets) {
      std::vector<Item> tried = bar_items;
      for (std::size_t n : set) {
        tried[n].dur = tried[n].dur * Frac::make(2, 3);
        tried[n].marks.numbered = true;
      }
      Music m2 = voices(tried, E, upbeat_flag);
      if (notation::reading_of(m2)) {
        music = std::move(m2);
        break;
      }
    }
  }

  // A last chord longer than the bar, on the last staff's group of a Capella page.
  if (notation::is_refusal(music, Unplayable::DoesNotFill) && sw.capella && sw.same_group_as_last && last_bar &&
      bar_items.size() == 1 && bar_items[0].is_chord() && E && bar_items[0].dur > *E) {
    Music again = voices(bar_items, bar_items[0].dur, false);
    if (notation::reading_of(again) && one_voice(again)) music = again;
  }

  // Two whole notes in a cut-time bar, decided by the page's tally.
  if (sw.capella && E && meter && meter->cut) {
    Music breve = voices(bar_items, Frac::make(2, 1), false);
    if (!one_voice(breve)) breve = notation::refusal(Unplayable::DoesNotFill);
    const MeasureMusic *a = notation::reading_of(music), *b = notation::reading_of(breve);
    if (a && b) {
      if (a->notes == b->notes) {
        if (tally.breve > tally.meter) music = breve;
      } else if (tally.breve > tally.meter) {
        music = breve;
      } else if (tally.breve == tally.meter) {
        music = notation::refusal(Unplayable::Ambiguous);
      }
    } else if (a) {
      ++tally.meter;
    } else if (notation::is_refusal(music, Unplayable::DoesNotFill) && b) {
      ++tally.breve;
      if (tally.breve > tally.meter) music = breve;
    }
  }

  // What stands at the bar's edges: a repeat sign opening it (R), a double line closing it
  // (D), and whether it holds grace notes.
  bool R = left > f.left + sp && stroke_left_of(left) && dots_between(left, left + 2 * sp);
  bool D = stroke_left_of(right);
  bool graced = !bar_graces.empty();
  bool closing_dots = dots_between(right - 2.5f * sp, right);

  // Upbeat candidates once an upbeat length is known: the rest of a bar split by a repeat
  // sign, or the upbeat's own length again before or after one.
  if (notation::is_refusal(music, Unplayable::DoesNotFill) && upbeat && E && *upbeat < *E) {
    std::vector<Frac> cands;
    if ((R && !graced) || D) cands.push_back(*E - *upbeat);
    if (D && !graced && closing_dots) cands.push_back(*upbeat);
    auto repeat_glyph_near = [&](float lo, float hi) {
      return std::any_of(glyphs.begin(), glyphs.end(), [&](const G& g) {
        float c = centre_x(g);
        return g.symbol.is(SymbolKind::RepeatDot) && c > lo && c < hi;
      });
    };
    Frac twice = *upbeat + *upbeat;
    if (!graced && !(twice > *E) &&
        ((R && repeat_glyph_near(left, left + 2 * sp)) || repeat_glyph_near(left - 2.5f * sp, left)))
      cands.push_back(*upbeat);
    // Read as the bar's first reading is, then by the narrower two-voice readings, at the
    // candidate length: a voice of the short bar may stop early or share the other's rest.
    auto read_at = [&](Frac len) -> std::optional<MeasureMusic> {
      Music again = voices(bar_items, len, false);
      if (!notation::reading_of(again) || !one_voice(again))
        if (auto m2 = narrow_at(len)) again = std::move(*m2);
      const MeasureMusic* r = notation::reading_of(again);
      if (!r || !one_voice(again)) return std::nullopt;
      return *r;
    };
    if (auto fit = first_fitting_length(cands, read_at, false)) music = notation::Ok{std::move(fit->second)};
  }

  // Short bars at repeat signs.
  bool settled = false;
  if (notation::is_refusal(music, Unplayable::DoesNotFill) && R && !graced && waiting) {
    Music again = voices(bar_items, waiting->complement, false);
    if (notation::reading_of(again) && one_voice(again)) {
      music = again;
      settled = true;
    }
  }
  if (settled) waiting.reset();
  // The same across a line's end: the line before closed on a repeat sign after a short bar, and
  // this bar opens the line after it with what that bar left of the meter.
  if (notation::is_refusal(music, Unplayable::DoesNotFill) && bar == 0 && !graced && in.carried.after_repeat &&
      left <= f.left + sp) {
    Music again = voices(bar_items, *in.carried.after_repeat, false);
    if (notation::reading_of(again) && one_voice(again)) music = again;
  }
  if (notation::is_refusal(music, Unplayable::DoesNotFill) && D && !graced && E && closing_dots) {
    Music free = voices(bar_items, std::nullopt, false);
    if (const MeasureMusic* r = notation::reading_of(free);
        r && one_voice(free) && !(r->length == Frac{}) && r->length < *E) {
      waiting = Waiting{bar, *E - r->length};
      music = free;
    }
  }

  // Held-over notes on a staff whose bar lines run between the staves.
  if (sw.mensurstrich) {
    float first_item = std::numeric_limits<float>::max();
    for (const Item& it : bar_items) first_item = std::min(first_item, it.x);
    if (!chain &&
        std::any_of(times.begin(), times.end(), [&](const TimeAt& t) { return inside(t.x) && t.x < first_item; }))
      chain = Chain{};
    std::vector<Frac> lengths;
    if (meter) {
      lengths.push_back(meter->length);
      if (sw.capella && meter->cut) lengths.push_back(Frac::make(2, 1));
    }
    if (lengths.empty()) {
      chain.reset();
    } else if (!chain) {
      if (notation::reading_of(music) || notation::is_refusal(music, Unplayable::DoesNotFill)) {
        Music free = voices(bar_items, std::nullopt, false);
        if (const MeasureMusic* r = notation::reading_of(free); r && one_voice(free))
          b.pending.push_back(Pending{*r, lengths, bar, last_bar});
        music = notation::refusal(Unplayable::DoesNotFill);
      }
    } else {
      const MeasureMusic* now = notation::reading_of(music);
      bool fits_as_is = chain->held == Frac{} && now &&
                        std::any_of(lengths.begin(), lengths.end(), [&](Frac l) { return l == now->length; });
      if (!fits_as_is) {
        std::vector<std::pair<std::size_t, HeldOver>> results;  // (candidate, result)
        Music free = voices(bar_items, std::nullopt, false);
        if (const MeasureMusic* r = notation::reading_of(free); r && one_voice(free))
          for (std::size_t c = 0; c < lengths.size(); ++c)
            if (auto h = held_over(*r, *chain, lengths[c])) results.push_back({c, std::move(*h)});
        std::optional<HeldOver> taken;
        if (results.size() == 1) {
          taken = std::move(results[0].second);
          if (lengths.size() == 2) ++(results[0].first == 0 ? tally.meter : tally.breve);
        } else if (results.size() == 2) {
          if (tally.breve > tally.meter)
            taken = std::move(results[1].second);
          else if (tally.breve < tally.meter)
            taken = std::move(results[0].second);
        } else if (results.size() > 2) {
          taken = std::move(results.back().second);
        }
        if (taken) {
          chain = Chain{taken->held, taken->notes};
          music = notation::Ok{std::move(taken->music)};
        } else {
          music = notation::refusal(Unplayable::DoesNotFill);
          chain.reset();
        }
      }
    }
  }
  return music;
}

}  // namespace score_reader::staff_reading
