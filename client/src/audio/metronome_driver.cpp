/*
 * Runs one click-track player in three modes: the user's own click (Running), the room host's
 * click (Following) or none (Stopped). metronome_frame is the per-frame pulse: it reconciles with
 * the room, applies head steps, counts bars from the player's phase and advances the tempo ramp. A
 * host's changes flow out through send_metronome_state; the ingest methods store what others send
 * in room_, and sync_room_metronome turns that into a started, retimed or dropped player. The
 * user's own click takes precedence, since following requires a mode other than Running.
 */
#include "client/src/audio/metronome_driver.hpp"

#include <chrono>

namespace client::audio {

using shared::metronome::MetronomeAudience;
using shared::metronome::MetronomeConfig;
namespace rm = shared::room_messages;
namespace mp = shared::metronome_pulse;

rm::MetronomePulse metronome_pulse_payload(const std::string& room_code, const std::string& user,
                                           const mp::PulseStrengtheningConfig& p) {
  return rm::MetronomePulse{room_code, user, mp::pulse_to_json(p)};
}

// A state marked JustMe counts as not playing, even if its running flag is set.
bool MetronomeDriver::room_plays() const {
  const auto& r = room_.room();
  return r && r->running && r->audience != MetronomeAudience::JustMe;
}

AudioBackend MetronomeDriver::own_backend() {
  // A host playing for its viewers only hears nothing; the loop still runs for the glow and the room.
  if (backend_ == AudioBackend::Device && host_.room_code() && host_.is_room_host() &&
      audience_ == MetronomeAudience::Viewers)
    return AudioBackend::Synthetic;
  return backend_;
}

void MetronomeDriver::drop_player() { player_.reset(); }

// The ramp's override wins over the saved tempo: with 90 saved and an override of 96, this returns
// 96. While following, the override is ignored and the host's tempo is used.
std::uint16_t MetronomeDriver::current_bpm() {
  if (mode_ == MetronomeMode::Following) {
    if (const auto& r = room_.room()) return r->config().sanitized().bpm;
    return host_.settings().sanitized().bpm;
  }
  return tempo_override_.value_or(host_.settings().sanitized().bpm);
}

// Starting one's own click mutes the room's for this user and tells the room. That mute outlasts
// the click, so stopping later does not drop the user back into following;
// toggle_room_metronome_mute lifts it.
void MetronomeDriver::start_metronome() {
  host_.stop_ruler_click_track();
  if (mode_ == MetronomeMode::Following) {
    room_.set_self_muted(true);
    drop_player();
    mode_ = MetronomeMode::Stopped;
    send_metronome_mute(true);
  } else if (!room_.self_muted() && room_plays()) {
    room_.set_self_muted(true);
    send_metronome_mute(true);
  }
  const MetronomeConfig s = host_.settings().sanitized();
  // The player is started into a local first, so a failure returns before the ramp, bar count and
  // phase are reset.
  auto p = RulerPlayer::start_with(own_backend(), shared::metronome::metronome_timeline(s), s.bpm);
  if (!p) {
    host_.toast("⚠️ " + p.error());
    return;
  }
  player_ = std::move(*p);
  mode_ = MetronomeMode::Running;
  ramp_started_ = monotonic_now();
  bars_played_ = 0;
  tempo_override_.reset();
  ramp_bars_ = 0;
  last_phase_ = 0;
  ramp_base_bpm_ = s.bpm;
  room_.clear_peer_mutes();
  send_metronome_state(audience_ != MetronomeAudience::JustMe);
}

void MetronomeDriver::stop_metronome() {
  drop_player();
  // Read before the mode changes: the room is told of a stop only if the user's own click was
  // running, and the message sent below must already see Stopped to carry running = false.
  const bool was_running = mode_ == MetronomeMode::Running;
  mode_ = MetronomeMode::Stopped;
  ramp_started_.reset();
  bars_played_ = 0;
  tempo_override_.reset();
  ramp_bars_ = 0;
  last_phase_ = 0;
  ramp_base_bpm_ = 0;
  if (was_running) send_metronome_state(audience_ != MetronomeAudience::JustMe);
}

void MetronomeDriver::toggle_metronome() {
  if (mode_ == MetronomeMode::Running)
    stop_metronome();
  else
    start_metronome();
}

void MetronomeDriver::metronome_frame() {
  if (!host_.room_code()) {
    if (mode_ == MetronomeMode::Following) {
      drop_player();
      mode_ = MetronomeMode::Stopped;
    }
    room_.clear();
  }
  sync_room_metronome();
  const MetronomeConfig s = host_.settings().sanitized();
  // Gestures are taken in every mode, and those that arrive while the click is not running or head
  // tempo is off are dropped here instead of changing the tempo later.
  for (auto g : host_.take_head_steps()) {
    if (mode_ != MetronomeMode::Running || !s.head_tempo) continue;
    bool up = g == shared::metronome::HeadGesture::HeadUp;
    if (s.head_invert) up = !up;
    step_metronome_bpm(up ? 1 : -1);
  }
  host_.set_head_params(shared::metronome::head_params(s.head_sensitivity));
  host_.set_head_tempo((mode_ == MetronomeMode::Running && s.head_tempo) || host_.prefs_metronome_page_open());
  if (mode_ == MetronomeMode::Running) {
    const float phase = player_ ? player_->phase() : 0.0f;
    // Bars are found by comparing this frame's phase with the last one, so last_phase_ must go
    // back to 0 whenever a new player replaces the old. A slow frame may cover several bars, hence
    // the loop below.
    const std::uint32_t passed = shared::metronome::bars_passed(mp::cycle_bars(s.pulse), last_phase_, phase);
    last_phase_ = phase;
    const std::uint64_t elapsed =
        ramp_started_
            ? static_cast<std::uint64_t>(std::max<std::int64_t>(
                  std::chrono::duration_cast<std::chrono::milliseconds>(monotonic_now() - *ramp_started_).count(), 0))
            : 0;
    for (std::uint32_t i = 0; i < passed; ++i) {
      // Both counters move before anything is sent, so the state carries the beat index of the bar
      // just begun. ramp_bars_ restarts with each ramp, while bars_played_ carries on through a
      // tempo change.
      ++ramp_bars_;
      ++bars_played_;
      apply_ramp(elapsed);
      send_metronome_state(audience_ != MetronomeAudience::JustMe);
    }
    // Runs on frames without a bar line too, because the ramp also depends on elapsed time.
    apply_ramp(elapsed);
  }
  // Keeps frames coming at about 60 a second while a player exists, so phase changes are noticed
  // without user input.
  if (player_) host_.request_frame_within_ms(16);
}

// Works from the ramp's base tempo, not the current one, so repeated calls with the same bars and
// time do not compound. The result lives in the override and leaves the saved settings alone.
void MetronomeDriver::apply_ramp(std::uint64_t elapsed_ms) {
  const MetronomeConfig s = host_.settings().sanitized();
  const std::uint16_t t = shared::metronome::ramp_bpm_at(ramp_base_bpm_, s.step, s.ramp, ramp_bars_, elapsed_ms);
  if (t == current_bpm()) return;
  tempo_override_ = t;
  retime_local();
  send_metronome_state(audience_ != MetronomeAudience::JustMe);
}

void MetronomeDriver::retime_local() {
  if (!player_) return;
  MetronomeConfig s = host_.settings().sanitized();
  const std::uint16_t bpm = current_bpm();
  s.bpm = bpm;
  player_->set_timeline(shared::metronome::metronome_timeline(s), bpm);
}

void MetronomeDriver::step_metronome_bpm(std::int8_t direction) {
  const MetronomeConfig s = host_.settings().sanitized();
  // Steps from the tempo in force, ramp included: with 90 saved and the ramp at 100, the step is
  // taken from 100.
  const std::uint16_t next = shared::metronome::head_step(current_bpm(), s.step, direction < 0);
  MetronomeConfig changed = host_.settings();
  changed.bpm = next;
  set_metronome_config(changed);
  ramp_started_ = monotonic_now();
  ramp_base_bpm_ = next;
  ramp_bars_ = 0;
  tempo_override_.reset();
}

// Saves in every mode, but touches the sound and the room only while Running; a follower's edits
// wait for their own next start.
void MetronomeDriver::set_metronome_config(const MetronomeConfig& config) {
  const MetronomeConfig old = host_.settings().sanitized();
  const MetronomeConfig next = config.sanitized();
  host_.settings() = next;
  host_.save_settings();
  if (mode_ != MetronomeMode::Running) return;
  // Changing the tempo, step or ramp restarts the ramp from the new tempo. Other edits, such as
  // the sound, let it carry on.
  if (next.bpm != old.bpm || next.step != old.step || next.ramp != old.ramp) {
    ramp_started_ = monotonic_now();
    ramp_base_bpm_ = next.bpm;
    ramp_bars_ = 0;
    tempo_override_.reset();
  }
  // With the same beats and pulse the playing timeline can be swapped in place. Otherwise the
  // cycle itself differs, so a new player begins at its start and the phase and bar count return
  // to 0 with it.
  if (next.pulse == old.pulse && next.beats == old.beats) {
    retime_local();
  } else {
    MetronomeConfig at = next;
    at.bpm = current_bpm();
    auto p = RulerPlayer::start_with(own_backend(), shared::metronome::metronome_timeline(at), at.bpm);
    if (p) {
      player_ = std::move(*p);
      last_phase_ = 0;
      bars_played_ = 0;
    }
  }
  send_metronome_state(audience_ != MetronomeAudience::JustMe);
}

void MetronomeDriver::send_metronome_state(bool announce) {
  const auto code = host_.room_code();
  if (!announce || !code || !host_.is_room_host() || !host_.room_connected()) return;
  const MetronomeConfig s = host_.settings().sanitized();
  const std::string me = host_.username();
  // The pulse setting goes ahead of the state, because the receiver uses the pulse it holds to
  // find the cycle length when the state arrives.
  host_.send(metronome_pulse_payload(*code, me, s.pulse));
  rm::MetronomeState st;
  st.room_code = *code;
  st.user = me;
  st.running = mode_ == MetronomeMode::Running && audience_ != MetronomeAudience::JustMe;
  st.bpm = current_bpm();
  st.beats = s.beats;
  st.sound = s.sound;
  st.accent = s.accent;
  st.audience = audience_;
  // Beats since the count began, widened before multiplying: 4 beats and 3 bars played give 12.
  st.beat_index = std::uint64_t{s.beats} * bars_played_;
  host_.send(st);
}

void MetronomeDriver::send_metronome_mute(bool muted) {
  const auto code = host_.room_code();
  if (!code || !host_.room_connected()) return;
  host_.send(rm::MetronomeMute{*code, host_.username(), muted});
}

// Brings the player into line with the room's stored state. It runs every frame as well as on
// messages, so it retimes only when the tempo or timeline differs.
void MetronomeDriver::sync_room_metronome() {
  const bool follow = !room_.self_muted() && room_plays() && mode_ != MetronomeMode::Running;
  const auto config = follow ? room_.room_config() : std::nullopt;
  if (follow && config) {
    const auto timeline = shared::metronome::metronome_timeline(*config);
    const std::uint16_t bpm = config->sanitized().bpm;
    if (!player_) {
      host_.stop_ruler_click_track();
      // Following uses the plain backend; the silent choice in own_backend concerns the host's own
      // click.
      auto p = RulerPlayer::start_with(backend_, timeline, bpm);
      if (p) {
        player_ = std::move(*p);
        mode_ = MetronomeMode::Following;
      }
    } else if (player_->bpm() != bpm || player_->timeline() != timeline) {
      player_->set_timeline(timeline, bpm);
    }
    return;
  }
  if (mode_ == MetronomeMode::Following) {
    drop_player();
    mode_ = MetronomeMode::Stopped;
  }
}

void MetronomeDriver::ingest_metronome_state(const rm::MetronomeState& msg, const std::string& sender) {
  // Only the current room's host is followed: the room code must be ours, and the sender is the
  // one the server attests, never the message's own "user" text.
  const auto code = host_.room_code();
  if (!code || msg.room_code != *code) return;
  if (sender == host_.username() || host_.is_room_host()) return;
  if (const auto host_user = host_.room_host_user(); host_user && sender != *host_user) return;
  shared::metronome::RoomMetronome state;
  state.user = sender;
  state.beat_index = msg.beat_index;
  state.bpm = msg.bpm;
  state.running = msg.running;
  state.sound = msg.sound;
  state.accent = msg.accent;
  state.audience = msg.audience;
  state.beats = msg.beats;
  room_.receive(state);
  std::uint64_t pos = msg.beat_index;
  if (const auto cfg = room_.room_config()) {
    // Reduces the host's running beat count to a place in the cycle. With 4 beats and a 2-bar
    // cycle the length is 8, so beat 24 gives 0 and beat 20 gives 4.
    const std::uint64_t cycle = std::uint64_t{cfg->sanitized().beats} * mp::cycle_bars(cfg->sanitized().pulse);
    if (cycle != 0) pos = msg.beat_index % cycle;
  }
  if (mode_ != MetronomeMode::Following) return;
  if (room_.self_muted() || !room_plays()) {
    drop_player();
    mode_ = MetronomeMode::Stopped;
    return;
  }
  // A new player begins at the start of the cycle, so re-anchoring is considered only when the
  // host is there too. Dropping the player makes the sync below start a fresh one.
  if (pos == 0 && player_ &&
      shared::metronome::needs_reanchor_in_cycle(msg.beat_index, player_->timeline().beats, player_->phase())) {
    drop_player();
    mode_ = MetronomeMode::Stopped;
  }
  sync_room_metronome();
}

void MetronomeDriver::ingest_metronome_pulse(const rm::MetronomePulse& msg, const std::string& sender) {
  const auto code = host_.room_code();
  if (!code || msg.room_code != *code || host_.is_room_host() || sender == host_.username()) return;
  room_.receive_pulse(sender, mp::pulse_from_json(msg.pulse_json));
  sync_room_metronome();
}

void MetronomeDriver::ingest_metronome_mute(const rm::MetronomeMute& msg, const std::string& sender) {
  const auto code = host_.room_code();
  if (!code || msg.room_code != *code || !host_.is_room_host() || sender == host_.username()) return;
  room_.peer_muted(sender, msg.muted);
}

// Returns a value only when a player exists, which metronome_pulse_status relies on. The tempo
// comes from the player, so the display matches what is sounding, ramp included.
std::optional<MetronomeConfig> MetronomeDriver::shown_config() {
  if (!player_ || mode_ == MetronomeMode::Stopped) return std::nullopt;
  MetronomeConfig c;
  if (mode_ == MetronomeMode::Running) {
    c = host_.settings().sanitized();
  } else {
    auto rc = room_.room_config();
    if (!rc) return std::nullopt;
    c = rc->sanitized();
  }
  c.bpm = player_->bpm();
  return c;
}

std::optional<shared::metronome::MetronomeGlow> MetronomeDriver::metronome_glow_at(float phase) {
  const auto c = shown_config();
  if (!c) return std::nullopt;
  return shared::metronome::pulse_glow_at_phase(*c, phase);
}

mp::PulseStatus MetronomeDriver::metronome_pulse_status() {
  const auto c = shown_config();
  if (!c) return mp::PulseStatus::Off;
  return mp::pulse_status(shared::metronome::bar_in_cycle_at(*c, player_->phase()), c->pulse);
}

void MetronomeDriver::set_metronome_audience(MetronomeAudience audience) {
  const MetronomeAudience old = audience_;
  audience_ = audience;
  if (old == audience || mode_ != MetronomeMode::Running) return;
  // Only a move to or from Viewers can change what own_backend picks, so other changes keep the
  // player.
  if (old == MetronomeAudience::Viewers || audience == MetronomeAudience::Viewers) {
    MetronomeConfig s = host_.settings().sanitized();
    s.bpm = current_bpm();
    auto p = RulerPlayer::start_with(own_backend(), shared::metronome::metronome_timeline(s), s.bpm);
    if (p) {
      player_ = std::move(*p);
      last_phase_ = 0;
    }
  }
  // Announced even for JustMe: the room then receives running = false and stops following.
  send_metronome_state(true);
}

std::optional<std::string> MetronomeDriver::metronome_muted_by_label() const {
  return shared::metronome::muted_by_label(room_.muted_by());
}

void MetronomeDriver::toggle_room_metronome_mute() {
  const bool muted = !room_.self_muted();
  if (!muted) {
    // The user's own click must end first, as sync_room_metronome does not follow while Running.
    // The room's click then returns at the next sync, not here.
    if (mode_ == MetronomeMode::Running) stop_metronome();
    room_.set_self_muted(false);
  } else {
    room_.set_self_muted(true);
    if (mode_ == MetronomeMode::Following) {
      drop_player();
      mode_ = MetronomeMode::Stopped;
    }
  }
  send_metronome_mute(muted);
}

}  // namespace client::audio
