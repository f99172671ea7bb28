// What the instrument tools sound: a laid metric ruler's click track, and a chord symbol played
// on this device, to the room, or both (declared in instrument_step.hpp).
#include "client/src/instrument_steps/audition_room.hpp"
#include "client/src/instrument_steps/instrument_step.hpp"

#include <optional>
#include <string>
#include <variant>

#include "client/src/instrument_steps/instrument_deps.hpp"
#include "client/src/board/board_step.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/instrument_steps/instrument_step_audition.hpp"
#include "client/src/canvas/instrument_records.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/instrument_frame/passage_audition_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/tools/chords.hpp"
#include "client/src/ui/toolbar/rows.hpp"
#include "client/src/notation_tools/ruler_playback.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/src/ui/toolbar/audition_options.hpp"
#include "shared/src/chord_symbol/room.hpp"
#include "shared/src/chord_symbol/voicing.hpp"

namespace client::instrument_steps {

bool toggle_ruler_playback(const Deps& d) {
  if (!d->doc() || !d->history() || !d->board()->tools) return false;
  notation_tools::RulerContext rulers = ruler_context(d);
  notation_tools::PlaybackContext c{rulers};
  c.backend = audio::backend_from_byte(d->audio_output_mode());
  c.metronome = &d->metronome();
  c.toast = [d](const std::string& text) { show_toast(*d->board(), text); };
  c.timeline = [d] { return d->metric_ruler_playback_timeline(); };
  return notation_tools::toggle_metric_ruler_playback(d->board()->tools->instruments->ruler_playback, c);
}

void sync_ruler_playback(const Deps& d) {
  if (!d->doc() || !d->history() || !d->board()->tools) return;
  notation_tools::RulerPlayback& p = d->board()->tools->instruments->ruler_playback;
  if (!p.running()) return;
  notation_tools::RulerContext rulers = ruler_context(d);
  notation_tools::PlaybackContext c{rulers};
  c.timeline = [d] { return d->metric_ruler_playback_timeline(); };
  notation_tools::sync_metric_ruler_playback(p, c);
}

namespace {

bool advance_staff_player(const Deps& d, tools::staff::StaffState& staff) {
  if (!staff.player) return false;
  staff.player->advance_synthetic();
  if (!staff.player->is_finished()) return true;
  d->stop_staff();
  return false;
}

bool advance_chord_player(InstrumentTools& it) {
  if (!it.chords.player) return false;
  it.chords.player->advance_synthetic();
  if (!it.chords.player->is_finished()) return true;
  it.chords.player.reset();
  it.chords.sounding.reset();
  return false;
}

}  // namespace

InstrumentPlayers advance_instrument_players(const Deps& d) {
  InstrumentTools& it = *d->board()->tools->instruments;
  InstrumentPlayers p;
  // The chords row's chord first, then the staff tool's bar.
  const bool was_sounding = it.chords.player != nullptr;
  p.chord_sounding = advance_chord_player(it);
  p.chord_ended = was_sounding && !p.chord_sounding;
  p.staff_playing = advance_staff_player(d, it.staff);
  return p;
}

void silence_players(const Deps& d, bool keep_staff) {
  if (!d->board()->tools) return;
  InstrumentTools& it = *d->board()->tools->instruments;
  PassageAudition& a = instrument_audition::audition_state(d);
  a.tape_player.reset();
  a.playing_tape.reset();
  if (a.player && !a.player->is_paused()) {
    a.player->pause();
    a.position_secs = a.player->elapsed_secs();
    // A host sharing the audition tells the room it stopped, as a pause of its own would.
    if (audition_room::sends_to_room(d, a.audience)) audition_room::send_audition_state(d, audition_room::Running::Stopped);
  }
  // The score's own playback pauses where it is, as the passage does.
  d->pause_score_playback();
  it.chords.player.reset();
  it.chords.sounding.reset();
  if (!keep_staff) d->stop_staff();
}

void stop_tool_players(const Deps& d) {
  if (!d->board()->tools) return;
  InstrumentTools& it = *d->board()->tools->instruments;
  it.chords.player.reset();
  it.chords.sounding.reset();
  d->stop_staff();
}

namespace {

// The chord player of the board's tools, quieting the others first.
tools::chords::ChordSound chord_sound(const Deps& d) {
  InstrumentTools& it = *d->board()->tools->instruments;
  tools::chords::ChordSound sound;
  sound.output_mode = d->audio_output_mode();
  sound.player = &it.chords.player;
  sound.silence_others = [d] { silence_players(d, true); };
  sound.toast = [d](const std::string& text) { show_toast(*d->board(), text); };
  return sound;
}

}  // namespace

const mode::Room* chord_room(const Deps& d) {
  const mode::Room* room = room_of(d->mode());
  return room && !room->code.empty() && d->room() && sync::connected(*d->room()) ? room : nullptr;
}

bool sound_chord(const Deps& d, std::vector<shared::score_audio::ScoreNote> notes, std::uint8_t instrument,
                 bool muted) {
  if (!d->board()->tools) return false;
  tools::chords::ChordSound sound = chord_sound(d);
  return tools::chords::sound_chord(sound, std::move(notes), instrument, muted);
}

bool take_chord_audition(const Deps& d, const shared::room_messages::ChordAudition& message) {
  if (!d->board()->tools) return false;
  // The connection belongs to one room: the code the message carries is not compared. The chord
  // is this user's own when it names the settings' user name, the name chords are sent under.
  const auto* room = std::get_if<mode::Room>(&d->mode());
  tools::chords::AuditionRoom heard;
  heard.local_user = d->local_user();
  heard.in_room = room != nullptr;
  heard.is_host = room && room->hosted;
  // Muting the host's audition here silences the host's chords too.
  heard.auditions_muted = audition_room::peer_muted(d);
  tools::chords::ChordSound sound = chord_sound(d);
  std::optional<std::string> sounding;
  if (!tools::chords::ingest_chord_audition(sound, heard, message, &sounding)) return false;
  d->board()->tools->instruments->chords.sounding = sounding;
  return true;
}

bool chord_sounding(const Deps& d, std::string_view id) {
  if (!d->board()->tools) return false;
  InstrumentTools& it = *d->board()->tools->instruments;
  if (!it.chords.player || it.chords.sounding != id) return false;
  // A player without a device keeps time only when asked: its position is brought up to now first.
  it.chords.player->advance_synthetic();
  return !it.chords.player->is_finished();
}

bool play_chord_stamp(const Deps& d, std::string_view id) {
  namespace cs = shared::chord_symbol;
  if (!d->board()->tools || !d->doc() || !d->history()) return false;
  InstrumentTools& it = *d->board()->tools->instruments;
  if (chord_sounding(d, id)) {
    it.chords.player.reset();
    it.chords.sounding.reset();
    return false;
  }
  std::optional<cs::ChordStampData> stamp;
  {
    auto txn = d->doc()->transact();
    if (!txn) return false;
    stamp = canvas::instrument_records::chord_stamp(*d->doc(), *txn, id);
  }
  if (!stamp) return false;
  const history::HistoryConfig& c = d->history()->config;
  const ui::toolbar::RailsShown rails{c.show_guitar_toolbar, c.show_music_toolbar, c.show_violin_toolbar,
                                  c.show_piano_toolbar, c.show_favorites_toolbar};
  const auto instrument = ui::toolbar::instrument_in_use(c.audition_instrument, rails);
  const auto audience = static_cast<shared::audition_room::AuditionAudience>(it.chord_audience);
  // Anyone in a connected room plays a chord to it when the room is among the audience (the host
  // takes no chord sent to the room; the other participants hear it). A message that cannot be
  // built sends nothing, and the chord still sounds here.
  const mode::Room* in_room = room_of(d->mode());
  if (const mode::Room* room = chord_room(d); room && audience != shared::audition_room::AuditionAudience::JustMe) {
    const std::string json = cs::room::room_audition_json(*stamp, d->local_user(), instrument);
    if (auto message = cs::room::room_audition_message(room->code, json))
      sync::send_to_room(*d->room(), shared::room_messages::MessagePayload{std::move(*message)});
  }
  // "Room" keeps this device silent in a room, also when nothing could be sent; outside a room,
  // where the audience is not offered, the chord sounds here.
  const bool muted = in_room && audience == shared::audition_room::AuditionAudience::Room;
  if (!d->sound_chord(cs::voicing::chord_notes(stamp->chord), ui::toolbar::instrument_number(instrument), muted)) {
    it.chords.sounding.reset();
    return false;
  }
  it.chords.sounding = std::string(id);
  return true;
}

}  // namespace client::instrument_steps
