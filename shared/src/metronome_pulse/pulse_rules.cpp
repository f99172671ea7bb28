/*
 * Decides which bars and beats sound, from the bar number and the setting alone, so equal input
 * gives equal silence everywhere. A click needs both bar_is_audible and anchor_keeps to agree, and
 * cycle_bars gives the loop length that fits both patterns.
 */
#include "shared/src/metronome_pulse/pulse_rules.hpp"

#include <algorithm>
#include <numeric>

namespace shared::metronome_pulse {

PulseStrengtheningConfig clamp_pulse(const PulseStrengtheningConfig& in) {
  PulseStrengtheningConfig p = in;
  if (auto* g = std::get_if<gap::Periodic>(&p.gap_pattern)) {
    g->on_bars = std::clamp<std::uint8_t>(g->on_bars, 1, 8);
    g->silent_bars = std::min<std::uint8_t>(g->silent_bars, 8);
  } else if (auto* r = std::get_if<gap::RandomDrop>(&p.gap_pattern)) {
    r->probability_percent = std::min<std::uint8_t>(r->probability_percent, 90);
  }
  if (auto* a = std::get_if<anchor::DownbeatEveryNBars>(&p.sparse_anchor)) a->n = std::clamp<std::uint8_t>(a->n, 1, 8);
  return p;
}

bool is_off(const PulseStrengtheningConfig& p) {
  return std::holds_alternative<gap::None>(p.gap_pattern) && std::holds_alternative<anchor::AllBeats>(p.sparse_anchor);
}

// The result is the least common multiple of the two periods. Two bars on and two off with an
// anchor every 6 bars gives 4 / 2 * 6 = 12; dividing first keeps the product small.
std::uint32_t cycle_bars(const PulseStrengtheningConfig& p) {
  std::uint32_t g = 1;
  if (auto* per = std::get_if<gap::Periodic>(&p.gap_pattern); per && per->silent_bars > 0)
    g = std::max<std::uint32_t>(per->on_bars, 1) + per->silent_bars;
  else if (auto* r = std::get_if<gap::RandomDrop>(&p.gap_pattern); r && r->probability_percent > 0)
    g = 16;
  std::uint32_t a = 1;
  if (auto* n = std::get_if<anchor::DownbeatEveryNBars>(&p.sparse_anchor); n && n->n > 1) a = n->n;
  return g / std::gcd(g, a) * a;
}

namespace {

// A fixed, seedless order of the fifteen drop positions, the same on every device.
std::uint32_t position_hash(std::uint32_t p) {
  // Odd multipliers and xor-shifts map distinct inputs to distinct outputs, so two positions never
  // tie in the ranking below.
  std::uint32_t x = p * 0x9E3779B1u;
  x ^= x >> 16;
  x *= 0x85EBCA6Bu;
  x ^= x >> 13;
  return x;
}

}  // namespace

bool bar_is_audible(std::uint64_t bar, const PulseStrengtheningConfig& p) {
  if (auto* per = std::get_if<gap::Periodic>(&p.gap_pattern)) {
    const std::uint64_t period = std::uint64_t{per->on_bars} + per->silent_bars;
    // An all-zero, unclamped pattern counts as sounding and avoids a remainder by 0. With 3 on and
    // 1 silent, bar 7 is 7 % 4 = 3 and silent.
    return period == 0 || bar % period < per->on_bars;
  }
  if (auto* r = std::get_if<gap::RandomDrop>(&p.gap_pattern)) {
    const std::uint32_t pos = static_cast<std::uint32_t>(bar & 15);
    // The first bar of each 16 always sounds.
    if (pos == 0) return true;
    // Bars to drop, rounded to the nearest: 50 percent gives (750 + 50) / 100 = 8 of 15.
    const std::uint32_t k = (15 * std::min<std::uint32_t>(r->probability_percent, 100) + 50) / 100;
    const std::uint32_t own = position_hash(pos);
    std::uint32_t smaller = 0;
    for (std::uint32_t q = 1; q <= 15; ++q)
      if (position_hash(q) < own) ++smaller;
    // The k positions with the smallest hashes are silent. Their order is fixed, so a higher
    // percentage only adds silent bars to those already dropped.
    return smaller >= k;
  }
  return true;
}

bool anchor_keeps(const SparseAnchorMode& mode, std::uint64_t bar, std::uint32_t beat_in_bar, std::uint32_t beats) {
  if (std::holds_alternative<anchor::DownbeatOnly>(mode)) return beat_in_bar == 0;
  if (auto* n = std::get_if<anchor::DownbeatEveryNBars>(&mode))
    return beat_in_bar == 0 && bar % std::max<std::uint8_t>(n->n, 1) == 0;
  // Four beats keep in-bar beats 1 and 3; an odd count has no even split and falls back to the
  // downbeat.
  if (std::holds_alternative<anchor::BackbeatsOnly>(mode))
    return beats >= 2 && beats % 2 == 0 ? beat_in_bar % 2 == 1 : beat_in_bar == 0;
  return true;  // AllBeats, OffbeatsOnly
}

}  // namespace shared::metronome_pulse

namespace shared::metronome_pulse {

// Once training is on, only the gap pattern matters here: a bar thinned by its anchor still
// reports Clicking.
PulseStatus pulse_status(std::uint32_t bar, const PulseStrengtheningConfig& p) {
  if (is_off(p)) return PulseStatus::Off;
  return bar_is_audible(bar, p) ? PulseStatus::Clicking : PulseStatus::Silent;
}

}  // namespace shared::metronome_pulse
