#include "score_reader/src/assembly/bar.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "score_reader/src/musicxml/quality.hpp"

namespace score_reader::assembly {

namespace {

using musicxml::Event;
using musicxml::Sounding;
using musicxml::Voice;
using notation::MeasureMusic;
using notation::NoteEvent;

struct Piece {
  Sounding sounding;
  Value value;
  Frac onset;
  Frac length;
  uint8_t voice = 0;
};

// One event and the value it is written with (none for an unwritable whole-bar rest).
struct Step {
  Event event;
  std::optional<Value> value;
};

musicxml::OrnamentMark ornament_of(const notation::Ornamentation& o) {
  return musicxml::OrnamentMark{o.delayed, o.kind, o.upper, o.lower};
}

Step rest_step(Frac onset, const Value& v) {
  Step s;
  s.event.onset = onset;
  s.event.duration = v.sounding();
  s.value = v;
  return s;
}

std::optional<Why> pad(std::vector<Step>& out, Frac from, Frac to) {
  auto r = rests(from, to);
  if (!r) return why(WhyKind::Length, to - from);
  for (const auto& [at, v] : *r) out.push_back(rest_step(at, v));
  return std::nullopt;
}

std::variant<Voice, Why> one_voice(std::vector<Piece> pieces, Frac bar) {
  std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
    if (a.onset != b.onset) return a.onset < b.onset;
    return a.sounding.midi < b.sounding.midi;
  });
  std::vector<Step> steps;
  Frac cursor{0, 1};
  for (std::size_t i = 0; i < pieces.size();) {
    std::size_t j = i + 1;
    while (j < pieces.size() && pieces[j].onset == pieces[i].onset) ++j;
    for (std::size_t k = i + 1; k < j; ++k)
      if (pieces[k].length != pieces[i].length || !(pieces[k].value == pieces[i].value)) return why(WhyKind::Overlap);
    if (pieces[i].onset < cursor) return why(WhyKind::Overlap);
    if (pieces[i].onset > cursor)
      if (auto w = pad(steps, cursor, pieces[i].onset)) return *w;
    Step s;
    for (std::size_t k = i; k < j; ++k) s.event.notes.push_back(std::move(pieces[k].sounding));
    s.event.onset = pieces[i].onset;
    s.event.duration = pieces[i].length;
    s.value = pieces[i].value;
    steps.push_back(std::move(s));
    cursor = pieces[i].onset + pieces[i].length;
    i = j;
  }
  if (cursor > bar) return why(WhyKind::Overlap);
  if (cursor < bar)
    if (auto w = pad(steps, cursor, bar)) return *w;
  // Tuplet brackets.
  std::optional<Ratio> open;
  std::size_t first = 0;
  Frac sum{0, 1};
  for (std::size_t i = 0; i < steps.size(); ++i) {
    Step& s = steps[i];
    if (!s.value) {
      if (open) return why(WhyKind::Tuplet);
      continue;
    }
    if (!s.value->tuplet) {
      if (!open) continue;
      auto t = in_tuplet(*open, s.event.duration);
      if (!t) return why(WhyKind::Tuplet);
      s.value = t;
    } else if (open && s.value->tuplet != open) {
      return why(WhyKind::Tuplet);
    }
    if (!open) {
      open = s.value->tuplet;
      first = i;
      sum = Frac{0, 1};
    }
    sum = sum + s.value->dotted();
    Frac q = frac_div(sum, Frac::make(open->first, 1));
    if ((q.num == 1 && std::has_single_bit(q.den)) || (q.den == 1 && std::has_single_bit(q.num))) {
      if (first == i) {
        s.event.tuplet_bracket = musicxml::TupletBracket::StartStop;
      } else {
        steps[first].event.tuplet_bracket = musicxml::TupletBracket::Start;
        s.event.tuplet_bracket = musicxml::TupletBracket::Stop;
      }
      open.reset();
    }
  }
  if (open) return why(WhyKind::Tuplet);
  Voice v;
  for (Step& s : steps) {
    set_value(s.event, s.value);
    v.push_back(std::move(s.event));
  }
  return v;
}

}  // namespace

void set_value(Event& e, const std::optional<Value>& v) {
  if (!v) {
    e.written = musicxml::WrittenKind::None;
    return;
  }
  e.value = static_cast<musicxml::NoteValue>(v->base);
  e.dots = v->dots;
  if (v->tuplet) {
    e.written = musicxml::WrittenKind::Tuplet;
    e.actual_notes = v->tuplet->first;
    e.normal_notes = v->tuplet->second;
  } else {
    e.written = musicxml::WrittenKind::Plain;
    e.actual_notes = e.normal_notes = 0;
  }
}

