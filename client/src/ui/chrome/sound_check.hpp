#pragma once
// The sound check's verdict and level meter as the panel shows them; the check itself runs in the
// listener's hub, next to the listening session.
#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "client/src/ui/chrome/overlays.hpp"
#include "shared/src/audio_tracker/sound_check.hpp"

namespace client::ui::chrome {

// The meter after one input chunk: max(rms of the chunk, level × 0.95); an empty chunk only
// decays it.
using shared::audio_tracker::sound_check::meter_after;

// The panel's colour of a verdict's tone.
VerdictKind verdict_kind_of(shared::audio_tracker::sound_check::Tone tone);

}  // namespace client::ui::chrome
