#pragma once
// The passage audition shared with a live room: the host chooses who hears it, every change of
// the host's audition goes to the room as a state and every tapped note as a tap; the other
// participants play the host's passage on their own player in step with the host, show the
// host's dial and tapped notes on their page, and may mute it on their own device.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/src/instrument_frame/audition_room_state.hpp"
#include "shared/src/audition_room/audition_room.hpp"
#include "shared/src/room_messages/room_messages.hpp"

namespace client::instrument_steps {

struct Deps;


namespace audition_room {

using shared::audition_room::AuditionAudience;

using ::client::instrument_frame::audition_room::DialView;
using ::client::instrument_frame::audition_room::RemoteAudition;

enum class Running { Stopped, Running, AsIs };

// Whether this user hosts the room they are in.
bool hosting(const Deps& d);
// Whether the host's own device stays silent: hosting with the audience Room.
bool silent_here(const Deps& d);
// Whether what plays for `audience` goes to the room: only while this user hosts the room it is
// in (a guest's audience left from an earlier room never broadcasts).
bool sends_to_room(const Deps& d, AuditionAudience audience);
// Sends the current state when the audition is shared and this user hosts the room.
void announce_audition(const Deps& d);
void send_audition_state(const Deps& d, Running running);
void set_audition_audience(const Deps& d, AuditionAudience audience);
void set_audition_peer_muted(const Deps& d, bool muted);
void receive_remote_audition_state(const Deps& d, std::shared_ptr<const shared::audition_room::RoomAuditionState> state);
void receive_remote_note_tap(const Deps& d, const shared::audition_room::RoomAuditionNoteTap& tap);
std::optional<DialView> audition_remote_dial(const Deps& d);
// A room message of the audition, taken only under the current room's code and from the room's
// host; true when the message was one of the audition's. `read` is the state the network thread
// read out of the message as it arrived; without it the state is read here.
bool take_audition_message(const Deps& d, const shared::room_messages::MessagePayload& message,
                           std::shared_ptr<const shared::audition_room::RoomAuditionState> read = nullptr);
// Each frame: a tapped note shown for its hold, then forgotten; the host's audition as played
// here moved on, the view keeping its dial in sight, and dropped once its player has ended (a
// tap's alone once the tap is no longer shown). True when a repaint is due: every frame while
// either is present, and once more in the frame that lets one go.
bool frame(const Deps& d);
// What a room shared of the audition goes with that room (entered, left or changed for another):
// the host's audition as played here with its tapped note, what was kept of the host's states,
// and this user's audience, back to "Just me" (its player stopped when the room heard it).
void forget_room(const Deps& d);
// Whether the bottom bar offers the mute of the host's audition, and whether it is muted.
bool offers_mute(const Deps& d);
bool peer_muted(const Deps& d);

}  // namespace audition_room
}  // namespace client::instrument_steps
