#include "score_reader/src/notation/written.hpp"

#include <algorithm>
#include <cmath>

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

int32_t step_at(float y, float y_top, float y_bottom, Clef c) {
  float half = (y_bottom - y_top) / 8.0f;
  float r = half != 0.0f ? std::round((y - y_top) / half) : 0.0f;
  return top_line_step(c) - static_cast<int32_t>(r);
}

namespace {
constexpr int32_t kLetter[7] = {0, 2, 4, 5, 7, 9, 11};
int32_t floor_div7(int32_t s) { return s >= 0 ? s / 7 : -((-s + 6) / 7); }
}  // namespace

int32_t midi_of_step(int32_t step, int32_t alteration, Clef c) {
  int32_t oct = floor_div7(step);
  int32_t letter = step - 7 * oct;
  return 12 * oct + kLetter[letter] + 12 + alteration + clef_shift(c);
}

int32_t alteration_of(int32_t midi, int32_t step, Clef c) {
  int32_t a = midi - midi_of_step(step, 0, c);
  while (a > 6) a -= 12;
  while (a < -5) a += 12;
  return a;
}

}  // namespace score_reader::notation
