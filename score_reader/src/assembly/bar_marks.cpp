// The ornament, grace notes and page marks a note's first piece carries (bar_voice.hpp).
#include "score_reader/src/assembly/bar_voice.hpp"
#include "score_reader/src/musicxml/quality.hpp"

namespace score_reader::assembly {

namespace {

musicxml::OrnamentMark ornament_of(const notation::Ornamentation& o) {
  return musicxml::OrnamentMark{o.delayed, o.kind, o.upper, o.lower};
}

}  // namespace

// The maps in marks are keyed by the note's index in the bar. A note without an entry leaves that
// field of s as it was, while an entry replaces the field whole.
void voice_writing::mark(musicxml::Sounding& s, const notation::MeasureMusic& music, const BarMarks& marks,
                         std::size_t i, const notation::Key& key) {
  // A sounding holds one ornament, so the first one listed for the note is taken and later ones
  // are passed over.
  for (const auto& [idx, o] : music.ornaments)
    if (idx == i) {
      s.ornament = ornament_of(o);
      break;
    }
  // Graces are appended in their listed order, each spelled by the key, so marking the same
  // sounding twice would double them.
  for (const notation::Grace& g : music.graces)
    if (g.note == i) s.graces.push_back({musicxml::step_of(g.midi, key), g.midi, g.after});
  if (auto it = marks.fingerings.find(i); it != marks.fingerings.end()) s.fingerings = it->second;
  if (auto it = marks.slurs.find(i); it != marks.slurs.end()) s.slurs = it->second;
  if (auto it = marks.lyrics.find(i); it != marks.lyrics.end()) s.lyrics = it->second;
  if (auto it = marks.articulations.find(i); it != marks.articulations.end()) s.articulations = it->second;
  if (auto it = marks.dynamics.find(i); it != marks.dynamics.end()) s.dynamic = it->second;
  if (auto it = marks.chords.find(i); it != marks.chords.end()) s.chord = it->second;
  if (auto it = marks.held_chords.find(i); it != marks.held_chords.end()) s.held_chords = it->second;
  if (auto it = marks.wedges.find(i); it != marks.wedges.end()) s.wedges = it->second;
}

}  // namespace score_reader::assembly
