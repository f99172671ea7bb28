#pragma once
// Reading one staff of one system into bars of timed notes, or refusals with their reasons.
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "score_reader/src/notation/measure.hpp"
#include "score_reader/src/scene/page_scene.hpp"
#include "score_reader/src/staff_reading/model.hpp"
#include "score_reader/src/staff_reading/pitch.hpp"

namespace score_reader::staff_reading {

// What the page reader found about the page and this staff.
struct Switches {
  bool drum = false;        // drum heads are read as pitched notes
  bool capella = false;     // Capella music fonts
  bool finale = false;      // a Finale music font
  bool opus = false;        // an Opus or Helsinki music font
  bool solo_staff = false;  // the solo-staff layout
  bool dorico = false;      // produced by Dorico
  bool triplets_seen = false;
  bool sextuplets_seen = false;
  bool first_page = false;  // nothing carried from an earlier page
  bool line_below = false;  // a line a few spaces under the staff
  bool staff_check = false;
  bool mensurstrich = false;  // bar lines drawn between the staves
  bool same_group_as_last = false;
};

struct Meter {
  Frac length;
  bool cut = false;
  // The grouping unit of a compound meter (1/8 for 6/8), as the signature prints it.
  std::optional<Frac> unit;
  uint32_t beat_type = 0;  // the printed lower number; 0 for a symbol or a meter not printed
  friend bool operator==(const Meter&, const Meter&) = default;
};

// State carried into the staff from its previous system.
struct Carried {
  std::optional<Key> key;
  std::optional<symbols::Clef> clef;
  // The staff's last line ended on a repeat sign after a bar read short of its meter: what the
  // bar after the sign, opening this line, is expected to hold (the bar's remainder).
  std::optional<Frac> after_repeat;
};

// How often, over a page, a bar read at the meter's length won and how often one read at two
// whole notes won.
struct Tally {
  uint32_t meter = 0;
  uint32_t breve = 0;
};

struct Pending {
  notation::MeasureMusic reading;
  std::vector<Frac> lengths;
  std::size_t bar = 0;
  bool last = false;
};

struct StaffInput {
  std::size_t staff = 0;
  Frame frame;
  std::vector<G> glyphs;
  std::vector<Beam> beams;
  std::vector<Stroke> strokes;
  std::vector<TupletSpan> tuplets;
  std::vector<OttavaLine> ottavas;
  std::vector<float> bar_lines;
  std::optional<Meter> meter_in;
  Carried carried;
  std::vector<TimedCue> timed_cues;
  float page_scale = 1;
  float second_scale = 1;
  Switches sw;
};

// What the accidentals written in a bar leave for a line break that cuts it: the step and x
// (page fraction) of each head's own accidental, and the alteration each step carries at the
// bar's end. Empty for a bar refused before its pitches were read.
struct BarAccidentals {
  std::vector<std::pair<int32_t, float>> written;
  std::map<int32_t, int32_t> in_force;
};

struct StaffRead {
  std::vector<notation::Measure> measures;
  std::vector<BarAccidentals> accidentals;  // one per bar of `measures`
  std::vector<Pending> pending;
  std::vector<bool> clef_and_time;  // a clef and a time signature stand before the bar's first item
  // A bar refused for unread notes that holds one to four of them, all filled or whole heads and
  // no other unread head: what a prefatory bar showing a voice's first notes or range looks like.
  std::vector<bool> few_unread;
  std::optional<Meter> last_meter;
  std::optional<Frac> upbeat;
  bool closed_by_repeat = false;  // the line's last bar ends at a repeat sign
  std::optional<Key> key_out;
  std::optional<symbols::Clef> clef_out;
};

// Never fails: every problem ends as a reason on a bar. Writes the upbeat record and the tally.
StaffRead read_staff(const StaffInput& in, std::optional<Frac>& upbeat, Tally& tally);

// The clefs and time signatures of a staff, in x order, with the glyphs they use.
struct TimeAt {
  float x = 0;
  Meter meter;
};
std::vector<ClefAt> clefs_of(std::span<const G> glyphs, std::optional<symbols::Clef> carried, std::vector<bool>& used);
std::vector<TimeAt> times_of(std::span<const G> glyphs, const Frame& f, std::vector<bool>& used);

}  // namespace score_reader::staff_reading
