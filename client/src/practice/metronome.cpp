#include "client/src/practice/metronome.hpp"

#include "client/src/frame/commands.hpp"
#include "client/src/sync/room_session.hpp"

namespace client::practice::metronome {

namespace rm = shared::room_messages;

audio::MetronomeDriver& driver(audio::AudioState& a, const Deps& deps) {
  if (!a.metronome) {
    a.host = deps->make_host();
    const bool synthetic = deps->synthetic();
    a.metronome = std::make_unique<audio::MetronomeDriver>(
        *a.host, synthetic ? audio::AudioBackend::Synthetic : audio::AudioBackend::Device);
    // The wire carries no sender the server vouches for: a message's own user name is taken as
    // its sender (the driver follows only states of the current room, never this user's own).
    if (deps.room)
      deps.room->feature_messages.push_back(
          [&a, deps](const rm::MessagePayload& message) { return take_message(driver(a, deps), message); });
  }
  return *a.metronome;
}

bool take_message(audio::MetronomeDriver& metronome, const rm::MessagePayload& message) {
  if (const auto* s = std::get_if<rm::MetronomeState>(&message)) {
    metronome.ingest_metronome_state(*s, s->user);
  } else if (const auto* p = std::get_if<rm::MetronomePulse>(&message)) {
    metronome.ingest_metronome_pulse(*p, p->user);
  } else if (const auto* m = std::get_if<rm::MetronomeMute>(&message)) {
    metronome.ingest_metronome_mute(*m, m->user);
  } else {
    return false;
  }
  return true;
}

void metronome_step(audio::AudioState& a, const Deps& deps) {
  if (!deps->settings_read()) return;
  driver(a, deps).metronome_frame();
}

void install(audio::AudioState& a, const Deps& deps, frame::Registry& slots) {
  slots.bind("metronome", deps.host.get());
  slots.fill("metronome", [&a, deps](platform::shell::Frame&) { metronome_step(a, deps); });
  // Space, the tool key, starts and stops it.
  slots.handle(frame::commands::Command::ToggleMetronome,
               [&a, deps](const frame::commands::Queued&, platform::shell::Frame&) { driver(a, deps).toggle_metronome(); });
}

}  // namespace client::practice::metronome
