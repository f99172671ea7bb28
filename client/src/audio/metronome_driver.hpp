#pragma once
// The live metronome: starts and stops the user's own click track, runs the tempo ramp and the
// head-nod steps, applies setting changes, and in a room leads (the host sends its state, pulse
// setting and beat position) or follows (everyone else plays the host's metronome in step and may
// silence it for themselves). Runs on the user interface thread; the application reaches the rest
// of the system (settings, room connection, toasts, camera) through MetronomeHost.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/src/audio/clock.hpp"
#include "client/src/audio/device.hpp"
#include "client/src/audio/ruler_player.hpp"
#include "shared/src/metronome/metronome.hpp"
#include "shared/src/metronome/room_metronome.hpp"
#include "shared/src/metronome_pulse/pulse_rules.hpp"
#include "shared/src/room_messages/metronome_messages.hpp"

namespace client::audio {

enum class MetronomeMode : std::uint8_t { Running = 0, Following = 1, Stopped = 2 };

// What the metronome needs of the application.
class MetronomeHost {
 public:
  virtual ~MetronomeHost() = default;
  virtual shared::metronome::MetronomeConfig& settings() = 0;
  virtual void save_settings() = 0;
  virtual std::string username() = 0;
  // The current room's code; none when not in a room.
  virtual std::optional<std::string> room_code() = 0;
  virtual bool is_room_host() = 0;
  // The room host's user name as the server attests it; none until collaboration tells it.
  virtual std::optional<std::string> room_host_user() = 0;
  virtual bool room_connected() = 0;
  virtual void send(const shared::room_messages::MetronomePulse& m) = 0;
  virtual void send(const shared::room_messages::MetronomeState& m) = 0;
  virtual void send(const shared::room_messages::MetronomeMute& m) = 0;
  virtual void stop_ruler_click_track() = 0;
  virtual void toast(const std::string& text) = 0;
  virtual std::vector<shared::metronome::HeadGesture> take_head_steps() = 0;
  virtual void set_head_params(const shared::metronome::HeadParams& p) = 0;
  virtual void set_head_tempo(bool on) = 0;
  virtual bool prefs_metronome_page_open() = 0;
  virtual void request_frame_within_ms(std::uint32_t ms) = 0;
};

shared::room_messages::MetronomePulse metronome_pulse_payload(
    const std::string& room_code, const std::string& user, const shared::metronome_pulse::PulseStrengtheningConfig& p);

class MetronomeDriver {
 public:
  MetronomeDriver(MetronomeHost& host, AudioBackend backend) : host_(host), backend_(backend) {}

  void start_metronome();
  void stop_metronome();
  // The Space key and the bar's start/stop button.
  void toggle_metronome();
  void metronome_frame();
  void apply_ramp(std::uint64_t elapsed_ms);
  void retime_local();
  void step_metronome_bpm(std::int8_t direction);
  void set_metronome_config(const shared::metronome::MetronomeConfig& config);
  void send_metronome_state(bool announce);
  void send_metronome_mute(bool muted);
  void sync_room_metronome();
  // A state from the room; `sender` is the user the server attests sent it.
  void ingest_metronome_state(const shared::room_messages::MetronomeState& state, const std::string& sender);
  void ingest_metronome_pulse(const shared::room_messages::MetronomePulse& pulse, const std::string& sender);
  void ingest_metronome_mute(const shared::room_messages::MetronomeMute& mute, const std::string& sender);
  shared::metronome_pulse::PulseStatus metronome_pulse_status();
  std::optional<shared::metronome::MetronomeGlow> metronome_glow_at(float phase);
  void set_metronome_audience(shared::metronome::MetronomeAudience audience);
  std::optional<std::string> metronome_muted_by_label() const;
  void toggle_room_metronome_mute();

  std::uint16_t current_bpm();
  MetronomeMode mode() const { return mode_; }
  RulerPlayer* player() { return player_.get(); }
  shared::metronome::RoomMetronomeTracker& room() { return room_; }
  shared::metronome::MetronomeAudience audience() const { return audience_; }
  std::uint64_t bars_played() const { return bars_played_; }
  std::optional<std::uint16_t> tempo_override() const { return tempo_override_; }

  bool bar_open = false;
  bool pulse_row_open = false;

 private:
  AudioBackend own_backend();
  bool room_plays() const;
  void drop_player();
  // The config the glow and the pulse status follow: the settings or the room's.
  std::optional<shared::metronome::MetronomeConfig> shown_config();

  MetronomeHost& host_;
  AudioBackend backend_;
  std::unique_ptr<RulerPlayer> player_;
  shared::metronome::RoomMetronomeTracker room_;
  MetronomeMode mode_ = MetronomeMode::Stopped;
  std::optional<Instant> ramp_started_;
  std::uint16_t ramp_base_bpm_ = 0;
  std::uint32_t ramp_bars_ = 0;
  std::optional<std::uint16_t> tempo_override_;
  std::uint64_t bars_played_ = 0;
  float last_phase_ = 0;
  shared::metronome::MetronomeAudience audience_ = shared::metronome::MetronomeAudience::JustMe;
};

}  // namespace client::audio
