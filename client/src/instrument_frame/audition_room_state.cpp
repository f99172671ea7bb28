/*
 * Answers position, keyframes and notes for the host's audition, falling back to the stored second
 * or an empty list when no running player or state exists.
 */
#include "client/src/instrument_frame/audition_room_state.hpp"

#include "client/src/audio/score_player.hpp"

namespace client::instrument_frame::audition_room {

// Defined here, where ScorePlayer is complete; the header's unique_ptr sees only its declaration.
RemoteAudition::RemoteAudition() = default;
RemoteAudition::RemoteAudition(RemoteAudition&&) noexcept = default;
RemoteAudition& RemoteAudition::operator=(RemoteAudition&&) noexcept = default;
RemoteAudition::~RemoteAudition() = default;

float RemoteAudition::elapsed_secs() {
  if (player && !player->is_paused()) {
    player->advance_synthetic();
    return player->elapsed_secs();
  }
  return position_secs;
}

const std::vector<shared::audition::DialKeyframe>& RemoteAudition::keyframes() const {
  // Static, so the reference returned without a state stays valid.
  static const std::vector<shared::audition::DialKeyframe> none;
  return state ? state->keyframes : none;
}

const std::vector<shared::score_audio::ScoreNote>& RemoteAudition::notes() const {
  static const std::vector<shared::score_audio::ScoreNote> none;
  return state ? state->notes : none;
}

}  // namespace client::instrument_frame::audition_room
