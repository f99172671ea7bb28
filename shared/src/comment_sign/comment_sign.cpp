/*
 * Builds and stores comment signs, some with a dwell time, and reports when a reader leaves a page
 * sooner than its signs ask. make and decode both pass dwell times through clamp_dwell, so a sign
 * from either carries a rounded time or none. DwellWatch remembers the current page and its
 * arrival time between calls, and each turn is judged against the comments of the page being left.
 * The alert sound is computed from scratch for a given sample rate.
 */
#include "shared/src/comment_sign/comment_sign.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace shared::comment_sign {

std::string_view caption(std::uint8_t kind) {
  switch (kind) {
    case kEyesUp: return "Eyes Up";
    case kCaution: return "Caution / Accidental";
    case kDontRush: return "Don't Rush";
    case kFingerShift: return "Finger Shift";
    case kBreath: return "Breath / Pause";
    default: return "";
  }
}

// Limits to 1000 to 10000, then rounds to the nearest 500 with halves going up: 2749 gives 2749 -
// 499 + 250 = 2500, and 2750 gives 2750 - 0 + 250 = 3000. Limiting first also keeps c - 750 from
// wrapping below zero.
std::uint32_t clamp_dwell(std::uint32_t ms) {
  std::uint32_t c = std::clamp<std::uint32_t>(ms, 1000, 10000);
  return c - ((c - 750) % 500) + 250;
}

CommentSignSpec CommentSignSpec::make(std::uint8_t kind, bool alarm, std::uint32_t dwell_ms) {
  CommentSignSpec s{kind, std::nullopt};
  if (is_dwell_kind(kind) && alarm) s.dwell_ms = clamp_dwell(dwell_ms);
  return s;
}

// The kind byte, then the dwell time with its low byte first: 2500 becomes 196, 9, 0, 0. Zero
// stands for no dwell time, which no clamped value can equal.
std::array<std::uint8_t, 5> CommentSignSpec::encode() const {
  std::uint32_t d = dwell_ms.value_or(0);
  return {kind, static_cast<std::uint8_t>(d), static_cast<std::uint8_t>(d >> 8), static_cast<std::uint8_t>(d >> 16),
          static_cast<std::uint8_t>(d >> 24)};
}

std::optional<CommentSignSpec> CommentSignSpec::decode(std::span<const std::uint8_t> b) {
  if (b.empty() || b[0] < 1 || b[0] > 5) return std::nullopt;
  CommentSignSpec s{b[0], std::nullopt};
  // Data shorter than five bytes still gives the kind, without a dwell time; bytes after the fifth
  // are ignored.
  if (b.size() < 5) return s;
  std::uint32_t d = static_cast<std::uint32_t>(b[1]) | static_cast<std::uint32_t>(b[2]) << 8 |
                    static_cast<std::uint32_t>(b[3]) << 16 | static_cast<std::uint32_t>(b[4]) << 24;
  if (d != 0 && is_dwell_kind(s.kind)) s.dwell_ms = clamp_dwell(d);
  return s;
}

std::optional<CommentSignSpec> CommentSignDraft::spec() const {
  if (kind == 0) return std::nullopt;
  return CommentSignSpec::make(kind, alarm, dwell_ms);
}

CommentSignDraft CommentSignDraft::from(const std::optional<CommentSignSpec>& sign) {
  if (!sign) return {};
  if (sign->dwell_ms) return {*sign->dwell_ms, sign->kind, true};
  // Without an alarm the draft still holds 2500 ms, a starting value for when the alarm is
  // switched on.
  return {2500, sign->kind, false};
}

std::string SpeedTrapViolation::message() const {
  return fmt::format("Don't rush! Hold here {:.1f}s longer", remaining_ms / 1000.0);
}

std::string sign_caption(const CommentSignSpec& sign) {
  std::string out(caption(sign.kind));
  if (sign.dwell_ms) out += fmt::format(" \u00b7 anti-rush alarm {:.1f} s", *sign.dwell_ms / 1000.0);
  return out;
}

