#pragma once
// What the strip needs of page turning by camera and by listening: the camera's side of the
// application (its pause, notice and thread) and the listener's hub.
#include "client/src/acoustic_turn/hub.hpp"
#include "client/src/hands_free/hands_free.hpp"

namespace client::ui::toolbar {

using hands_free::HandsFree;

// The listener: the hub the microphone thread and the audio callback share with the interface.
using acoustic_turn::FollowEstimate;
using acoustic_turn::ListenerHub;

}  // namespace client::ui::toolbar
