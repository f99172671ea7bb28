#pragma once
// A bar the reader refused, as the players, the verdict rows and the bar fixer see it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "score_reader/src/notation/measure.hpp"
#include "shared/src/bar_verdict/report.hpp"

namespace shared::audition {

struct UnreadableBar {
  std::string reason;                   // "does_not_fill"
  std::optional<std::string> fallback;  // "partial_notes"; none in a passage that cannot play
  std::string detected;                 // the notes that were played in the bar, as text
  std::vector<std::array<float, 2>> suspects;  // page-normalised
  std::uint32_t page = 0;
  std::uint32_t bar = 0;  // 1-based among the page's measures of its staff
  float x0 = 0, x1 = 0, top = 0, bottom = 0;
  bool fixed = false;
  bool partly_read = false;
  std::uint32_t staff = 0;  // the staff's index in the page's reading
  std::optional<float> culprit_x;
  // The notes played in the bar, one by one.
  std::vector<shared::bar_verdict::DetectedNote> notes;
  bool operator==(const UnreadableBar&) const = default;
};

// The reason of a refused bar as its code word ("unknown_glyph", "does_not_fill").
std::string reason_word(score_reader::notation::Unplayable why);

}  // namespace shared::audition
