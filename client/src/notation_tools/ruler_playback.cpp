/*
 * Picks what the click track plays, and starts, refreshes or stops it. The toggle creates the
 * player; after that the frame function calls the sync while the ruler tool is armed or a ruler is
 * selected, and stops playback otherwise. A set `player` is the running flag, which all three test
 * first.
 */
#include "client/src/notation_tools/ruler_playback.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"

namespace client::notation_tools {

namespace ra = shared::ruler_audio;

namespace {

bool ruler_selected(const RulerContext& c) {
  if (!c.selection || !*c.selection) return false;
  const auto k = (*c.selection)->kind();
  return k == tools::SelKind::MetricRulerStart || k == tools::SelKind::MetricRulerEnd ||
         k == tools::SelKind::MetricRuler;
}

ra::AudioTimeline timeline_of(const PlaybackContext& c) {
  return c.timeline ? c.timeline() : metric_ruler_playback_timeline(c.rulers);
}

}  // namespace

ra::AudioTimeline metric_ruler_playback_timeline(const RulerContext& c) {
  const auto& armed = c.armed;
  ra::AudioTimeline t;
  const auto target = target_ruler(c);
  const auto stored = target ? stored_ruler(c, *target) : std::nullopt;
  if (stored) {
    const auto& config = stored->config;
    std::optional<mr::CustomRhythm> rhythm;
    {
      // The block ends the transaction once the rhythm is copied out, before the timeline is
      // calculated.
      auto txn = c.doc.transact();
      rhythm = rhythm_in(*txn, *target);
    }
    t = rhythm ? ra::calculate_custom_audio_timeline(config, *rhythm, armed.tempo)
               : ra::calculate_audio_timeline(config, armed.tempo);
  } else if (armed.custom) {
    t = ra::calculate_custom_audio_timeline(armed.config, mr::CustomRhythm{}, armed.tempo);
  } else {
    t = ra::calculate_audio_timeline(armed.config, armed.tempo);
  }
  return ra::apply_rail_mix(t, armed.mix);
}

bool toggle_metric_ruler_playback(RulerPlayback& p, PlaybackContext& c) {
  if (p.running()) {
    p.stop();
    return false;
  }
  // The metronome gives way first; it stays off even when the click track then cannot start.
  if (c.metronome) {
    const auto was = c.metronome->mode();
    // A metronome running by itself is stopped; one following the room is muted. The mute call is
    // a toggle, so a metronome that is already muted must be left alone.
    if (was == audio::MetronomeMode::Running)
      c.metronome->stop_metronome();
    else if (was == audio::MetronomeMode::Following && !c.metronome->room().self_muted())
      c.metronome->toggle_room_metronome_mute();
  }
  auto started = audio::RulerPlayer::start_with(c.backend, timeline_of(c), c.rulers.armed.tempo);
  if (!started) {
    if (c.toast) c.toast("⚠️ " + started.error());
    return false;
  }
  // Reached only after a successful start; a failed one leaves `p` not running.
  p.player = std::move(*started);
  p.playing_ruler = target_ruler(c.rulers);
  return true;
}

void sync_metric_ruler_playback(RulerPlayback& p, PlaybackContext& c) {
  if (!p.running()) return;
  p.playing_ruler = target_ruler(c.rulers);
  p.player->set_timeline(timeline_of(c), c.rulers.armed.tempo);
}

void metric_ruler_audio_frame(RulerPlayback& p, PlaybackContext& c, bool document_open, bool ruler_tool_armed) {
  if (!p.running()) return;
  if (document_open && (ruler_tool_armed || ruler_selected(c.rulers))) {
    sync_metric_ruler_playback(p, c);
    // Asking for another frame soon keeps this function being called, so edits are heard without
    // waiting for input.
    if (c.request_frame_within_ms) c.request_frame_within_ms(16);
    return;
  }
  p.stop();
}

}  // namespace client::notation_tools
