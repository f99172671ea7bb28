// What the instrument tools sound: a laid metric ruler's click track, and a chord symbol played
// on this device, to the room, or both (declared in instrument_step.hpp).
#include "client/src/app/audition_room.hpp"
#include "client/src/app/instrument_step.hpp"

#include <optional>
#include <string>
#include <variant>

#include "client/src/app/app.hpp"
#include "client/src/board/board_step.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/app/board_tools.hpp"
#include "client/src/app/instrument_step_audition.hpp"
#include "client/src/canvas/instrument_records.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/app/practice_calls.hpp"
#include "client/src/app/passage_audition_state.hpp"
#include "client/src/app/rooms.hpp"
#include "client/src/history/history.hpp"
#include "client/src/notation_tools/chord_tool.hpp"
#include "client/src/options_bar/rows.hpp"
#include "client/src/notation_tools/ruler_playback.hpp"
#include "client/src/app/annotation_document.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/src/toolbox/audition_row.hpp"
#include "shared/src/chord_symbol/voicing.hpp"

namespace client::app {

// Gives false without touching the playback when the document, the history or the board's tools
// are absent. Otherwise the context is gathered anew on each call, so the toggle works with the
// ruler settings armed at that moment, and the result is whatever the ruler playback reports.
bool toggle_ruler_playback(PdfViewerApp& app) {
  if (!app.annotations->doc || !app.history || !app.board->tools) return false;
  notation_tools::RulerContext rulers = ruler_context(app);
  notation_tools::PlaybackContext c{rulers};
  // A headless run takes the synthetic backend in place of an audio device.
  c.backend = app.headless_audio ? audio::AudioBackend::Synthetic : audio::AudioBackend::Device;
  c.metronome = &app::practice_calls::metronome(app);
  c.toast = [&app](const std::string& text) { show_toast(*app.board, text); };
  return notation_tools::toggle_metric_ruler_playback(app.board->tools->instruments->ruler_playback, c);
}

namespace {

// Moves the staff bar's player on by one frame and tells whether it still plays. The end is tested
// after the advance, so a player that finishes in this frame is stopped in the same frame.
bool advance_staff_player(notation_tools::StaffState& staff) {
  if (!staff.player) return false;
  staff.player->advance_synthetic();
  if (!staff.player->is_finished()) return true;
  notation_tools::stop_staff(staff);
  return false;
}

// As for the staff bar, but the player and the stamp's id are let go together: an id left behind
// would name a chord that no longer has a player.
bool advance_chord_player(InstrumentTools& it) {
  if (!it.chord_player) return false;
  it.chord_player->advance_synthetic();
  if (!it.chord_player->is_finished()) return true;
  it.chord_player.reset();
  it.sounding_chord.reset();
  return false;
}

}  // namespace

// The caller must have made sure that the board's tools exist; they are not tested here. The
// chord's end is an edge, not a state: with a player before the advance and none after,
// chord_ended is true for that one call, and the next call finds no player and reports false.
InstrumentPlayers advance_instrument_players(PdfViewerApp& app) {
  InstrumentTools& it = *app.board->tools->instruments;
  InstrumentPlayers p;
  p.staff_playing = advance_staff_player(it.staff);
  const bool was_sounding = it.chord_player != nullptr;
  p.chord_sounding = advance_chord_player(it);
  p.chord_ended = was_sounding && !p.chord_sounding;
  return p;
}

// The players are not all treated alike: the tape's and the chord's are dropped along with their
// ids, while the passage is only paused and so keeps its player and its place. With keep_staff the
// staff bar plays on.
void silence_players(PdfViewerApp& app, bool keep_staff) {
  if (!app.board->tools) return;
  InstrumentTools& it = *app.board->tools->instruments;
  PassageAudition& a = instrument_audition::audition_state(app);
  a.tape_player.reset();
  a.playing_tape.reset();
  if (a.player && !a.player->is_paused()) a.player->pause();
  it.chord_player.reset();
  it.sounding_chord.reset();
  if (!keep_staff) notation_tools::stop_staff(it.staff);
}

namespace {

// The chord player of the board's tools, quieting the others first.
notation_tools::ChordSound chord_sound(PdfViewerApp& app) {
  // The result points into the board's tools and its callbacks hold the application by reference,
  // so it is built for one call and not kept. Its silencing callback clears sounding_chord too,
  // which is why callers store the new id only after the chord has started.
  InstrumentTools& it = *app.board->tools->instruments;
  notation_tools::ChordSound sound;
  sound.output_mode = app.headless_audio ? 1 : 0;
  sound.player = &it.chord_player;
  sound.silence_others = [&app] { silence_players(app, true); };
  sound.toast = [&app](const std::string& text) { show_toast(*app.board, text); };
  return sound;
}

}  // namespace

// Refuses a message when there are no tools, outside a room, or when its room code is another's;
// who may be heard is then decided by the ingest from the facts gathered here.
bool take_chord_audition(PdfViewerApp& app, const shared::room_messages::ChordAudition& message) {
  const auto* room = std::get_if<mode::Room>(&app.mode);
  if (!app.board->tools || !room || message.room_code != room->code) return false;
  notation_tools::AuditionRoom heard;
  heard.local_user = app.local_participant_name();
  heard.in_room = true;
  heard.is_host = room->hosted;
  heard.host = rooms::room_host(app);
  // Without a host this client knows of, the sender is taken for it: the room's own rule is
  // then that of the message's (not this user's own, not the host's device).
  if (!heard.host) heard.host = message.sender;
  // Muting the host's audition here silences the host's chords too.
  heard.auditions_muted = audition_room::peer_muted(app);
  notation_tools::ChordSound sound = chord_sound(app);
  // Collected in a local and stored only on success, so a refused message does not write its id
  // over the current one.
  std::optional<std::string> sounding;
  if (!notation_tools::ingest_chord_audition(sound, heard, message, &sounding)) return false;
  app.board->tools->instruments->sounding_chord = sounding;
  return true;
}

bool chord_sounding(PdfViewerApp& app, std::string_view id) {
  if (!app.board->tools) return false;
  InstrumentTools& it = *app.board->tools->instruments;
  // A finished player can linger until the next advance lets it go, hence the last test.
  return it.chord_player && it.sounding_chord == id && !it.chord_player->is_finished();
}

bool play_chord_stamp(PdfViewerApp& app, std::string_view id) {
  namespace cs = shared::chord_symbol;
  if (!app.board->tools || !app.annotations->doc || !app.history) return false;
  InstrumentTools& it = *app.board->tools->instruments;
  // A second press on the same stamp only stops it here; nothing is sent to the room.
  if (chord_sounding(app, id)) {
    it.chord_player.reset();
    it.sounding_chord.reset();
    return false;
  }
  std::optional<cs::ChordStampData> stamp;
  {
    // The block ends the read transaction before anything is sent or played.
    auto txn = app.annotations->doc->transact();
    if (!txn) return false;
    stamp = instrument_records::chord_stamp(*app.annotations->doc, *txn, id);
  }
  if (!stamp) return false;
  const history::HistoryConfig& c = app.history->config;
  const toolbox::RailsShown rails{c.show_guitar_toolbar, c.show_music_toolbar, c.show_violin_toolbar,
                                  c.show_piano_toolbar, c.show_favorites_toolbar};
  const auto instrument = toolbox::instrument_in_use(c.audition_instrument, rails);
  const auto* room = std::get_if<mode::Room>(&app.mode);
  const auto audience = static_cast<shared::audition_room::AuditionAudience>(it.chord_audience);
  const bool to_room = audition_room::sends_to_room(app, audience);
  if (to_room) {
    const std::string json = cs::room_audition_json(*stamp, app.local_participant_name(), instrument);
    if (auto message = cs::room_audition_message(room->code, json))
      sync::send_to_room(*app.room, shared::room_messages::MessagePayload{std::move(*message)});
  }
  notation_tools::ChordSound sound = chord_sound(app);
  // Silent here only if the chord really goes to the room: with chord_audience 1 but to_room
  // false, room_only is false and the chord is heard on this device.
  const bool room_only = to_room && options_bar::plays_muted_here(audience, true);
  if (!notation_tools::sound_chord(sound, cs::chord_notes(stamp->chord), toolbox::instrument_number(instrument),
                                   room_only)) {
    it.sounding_chord.reset();
    return false;
  }
  it.sounding_chord = std::string(id);
  return true;
}

}  // namespace client::app
