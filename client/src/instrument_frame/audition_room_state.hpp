#pragma once
// The passage audition shared with a live room, as this participant keeps it between frames:
// where the host's dial stands and the host's audition played here.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/src/audition/dial_keyframe.hpp"
#include "shared/src/audition_room/audition_room.hpp"

namespace client::audio {
class ScorePlayer;
}

namespace client::instrument_frame::audition_room {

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

}  // namespace client::instrument_frame::audition_room
