#pragma once
// What one participant knows of a room's shared metronome: the host's last state, the pulse
// setting that came with it, and who silenced it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/src/metronome/metronome_audience.hpp"
#include "shared/src/metronome/metronome_config.hpp"

namespace shared::metronome {

struct RoomMetronome {
  std::string user;              // the sender, as the server attests it
  std::uint64_t beat_index = 0;  // the host's beat at which its current bar began
  std::uint16_t bpm = 80;
  bool running = false;
  MetronomeSound sound = MetronomeSound::Woodblock;
  bool accent = true;
  MetronomeAudience audience = MetronomeAudience::Everyone;
  std::uint8_t beats = 4;
  bool operator==(const RoomMetronome&) const = default;

  // The config the room plays, with pulse training off.
  MetronomeConfig config() const;
};

class RoomMetronomeTracker {
 public:
  void receive(RoomMetronome state);
  void receive_pulse(std::string user, const metronome_pulse::PulseStrengtheningConfig& pulse);
  std::optional<MetronomeConfig> room_config() const;
  void peer_muted(const std::string& user, bool muted);
  void clear_peer_mutes() { muted_by_.clear(); }
  std::vector<std::string> muted_by() const { return muted_by_; }
  bool corner_mute_shown(std::string_view me) const;
  void clear();

  const std::optional<RoomMetronome>& room() const { return room_; }
  const std::optional<std::pair<std::string, metronome_pulse::PulseStrengtheningConfig>>& pulse() const {
    return pulse_;
  }
  bool self_muted() const { return self_muted_; }
  void set_self_muted(bool m) { self_muted_ = m; }

 private:
  std::vector<std::string> muted_by_;  // ascending byte order, no duplicates
  std::optional<RoomMetronome> room_;
  std::optional<std::pair<std::string, metronome_pulse::PulseStrengtheningConfig>> pulse_;
  bool self_muted_ = false;
};

// "Muted by ana, ben", or none for nobody.
std::optional<std::string> muted_by_label(const std::vector<std::string>& names);

// Whether the local loop's phase strays more than 0.06 of a cycle from where the host's beat puts it.
bool needs_reanchor_in_cycle(std::uint64_t beat_index, std::uint32_t beats, float phase);

}  // namespace shared::metronome
