#pragma once
// The metronome inside the application: made on first use over the application's settings,
// room connection and toasts, advanced once a frame, and fed the metronome messages of the room.
#include "client/src/frame/frame_step.hpp"
#include "client/src/audio/metronome_driver.hpp"
#include "shared/src/room_messages/room_messages.hpp"

namespace client::audio {

// The application's metronome, made when missing.
MetronomeDriver& metronome(app::PdfViewerApp& app);

// Frame step: the metronome's tempo ramp, its room state and its player.
void metronome_step(app::PdfViewerApp& app, platform::shell::Frame& f, app::AppServices& services);

// A room message for the metronome; false when it is of another kind.
bool take_metronome_message(app::PdfViewerApp& app, const shared::room_messages::MessagePayload& message);

}  // namespace client::audio
