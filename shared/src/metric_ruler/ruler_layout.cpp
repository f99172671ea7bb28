/*
 * Builds the ticks, rails, labels and decorations of a ruler in its own coordinates: x runs from 0
 * to the length, and negative y lies above the baseline. Ticks are fractions num/den of the
 * length, so they are worked out before any size is known. layout draws either two rails for a
 * polyrhythm or a single line of beats, then adds the decorations. The top and bottom of the
 * layout record how far the drawing reaches; later steps stack onto them and hit tests against
 * them.
 */
#include "shared/src/metric_ruler/ruler_layout.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "shared/src/metric_ruler/metric_ruler.hpp"

namespace shared::metric_ruler {

namespace {

// The syllables after the beat number, one for each further pulse. pulses_per_beat counts them, so
// the empty strings must stay: the seven entries for thirty-seconds make eight pulses.
std::vector<std::string_view> pulse_labels(RulerSubdivision s) {
  switch (s) {
    case RulerSubdivision::Quarter: return {};
    case RulerSubdivision::Eighth: return {"&"};
    case RulerSubdivision::Sixteenth: return {"e", "&", "a"};
    case RulerSubdivision::ThirtySecond: return {"", "e", "", "&", "", "a", ""};
    case RulerSubdivision::Triplet: return {"trip", "let"};
    case RulerSubdivision::Sextuplet: return {"ta", "la", "&", "ta", "la"};
    case RulerSubdivision::Quintuplet: return {"ta", "ka", "di", "mi"};
    case RulerSubdivision::Septuplet: return {"ta", "ka", "di", "mi", "ta", "ka"};
    case RulerSubdivision::Compound: return {"la", "li"};
  }
  return {};
}

}  // namespace

std::uint32_t pulses_per_beat(RulerSubdivision s) { return std::uint32_t(pulse_labels(s).size()) + 1; }

// Keeps the ruler level by reusing the start's y. A drag shorter than 10 units counts as a click
// and gets a width of 0.2: from 0.5 to 0.51 on a page 600 wide is 6, so the end becomes 0.7.
RulerPoint placement_end(RulerPoint start, RulerPoint end, float page_width) {
  float x;
  if (std::abs(end[0] - start[0]) * page_width < 10) {
    x = std::min(start[0] + 0.2f, 1.0f);
  } else {
    x = std::clamp(end[0], 0.0f, 1.0f);
  }
  return {x, start[1]};
}

std::vector<RulerTickPoint> beat_ticks(std::uint8_t num_beats, RulerSubdivision subdivision) {
  const std::uint32_t p = pulses_per_beat(subdivision);
  const std::uint32_t total = p * clamp_beats(num_beats);
  std::vector<RulerTickPoint> out;
  // One place more than is filled here, for the closing tick that calculate_ruler_ticks appends.
  out.reserve(total + 1);
  for (std::uint32_t i = 0; i < total; ++i) {
    TickKind k = TickKind::Pulse;
    if (i % p == 0) {
      // Half beats exist only for an even number of pulses: with four to the beat it is pulse 2,
      // with three there is none.
      k = TickKind::Beat;
    } else if (p % 2 == 0 && i % p == p / 2) {
      k = TickKind::HalfBeat;
    }
    out.push_back({i, total, k});
  }
  return out;
}

std::vector<RulerTickPoint> calculate_ruler_ticks(std::uint8_t num_beats, RulerSubdivision subdivision,
                                                  const std::optional<PolyrhythmRatio>& polyrhythm) {
  if (!polyrhythm) {
    auto out = beat_ticks(num_beats, subdivision);
    const std::uint32_t total = pulses_per_beat(subdivision) * clamp_beats(num_beats);
    out.push_back({total, total, TickKind::Beat});
    return out;
  }
  const std::uint32_t T = clamp_beats(polyrhythm->top), B = clamp_beats(polyrhythm->bottom);
  std::vector<RulerTickPoint> out;
  std::uint32_t i = 0, j = 0;
  // Merges i/T and j/B by cross-multiplying, so equal positions are found exactly. For 3 against 2
  // the order is both at 0, top 1/3, bottom 1/2, top 2/3, both at 1.
  while (i <= T || j <= B) {
    if (i > T) {
      out.push_back({j++, B, TickKind::BottomRail});
    } else if (j > B) {
      out.push_back({i++, T, TickKind::TopRail});
    } else if (i * B == j * T) {
      out.push_back({i, T, TickKind::BothRails});
      ++i, ++j;
    } else if (i * B < j * T) {
      out.push_back({i++, T, TickKind::TopRail});
    } else {
      out.push_back({j++, B, TickKind::BottomRail});
    }
  }
  return out;
}

// Yields one entry per pulse in the order of beat_ticks, so that layout can pair them by index;
// the closing tick gets none.
std::vector<std::string> counting_labels(RulerSubdivision subdivision, std::uint8_t num_beats) {
  const auto labels = pulse_labels(subdivision);
  std::vector<std::string> out;
  for (unsigned b = 1; b <= clamp_beats(num_beats); ++b) {
    out.push_back(std::to_string(b));
    for (auto l : labels) out.emplace_back(l);
  }
  return out;
}

// Draws one bracket between each two neighbouring fractions. The sign of hook sets the side its
// ends turn to: positive is downwards.
void brackets(RulerLayout& l, const std::vector<float>& fractions, float length, float y, float hook, float s) {
  for (std::size_t i = 0; i + 1 < fractions.size(); ++i) {
    const float left = length * fractions[i] + 2 * s, right = length * fractions[i + 1] - 2 * s;
    l.lines.push_back({{left, y}, {right, y}, s, LineTone::Ink});
    l.lines.push_back({{left, y}, {left, y + hook}, s, LineTone::Ink});
    l.lines.push_back({{right, y}, {right, y + hook}, s, LineTone::Ink});
  }
}

void two_rails(RulerLayout& l, const std::vector<RulerTickPoint>& ticks, float length, float s) {
  // The upper rail lies 18 * s above the lower one, which is at y 0.
  const float e = -18 * s;
  l.lines.push_back({{0, e}, {length, e}, s, LineTone::Guide});
  l.lines.push_back({{0, 0}, {length, 0}, s, LineTone::Guide});
  for (const auto& t : ticks) {
    const float x = length * float(t.num) / float(t.den);
    switch (t.kind) {
      case TickKind::TopRail:
        l.lines.push_back({{x, e}, {x, 0}, 0.75f * s, LineTone::Upper});
        l.lines.push_back({{x, e}, {x, e - 8 * s}, 1.5f * s, LineTone::Upper});
        break;
      case TickKind::BottomRail:
        l.lines.push_back({{x, e}, {x, 0}, 0.75f * s, LineTone::Lower});
        l.lines.push_back({{x, 0}, {x, 8 * s}, 1.5f * s, LineTone::Lower});
        break;
      // Ticks shared by both rails have longer arms, 12 * s against 8 * s.
      default:
        l.lines.push_back({{x, e}, {x, 0}, s, LineTone::Shared});
        l.lines.push_back({{x, e}, {x, e - 12 * s}, 1.5f * s, LineTone::Shared});
        l.lines.push_back({{x, 0}, {x, 12 * s}, 1.5f * s, LineTone::Shared});
        break;
    }
  }
  // The reach of a shared tick, -18 - 12 = -30 above and 12 below, set even if there is none. This
  // overwrites the extent, so it has to run before anything that moves it.
  l.top = -30 * s;
  l.bottom = 12 * s;
}

void decorations(RulerLayout& l, const MetricRulerConfig& c, float length, float s) {
  if (c.hemiola) {
    // Two halves above and three thirds below. The line is set 4 * s beyond the current extent
    // with its hooks turned back to it, and the extent then moves out by the same amount.
    brackets(l, {0.0f, 0.5f, 1.0f}, length, l.top - 4 * s, 4 * s, s);
    l.top -= 4 * s;
    brackets(l, {0.0f, 1.0f / 3, 2.0f / 3, 1.0f}, length, l.bottom + 4 * s, -4 * s, s);
    l.bottom += 4 * s;
  }
  // Comes after the hemiola so that the badge clears its bracket: at size 12, a single-line
  // ruler's top goes from -12 to -16 and then to -29.
  if (c.modulation_badge) {
    l.texts.push_back({*c.modulation_badge, {0, l.top - 3 * s}, 10 * s, true, true, LineTone::Ink});
    l.top -= 13 * s;
  }
}

RulerLayout layout(const MetricRulerConfig& config, float length, float size) {
  const MetricRulerConfig c = config.sanitized();
  const float s = clamp_size(size) / 12;
  // A length that is not finite collapses to 0, and a negative one is taken as its absolute value.
  const float L = std::isfinite(length) ? std::abs(length) : 0.0f;
  RulerLayout l;
  if (c.polyrhythm) {
    two_rails(l, calculate_ruler_ticks(c.num_beats, c.subdivision, c.polyrhythm), L, s);
  } else {
    l.lines.push_back({{0, 0}, {L, 0}, s, LineTone::Guide});
    const auto ticks = calculate_ruler_ticks(c.num_beats, c.subdivision, std::nullopt);
    for (const auto& t : ticks) {
      const float x = L * float(t.num) / float(t.den);
      const auto [h, w] = t.kind == TickKind::Beat       ? std::pair{12.0f, 1.5f}
                          : t.kind == TickKind::HalfBeat ? std::pair{8.0f, 1.0f}
                                                         : std::pair{5.0f, 0.75f};
      l.lines.push_back({{x, 0}, {x, -h * s}, w * s, LineTone::Ink});
    }
    // The height of a beat tick, the tallest of the three kinds.
    l.top = -12 * s;
    if (c.show_labels) {
      const auto labels = counting_labels(c.subdivision, c.num_beats);
      for (std::size_t i = 0; i < labels.size() && i < ticks.size(); ++i) {
        // Empty labels draw nothing but keep their index, so the labels after them stay on the
        // right ticks.
        if (labels[i].empty()) continue;
        const float x = L * float(ticks[i].num) / float(ticks[i].den);
        l.texts.push_back({labels[i], {x, 3 * s}, 7 * s, false, false, LineTone::Ink});
      }
      // Makes room for the label text before decorations runs, so a lower hemiola bracket falls
      // below the labels.
      l.bottom = 10 * s;
    }
  }
  decorations(l, c, L, s);
  return l;
}

bool hit(const MetricRulerConfig& config, float size, RulerPoint origin, float length, RulerPoint point) {
  const RulerLayout l = layout(config, length, size);
  // The layout starts at x 0, so the point is first moved to the ruler's origin. The area is
  // widened by 8 on each side, which makes a thin ruler easier to hit.
  const float dx = point[0] - origin[0], dy = point[1] - origin[1];
  return dx >= -8 && dx <= length + 8 && dy >= l.top - 8 && dy <= l.bottom + 8;
}

}  // namespace shared::metric_ruler
