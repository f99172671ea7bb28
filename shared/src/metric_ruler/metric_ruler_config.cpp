/*
 * Returns a copy of the configuration with its counts and badge brought within limits; the
 * original is left untouched.
 */
#include "shared/src/metric_ruler/metric_ruler_config.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace shared::metric_ruler {

namespace {
std::uint8_t clamp_count(std::uint8_t n) { return std::clamp<std::uint8_t>(n, 1, 12); }
}  // namespace

MetricRulerConfig MetricRulerConfig::sanitized() const {
  static constexpr std::array<std::string_view, 4> kBadges = {"\u2669 = \u2669.", "\u2669. = \u2669",
                                                              "\u2669 = \u266a.", "\u266a = \u266a"};
  MetricRulerConfig out = *this;
  out.num_beats = clamp_count(num_beats);
  // A count of 0 becomes 1, so the tick fractions built from it never divide by zero.
  if (out.polyrhythm) {
    out.polyrhythm->top = clamp_count(out.polyrhythm->top);
    out.polyrhythm->bottom = clamp_count(out.polyrhythm->bottom);
  }
  // The badge must match one of the four texts exactly, otherwise it is removed and not drawn.
  if (out.modulation_badge &&
      std::find(kBadges.begin(), kBadges.end(), std::string_view(*out.modulation_badge)) == kBadges.end()) {
    out.modulation_badge.reset();
  }
  return out;
}

}  // namespace shared::metric_ruler
