// The masking tapes in the step: their context, the page actions that lay them and sound the
// notes they hide, and a room guest's own peek (declared in instrument_step.hpp and
// instrument_step_audition.hpp). The one file of the step that reads the tape tool's declarations.
#include "client/src/instrument_steps/instrument_step_audition.hpp"

#include <algorithm>

#include "client/src/instrument_steps/instrument_deps.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/instrument_steps/instrument_step.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/instrument_frame/passage_audition_state.hpp"
#include "client/src/tools/access.hpp"
#include "client/src/tools/tool_styles.hpp"
#include "client/src/history/history.hpp"
#include "client/src/notation_tools/masking_tape_tool.hpp"
#include "client/src/overlays/overlays_state.hpp"
#include "client/src/ui/toolbar/audition_options.hpp"

namespace client::instrument_steps::instrument_audition {

namespace {

std::uint8_t hidden_bars_instrument(const history::HistoryConfig& c) {
  const ui::toolbar::RailsShown rails{c.show_guitar_toolbar, c.show_music_toolbar, c.show_violin_toolbar,
                                  c.show_piano_toolbar, c.show_favorites_toolbar};
  return ui::toolbar::instrument_number(ui::toolbar::instrument_in_use(c.hidden_bar_instrument, rails));
}

// The tape's notes voiced for an instrument, from the reading in view.
std::vector<shared::score_audio::ScoreNote> notes_for(const Deps& d, std::string_view id,
                                                       std::uint8_t instrument) {
  return d->hidden_notes_under(id, instrument).value_or(std::vector<shared::score_audio::ScoreNote>{});
}

}  // namespace

std::vector<shared::score_audio::ScoreNote> tape_notes(const Deps& d, std::string_view tape_id) {
  if (!d->history()) return {};
  return notes_for(d, tape_id, hidden_bars_instrument(d->history()->config));
}

bool toggle_tape_playback(const Deps& d, std::string_view tape_id) {
  if (!d->board()->tools || !d->history()) return false;
  PassageAudition& a = *d->board()->tools->instruments->audition_passage;
  const bool same = a.playing_tape && *a.playing_tape == tape_id;
  a.tape_player.reset();
  a.playing_tape.reset();
  if (same) return false;
  // One sound at a time: the passage (the room told), the score's own playback and the chord
  // being played stop.
  stop_passage_player(d);
  d->stop_score_playback();
  InstrumentTools& it = *d->board()->tools->instruments;
  it.chords.player.reset();
  it.chords.sounding.reset();
  const history::HistoryConfig& c = d->history()->config;
  const std::uint8_t instrument = hidden_bars_instrument(c);
  const auto notes = shared::score_audio::apply(c.hidden_bar_notes_limit, notes_for(d, tape_id, instrument));
  if (notes.empty()) return false;
  const auto bpm = static_cast<std::uint16_t>(std::clamp<int>(d->metronome().current_bpm(), 1, 65535));
  auto started = audio::ScorePlayer::start_at(d->audio_output_mode(), notes, bpm, instrument, 0.0f, 0.0f);
  if (!started) {
    show_toast(*d->board(), "\u26A0\uFE0F " + started.error());
    return false;
  }
  a.tape_player = std::move(*started);
  a.playing_tape = std::string(tape_id);
  return true;
}

}  // namespace client::instrument_steps::instrument_audition

namespace client::instrument_steps {

notation_tools::TapeContext tape_context(const Deps& d) {
  BoardTools& t = *d->board()->tools;
  InstrumentTools& it = *t.instruments;
  const tools::ToolStyles& s = *d->tool_styles();
  // The one flash tracker, the one the tapes are painted by, and the frame's clock: a flash or an
  // unveiling started here runs from this frame.
  overlays::OverlaysState& o = *d->overlays();
  notation_tools::TapeContext c{*d->doc(), *t.written, o.tapes, d->local_user()};
  c.clock_ms = [&o] { return o.now_ms; };
  if (const auto* r = std::get_if<mode::Room>(&d->mode())) {
    c.in_room = true;
    c.is_host = r->hosted;
  }
  c.timeline_locked = d->timeline_locked();
  c.armed = {s.mask_shape, s.mask_style, s.mask_flash_ms};
  c.last_placed = &it.last_tape;
  return c;
}

void arm_page_actions(const Deps& d, tools::RubberBandActions& actions) {
  actions.place_metric_ruler = [d](model::Point start, std::optional<model::Point> end, float w, uint16_t page) {
    d->place_metric_ruler(page, end, start, w);
    return true;
  };
  actions.ruler_beam_click = [d](uint16_t page, model::Point at, float w, float h) {
    notation_tools::RulerContext c = ruler_context(d);
    return notation_tools::toggle_metric_ruler_beam_at(c, page, at, w, h);
  };
  actions.tape_badge_press = [d](const std::string& id) {
    if (instrument_audition::tape_notes(d, id).empty()) return false;
    instrument_audition::toggle_tape_playback(d, id);
    return true;
  };
}

}  // namespace client::instrument_steps
