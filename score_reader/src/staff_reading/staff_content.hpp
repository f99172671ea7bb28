#pragma once
// A staff's glyphs and strokes gathered before its bars are read: heads split from drawn notes,
// chords and rests, grace notes, clefs, meters, accidentals and keys, bar rests, ornaments and the
// faults found across the staff.
#include <cstddef>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "score_reader/src/staff_reading/items.hpp"
#include "score_reader/src/staff_reading/marks.hpp"
#include "score_reader/src/staff_reading/pitch.hpp"
#include "score_reader/src/staff_reading/read_staff.hpp"

namespace score_reader::staff_reading {

struct StaffContent {
  std::vector<G> glyphs;
  std::vector<Stroke> strokes;
  bool unpitched = false, drums_read = false;
  std::vector<std::tuple<float, float, symbols::Notehead>> drum_heads;
  std::vector<bool> used;  // glyphs some reading took
  std::vector<ClefAt> clefs;
  std::vector<TimeAt> times;
  ItemList il;
  std::vector<Item> items, graces;
  std::vector<std::size_t> small_items;  // small chords kept among the items, standing in a column
  std::vector<bool> small_beside_notes;  // of each, whether its column holds a full-size chord
  std::vector<std::pair<std::size_t, std::size_t>> chord_beams;
  std::vector<AltPair> alternatives;
  std::map<std::size_t, OrnamentSign> orn_signs;
  Accidentals acc;
  std::vector<Fault> faults;
  BarRests rests;
  std::map<std::size_t, Attached> ornaments;
};

// Gathers the staff's content; the last meter it prints goes into `out`.
StaffContent gather_staff(const StaffInput& in, StaffRead& out);
// Reads the staff's bars one by one from its gathered content into `out`.
void read_bars(const StaffInput& in, StaffContent& content, std::optional<Frac>& upbeat, Tally& tally, StaffRead& out);

}  // namespace score_reader::staff_reading
