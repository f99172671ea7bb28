#pragma once
// Notes beamed across the two staves of a grand staff. Each staff's reading sees only its own
// notes of such a group, so its bar falls short; the page reader adds placeholder rests standing
// for the other staff's notes (or for the time around the group) and reads the staff again.
// Lengths are page units.
#include <optional>
#include <span>
#include <vector>

#include "score_reader/src/notation/measure.hpp"
#include "score_reader/src/scene/layout.hpp"
#include "score_reader/src/scene/page_scene.hpp"

namespace score_reader::page_reading {

struct Member {
  std::size_t staff = 0;
  Frac value;  // 1/8, 1/16 or 1/32
  notation::G note;
};

struct CrossGroup {
  std::vector<Member> members;  // by x
  // Every head smaller than the staff's own notes: a run of cue notes beamed on from one staff
  // into the other, which takes no part in the bars' time. The placeholder rests of the retries
  // are not for these.
  bool cue = false;
  // The beam runs between the two staves, each staff's notes on its own side of it: the upper
  // staff's notes are its lower voice's, stemmed down to the beam, the lower staff's its upper's.
  bool between = false;
  std::vector<const Member*> own_place(std::size_t staff) const;
};

std::vector<CrossGroup> cross_groups(const std::vector<std::vector<notation::G>>& symbols,
                                     const std::vector<layout::StaffPt>& staves, const std::vector<uint32_t>& systems,
                                     const std::vector<layout::Plumb>& plumbs, const std::vector<page::Beam>& beams,
                                     bool strict_clefs);

// One rest per member of the other staff, at the height of this staff's own members.
std::vector<notation::G> guests(const CrossGroup& g, std::size_t staff);
// Rests filling the bar before and after the group, given the group's onset in the bar.
std::optional<std::vector<notation::G>> around(const CrossGroup& g, std::size_t staff, Frac onset, Frac bar, float xl,
                                               float xr);

// A duration as rest values, longest first; nothing when they cannot write it exactly.
std::optional<std::vector<symbols::Value>> values(Frac d);
std::optional<symbols::Value> value_of(Frac d);

// A chord beamed across onto the other staff belongs to the staff its group comes from, and its
// accidental may hold for that staff's later notes on the same step, or only where it is printed:
// engravers differ. The bar of the other staff whose later note on that step sounds another pitch
// is in doubt, and is refused (Ambiguous) with its reading kept beside. `scale` turns page
// fractions into the groups' units.
void doubt_accidentals_across(std::vector<notation::Measure>& measures, std::span<const CrossGroup> groups,
                              const std::vector<layout::StaffPt>& staves, std::pair<float, float> scale);

}  // namespace score_reader::page_reading
