#pragma once
// What the grading's files share: whether a movement start is sure, and the leftmost bar of a
// staff.
#include <cstddef>
#include <optional>

#include "score_reader/src/musicxml/assembly.hpp"

namespace score_reader::musicxml::grading {

// A movement start is sure on a page of MuseScore's with a heading among at least two cues.
bool sure(const MovementStart& s, const Pages& pages);
// The leftmost bar of a staff on a page.
std::optional<BarKey> leftmost(const Pages& pages, std::size_t page, std::size_t staff);

}  // namespace score_reader::musicxml::grading
