#pragma once
// One position of a passage's dial: the notes struck together, shown from their onset to the
// next one, where they are printed (page-normalised), their names and the vertical band of their
// system. It also travels in the room's audition state as a JSON object with these keys in this
// order; the band may be left out and is then 0.
#include <string>
#include <vector>

#include "base/src/fields.hpp"

namespace shared::audition {

struct DialKeyframe {
  float t_secs = 0;
  float end_secs = 0;
  float x = 0;
  float y = 0;
  float y_top = 0;
  float y_bottom = 0;
  std::vector<std::string> names;  // highest pitch first, a name repeated next to itself once
  float band_top = 0;
  float band_bottom = 0;
  TESSALINE_RECORD(DialKeyframe, t_secs, end_secs, x, y, y_top, y_bottom, names, band_top, band_bottom)
  TESSALINE_FIELD_OPTIONS(base::defaulted("band_top"), base::defaulted("band_bottom"))
  bool operator==(const DialKeyframe&) const = default;
};

}  // namespace shared::audition
