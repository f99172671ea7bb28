/*
 * Orders a bar's clef changes and gives the staff step and octave shift that belong to a clef.
 */
#include "score_reader/src/notation/written.hpp"

#include <algorithm>

namespace score_reader::notation {

std::optional<std::vector<std::pair<Frac, ClefOnLine>>> clef_changes(std::vector<FoundClef> found) {
  std::stable_sort(found.begin(), found.end(),
                   [](const FoundClef& a, const FoundClef& b) { return a.first < b.first; });
  std::vector<std::pair<Frac, ClefOnLine>> out;
  out.reserve(found.size());
  for (const auto& [onset, rest] : found) {
    uint32_t p = std::get<0>(rest);
    if (p % 2 != 0 || p > 8) return std::nullopt;
    out.emplace_back(onset, ClefOnLine{std::get<1>(rest), uint8_t(p / 2 + 1)});
  }
  return out;
}

// Octave variants share their plain clef's step; clef_shift carries the octave.
int32_t top_line_step(Clef c) {
  switch (c) {
    case Clef::F:
    case Clef::F8vb:
    case Clef::F8va: return 26;
    case Clef::C: return 32;
    case Clef::PercussionOneLine: return 34;
    default: return 38;
  }
}

int32_t clef_shift(Clef c) {
  switch (c) {
    case Clef::G8vb:
    case Clef::F8vb: return -12;
    case Clef::G8va:
    case Clef::F8va: return 12;
    case Clef::G15ma: return 24;
    default: return 0;
  }
}

}  // namespace score_reader::notation