Event whole_bar_rest(Frac length) {
  Event e;
  e.onset = Frac{0, 1};
  e.duration = length;
  e.measure_rest = true;
  set_value(e, value_of(length));
  return e;
}

std::variant<std::vector<Voice>, Why> voices(const MeasureMusic& music, const TiesOut& ties_out, const BarMarks& marks,
                                             bool alone) {
  const auto& w = music.written;
  notation::Key key{};
  if (w.key) key = *w.key;
  std::vector<bool> used(music.tied.size(), false);
  std::vector<Piece> pieces;
  auto visit = [&](const NoteEvent& n, std::size_t i, bool held) -> std::optional<Why> {
    const auto& tie_list = held ? ties_out.held : ties_out.notes;
    bool tie_out = i < tie_list.size() && tie_list[i];
    const auto& head_list = held ? music.held_heads : music.heads;
    notation::Point head = i < head_list.size() ? head_list[i] : notation::Point{-1.0f, -1.0f};
    std::optional<symbols::Notehead> drum;
    if (w.drums) {
      drum = symbols::Notehead{};
      for (const auto& [x, y, h] : *w.drums)
        if (std::fabs(x - head.first) < 1e-5f && std::fabs(y - head.second) < 1e-5f) {
          drum = h;
          break;
        }
    }
    Frac end = n.onset + n.dur;
    struct Entry {
      Frac onset;
      std::optional<Frac> own;
      int32_t step;
    };
    std::vector<Entry> chain{{n.onset, std::nullopt, held ? w.held_steps[i] : w.steps[i]}};
    for (std::size_t k = 0; k < music.tied.size(); ++k) {
      const NoteEvent& t = music.tied[k];
      if (t.midi != n.midi || !(n.onset < t.onset) || !(t.onset < end)) continue;
      if (used[k] || k >= w.tied_steps.size()) return why(WhyKind::Tie);
      used[k] = true;
      chain.push_back({t.onset, t.dur, w.tied_steps[k]});
    }
    if (chain.size() >= 2)
      std::stable_sort(chain.begin(), chain.end(), [](const Entry& a, const Entry& b) { return a.onset < b.onset; });
    for (std::size_t p = 0; p < chain.size(); ++p) {
      Frac next = p + 1 < chain.size() ? chain[p + 1].onset : end;
      Frac len = next - chain[p].onset;
      if (chain[p].own && *chain[p].own != len) return why(WhyKind::Tie);
      Sounding s;
      s.midi = n.midi;
      s.step_number = chain[p].step;
      s.notehead = drum;
      s.tie_start = p + 1 < chain.size() || tie_out;
      s.tie_stop = p > 0 || (held && !alone);
      if (p == 0 && !held) {
        for (const auto& [idx, o] : music.ornaments)
          if (idx == i) {
            s.ornament = ornament_of(o);
            break;
          }
        for (const notation::Grace& g : music.graces)
          if (g.note == i) s.graces.push_back({musicxml::step_of(g.midi, key), g.midi, g.after});
        if (auto it = marks.fingerings.find(i); it != marks.fingerings.end()) s.fingerings = it->second;
        if (auto it = marks.slurs.find(i); it != marks.slurs.end()) s.slurs = it->second;
        if (auto it = marks.lyrics.find(i); it != marks.lyrics.end()) s.lyrics = it->second;
        if (auto it = marks.articulations.find(i); it != marks.articulations.end()) s.articulations = it->second;
        if (auto it = marks.dynamics.find(i); it != marks.dynamics.end()) s.dynamic = it->second;
        if (auto it = marks.chords.find(i); it != marks.chords.end()) s.chord = it->second;
        if (auto it = marks.wedges.find(i); it != marks.wedges.end()) s.wedges = it->second;
      }
      if (auto v = value_of(len)) {
        pieces.push_back({std::move(s), *v, chain[p].onset, len, n.voice});
        continue;
      }
      if (!w.unbarred) return why(WhyKind::Length, len);
      auto parts = split(len);
      if (!parts) return why(WhyKind::Length, len);
      Frac at = chain[p].onset;
      for (std::size_t q = 0; q < parts->size(); ++q) {
        Sounding piece = q == 0 ? s : Sounding{};
        if (q > 0) {
          piece.midi = s.midi;
          piece.step_number = s.step_number;
          piece.notehead = s.notehead;
          piece.tie_stop = true;
        }
        if (q + 1 < parts->size())
          piece.tie_start = true;
        else
          piece.tie_start = s.tie_start;
        Frac l = (*parts)[q].sounding();
        pieces.push_back({std::move(piece), (*parts)[q], at, l, n.voice});
        at = at + l;
      }
    }
    return std::nullopt;
  };
  std::size_t notes = std::min(music.notes.size(), w.steps.size());
  for (std::size_t i = 0; i < notes; ++i)
    if (auto f = visit(music.notes[i], i, false)) return *f;
  std::size_t held = std::min(music.held.size(), w.held_steps.size());
  for (std::size_t i = 0; i < held; ++i)
    if (auto f = visit(music.held[i], i, true)) return *f;
  if (std::find(used.begin(), used.end(), false) != used.end()) return why(WhyKind::Tie);
  if (pieces.empty()) return std::vector<Voice>{Voice{whole_bar_rest(music.length)}};
  std::map<uint8_t, std::vector<Piece>> by_voice;
  for (Piece& p : pieces) by_voice[p.voice].push_back(std::move(p));
  std::vector<Voice> out;
  for (auto& [n, list] : by_voice) {
    auto v = one_voice(std::move(list), music.length);
    if (v.index() == 1) return std::get<1>(v);
    out.push_back(std::move(std::get<0>(v)));
  }
  return out;
}

