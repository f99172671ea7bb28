/*
 * Assembles the output parts bar by bar: voices or a whole-bar rest first, then key, time, clef,
 * numbering, line breaks and wedges from the run's shared state. In answer-only mode the finished
 * bars are not kept; only their lengths and the first key of a part are collected.
 */
#include "score_reader/src/assembly/run.hpp"

#include "score_reader/src/assembly/marks.hpp"

namespace score_reader::assembly::stages {

void write_bars(Run& run, const PlacedMarks& placed) {
  run.parts.clear();
  run.first_keys.assign(run.positions, std::nullopt);
  run.written_lengths = Divisions{};
  // A first bar shorter than its time signature's length is a pickup and gets number 0, so the
  // third bar is numbered 2 instead of 3.
  bool pickup = run.nbars > 0 && run.bar_length[0] < run.attrs[0][0]->length;
  for (std::size_t k = 0; k < run.positions; ++k) {
    musicxml::Part part;
    part.name = run.names.size() > k ? run.names[k] : std::nullopt;
    if (!run.answer_only) part.bars.reserve(run.nbars);  // grown by doubling, a long score's bars would be copied and held twice
    for (std::size_t j = 0; j < run.nbars; ++j) {
      musicxml::PartBar b;
      const Attrs& a = *run.attrs[k][j];
      if (run.is_dropped(k, j)) {
        write_rest(run, j, b);
      } else if (!write_voices(run, placed, k, j, b)) {
        // A blocked bar is not appended, so later positions in part.bars no longer equal j; the
        // printed number still comes from j.
        continue;
      }
      b.key = a.key;
      if (a.key_alters) b.key_alters = *a.key_alters;
      b.beats = a.time.beats;
      b.beat_type = a.time.beat_type;
      b.cut_time = a.time.cut;
      b.hidden_time = a.time.unprinted;
      if (a.clef) {
        b.clef = a.clef->first;
        b.clef_line = a.clef->second;
      }
      b.length = run.bar_length[j];
      b.number = pickup ? j : j + 1;
      b.implicit = j == 0 && pickup;
      if (run.line_starts.count(j)) {
        b.new_system = true;
        std::size_t s = run.system_of[j];
        b.new_page = s > 0 && run.systems[s].page != run.systems[s - 1].page;
      }
      if (auto it = placed.wedge_ends.find({k, j}); it != placed.wedge_ends.end()) b.wedges = it->second;
      if (run.answer_only && b.key && !run.first_keys[k]) run.first_keys[k] = b.key;
      if (run.answer_only)
        add_lengths(b, run.written_lengths);
      else
        part.bars.push_back(std::move(b));
    }
    run.parts.push_back(std::move(part));
  }
}

}  // namespace score_reader::assembly::stages
