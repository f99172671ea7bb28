#pragma once
// The signs that fix pitch and meter on a staff: every clef with the pitch of its reference line,
// and every time signature (a stacked pair of numbers, or the common and cut time signs). They
// work on the identified glyphs of one staff alone and mark, in `used`, the glyphs they account
// for so that the rest of the staff reading leaves them out. Positions are page points, y down.
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "score_reader/src/frac.hpp"
#include "score_reader/src/notation/measure.hpp"
#include "score_reader/src/scene/layout.hpp"

namespace score_reader::page_reading {

// A clef with its reference: (diatonic step of the pitch it fixes, middle C 28; the staff
// position of the line carrying it, in steps above the bottom line).
struct ClefSign {
  float x = 0;
  symbols::Clef clef = symbols::Clef::G;
  std::pair<int32_t, int32_t> reference{32, 2};
  friend bool operator==(const ClefSign&, const ClefSign&) = default;
};

// A bar length with the grouping unit of a compound meter.
struct MeterSign {
  Frac length;
  std::optional<Frac> unit;
  bool cut = false;
  uint32_t beat_type = 0;  // the printed lower number; 0 for a symbol
  friend bool operator==(const MeterSign&, const MeterSign&) = default;
};

struct TimeSign {
  float x = 0;
  MeterSign meter;
  friend bool operator==(const TimeSign&, const TimeSign&) = default;
};

struct Clefs {
  float head_size = 0;  // the median size of the staff's heads
  std::vector<ClefSign> clefs;
};

// `used` must have one flag per glyph.
Clefs clef_signs(std::span<const notation::G> glyphs, const layout::StaffPt& staff, std::vector<bool>& used);
std::vector<TimeSign> time_signs(std::span<const notation::G> glyphs, const layout::StaffPt& staff,
                                 std::vector<bool>& used, float head_size);

}  // namespace score_reader::page_reading
