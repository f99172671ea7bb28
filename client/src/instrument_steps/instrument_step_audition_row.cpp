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
  // A change of the music (names, doubtful bars, instrument, speed, tempo) builds the passage
  // again on the next frame, once the settings hold it.
  // The other names (the setting turns over after this) are the passage's own, renamed without
  // reading it again.
  if (r.note_names && t.instruments->audition_passage->passage && d->history()) {
    auto& p = *t.instruments->audition_passage->passage;
    p = p.with_note_format(d->history()->config.audition_note_format != shared::note_name::NoteNameFormat::Solfege);
  }
  if (r.doubtful || r.instrument || r.speed || r.tempo) instrument_audition::rebuild_audition(d);
  if (r.play_pause && t.page.audition.selection) instrument_audition::toggle_playback(d);
  // Stop lets go of the player: the passage plays from its start next time.
  if (r.stop && t.instruments->audition_passage->player) {
    t.instruments->audition_passage->player.reset();
    t.instruments->audition_passage->position_secs = 0;
    audition_room::announce_audition(d);
  }
  if (r.clear) {
    instrument_audition::clear_audition(d);
    t.page.audition.selection.reset();
    t.page.audition.drag.reset();
    d->ask_pen_repaint();
  }
}

}  // namespace client::instrument_steps
