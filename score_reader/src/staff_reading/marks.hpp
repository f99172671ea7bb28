#pragma once
// Bar rests drawn as shapes or glyphs with their printed counts, and ornaments over notes.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "score_reader/src/notation/measure.hpp"
#include "score_reader/src/staff_reading/model.hpp"
#include "score_reader/src/staff_reading/pitch.hpp"

namespace score_reader::staff_reading {

struct BarRests {
  std::vector<std::pair<float, std::optional<uint32_t>>> counts;  // (position, bars printed over it)
  std::vector<std::size_t> used;
  std::vector<Fault> faults;
};

// The bar [last bar line at or before x, first bar line after x).
std::pair<float, float> bar_around(float x, std::span<const float> bar_lines, const Frame& f);

BarRests bar_rests(std::span<const G> glyphs, std::span<const Item> items, std::span<const Beam> beams,
                   std::span<const Stroke> strokes, std::span<const float> bar_lines, const Frame& f);

// A bar holding only silence and bar rests: `Empty`, or a multi-bar rest of the printed count
// times the bar length when every count is printed, equal and not zero.
void many_bars(notation::Music& music, const BarRests& rests, float left, float right, std::optional<Frac> bar_length);

struct OrnamentSign {
  std::size_t ornament = 0;
  int32_t alter = 0;
  bool above = false;
};
// Accidentals (not taken by a head) printed over or under an ornament.
std::map<std::size_t, OrnamentSign> ornament_signs(std::span<const G> glyphs,
                                                   std::span<const std::size_t> free_accidentals, float sp);

struct Attached {
  symbols::Ornament kind = symbols::Ornament::Trill;
  bool delayed = false;
  std::size_t glyph = 0;
  std::size_t head = 0;  // the principal note
};
// Item index -> the ornament standing over it (or just after it, delayed).
std::map<std::size_t, Attached> attach_ornaments(std::span<const G> glyphs, std::span<const Item> items, float sp,
                                                 std::vector<std::size_t>& used);

// The ornament's upper and lower notes; nothing when a pitch cannot be formed.
std::optional<notation::Ornamentation> auxiliary(const Attached& a, int32_t principal_step, float chord_x,
                                                 const std::map<std::size_t, OrnamentSign>& signs,
                                                 const std::map<int32_t, int32_t>& memory, std::span<const KeyAt> keys,
                                                 std::span<const OttavaLine> ottavas);

}  // namespace score_reader::staff_reading
