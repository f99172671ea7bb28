/*
 * Lays out a harmonic marking around its position and hit-tests it against the bounds of that same
 * layout, so a change to the drawing moves the hit area with it.
 */
#include "shared/src/violin_harmonic/harmonic_layout.hpp"

#include <algorithm>
#include <cmath>

namespace shared::violin_harmonic {

int sounding_semitones(TouchInterval t) {
  static constexpr int k[] = {12, 19, 24, 28};
  return k[static_cast<std::size_t>(t)];
}

float diamond_offset(TouchInterval t) {
  static constexpr float k[] = {22.75f, 13.0f, 9.75f, 6.5f};
  return k[static_cast<std::size_t>(t)];
}

std::optional<std::string> sounding_label(const ViolinHarmonicData& d) {
  if (!d.show_sounding_pitch || !d.stopped_pitch) return std::nullopt;
  // Added as int and capped at the highest MIDI note: 69 + 24 gives 93, while 120 + 24 gives 127.
  const int p = std::min(*d.stopped_pitch + sounding_semitones(d.touch_interval), 127);
  return "(" + Pitch::name(static_cast<std::uint8_t>(p)) + ")";
}

GuideLayout layout_at(const ViolinHarmonicData& d, float x, float y, float k) {
  GuideLayout out;
  // The centre of the diamond. An artificial harmonic keeps the stopped note at y and lifts the
  // diamond: a Fourth at y = 100 and k = 1 puts it at 90.25.
  float cy = y;
  if (d.harmonic_type == HarmonicType::Artificial) {
    out.dots.push_back({{x, y}, 3.25f * k});
    cy = y - diamond_offset(d.touch_interval) * k;
  }
  // The first corner is repeated at the end because a stroke is an open polyline.
  out.strokes.push_back(
      {{{x - 4.2f * k, cy}, {x, cy - 3.6f * k}, {x + 4.2f * k, cy}, {x, cy + 3.6f * k}, {x - 4.2f * k, cy}}, k, false});
  if (auto label = sounding_label(d)) out.texts.push_back({*label, {x, cy - 3.6f * k - 6.5f * k}, 7 * k});
  return out;
}

GuideLayout layout(const ViolinHarmonicData& d, float W, float H) {
  return layout_at(d, W * d.pos[0], H * d.pos[1], 1);
}

bool hit(const ViolinHarmonicData& d, float W, float H, float px, float py, float tolerance) {
  const float t = std::isfinite(tolerance) && tolerance > 0 ? 6 * tolerance : 6.0f;
  const auto b = layout(d, W, H).bounds();
  return b[0] - t <= px && px <= b[2] + t && b[1] - t <= py && py <= b[3] + t;
}

}  // namespace shared::violin_harmonic
