#pragma once
// The live metronome over the board: made on first use, once the settings are read, over what it
// reaches of the application (its host); advanced once a frame; fed the metronome messages of the
// room.
#include <memory>

#include "client/src/audio/audio_state.hpp"
#include "client/src/audio/metronome_driver.hpp"
#include "client/src/frame/registry.hpp"
#include "shared/src/room_messages/room_messages.hpp"

namespace client::sync {
struct RoomSession;
}

namespace client::practice::metronome {

// What the metronome reads of the others.
class Host {
 public:
  virtual ~Host() = default;
  // What the metronome is made over (the settings, the room, the toasts, the head tempo's nods),
  // made when the metronome is.
  virtual std::unique_ptr<audio::MetronomeHost> make_host() const = 0;
  // Runs without sound play on the synthetic device.
  virtual bool synthetic() const = 0;
  // Whether the settings are read: before that the frame does not make the metronome.
  virtual bool settings_read() const = 0;
};

// What the metronome is handed: its host, and the room connection whose metronome messages it
// takes.
struct Deps {
  std::shared_ptr<const Host> host;
  sync::RoomSession* room = nullptr;
  const Host* operator->() const { return host.get(); }
};

// The metronome, made when missing.
audio::MetronomeDriver& driver(audio::AudioState& a, const Deps& deps);

// A room message for the metronome; false when it is of another kind.
bool take_message(audio::MetronomeDriver& metronome, const shared::room_messages::MessagePayload& message);

// Frame step: the metronome's tempo ramp, its room state and its player.
void metronome_step(audio::AudioState& a, const Deps& deps);

// Fills the "metronome" slot with the frame step over the metronome's state and what it is handed,
// and carries out ToggleMetronome.
void install(audio::AudioState& a, const Deps& deps, frame::Registry& slots);

}  // namespace client::practice::metronome
