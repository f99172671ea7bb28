#pragma once
// Who hears the room metronome, in the order of the metronome bar's choices: "Just me",
// "Viewers", "Everyone".
#include "base/src/fields.hpp"

namespace shared::metronome {

enum class MetronomeAudience { JustMe, Viewers, Everyone };
TESSALINE_ENUM(MetronomeAudience, JustMe, Viewers, Everyone)

}  // namespace shared::metronome
