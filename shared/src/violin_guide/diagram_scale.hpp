#pragma once
// The size cycle and size label the options rows of the keyboard and fingerboard diagrams share.
// The sum and the percent are taken in double precision, where both are exact enough that a
// scale just below a size of the cycle, or just below a half percent, stays below it: in single
// precision 1.499 + 0.001 rounds up to 1.5 and 0.505 (stored as 0.50499999) times 100 to 50.5.
#include <cmath>
#include <string>
#include <utility>

namespace shared::violin_guide {

// 0.6, 0.8, 1.0, 1.2, 1.5 and back to 0.6; a scale within 0.001 below a step counts as that step,
// and one between steps goes to the next step up.
inline float next_diagram_scale(float scale) {
  const double t = static_cast<double>(scale) + 0.001;
  constexpr std::pair<double, float> kCycle[] = {{0.6, 0.6f}, {0.8, 0.8f}, {1.0, 1.0f}, {1.2, 1.2f}, {1.5, 1.5f}};
  for (const auto& [bound, size] : kCycle)
    if (t < bound) return size;
  return 0.6f;
}

// The already clamped scale as a whole percentage, halves rounded away from zero: "100%".
inline std::string diagram_scale_label(float clamped_scale) {
  return std::to_string(static_cast<long>(std::round(static_cast<double>(clamped_scale) * 100.0))) + "%";
}

}  // namespace shared::violin_guide
