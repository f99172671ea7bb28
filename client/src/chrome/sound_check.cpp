/*
 * Hands the level and strike counts to the shared sound check, keeps its sentence and translates
 * its tone into the chrome's verdict kind.
 */
#include "client/src/chrome/sound_check.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace client::chrome {

std::pair<std::string, VerdictKind> sound_check_verdict(float level, uint64_t pitched, uint64_t unpitched) {
  auto [text, tone] = shared::audio_tracker::sound_check::verdict(level, pitched, unpitched);
  return {std::move(text), verdict_kind_of(tone)};
}

VerdictKind verdict_kind_of(shared::audio_tracker::sound_check::Tone tone) {
  using shared::audio_tracker::sound_check::Tone;
  // Tones other than Good and Warning become Neutral.
  return tone == Tone::Good ? VerdictKind::Good : tone == Tone::Warning ? VerdictKind::Problem : VerdictKind::Neutral;
}

}  // namespace client::chrome
