#pragma once
// The music of one bar of a staff once its pitches are known: the bar read as its voices and,
// while that does not fill the bar, the other readings the page's engraver and layout allow, one
// after another. Kept apart from the staff's reading, which finds the bars and what they hold.
#include <cstddef>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "score_reader/src/notation/measure.hpp"
#include "score_reader/src/staff_reading/items.hpp"
#include "score_reader/src/staff_reading/pitch.hpp"
#include "score_reader/src/staff_reading/read_staff.hpp"
#include "score_reader/src/staff_reading/voices.hpp"

namespace score_reader::staff_reading {

// What a bar on a Mensurstrich staff holds over its bar line into the next bar.
struct Chain {
  Frac held;
  std::vector<notation::NoteEvent> notes;
};

// A bar read short at a double line: the bar that completes it must read at `complement`.
struct Waiting {
  std::size_t bar;
  Frac complement;
};

// One bar: what the staff's reading found, and the state it carries from bar to bar.
struct BarMusicInput {
  const StaffInput& in;
  const std::vector<G>& glyphs;
  const std::vector<Item>& items;   // the staff's chords and rests
  const std::vector<bool>& in_bar;  // which of them stand in this bar
  const std::vector<AltPair>& alternatives;
  const std::vector<std::pair<std::size_t, std::size_t>>& chord_beams;
  const std::vector<TimeAt>& times;
  const std::vector<float>& spanning;     // lines spanning the staff that are not bar lines
  const std::vector<float>& repeat_dots;  // the centres of repeat signs' dots
  const std::vector<Item>& bar_items;
  const std::vector<Item>& bar_graces;
  const BarPitches& bp;
  const std::map<std::size_t, notation::Ornamentation>& orn_of_head;
  const HeadPos& pos;
  std::optional<Meter> meter;
  std::optional<Frac> E;  // the bar's expected length
  bool upbeat_flag = false;
  bool last_bar = false;
  std::size_t bar = 0;
  float left = 0;
  float right = 0;
  // Carried from bar to bar, and written here.
  std::optional<Frac>& upbeat;
  Tally& tally;
  std::optional<Waiting>& waiting;
  std::optional<Chain>& chain;
  std::vector<Pending>& pending;
};

// The bar's music; `alternatives_found` gets the readings an ambiguous bar allows.
notation::Music bar_music(const BarMusicInput& b, std::vector<Reading>& alternatives_found);

// What a refused bar keeps: the items of a bar that did not fill or fit several ways, the readings
// it allows, its partial reading and the heads that reading leaves out. Whether the bar is then
// read by eye.
bool keep_of_refused(notation::Measure& m, const BarMusicInput& input, const std::vector<Reading>& alternatives_found,
                     bool was_short, float reference_size);

}  // namespace score_reader::staff_reading