std::optional<Why> unwritable_alone(const MeasureMusic& music) {
  TiesOut none{std::vector<bool>(music.notes.size(), false), std::vector<bool>(music.held.size(), false)};
  auto r = voices(music, none, {}, true);
  if (r.index() == 1) return std::get<1>(r);
  return std::nullopt;
}

namespace {

Frac snap(Frac x) {
  double q = std::round(x.to_double() * 32.0);
  if (q < 0) q = 0;
  return Frac::nearest(static_cast<uint64_t>(q), 32);
}

}  // namespace

std::optional<MeasureMusic> rounded(const MeasureMusic& music) {
  const Frac grid{1, 32};
  Frac L = music.length;
  if (!music.tied.empty() || L < grid) return std::nullopt;
  MeasureMusic out = music;
  auto first = [&](NoteEvent& n) -> bool {
    Frac o = std::min(snap(n.onset), L, FracLess{});
    if (o + grid > L) o = L - grid;
    Frac e = std::min(snap(n.onset + n.dur), L, FracLess{});
    e = std::max(e, o + grid, FracLess{});
    auto sp = split(e - o);
    if (!sp || sp->empty()) return false;
    n.onset = o;
    n.dur = sp->front().sounding();
    return true;
  };
  for (NoteEvent& n : out.notes)
    if (!first(n)) return std::nullopt;
  for (NoteEvent& n : out.held)
    if (!first(n)) return std::nullopt;
  std::vector<NoteEvent*> all;
  for (NoteEvent& n : out.notes) all.push_back(&n);
  for (NoteEvent& n : out.held) all.push_back(&n);
  std::vector<NoteEvent*> order = all;
  std::stable_sort(order.begin(), order.end(), [](const NoteEvent* a, const NoteEvent* b) {
    if (a->voice != b->voice) return a->voice < b->voice;
    return a->onset < b->onset;
  });
  for (NoteEvent* n : order) {
    std::optional<Frac> chord, next;
    for (NoteEvent* m : all) {
      if (m->voice != n->voice) continue;
      if (m->onset == n->onset)
        chord = chord ? std::min(*chord, m->dur, FracLess{}) : m->dur;
      else if (m->onset > n->onset)
        next = next ? std::min(*next, m->onset, FracLess{}) : m->onset;
    }
    Frac target = *chord;
    if (next && (*next - n->onset) < *chord) target = *next - n->onset;
    if (target != n->dur) {
      auto sp = split(target);
      if (!sp || sp->empty()) return std::nullopt;
      n->dur = sp->front().sounding();
    }
  }
  std::vector<NoteEvent> kept;
  for (const NoteEvent& t : out.tied_out)
    if (std::any_of(all.begin(), all.end(),
                    [&](const NoteEvent* n) { return n->midi == t.midi && n->onset + n->dur == L; }))
      kept.push_back(t);
  out.tied_out = std::move(kept);
  auto w = unwritable_alone(out);
  if (!w || is(*w, WhyKind::Overlap)) return out;
  return std::nullopt;
}

}  // namespace score_reader::assembly
