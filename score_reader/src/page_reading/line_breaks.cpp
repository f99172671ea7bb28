#include "score_reader/src/page_reading/line_breaks.hpp"

#include <algorithm>

#include "score_reader/src/staff_reading/voices.hpp"

namespace score_reader::page_reading {

using notation::Measure;
using notation::MeasureMusic;
using notation::NoteEvent;

std::optional<ShortBar> short_bar(std::span<const Measure> line, std::span<const std::pair<std::size_t, Edge>> edges,
                                  std::size_t k) {
  if (k >= line.size() || !line[k].expected) return std::nullopt;
  auto it = std::find_if(edges.begin(), edges.end(), [&](const auto& e) { return e.first == k; });
  if (it == edges.end()) return std::nullopt;
  Frac len = it->second.music.length, exp = *line[k].expected;
  if (len.num == 0) return std::nullopt;
  if (uint64_t(len.num) * exp.den < uint64_t(exp.num) * len.den) return ShortBar{it->second, exp};
  return std::nullopt;
}

void settle(Measure& bar, const MeasureMusic& music) {
  bar.music = notation::Ok{music};
  bar.partial.reset();
  bar.culprit_x.reset();
  bar.left_out.clear();
  bar.by_eye.clear();
  bar.left_out_notes.clear();
}

namespace {

int32_t letter(int32_t step) { return ((step % 7) + 7) % 7; }

// Moves the copies of a changed note kept among the tied notes along with it, so that a tie into
// or out of the note still pairs with it.
void move_copies(base::SlimList<NoteEvent>& copies, const NoteEvent& before, uint8_t midi) {
  for (NoteEvent& c : copies)
    if (c.midi == before.midi && c.onset == before.onset && c.voice == before.voice) c.midi = midi;
}

}  // namespace

std::optional<std::pair<std::size_t, MeasureMusic>> make_up(std::vector<Measure>& page, const std::optional<Tail>& tail,
                                                            std::span<Measure> line,
                                                            std::span<const std::pair<std::size_t, Edge>> edges) {
  if (!tail) return std::nullopt;
  auto head = short_bar(line, edges, 0);
  if (!head) return std::nullopt;
  if (!(head->expected == tail->expected)) return std::nullopt;
  auto sum = Frac::checked_add(tail->edge.music.length, head->edge.music.length);
  if (!sum || !(*sum == tail->expected)) return std::nullopt;
  MeasureMusic merged = head->edge.music;
  const auto& steps = merged.written.steps;
  if (merged.notes.size() != merged.heads.size() || merged.notes.size() != steps.size()) return std::nullopt;
  if (!tail->edge.in_force.empty()) {
    for (std::size_t j = 0; j < merged.notes.size(); ++j) {
      int32_t s = steps[j];
      auto f = tail->edge.in_force.find(s);
      if (f == tail->edge.in_force.end()) continue;
      float hx = merged.heads[j].first;
      bool restated = std::any_of(head->edge.accidentals.begin(), head->edge.accidentals.end(),
                                  [&](const auto& a) { return a.first == s && a.second <= hx + 0.0001f; });
      if (restated) continue;
      int32_t p = int32_t(merged.notes[j].midi) + f->second - head->edge.key[std::size_t(letter(s))];
      if (p < 0 || p > 255) return std::nullopt;
      NoteEvent before = merged.notes[j];
      merged.notes[j].midi = uint8_t(p);
      move_copies(merged.tied, before, uint8_t(p));
      move_copies(merged.tied_out, before, uint8_t(p));
    }
  }
  for (std::size_t j = 1; j < merged.notes.size(); ++j) {
    const NoteEvent &a = merged.notes[j - 1], &b = merged.notes[j];
    int c = Frac::compare(a.onset, b.onset) < 0 ? -1 : (a.onset == b.onset ? 0 : 1);
    if (c > 0 || (c == 0 && a.midi > b.midi)) return std::nullopt;
  }
  settle(line[0], merged);
  if (tail->over_page) return std::make_pair(tail->bar, tail->edge.music);
  if (tail->bar < page.size()) settle(page[tail->bar], tail->edge.music);
  return std::nullopt;
}

Edges edges_of(std::span<const Measure> line, std::span<const staff_reading::BarAccidentals> accidentals) {
  const bool with_accidentals = accidentals.size() == line.size();
  Edges out;
  for (std::size_t k = 0; k < line.size(); ++k) {
    const Measure& m = line[k];
    const MeasureMusic* r = notation::reading_of(m.music);
    const bool partial = !r && m.partial;
    if (partial) r = &*m.partial;
    if (!r) continue;
    Edge e;
    e.music = *r;
    if (partial) {
      // A partial reading is kept at the bar's expected length: its own length is where its
      // notes end, so that a bar cut by the line's end shows as short.
      if (Frac end = staff_reading::read_short(*r); end < e.music.length) e.music.length = end;
      // Cut at the bar's length it was marked unfinished; put back together with the other
      // piece it is the bar's complete reading, spelled when every note has its step.
      const notation::Written& w = r->written;
      e.music.written.complete = w.steps.size() == r->notes.size() && w.held_steps.size() == r->held.size();
      // Read column by column, its notes take their voice from their stems; a line of notes
      // that never sound together is one voice, however its stems turn.
      auto& ns = e.music.notes;
      bool line = r->held.empty() && r->tied.empty() && r->tied_out.empty();
      for (std::size_t a = 0; a < ns.size() && line; ++a)
        for (std::size_t b = a + 1; b < ns.size() && line; ++b)
          line = !(ns[a].onset < ns[b].onset + ns[b].dur && ns[b].onset < ns[a].onset + ns[a].dur);
      if (line)
        for (NoteEvent& n : ns) n.voice = 0;
    }
    if (r->written.key) e.key = *r->written.key;
    if (with_accidentals) {
      e.accidentals = accidentals[k].written;
      e.in_force = accidentals[k].in_force;
    }
    out.emplace_back(k, std::move(e));
  }
  return out;
}

}  // namespace score_reader::page_reading
