#include "shared/src/piano_stamp/piano_dial.hpp"

#include <cmath>

namespace shared::piano_stamp {

namespace {
constexpr float kTwoPi = 6.28318530717958647692f;
}  // namespace

std::array<float, 2> dial_offset(std::uint32_t n, std::uint32_t i) {
  const float theta = static_cast<float>(i) * kTwoPi / static_cast<float>(n == 0 ? 1 : n);
  return {kDialSlotRadius * std::sin(theta), -kDialSlotRadius * std::cos(theta)};
}

std::optional<std::uint32_t> dial_pick(std::uint32_t n, float dx, float dy) {
  if (n == 0) return std::nullopt;
  const float length = std::sqrt(dx * dx + dy * dy);
  if (!(length >= kDialDeadZone)) return std::nullopt;
  // The angle is the correctly rounded single-precision arctangent (the double result rounded
  // once): the C library's float arctangent is off by a unit in the last place at some angles, and
  // at the exact halfway angles between slots that unit decides the slot. The rest is float.
  const float angle = static_cast<float>(std::atan2(static_cast<double>(dx), -static_cast<double>(dy)));
  float a = std::fmod(angle, kTwoPi);
  if (a < 0) a += kTwoPi;
  const float k = std::round(a / (kTwoPi / static_cast<float>(n)));
  return static_cast<std::uint32_t>(static_cast<long long>(k) % n);
}

std::optional<std::uint32_t> pedal_dial_pick(float dx, float dy) { return dial_pick(5, dx, dy); }
std::optional<std::uint32_t> fingering_dial_pick(float dx, float dy) { return dial_pick(15, dx, dy); }
std::optional<std::uint32_t> keyboard_dial_pick(float dx, float dy) { return dial_pick(5, dx, dy); }
std::optional<std::uint32_t> touch_dial_pick(float dx, float dy) { return dial_pick(4, dx, dy); }

}  // namespace shared::piano_stamp
