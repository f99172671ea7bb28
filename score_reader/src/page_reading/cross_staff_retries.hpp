#pragma once
// A staff read again around its cross-staff groups, for the bars that do not fill without them.
#include <optional>
#include <utility>
#include <vector>

#include "score_reader/src/frac.hpp"
#include "score_reader/src/page_reading/cross_staff.hpp"
#include "score_reader/src/staff_reading/read_staff.hpp"

namespace score_reader::page_reading {

// The notes of cue runs beamed on into staff `staff` from the staff above, timed by the run: the
// run's notes read as cue notes in the upper staff's bar (`page`, read already) give the onset
// of the first note it beams on, and the beams' count each note's value. Nothing for a run whose
// upper notes did not read as one line of cue notes with those values. A run rising into this
// staff from the staff below gives its notes here without a time: the lower staff is read after
// this one. `scale` is the page's width; `space` the staff's space.
std::vector<staff_reading::TimedCue> entering_cues(const std::vector<CrossGroup>& groups, std::size_t staff,
                                                   const std::vector<notation::Measure>& page, float scale,
                                                   float space);

// Cross-staff groups: first the other staff's notes stand in as rests; then, on the lower staff,
// the time around the group comes from the upper staff's bar, read already. The bars taken are
// those refused as not filling, a first bar read short as the staff's upbeat (`upbeat`, the
// record the staff's reading left; `upbeat_in` the one it was read with), whose record is
// cleared when the group fills it, the lower staff's bars read with the group's notes at other
// times than the upper staff's bar gives them, and the bars of either staff that read one of the
// group's notes at twice its beams' value or longer; those that no retry reads in time with the
// group are refused as `Ambiguous`, their reading kept among the bar's readings.
void cross_staff_retries(const staff_reading::StaffInput& in, std::optional<Frac> upbeat_in,
                         std::optional<Frac>& upbeat, staff_reading::StaffRead& read,
                         const std::vector<CrossGroup>& groups,
                         const std::vector<notation::Measure>& page, const std::vector<layout::StaffPt>& staves,
                         std::pair<float, float> scale);

// A note printed on the staff below for the staff above, neither beamed across nor marked: the
// upper staff's bar leaves its time empty, without a rest, and the lower staff's holds it outside
// its own voices. `in` is the upper staff of two that cross-staff groups join (`groups`), `below`
// the staff under it. Each upper bar refused as not filling, or the first bar read short as the
// staff's upbeat (`upbeat`, cleared when the bar fills), is read again with a rest standing in
// for each note the lower staff (read here for this alone) holds where the upper bar has nothing,
// and taken when it fills; what it returns is what the lower staff is read again with: a group of
// each such note and the rests around it, timed by the upper bar. Such an upbeat that does not
// fill so is refused as `Ambiguous`.
struct LoneNotes {
  std::vector<CrossGroup> groups;
  std::vector<notation::G> rests;
};
LoneNotes lone_notes_across(const staff_reading::StaffInput& in, const staff_reading::StaffInput& below,
                            std::optional<Frac> upbeat_in, std::optional<Frac>& upbeat,
                            staff_reading::StaffRead& read, const std::vector<CrossGroup>& groups,
                            std::pair<float, float> scale);
// The lower staff read again with those rests, for its bars refused as not filling that hold one
// of the notes; a bar is taken when it fills.
void read_lone_notes(const staff_reading::StaffInput& in, std::optional<Frac> upbeat_in, std::optional<Frac>& upbeat,
                     staff_reading::StaffRead& read, const LoneNotes& lone, std::pair<float, float> scale);

}  // namespace score_reader::page_reading