std::vector<SpeedTrapViolation> DwellWatch::turn(std::uint32_t page, std::uint64_t now_ms, std::uint8_t cause,
                                                 std::string_view local_user, const std::vector<TrapComment>& leaving) {
  if (!at) {
    at = {page, now_ms};
    return {};
  }
  // Turning to the same page does not restart its clock.
  if (at->first == page) return {};
  const std::uint32_t left = at->first;
  // A clock that went backwards counts as no time spent, and the next line caps long stays instead
  // of letting them wrap to short ones.
  const std::uint64_t elapsed64 = now_ms > at->second ? now_ms - at->second : 0;
  const auto elapsed = static_cast<std::uint32_t>(std::min<std::uint64_t>(elapsed64, 4294967295ull));
  // Updated before the checks below, so turns that are never reported still start the new page's
  // clock.
  at = {page, now_ms};
  if (cause != kOwnTurn || page < left) return {};
  std::string_view me = local_user;
  while (!me.empty() && std::isspace(static_cast<unsigned char>(me.front()))) me.remove_prefix(1);
  while (!me.empty() && std::isspace(static_cast<unsigned char>(me.back()))) me.remove_suffix(1);
  std::vector<SpeedTrapViolation> out;
  for (const auto& t : leaving) {
    // Readers are not held by their own comments. A blank local name matches nobody, so then no
    // comment is skipped here.
    if (!me.empty() && t.author == local_user) continue;
    if (!t.sign.dwell_ms || !is_dwell_kind(t.sign.kind)) continue;
    // Staying exactly the dwell time is enough. Past this test the subtraction cannot wrap: 2500
    // asked and 1800 spent leaves 700.
    if (elapsed >= *t.sign.dwell_ms) continue;
    out.push_back({t.comment_id, *t.sign.dwell_ms, elapsed, *t.sign.dwell_ms - elapsed, t.sign.kind});
  }
  return out;
}

std::vector<float> generate_rush_alert_pcm(std::uint32_t sample_rate, float volume) {
  const double a = std::clamp<double>(volume, 0.0, 1.0) * 0.9;
  // At least 1, so that a sample rate of 0 divides by nothing illegal; n is then 0 and the result
  // is empty.
  const double r = std::max<double>(sample_rate, 1.0);
  const auto n = static_cast<std::size_t>(std::floor(sample_rate * 70.0 / 1000.0));
  const double attack = std::max(r / 1000.0, 1.0);
  const auto fade = static_cast<std::size_t>(std::floor(r * 4.0 / 1000.0));
  const double two_pi = 6.283185307179586;
  auto note = [&](double f, std::vector<float>& out) {
    std::vector<double> s(n);
    for (std::size_t i = 0; i < n; ++i) {
      double t = static_cast<double>(i) / r;
      // Rises in a straight line for about a millisecond, then decays from 1. The two sine weights
      // add up to 1, so samples stay within 0.9 times the volume.
      double e = static_cast<double>(i) < attack ? static_cast<double>(i) / attack : std::exp(-(t - attack / r) / 0.014);
      s[i] = e * a * (0.75 * std::sin(two_pi * f * t) + 0.25 * std::sin(two_pi * 2.76 * f * t));
    }
    const std::size_t l = std::min(n, fade);
    // Fades the tail to exactly 0 on the last sample, so the note does not break off with a click
    // before the silence.
    for (std::size_t k = 0; k < l; ++k) s[n - l + k] *= static_cast<double>(l - 1 - k) / static_cast<double>(l);
    for (double v : s) out.push_back(static_cast<float>(v));
  };
  std::vector<float> out;
  note(1480.0, out);
  out.insert(out.end(), static_cast<std::size_t>(std::floor(sample_rate * 60.0 / 1000.0)), 0.0f);
  note(988.0, out);
  return out;
}

}  // namespace shared::comment_sign
