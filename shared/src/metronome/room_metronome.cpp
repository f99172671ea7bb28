/*
 * Follows a room's shared metronome from the messages received and derives from them the
 * configuration to play. State and pulse setting are stored separately, each with its sender, and
 * are matched only when room_config is called, so they may arrive in either order.
 */
#include "shared/src/metronome/room_metronome.hpp"

#include <algorithm>
#include <cmath>

#include "shared/src/metronome_pulse/pulse_rules.hpp"
#include "shared/src/ruler_audio/ruler_audio.hpp"

namespace shared::metronome {

// Ramp, step and head settings keep their defaults, so a room tempo does not ramp by itself.
MetronomeConfig RoomMetronome::config() const {
  MetronomeConfig c;
  c.bpm = ruler_audio::clamp_bpm(bpm);
  c.beats = std::clamp<std::uint8_t>(beats, 1, 12);
  c.sound = sound;
  c.accent = accent;
  return c;
}

void RoomMetronomeTracker::receive(RoomMetronome state) {
  // A stop lifts the participant's own mute, so the next start is heard; this must read state
  // before it is moved from.
  if (!state.running) self_muted_ = false;
  room_ = std::move(state);
}

void RoomMetronomeTracker::receive_pulse(std::string user, const metronome_pulse::PulseStrengtheningConfig& pulse) {
  pulse_ = std::make_pair(std::move(user), metronome_pulse::clamp_pulse(pulse));
}

// Also returns a configuration while the room metronome is stopped; running and audience are not
// checked here.
std::optional<MetronomeConfig> RoomMetronomeTracker::room_config() const {
  if (!room_) return std::nullopt;
  MetronomeConfig c = room_->config();
  // A pulse setting applies only when it came from the sender of the current state.
  if (pulse_ && pulse_->first == room_->user) c.pulse = pulse_->second;
  return c;
}

void RoomMetronomeTracker::peer_muted(const std::string& user, bool muted) {
  // The binary search relies on the list being sorted; inserting at the found place keeps it so,
  // and a repeated mute or unmute changes nothing.
  auto it = std::lower_bound(muted_by_.begin(), muted_by_.end(), user);
  const bool present = it != muted_by_.end() && *it == user;
  if (muted && !present) muted_by_.insert(it, user);
  if (!muted && present) muted_by_.erase(it);
}

bool RoomMetronomeTracker::corner_mute_shown(std::string_view me) const {
  return room_ && room_->running && room_->audience != MetronomeAudience::JustMe && room_->user != me;
}

void RoomMetronomeTracker::clear() {
  muted_by_.clear();
  room_.reset();
  pulse_.reset();
  self_muted_ = false;
}

std::optional<std::string> muted_by_label(const std::vector<std::string>& names) {
  if (names.empty()) return std::nullopt;
  std::string out = "Muted by ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) out += ", ";
    out += names[i];
  }
  return out;
}

bool needs_reanchor_in_cycle(std::uint64_t beat_index, std::uint32_t beats, float phase) {
  const std::uint32_t n = std::max<std::uint32_t>(beats, 1);
  // Taking the remainder on the integer first keeps large beat counts exact: beat 5 of a 4-beat
  // bar expects 0.25.
  const float expected = static_cast<float>(beat_index % n) / static_cast<float>(n);
  float d = std::fmod(phase - expected, 1.0f);
  if (d < 0) d += 1.0f;
  // Distance is measured the short way round the loop, so phase 0.98 against an expected 0 is 0.02
  // away and needs no re-anchoring.
  const float distance = std::min(d, 1.0f - d);
  return distance > 0.06f;
}

}  // namespace shared::metronome
