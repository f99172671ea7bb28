#include "score_reader/src/staff_reading/graces.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>

namespace score_reader::staff_reading {

std::vector<Item> take(std::vector<Item>& items, std::span<const G> glyphs, float reference_size,
                       std::vector<std::pair<std::size_t, std::size_t>>& chord_beams,
                       std::vector<std::size_t>& alternative_items, InColumn* in_column) {
  std::vector<bool> grace(items.size(), false);
  bool any = false;
  for (std::size_t n = 0; n < items.size(); ++n) {
    const Item& it = items[n];
    if (!it.is_chord() || !it.up) continue;
    for (std::size_t h : it.heads())
      if (glyphs[h].height < 0.8f * reference_size) grace[n] = true;
    any |= grace[n];
  }
  if (!any) return {};
  // A small chord whose head stands in the column of a full-size chord stemmed the other way
  // sounds with it: a voice printed small (a realisation, an optional part), which a grace note
  // never is, since it stands before the column of the note it leads into.
  std::vector<bool> column(items.size(), false), beside_notes(items.size(), false);
  const std::vector<bool> small = grace;
  if (in_column)
    for (std::size_t n = 0; n < items.size(); ++n) {
      const std::vector<std::size_t>& hs = items[n].heads();
      // Only heads on the staff or just beside it: a note of a tempo mark above the staff is not
      // a voice of it.
      if (!small[n] || std::any_of(hs.begin(), hs.end(), [&](std::size_t h) {
            return glyphs[h].y < in_column->top || glyphs[h].y > in_column->bottom;
          }))
        continue;
      for (std::size_t m = 0; m < items.size() && !beside_notes[n]; ++m) {
        // Over a full-size rest, where the other voice rests: a small voice goes on there.
        if (!small[m] && !items[m].is_chord())
          for (std::size_t h : hs)
            if (std::fabs(centre_x(glyphs[h]) - items[m].x) < 0.5f * reference_size) column[n] = true;
        if (small[m] || !items[m].is_chord() || !items[m].up || *items[m].up == *items[n].up) continue;
        for (std::size_t h : items[n].heads())
          for (std::size_t k : items[m].heads())
            if (std::fabs(centre_x(glyphs[h]) - centre_x(glyphs[k])) < 0.35f * reference_size)
              column[n] = beside_notes[n] = true;
      }
      if (column[n]) grace[n] = false;
    }
  std::vector<std::size_t> renumber(items.size());
  std::vector<Item> kept, out;
  for (std::size_t n = 0; n < items.size(); ++n) {
    renumber[n] = kept.size();
    if (column[n]) {
      in_column->items.push_back(kept.size());
      in_column->beside_notes.push_back(beside_notes[n]);
    }
    (grace[n] ? out : kept).push_back(items[n]);
  }
  items = std::move(kept);
  std::vector<std::pair<std::size_t, std::size_t>> beams;
  for (auto [i, b] : chord_beams)
    if (!grace[i]) beams.push_back({renumber[i], b});
  chord_beams = std::move(beams);
  std::vector<std::size_t> alts;
  for (std::size_t i : alternative_items)
    if (!grace[i]) alts.push_back(renumber[i]);
  alternative_items = std::move(alts);
  return out;
}

namespace {

// A run beamed in from the other staff is timed by the run: this staff's stems reach a beam that
// is not its own, so its chords' values and the line's start are the page's.
const TimedCue* timing_of(const Item& c, std::span<const TimedCue> timed, const HeadPos& pos, float line_spacing,
                          float page_scale) {
  for (std::size_t h : c.heads()) {
    const float x = pos ? pos(h).first * page_scale : c.x;
    for (const TimedCue& tc : timed)
      if (std::fabs(x - tc.x) < 0.25f * line_spacing) return &tc;
  }
  return nullptr;
}

}  // namespace

std::optional<std::vector<notation::Cue>> cue_line(std::span<const Item> smalls, const notation::MeasureMusic& bar,
                                                   const PitchMap& pitch, const HeadPos& pos, float line_spacing,
                                                   float page_scale, std::span<const TimedCue> timed,
                                                   std::span<const std::pair<float, Frac>> rests) {
  const std::vector<const Item*> order = sorted_by_x(smalls);
  if (order.empty()) return std::nullopt;
  float tol = 0.5f * line_spacing / page_scale;
  auto timing = [&](const Item& c) { return timing_of(c, timed, pos, line_spacing, page_scale); };
  const std::size_t timed_here =
      std::size_t(std::count_if(order.begin(), order.end(), [&](const Item* c) { return timing(*c) != nullptr; }));
  if (timed_here != 0 && timed_here != order.size()) return std::nullopt;
  // The line enters with the bar's last note that starts at or before its first head.
  float first = order[0]->x / page_scale;
  Frac t;
  for (std::size_t n = 0; n < bar.notes.size() && n < bar.heads.size(); ++n)
    if (bar.heads[n].first <= first + tol && bar.notes[n].onset > t) t = bar.notes[n].onset;
  if (bar.notes.empty()) {
    // Over rests alone it enters with the rest beside its first chord, or it is not timed.
    const std::pair<float, Frac>* by = nullptr;
    for (const auto& r : rests)
      if (std::fabs(r.first - first) <= 3 * tol && (!by || std::fabs(r.first - first) < std::fabs(by->first - first)))
        by = &r;
    if (!by) return std::nullopt;
    t = by->second;
  }
  std::vector<notation::Cue> out;
  float last_x = -std::numeric_limits<float>::max();
  for (const Item* c : order) {
    const TimedCue* given = timing(*c);
    if (given) {
      // A line whose start this staff's reading cannot know is not read at a guessed time.
      if (!given->onset || (!out.empty() && *given->onset < t)) return std::nullopt;
      t = *given->onset;
    }
    const Frac dur = given ? given->dur : c->dur;
    // Two small chords in one column are two lines, which this reading does not tell apart.
    if (c->heads().empty() || dur == Frac{} || c->x / page_scale < last_x + tol / 2) return std::nullopt;
    last_x = c->x / page_scale;
    for (std::size_t h : c->heads()) {
      auto p = pitch.find(h);
      if (p == pitch.end()) return std::nullopt;
      out.push_back(notation::Cue{p->second, t, dur, pos ? pos(h) : notation::Point{0, 0}});
    }
    auto next = Frac::checked_add(t, dur);
    if (!next || *next > bar.length) return std::nullopt;
    t = *next;
  }
  return out;
}

bool settle(GraceBar bar, std::span<const Item> graces, const PitchMap& pitch, const HeadPos& pos, float line_spacing,
            float page_scale, std::span<const TimedCue> timed, std::span<const std::pair<float, Frac>> rests) {
  if (graces.empty()) return false;
  const notation::MeasureMusic* reading = notation::reading_of(bar.music);
  auto refuse = [&] {
    bool was_short = notation::is_refusal(bar.music, Unplayable::DoesNotFill);
    bar.music = notation::refusal(Unplayable::GraceOrCue);
    bar.culprit_x = graces[0].x / page_scale;
    for (const Item& g : graces)
      for (std::size_t h : g.heads()) bar.left_out.push_back(pos ? pos(h) : notation::Point{0, 0});
    return was_short;
  };
  if (!reading) {
    bar.partial.reset();
    return refuse();
  }
  notation::MeasureMusic work = *reading;
  bar.partial = *reading;
  // Small notes that cannot be hung on the bar's notes as grace notes are cue notes when they
  // read as one line in time with the bar.
  auto as_cues = [&] {
    if (auto cues = cue_line(graces, *reading, pitch, pos, line_spacing, page_scale, timed, rests)) {
      notation::MeasureMusic cued = *reading;
      cued.cues = std::move(*cues);
      bar.music = notation::Ok{std::move(cued)};
      bar.partial.reset();
      return false;
    }
    return refuse();
  };
  for (const Item& g : graces)
    if (!(g.dur < Frac::make(1, 2)) || timing_of(g, timed, pos, line_spacing, page_scale)) return as_cues();
  // Small notes over a bar of rests have no note to lead into: a cue line, or the bar is refused.
  if (reading->notes.empty()) return as_cues();
  // A small note whose head stands in the column of one of the bar's notes sounds with it: a
  // grace note never does, since it stands before the note it leads into. Such small notes are a
  // cue line's, or the bar is refused; hung on the notes as grace notes they would be played
  // before each of them.
  if (pos) {
    const float column_tol = 0.25f * line_spacing / page_scale;
    for (const Item& g : graces)
      for (std::size_t h : g.heads())
        for (const auto& head : reading->heads)
          if (std::fabs(pos(h).first - head.first) < column_tol) return as_cues();
    // Small notes that, one after another from the bar's start, fill it to its end, one of them
    // standing past the bar's last note, are a voice printed small, not grace notes before and
    // after the bar's notes.
    std::optional<float> first_column;
    for (const auto& head : reading->heads)
      if (!first_column || head.first < *first_column) first_column = head.first;
    auto leads_into_none = [&](float x) {
      return x > *first_column + column_tol &&
             std::none_of(reading->heads.begin(), reading->heads.end(),
                          [&](const notation::Point& head) { return head.first > x - column_tol; });
    };
    bool voice_like = false;
    for (const Item& g : graces)
      for (std::size_t h : g.heads()) voice_like |= first_column && leads_into_none(pos(h).first);
    if (voice_like)
      if (auto line = cue_line(graces, *reading, pitch, pos, line_spacing, page_scale, timed);
          line && !line->empty() && line->front().onset == Frac{} && line->back().onset + line->back().dur == reading->length)
        return as_cues();
  }
  const std::vector<const Item*> order = sorted_by_x(graces);
  float tol = 0.5f * line_spacing / page_scale;
  std::map<std::pair<std::size_t, bool>, int> count;
  for (const Item* g : order) {
    if (g->heads().empty()) continue;
    std::vector<std::size_t> hs = g->heads();
    std::stable_sort(hs.begin(), hs.end(), [&](std::size_t a, std::size_t b) {
      auto pa = pitch.find(a), pb = pitch.find(b);
      if (pa == pitch.end()) return pb != pitch.end();
      if (pb == pitch.end()) return false;
      return pa->second < pb->second;
    });
    auto ref = pitch.find(hs[0]);
    if (ref == pitch.end()) return refuse();
    float gx = g->x / page_scale;
    std::optional<float> column;
    for (const auto& h : work.heads)
      if (h.first > gx && (!column || h.first < *column)) column = h.first;
    std::optional<std::size_t> main;
    bool after = false;
    if (column)
      for (std::size_t n = 0; n < work.notes.size() && n < work.heads.size(); ++n)
        if (std::fabs(work.heads[n].first - *column) < tol &&
            (!main || std::abs(int(work.notes[n].midi) - int(ref->second)) <
                          std::abs(int(work.notes[*main].midi) - int(ref->second))))
          main = n;
    if (!main) {
      if (work.notes.empty()) return refuse();
      main = 0;
      for (std::size_t n = 1; n < work.notes.size(); ++n) {
        const NoteEvent &a = work.notes[n], &b = work.notes[*main];
        if (a.onset > b.onset || (a.onset == b.onset && !(a.dur < b.dur))) main = n;
      }
      after = true;
    }
    if (++count[{*main, after}] > 4) return as_cues();
    for (std::size_t h : hs) {
      auto p = pitch.find(h);
      if (p == pitch.end()) return refuse();
      work.graces.push_back(notation::Grace{*main, p->second, after, pos ? pos(h) : notation::Point{0, 0}});
    }
  }
  bar.music = notation::Ok{std::move(work)};
  bar.partial.reset();
  return false;
}

Played played(const notation::MeasureMusic& m) {
  Played out;
  out.notes = m.notes;
  std::vector<std::pair<std::size_t, bool>> order;
  std::map<std::pair<std::size_t, bool>, std::vector<const notation::Grace*>> groups;
  for (const notation::Grace& g : m.graces) {
    auto key = std::pair{std::size_t(g.note), g.after};
    if (!groups.count(key)) order.push_back(key);
    groups[key].push_back(&g);
  }
  for (const auto& key : order) {
    if (key.first >= m.notes.size()) continue;
    const NoteEvent& main = m.notes[key.first];
    std::vector<std::size_t> chord;
    for (std::size_t n = 0; n < m.notes.size(); ++n)
      if (m.notes[n].voice == main.voice && m.notes[n].onset == main.onset) chord.push_back(n);
    Frac shortest = out.notes[chord[0]].dur;
    for (std::size_t n : chord) shortest = std::min(shortest, out.notes[n].dur, FracLess{});
    Frac T = std::min(shortest * Frac::make(1, 4), Frac::make(1, 32), FracLess{});
    std::vector<float> cols;
    for (const auto* g : groups[key])
      if (cols.empty() || std::fabs(g->head.first - cols.back()) > 0.002f) cols.push_back(g->head.first);
    Frac per = T * Frac::make(1, uint32_t(cols.size()));
    Frac start;
    if (!key.second) {
      start = main.onset;
      for (std::size_t n : chord) out.notes[n].onset = out.notes[n].onset + T, out.notes[n].dur = out.notes[n].dur - T;
    } else {
      start = (main.onset + shortest) - T;
      for (std::size_t n : chord) out.notes[n].dur = out.notes[n].dur - T;
    }
    for (const auto* g : groups[key]) {
      uint32_t k = 0;
      for (std::size_t c = 0; c < cols.size(); ++c)
        if (std::fabs(cols[c] - g->head.first) <= 0.002f) {
          k = uint32_t(c);
          break;
        }
      out.graces.push_back({NoteEvent{g->midi, start + Frac::make(k, 1) * per, per, main.voice}, g->head});
    }
  }
  return out;
}

}  // namespace score_reader::staff_reading
