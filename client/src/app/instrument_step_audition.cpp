#include "client/src/app/instrument_step_audition.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "client/src/app/app.hpp"
#include "client/src/app/audition_room.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/src/app/audition_verdict.hpp"
#include "client/src/app/bar_fixer_calls.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/app/board_tools.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/app/modals.hpp"
#include "client/src/app/passage_audition_state.hpp"
#include "client/src/app/score_playback_calls.hpp"
#include "client/src/app/overlays.hpp"
#include "client/src/app/tick_hooks.hpp"
#include "client/src/app/ticks_calls.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/history/history_calls.hpp"
#include "client/src/toolbox/audition_row.hpp"
#include "client/src/toolbox/toolbox.hpp"
#include "shared/src/audition/tempo.hpp"
#include "shared/src/bar_fixer/session.hpp"
#include "shared/src/hidden_bars/score_pages.hpp"

namespace client::app::instrument_audition {

namespace sa = shared::audition;

namespace {

PassageAudition& state(PdfViewerApp& app) { return *app.board->tools->instruments->audition_passage; }

std::uint8_t instrument(const history::HistoryConfig& c) {
  const toolbox::RailsShown rails{c.show_guitar_toolbar, c.show_music_toolbar, c.show_violin_toolbar,
                                  c.show_piano_toolbar, c.show_favorites_toolbar};
  return toolbox::instrument_number(toolbox::instrument_in_use(c.audition_instrument, rails));
}

// Builds the passage of a selection from the reading in view, with the user's fixes, the bars
// confirmed by ear and the voice picked; false while the score is read.
bool build(PdfViewerApp& app, std::uint16_t page, const std::array<float, 4>& rect) {
  PassageAudition& a = state(app);
  const auto pages = modals::score_reading(app);
  if (!pages) {
    modals::read_score_in_view(app);
    a.passage.reset();
    a.waiting = std::pair{page, rect};
    return false;
  }
  const history::HistoryConfig& c = app.history->config;
  a.waiting.reset();
  a.reading_stamp = bar_fixer::audition_reading_stamp(app);
  shared::bar_fixer::Word word;
  word.bars = c.audition_confirmed_bars;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> confirmed;
  for (const auto& [staff, bar] : shared::bar_fixer::confirmed_bars_on(*pages, word, modals::reading_hash(app), page))
    confirmed.emplace_back(static_cast<std::uint32_t>(staff), static_cast<std::uint32_t>(bar));
  const auto solo = score_playback::voice_solo(app);
  const std::uint8_t tolerance = c.play_doubtful_bars ? 1 : 2;
  a.passage = sa::build_audition_passage_voiced(
      shared::hidden_bars::ScorePages::from_pages(pages), page, rect, sa::clamp_base_bpm(c.audition_bpm),
      instrument(c), c.audition_note_format == shared::note_name::NoteNameFormat::Solfege ? 1 : 0, tolerance,
      score_playback::fixes_and_heard(app), sa::clamp_speed(history::audition_speed(*app.history)), confirmed, solo);
  a.position_secs = 0;
  score_playback::log_voice_solo("audition", solo, a.passage->notes.size());
  return true;
}

// Plays the passage from `from` seconds; a failure to start is said in a toast.
void start(PdfViewerApp& app, float from) {
  PassageAudition& a = state(app);
  if (!a.passage || !a.passage->playable || a.passage->notes.empty()) return;
  // One sound at a time: the chord and the staff bar being played stop.
  InstrumentTools& it = *app.board->tools->instruments;
  it.chord_player.reset();
  it.sounding_chord.reset();
  a.tape_player.reset();
  a.playing_tape.reset();
  a.player.reset();
  score_playback::stop_run(app);
  auto started = audio::ScorePlayer::start_at(app.headless_audio ? 1 : 0, a.passage->notes, a.passage->bpm,
                                              a.passage->instrument, a.passage->total_secs, from);
  if (!started) {
    show_toast(*app.board, "\u26A0\uFE0F " + started.error());
    return;
  }
  a.player = std::move(*started);
  // Shared with the room alone, the host's player keeps time without sound.
  if (audition_room::silent_here(app)) a.player->set_muted(true);
}

// Stops the player; the room hears of it when one was there.
void stop_player(PdfViewerApp& app) {
  PassageAudition& a = state(app);
  const bool had = a.player != nullptr;
  a.player.reset();
  a.position_secs = 0;
  if (had) audition_room::announce_audition(app);
}

}  // namespace

PassageAudition& audition_state(PdfViewerApp& app) { return state(app); }

std::optional<shared::bar_verdict::Verdict> bar_verdict(const PdfViewerApp& app, std::uint32_t staff,
                                                        std::uint32_t bar) {
  return audition_verdict::verdict_for(app, staff, bar);
}

// A new selection or the end of the audition takes the verdict card and the word at a bar away.
static void drop_verdict_words(PdfViewerApp& app) {
  state(app).verdict_note.reset();
  audition_verdict::close_card(app);
}

void Ops::select_audition(tools::Vec2 anchor, tools::Vec2 end, std::uint16_t page) {
  if (!app_.board->tools || !app_.history) return;
  stop_player(app_);
  drop_verdict_words(app_);
  state(app_).start_when_built = false;
  build(app_, page, {anchor[0], anchor[1], end[0], end[1]});
}

void Ops::clear_audition() {
  if (!app_.board->tools) return;
  PassageAudition& a = state(app_);
  stop_player(app_);
  a.note_player.reset();
  // A tap of the room's host stays while the host's audition is shown.
  if (!a.remote) a.tap.reset();
  a.passage.reset();
  a.waiting.reset();
  a.start_when_built = false;
  app_.board->tools->page.audition.chips.clear();
  drop_verdict_words(app_);
}

void Ops::verdict_thumb(const tools::VerdictThumb& t) {
  if (!app_.board->tools) return;
  const PassageAudition& a = state(app_);
  if (!a.passage || a.passage->page != t.page) return;
  audition_verdict::thumb(app_, t.staff, t.bar, t.up, t.at[0], t.at[1]);
}

void Ops::toggle_playback() {
  if (!app_.board->tools) return;
  PassageAudition& a = state(app_);
  if (a.player && !a.player->is_finished()) {
    if (a.player->is_paused()) {
      a.player->resume();
    } else {
      a.player->pause();
      a.position_secs = a.player->elapsed_secs();
    }
    audition_room::announce_audition(app_);
    return;
  }
  // From where the dial was left: a tapped note, or the start.
  start(app_, a.passage ? std::clamp(a.position_secs, 0.0f, a.passage->total_secs) : 0.0f);
  if (a.player) audition_room::announce_audition(app_);
}

bool Ops::click_note(std::uint16_t page, tools::Vec2 point, float tolerance) {
  if (!app_.board->tools) return false;
  PassageAudition& a = state(app_);
  if (!a.passage || a.passage->page != page) return false;
  const sa::AuditionWaypoint* w = sa::find_waypoint_at(*a.passage, page, point[0], point[1], tolerance);
  if (!w) return false;
  // The tapped note sounds alone (as the instrument sounds it) and the passage waits on it,
  // paused at its start.
  const float from = w->t_secs;
  const std::uint8_t pitch = sa::sounding_midi(*a.passage, *w);
  if (!audition_room::silent_here(app_)) sound_audition_note(app_, pitch, a.passage->instrument, w->dur_secs);
  a.tap = PassageAudition::Tap{w->name, app_.services.clock(), 1.25f, page, w->x, w->y};
  a.tap_midi = w->midi;
  ++a.tap_serial;
  a.position_secs = from;
  if (a.player && !a.player->is_finished()) {
    a.player->pause();
    a.player->seek_secs(from);
  }
  // The room sees and hears the tapped note too.
  if (audition_room::sends_to_room(app_, a.audience)) {
    if (const auto* room = std::get_if<mode::Room>(&app_.mode)) {
      const shared::audition_room::RoomAuditionNoteTap tap{
          app_.local_participant_name(), page, pitch, w->name, w->x, w->y,
          shared::score_audio::instrument_of(a.passage->instrument), from};
      (void)sync::send_to_room(*app_.room, shared::room_messages::MessagePayload{shared::room_messages::AuditionNoteTap{
                                               room->code, tap.sender, tap.to_json()}});
    }
    if (a.player) audition_room::announce_audition(app_);
  }
  return true;
}

void sound_audition_note(PdfViewerApp& app, std::uint8_t midi, std::uint8_t instrument, float secs) {
  if (!app.board->tools) return;
  PassageAudition& a = state(app);
  a.tape_player.reset();
  a.playing_tape.reset();
  auto note = audio::ScorePlayer::play_single_note(app.headless_audio ? 1 : 0, midi, instrument, secs);
  if (!note) {
    show_toast(*app.board, "\u26A0\uFE0F " + note.error());
    return;
  }
  a.note_player = std::move(*note);
}

void retime_audition(PdfViewerApp& app) {
  if (!app.board->tools || !app.history) return;
  PassageAudition& a = state(app);
  if (!a.passage) return;
  const std::uint16_t base = sa::clamp_base_bpm(app.history->config.audition_bpm);
  const float speed = sa::clamp_speed(history::audition_speed(*app.history));
  if (a.passage->base_bpm == base && a.passage->speed == speed) return;
  const std::uint16_t old = a.passage->bpm;
  a.passage = a.passage->with_base_bpm(base).with_speed_multiplier(speed);
  const float scale = float(old) / float(std::max<std::uint16_t>(a.passage->bpm, 2));
  if (!a.player || a.player->is_finished()) {
    a.position_secs *= scale;
    return;
  }
  // The same note stays under the dial: the second moves with the tempo.
  const bool was_paused = a.player->is_paused();
  const float at = a.player->elapsed_secs() * scale;
  a.player.reset();
  start(app, at);
  a.position_secs = at;
  if (was_paused && a.player) a.player->pause();
  audition_room::announce_audition(app);
}

bool Ops::fix_bar(std::uint16_t page, std::uint32_t staff, std::uint32_t bar) {
  if (!app_.board->tools) return false;
  PassageAudition& a = state(app_);
  const auto pages = modals::score_reading(app_);
  if (!a.passage || a.passage->page != page || !pages || page >= pages->size()) return false;
  const auto doubt =
      std::find_if(a.passage->unreadable.begin(), a.passage->unreadable.end(),
                   [&](const sa::UnreadableBar& b) { return b.staff == staff && b.bar == bar; });
  if (doubt == a.passage->unreadable.end()) return false;
  // The bar is the bar-th measure of its staff on the page.
  const auto& reading = (*pages)[page];
  std::uint32_t count = 0;
  for (std::size_t m = 0; m < reading.measures.size(); ++m) {
    if (reading.measures[m].staff != staff || ++count != bar) continue;
    a.player.reset();
    return modals::fix_measure(app_, page, m);
  }
  return false;
}

std::optional<std::string> playing_tape(const PdfViewerApp& app) {
  return app.board->tools->instruments->audition_passage->playing_tape;
}

bool playing(PdfViewerApp& app) {
  if (!app.board->tools) return false;
  PassageAudition& a = state(app);
  return a.player && !a.player->is_finished() && !a.player->is_paused();
}

bool frame(PdfViewerApp& app) {
  if (!app.board->tools || !app.history) return false;
  PassageAudition& a = state(app);
  bool repaint = false;
  // Back from the Bar Fixer opened on one of its bars: the selection returns, heard anew with
  // what was fixed.
  tools::AuditionInput& in = app.board->tools->page.audition;
  if (in.fixer_return) {
    const auto back = *in.fixer_return;
    in.fixer_return.reset();
    if (!in.selection && !in.drag) {
      in.selection = back;
      Ops(app).select_audition({back.second[0], back.second[1]}, {back.second[2], back.second[3]}, back.first);
      repaint = true;
    }
  }
  // The fixes, the confirmations, the voice picked or the reading itself changed: the passage is
  // heard anew, from its start when it was sounding.
  if (a.passage && bar_fixer::audition_reading_stamp(app) != a.reading_stamp) {
    const bool sounding = a.player && !a.player->is_finished() && !a.player->is_paused();
    const auto page = static_cast<std::uint16_t>(a.passage->page);
    const auto rect = a.passage->rect;
    stop_player(app);
    a.passage.reset();
    a.waiting = std::pair{page, rect};
    a.start_when_built = sounding;
  }
  if (a.waiting) {
    const auto w = *a.waiting;
    if (build(app, w.first, w.second) && std::exchange(a.start_when_built, false)) {
      start(app, 0);
      if (a.player) audition_room::announce_audition(app);
    }
    repaint = true;
  }
  if (a.player) {
    a.player->advance_synthetic();
    if (a.player->is_finished()) {
      stop_player(app);
    } else {
      repaint = true;
      // The page of the notes sounding stays in view.
      if (a.passage && !a.player->is_paused() && sa::active_playback_bounds(*a.passage, a.player->elapsed_secs()) &&
          app.board->canvas.current_page != a.passage->page) {
        turn_to_page(*app.board, a.passage->page);
      }
    }
  }
  if (a.note_player) {
    a.note_player->advance_synthetic();
    if (a.note_player->is_finished()) a.note_player.reset();
  }
  return repaint;
}

namespace {

// The tape's player moved on; let go at its end.
bool tape_frame(PassageAudition& a) {
  if (!a.tape_player) return false;
  a.tape_player->advance_synthetic();
  if (a.tape_player->is_finished()) {
    a.tape_player.reset();
    a.playing_tape.reset();
    return true;
  }
  return true;
}

}  // namespace

std::vector<std::array<float, 4>> staff_boxes(const PdfViewerApp& app, std::uint16_t page) {
  std::vector<std::array<float, 4>> boxes;
  const auto pages = modals::score_reading(app);
  if (!pages) return boxes;
  for (const score_reader::Rect& r : shared::hidden_bars::ScorePages::from_pages(pages).staff_boxes(page))
    boxes.push_back({r.left, r.top, r.right, r.bottom});
  return boxes;
}

void set_audition_enabled(PdfViewerApp& app, bool enabled) {
  history::HistoryConfig& c = app.history->config;
  if (c.enable_experimental_audition == enabled) return;
  c.enable_experimental_audition = enabled;
  app.history->save();
  if (enabled || !app.board->tools) return;
  Ops(app).clear_audition();
  app.board->tools->page.audition.selection.reset();
  app.board->tools->page.audition.drag.reset();
  tools::ToolType& tool = app.chrome->current_tool;
  if (tool == tools::ToolType::PassageAudition || tool == tools::ToolType::BarFixer) tool = tools::ToolType::None;
}

void rebuild_audition(PdfViewerApp& app) {
  if (!app.board->tools) return;
  BoardTools& t = *app.board->tools;
  if (!t.page.audition.selection) return;
  PassageAudition& a = *t.instruments->audition_passage;
  // What was sounding sounds again from the start, with the new settings.
  a.start_when_built = a.player && !a.player->is_finished() && !a.player->is_paused();
  a.player.reset();
  a.waiting = *t.page.audition.selection;
}

void seed(PdfViewerApp& app) {
  audition_verdict::seed(app);
  TickHooks& hooks = ticks::hooks(app);
  hooks.passage_audition_frame = [](PdfViewerApp& a) { return frame(a); };
  // The room's audition plays whatever tool is in hand.
  hooks.room_audition_players = [](PdfViewerApp& a) {
    if (!a.board->tools) return false;
    PassageAudition& s = state(a);
    if (!s.takes_room_messages && a.room) {
      a.room->feature_messages.push_back(
          [&a](const shared::room_messages::MessagePayload& m) {
            return audition_room::take_audition_message(a, m, a.room->arrived_audition);
          });
      s.takes_room_messages = true;
    }
    return audition_room::frame(a);
  };
  // The hidden bars of a tape sound whatever tool is in hand; the frames go on while they do.
  hooks.tick_hidden_bars = [](PdfViewerApp& a) {
    if (a.board->tools && tape_frame(*a.board->tools->instruments->audition_passage)) overlays::ask_pen_repaint(a);
  };
  hooks.clear_audition = [](PdfViewerApp& a) {
    if (!a.board->tools) return;
    // The selection waits for the Bar Fixer's return only while the fixer is in hand.
    if (a.chrome->current_tool != tools::ToolType::BarFixer) a.board->tools->page.audition.fixer_return.reset();
    PassageAudition& s = *a.board->tools->instruments->audition_passage;
    if (!s.passage && !s.waiting && !s.player) return;
    Ops(a).clear_audition();
    a.board->tools->page.audition.selection.reset();
    a.board->tools->page.audition.drag.reset();
  };
}

}  // namespace client::app::instrument_audition
