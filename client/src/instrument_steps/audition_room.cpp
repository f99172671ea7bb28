#include "client/src/instrument_steps/audition_room.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "client/src/frame/commands.hpp"
#include "client/src/instrument_steps/instrument_deps.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/instrument_steps/instrument_step_audition.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/instrument_frame/passage_audition_state.hpp"
#include "client/src/audio/score_player.hpp"
#include "client/src/ui/toolbar/rows.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/src/ui/toolbar/audition_options.hpp"
#include "shared/src/audition/passage.hpp"

namespace client::instrument_steps::audition_room {

namespace rm = shared::room_messages;
namespace ar = shared::audition_room;

namespace {

PassageAudition* state(const Deps& d) {
  return d->board() && d->board()->tools ? d->board()->tools->instruments->audition_passage.get() : nullptr;
}

float secs_of(audio::ScorePlayer& p) {
  p.advance_synthetic();
  return p.elapsed_secs();
}

void repaint(const Deps& d) {
  if (d->repaint()) d->repaint().request_repaint();
}

}  // namespace

bool hosting(const Deps& d) {
  const auto* r = room_of(d->mode());
  return r && r->hosted;
}

bool silent_here(const Deps& d) {
  const PassageAudition* a = state(d);
  return a && ui::toolbar::plays_muted_here(a->audience, hosting(d));
}

bool sends_to_room(const Deps& d, AuditionAudience audience) {
  return ui::toolbar::may_send_to_room(room_of(d->mode()) != nullptr, audience, hosting(d));
}

void send_audition_state(const Deps& d, Running running) {
  const mode::Room* room = room_of(d->mode());
  PassageAudition* a = state(d);
  if (!room || !a || !d->room()) return;
  ar::RoomAuditionState s;
  s.is_paused = a->player && a->player->is_paused();
  s.running = (running == Running::AsIs ? a->player != nullptr : running == Running::Running) && a->passage;
  if (a->passage) {
    const shared::audition::AuditionPassage& p = *a->passage;
    s.bpm = p.bpm;
    s.speed = p.speed;
    s.instrument = shared::score_audio::instrument_of(p.instrument);
    s.page_index = p.page;
    if (s.running) {
      s.notes = p.notes;
      s.keyframes = p.keyframes;
    }
  }
  s.elapsed_secs = !a->player || a->player->is_paused() ? a->position_secs : secs_of(*a->player);
  s.sender = d->local_user();
  (void)sync::send_to_room(*d->room(), rm::MessagePayload{rm::AuditionState{room->code, s.sender, s.to_json()}});
}

void announce_audition(const Deps& d) {
  const PassageAudition* a = state(d);
  if (a && sends_to_room(d, a->audience)) send_audition_state(d, Running::AsIs);
}

void set_audition_audience(const Deps& d, AuditionAudience audience) {
  PassageAudition* a = state(d);
  if (!a || a->audience == audience) return;
  // The room stops first, also between Room and Both.
  if (sends_to_room(d, a->audience)) send_audition_state(d, Running::Stopped);
  a->audience = audience;
  const bool silent = ui::toolbar::plays_muted_here(audience, hosting(d));
  if (a->player) a->player->set_muted(silent);
  if (silent) a->note_player.reset();
  if (sends_to_room(d, audience)) send_audition_state(d, Running::AsIs);
}

void set_audition_peer_muted(const Deps& d, bool muted) {
  PassageAudition* a = state(d);
  if (!a) return;
  a->tracker.peer_muted = muted;
  if (a->remote && a->remote->player) a->remote->player->set_muted(muted);
  if (muted) a->note_player.reset();
  if (const mode::Room* room = room_of(d->mode()); room && d->room())
    (void)sync::send_to_room(*d->room(),
                             rm::MessagePayload{rm::AuditionMute{room->code, d->local_user(), muted}});
}

void receive_remote_audition_state(const Deps& d, std::shared_ptr<const ar::RoomAuditionState> kept) {
  PassageAudition* a = state(d);
  if (!a || !kept) return;
  // One copy of the state, shared by the tracker and the remote player's record.
  const ar::RoomAuditionState& s = *kept;
  if (!s.running) {
    a->tracker.receive_state(std::move(kept));
    a->remote.reset();
    return;
  }
  const bool same = a->remote && a->remote->player && a->remote->notes() == s.notes && a->remote->bpm == s.bpm &&
                    a->remote->instrument == s.instrument;
  if (!same) {
    RemoteAudition r;
    const float hold = s.keyframes.empty() ? 0.0f : s.keyframes.back().end_secs;
    // The render thread shares the received state's notes (an alias into the kept state).
    auto started = audio::ScorePlayer::start_shared_at(d->audio_output_mode(),
                                                       audio::ScorePlayer::SharedNotes(kept, &kept->notes), s.bpm,
                                                       ui::toolbar::instrument_number(s.instrument), hold, s.elapsed_secs);
    if (started) r.player = std::move(*started);
    r.sender = s.sender;
    r.state = kept;
    r.page_index = s.page_index;
    r.bpm = s.bpm;
    r.instrument = s.instrument;
    a->remote = std::move(r);
  }
  const float elapsed = s.elapsed_secs;
  const bool paused = s.is_paused;
  a->tracker.receive_state(std::move(kept));
  RemoteAudition& r = *a->remote;
  r.position_secs = elapsed;
  r.tap_label.reset();
  if (!r.player) return;
  r.player->set_muted(a->tracker.peer_muted);
  if (paused) {
    r.player->advance_synthetic();
    r.player->pause();
    r.player->seek_secs(elapsed);
    return;
  }
  if (r.player->is_paused())
    r.player->seek_secs(elapsed);
  else if (std::fabs(secs_of(*r.player) - elapsed) > 0.25f)
    r.player->seek_secs(elapsed);
  r.player->resume();
}

void receive_remote_note_tap(const Deps& d, const ar::RoomAuditionNoteTap& tap) {
  PassageAudition* a = state(d);
  if (!a) return;
  if (!a->tracker.peer_muted)
    instrument_audition::sound_audition_note(d, tap.midi, ui::toolbar::instrument_number(tap.instrument), 0.8f);
  a->tap = PassageAudition::Tap{tap.pitch_name, d->now(), 1.25f, tap.page_index, tap.waypoint_x,
                                tap.waypoint_y};
  a->tap_midi = tap.midi;
  ++a->tap_serial;
  if (a->remote && !a->remote->keyframes().empty() && a->remote->page_index == tap.page_index) {
    RemoteAudition& r = *a->remote;
    r.position_secs = tap.onset_secs;
    if (r.player) {
      r.player->advance_synthetic();
      r.player->pause();
      r.player->seek_secs(tap.onset_secs);
    }
    return;
  }
  RemoteAudition r;
  r.sender = tap.sender;
  r.tap_label = tap.pitch_name;
  r.tap_dial = DialView{{}, tap.page_index, 0,
                        {tap.waypoint_x, tap.waypoint_y, tap.waypoint_y, tap.waypoint_y},
                        {tap.waypoint_y, tap.waypoint_y}};
  r.page_index = tap.page_index;
  r.position_secs = tap.onset_secs;
  r.bpm = 0;
  r.instrument = tap.instrument;
  a->remote = std::move(r);
}

std::optional<DialView> audition_remote_dial(const Deps& d) {
  PassageAudition* a = state(d);
  if (!a || !a->remote) return std::nullopt;
  RemoteAudition& r = *a->remote;
  const std::vector<shared::audition::DialKeyframe>& keyframes = r.keyframes();
  if (keyframes.empty()) {
    if (!r.tap_label) return std::nullopt;
    DialView v = r.tap_dial;
    v.names = *r.tap_label;
    return v;
  }
  const float elapsed = r.elapsed_secs(), end = keyframes.back().end_secs;
  const float t = std::isnan(elapsed) ? end : std::isnan(end) ? elapsed : std::min(elapsed, end);
  const auto at = shared::audition::dial_at(keyframes, t);
  if (!at) return std::nullopt;
  DialView v;
  if (at->index < keyframes.size()) v.names = fmt::format("{}", fmt::join(keyframes[at->index].names, " "));
  v.page = r.page_index;
  v.index = at->index;
  v.geometry = at->geometry;
  v.band = at->band;
  return v;
}

bool take_audition_message(const Deps& d, const rm::MessagePayload& message,
                           std::shared_ptr<const ar::RoomAuditionState> read) {
  if (const auto* p = std::get_if<rm::Presence>(&message)) {
    // Someone came into the room, or came back after a reconnection, which misses whatever was
    // said meanwhile: the host's audition in progress is told again, for them to hear it too. The
    // list of who is in goes on to the others that read it.
    const PassageAudition* a = state(d);
    const mode::Room* room = room_of(d->mode());
    if (room && p->room_code == room->code && a && a->player && !a->player->is_finished()) announce_audition(d);
    return false;
  }
  const auto* s = std::get_if<rm::AuditionState>(&message);
  const auto* t = std::get_if<rm::AuditionNoteTap>(&message);
  if (!s && !t) return std::holds_alternative<rm::AuditionMute>(message);
  repaint(d);
  // Only the current room's host is heard, as with the room's metronome: the room code must be
  // ours and, when the room's record names its host, the sender that host; the name inside the
  // state is never taken. The host hears no one, nor anyone their own messages.
  const mode::Room* room = room_of(d->mode());
  const std::string& code = s ? s->room_code : t->room_code;
  const std::string& sender = s ? s->sender : t->sender;
  if (!room || room->hosted || code != room->code || sender == d->local_user()) return true;
  if (const auto host = d->room_host(); host && sender != *host) return true;
  if (s) {
    // The network thread has mostly read it already, under the same sender.
    if (!read || read->sender != sender) read = ar::read_peer_state(s->state_json, sender);
    if (read) receive_remote_audition_state(d, std::move(read));
  } else if (auto tap = ar::RoomAuditionNoteTap::from_json(t->tap_json)) {
    tap->sender = sender;
    receive_remote_note_tap(d, *tap);
  }
  return true;
}

void forget_room(const Deps& d) {
  PassageAudition* a = state(d);
  if (!a) return;
  if (a->remote) {
    a->remote.reset();
    a->tap.reset();
  }
  a->tracker.clear();
  if (a->audience != AuditionAudience::JustMe) {
    a->player.reset();
    a->position_secs = 0;
  }
  a->audience = AuditionAudience::JustMe;
}

bool frame(const Deps& d) {
  PassageAudition* a = state(d);
  if (!a) return false;
  bool again = false;
  // The tapped note's name shows for its hold, drawn afresh each frame, and goes with a last
  // frame once the hold is over.
  if (a->tap) {
    again = true;
    if (std::chrono::duration<double>(d->now() - a->tap->since).count() >= a->tap->hold) a->tap.reset();
  }
  if (!a->remote) return again;
  // The host's audition goes once its player has played to the end, and a tap's alone once its
  // note is no longer shown. One whose player could not start stays while the host's state it
  // follows runs: its dial still shows the host's position.
  if (a->remote->player) {
    a->remote->player->advance_synthetic();
    if (a->remote->player->is_finished()) {
      a->remote.reset();
      return true;
    }
  } else if (!a->remote->state && !a->tap) {
    a->remote.reset();
    return true;
  }
  // The view keeps the host's dial in sight: it turns to the dial's page once each time the dial
  // moves to another page, and leaves the user free to look elsewhere in between.
  if (const auto dial = audition_remote_dial(d); dial && a->remote->followed != dial->page && d->board()) {
    a->remote->followed = dial->page;
    if (d->board()->canvas.current_page != dial->page && d->queue())
      frame::commands::ask_page(*d->queue(), {dial->page, frame::commands::PageMove::Turn});
  }
  return true;
}

bool offers_mute(const Deps& d) {
  const PassageAudition* a = state(d);
  return a && a->remote && a->tracker.latest && a->tracker.latest->running;
}

bool peer_muted(const Deps& d) {
  const PassageAudition* a = state(d);
  return a && a->tracker.peer_muted;
}

}  // namespace client::instrument_steps::audition_room
