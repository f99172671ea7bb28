/*
 * Maps the sound check's tone to the verdict kind the panel shows; anything but Good or Warning
 * becomes Neutral.
 */
#include "client/src/ui/chrome/sound_check.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace client::ui::chrome {

VerdictKind verdict_kind_of(shared::audio_tracker::sound_check::Tone tone) {
  using shared::audio_tracker::sound_check::Tone;
  return tone == Tone::Good ? VerdictKind::Good : tone == Tone::Warning ? VerdictKind::Problem : VerdictKind::Neutral;
}

}  // namespace client::ui::chrome
