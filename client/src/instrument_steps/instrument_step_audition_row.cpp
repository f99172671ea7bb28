// The toolbox's audition row over the passage audition's state: what it shows, and what its
// report changes (declared in instrument_step.hpp).
#include "client/src/instrument_steps/instrument_step.hpp"

#include <algorithm>

#include "client/src/instrument_steps/instrument_deps.hpp"
#include "client/src/history/history.hpp"
#include "client/src/instrument_steps/audition_room.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/instrument_steps/instrument_step_audition.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/instrument_frame/passage_audition_state.hpp"
#include "client/src/ui/toolbar/audition_options.hpp"
#include "shared/src/audition/tempo.hpp"
#include "shared/src/audition/unreadable_bar.hpp"

namespace client::instrument_steps {

// The audition row of the toolbox, over the passage audition's state.
void audition_row_state(const Deps& d, ui::toolbar::AuditionValues& v) {
  if (!d->board()->tools) return;
  const BoardTools& t = *d->board()->tools;
  v.bars_selected = t.page.audition.selection.has_value();
  const PassageAudition& a = *t.instruments->audition_passage;
  v.can_play = v.bars_selected && a.passage && a.passage->playable;
  v.playing = instrument_audition::playing(d);
  v.started = a.player != nullptr;
  // A passage that cannot play says why; one with bars the reader could not verify names them.
  if (a.passage)
    if (auto note = shared::audition::passage_note(*a.passage)) {
      v.unverified_note = std::move(note->text);
      v.unverified_lines = std::move(note->details);
    }
  v.audience = static_cast<ui::toolbar::AuditionAudience>(a.audience);
}

void apply_audition_row(const Deps& d, const ui::toolbar::AuditionReport& r) {
  if (!d->board()->tools) return;
  BoardTools& t = *d->board()->tools;
  history::HistoryManager* h = d->history();
  // A value the row writes itself is stored, and saved, only when it differs from the stored one.
  const auto store = [h](auto& field, auto value) {
    if (field == value) return;
    field = value;
    h->save();
  };
  // In this order, whatever else the frame reported.
  if (r.instrument) set_audition_instrument(d, *r.instrument);
  if (r.doubtful && h) set_play_doubtful_bars(d, !h->config.play_doubtful_bars);
  if (r.note_names && h) {
    const bool solfege = h->config.audition_note_format != shared::note_name::NoteNameFormat::Solfege;
    store(h->config.audition_note_format,
          solfege ? shared::note_name::NoteNameFormat::Solfege : shared::note_name::NoteNameFormat::Scientific);
    // The passage's own notes are renamed without reading it again.
    if (auto& passage = t.instruments->audition_passage->passage) *passage = passage->with_note_format(solfege);
  }
  // Another speed or tempo keeps the passage and the note under the dial: it is retimed, even
  // when the value did not change.
  if (r.speed) {
    if (h) store(h->config.audition_speed, shared::audition::clamp_speed(*r.speed));
    instrument_audition::retime_audition(d);
  }
  if (r.tempo) {
    const int bpm = std::clamp<int>(*r.tempo, 30, 240);
    if (h) store(h->config.audition_bpm, shared::audition::clamp_base_bpm(bpm));
    instrument_audition::retime_audition(d);
  }
  if (r.audience)
    audition_room::set_audition_audience(d, static_cast<shared::audition_room::AuditionAudience>(*r.audience));
  if (r.play_pause && t.page.audition.selection) instrument_audition::toggle_audition_playback(d);
  // Stop lets go of the player: the passage plays from its start next time.
  if (r.stop) instrument_audition::stop_passage_player(d);
  if (r.clear) {
    instrument_audition::clear_audition(d);
    t.page.audition.selection.reset();
    t.page.audition.drag.reset();
    d->ask_pen_repaint();
  }
}

void set_audition_instrument(const Deps& d, const shared::score_audio::InstrumentChoice& choice) {
  if (history::HistoryManager* h = d->history(); h && choice != h->config.audition_instrument) {
    h->config.audition_instrument = choice;
    h->save();
  }
  instrument_audition::rebuild_audition(d);
}

void set_play_doubtful_bars(const Deps& d, bool on) {
  if (history::HistoryManager* h = d->history(); h && h->config.play_doubtful_bars != on) {
    h->config.play_doubtful_bars = on;
    h->save();
  }
  // Doubtful bars heard or not are other music: the passage is built again (sounding again when
  // it sounded), and the score's own playback goes on from where it is with the new setting.
  instrument_audition::rebuild_audition(d);
  d->replay_score_playback();
}

}  // namespace client::instrument_steps
