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
#include "client/src/toolbox/audition_row.hpp"
#include "shared/src/audition/tempo.hpp"

namespace client::instrument_steps {

// The audition row of the toolbox, over the passage audition's state.
void audition_row_state(const Deps& d, toolbox::AuditionValues& v) {
  if (!d->board()->tools) return;
  const BoardTools& t = *d->board()->tools;
  v.bars_selected = t.page.audition.selection.has_value();
  const PassageAudition& a = *t.instruments->audition_passage;
  v.can_play = v.bars_selected && a.passage && a.passage->playable;
  v.playing = instrument_audition::playing(d);
  v.started = a.player != nullptr;
  if (a.passage && !a.passage->playable && !a.passage->label.empty()) {
    // A passage that cannot play says why in the row.
    v.unverified_note = a.passage->label;
    for (const auto& bar : a.passage->unreadable)
      if (!bar.fixed) v.unverified_lines.push_back(shared::audition::unreadable_detail(bar));
  } else if (a.passage && !a.passage->unreadable.empty() && a.passage->playable) {
    const std::string& label = a.passage->label;
    const auto verified = label.find(" verified \u00B7 ");
    if (verified != std::string::npos) {
      const auto from = verified + std::string(" verified \u00B7 ").size();
      v.unverified_note = label.substr(from, label.rfind(" \u00B7 ") - from);
    }
    for (const auto& bar : a.passage->unreadable)
      if (!bar.fixed) v.unverified_lines.push_back(shared::audition::unreadable_detail(bar));
  }
  v.audience = static_cast<toolbox::AuditionAudience>(a.audience);
}

void apply_audition_row(const Deps& d, const toolbox::AuditionReport& r) {
  if (!d->board()->tools) return;
  BoardTools& t = *d->board()->tools;
  if (r.audience)
    audition_room::set_audition_audience(d, static_cast<shared::audition_room::AuditionAudience>(*r.audience));
  // The row's settings, each saved only when it changed.
  bool changed = false;
  if (history::HistoryManager* h = d->history()) {
    history::HistoryConfig& c = h->config;
    if (r.speed) {
      const float speed = shared::audition::clamp_speed(*r.speed);
      changed = changed || speed != c.audition_speed;
      c.audition_speed = speed;
    }
    if (r.tempo) {
      const std::uint16_t bpm = shared::audition::clamp_base_bpm(*r.tempo);
      changed = changed || bpm != c.audition_bpm;
      c.audition_bpm = bpm;
    }
    if (r.note_names) {
      changed = true;
      const bool solfege = c.audition_note_format != shared::note_name::NoteNameFormat::Solfege;
      c.audition_note_format =
          solfege ? shared::note_name::NoteNameFormat::Solfege : shared::note_name::NoteNameFormat::Scientific;
      // The passage's own notes are renamed without reading it again.
      if (t.instruments->audition_passage->passage) {
        auto& p = *t.instruments->audition_passage->passage;
        p = p.with_note_format(solfege);
      }
    }
    if (r.doubtful) changed = true, c.play_doubtful_bars = !c.play_doubtful_bars;
    if (changed) h->save();
  }
  // Another instrument or the doubtful bars' switch is other music: the passage is built again on
  // the next frame. Another speed or tempo keeps the passage and the note under the dial.
  if (r.instrument) set_audition_instrument(d, *r.instrument);
  if (r.doubtful) instrument_audition::rebuild_audition(d);
  if (r.speed || r.tempo) instrument_audition::retime_audition(d);
  // The doubtful bars are heard or not in the score's own playback too, from where it is.
  if (r.doubtful) d->replay_score_playback();
  if (r.play_pause && t.page.audition.selection) instrument_audition::toggle_playback(d);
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

}  // namespace client::instrument_steps
