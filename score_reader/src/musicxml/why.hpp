#pragma once
// Why a written bar is left out, apart from the assembly interface, so that the files that word or
// build such reasons do not need the whole page reading.
#include <cstdint>

#include "score_reader/src/frac.hpp"
#include "score_reader/src/notation/measure.hpp"

namespace score_reader::musicxml {

// Why a written bar is left out: a tag and its payload (tag 1: the reader's refusal reason;
// tag 9: the length no written note has).
struct Why {
  uint8_t tag = 7;
  notation::Unplayable reason = notation::Unplayable::Empty;
  Frac length;
  friend bool operator==(const Why&, const Why&) = default;
};

}  // namespace score_reader::musicxml
