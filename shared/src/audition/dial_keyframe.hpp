#pragma once
// One position of the playback dial: the notes struck together, shown from their onset to the
// next one, where they are printed (page-normalised), with the vertical band of their system.
#include <string>

namespace shared::audition {

struct DialKeyframe {
  float t_secs = 0, end_secs = 0;
  float x = 0, y = 0, y_top = 0, y_bottom = 0;
  std::string names;  // highest first, a repeated name once
  float band_top = 0, band_bottom = 0;
  bool operator==(const DialKeyframe&) const = default;
};

}  // namespace shared::audition
