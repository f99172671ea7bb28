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

#include "shared/src/audition/dial_keyframe.hpp"
#include "shared/src/audition_room/audition_room.hpp"
#include "shared/src/room_messages/room_messages.hpp"

namespace client::audio {
class ScorePlayer;
}

namespace client::instrument_frame {

struct Deps;


namespace audition_room {

using shared::audition_room::AuditionAudience;

// Where a dial stands on a page: the names it shows, its keyframe, its place and band.
struct DialView {
  std::string names;
  std::uint64_t page = 0;
  std::size_t index = 0;
  std::array<float, 4> geometry{};  // x, y, y_top, y_bottom
  std::array<float, 2> band{};
  bool operator==(const DialView&) const = default;
};

// The host's audition as this participant plays and shows it.
struct RemoteAudition {
  std::unique_ptr<audio::ScorePlayer> player;  // none when it failed to start, and for a tap alone
  std::string sender;
  // The host's state it plays, the tracker's own (none for a tap alone): its notes and dial
  // positions are kept once however many hold them.
  std::shared_ptr<const shared::audition_room::RoomAuditionState> state;
  std::optional<std::string> tap_label;
  DialView tap_dial;
  std::uint64_t page_index = 0;
  float position_secs = 0;
  std::uint16_t bpm = 0;
  shared::audition_room::PlaybackInstrument instrument = shared::audition_room::PlaybackInstrument::Piano;
  std::optional<std::uint64_t> followed;  // the page the view last turned to for the host's dial
  RemoteAudition();
  RemoteAudition(RemoteAudition&&) noexcept;
  RemoteAudition& operator=(RemoteAudition&&) noexcept;
  ~RemoteAudition();
  // The host's position as played here.
  float elapsed_secs();
  // The state's dial positions and notes, empty for a tap alone.
  const std::vector<shared::audition::DialKeyframe>& keyframes() const;
  const std::vector<shared::score_audio::ScoreNote>& notes() const;
};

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
// Each frame: leaving a room ends the shared audition; the remote player moves on.
bool frame(const Deps& d);
// Whether the bottom bar offers the mute of the host's audition, and whether it is muted.
bool offers_mute(const Deps& d);
bool peer_muted(const Deps& d);

}  // namespace audition_room
}  // namespace client::instrument_frame
