/*
 * Builds a score model in memory, with no file read. One loop makes a bar for each of the two
 * parts, fills one voice per part and moves the bars into them. Both parts therefore hold the same
 * number of bars, matched by index. Equal arguments give equal models.
 */
#include "bench/export/score.hpp"

#include <cstdint>
#include <utility>

namespace export_bench {

using namespace score_reader;
using namespace score_reader::musicxml;

namespace {

// Sets the written step and the sounding pitch separately; neither is derived from the other, so
// callers must pass a matching pair.
Sounding note(int32_t step, uint8_t midi) {
  Sounding s;
  s.step_number = step;
  s.midi = midi;
  return s;
}

}  // namespace

Model score(int pages, int bars_per_page) {
  Model m;
  m.divisions = 2;
  m.groups = {{0, 2}};
  Part top, low;
  top.name = "Piano";
  for (int b = 0; b < pages * bars_per_page; ++b) {
    PartBar t, l;
    t.number = l.number = uint64_t(b) + 1;
    t.key = l.key = 0;
    t.clef = Clef::G;
    l.clef = Clef::F;
    l.clef_line = 4;
    t.length = l.length = Frac::make(1, 1);
    t.new_system = b % 4 == 0;
    // A zero `bars_per_page` never reaches this modulo, since the loop then runs no times.
    t.new_page = b % bars_per_page == 0;
    Voice up, down;
    for (uint32_t i = 0; i < 8; ++i) {
      Event e;
      int step = 28 + int(i % 5);
      static const uint8_t pitches[5] = {60, 62, 64, 65, 67};
      // For i = 6 the lower note is step 29, midi 62.
      e.notes = {note(step, pitches[i % 5]), note(step + 2, uint8_t(pitches[i % 5] + 4))};
      e.value = NoteValue::Eighth;
      e.onset = Frac::make(i, 8);
      e.duration = Frac::make(1, 8);
      if (i == 0) {
        e.notes[0].lyrics = {{"la", Syllabic::Single, false, 1}};
        e.notes[0].dynamic = "mf";
      }
      up.push_back(std::move(e));
    }
    for (uint32_t i = 0; i < 4; ++i) {
      Event e;
      e.notes = {note(21 + int(i), uint8_t(48 + 2 * i))};
      e.value = NoteValue::Quarter;
      e.onset = Frac::make(i, 4);
      e.duration = Frac::make(1, 4);
      down.push_back(std::move(e));
    }
    t.voices = {std::move(up)};
    l.voices = {std::move(down)};
    top.bars.push_back(std::move(t));
    low.bars.push_back(std::move(l));
  }
  m.parts = {std::move(top), std::move(low)};
  return m;
}

}  // namespace export_bench
