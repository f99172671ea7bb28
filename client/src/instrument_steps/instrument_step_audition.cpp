#include "client/src/instrument_steps/instrument_step_audition.hpp"
#include "client/src/practice/score_playback.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "client/src/frame/commands.hpp"
#include "client/src/instrument_steps/instrument_deps.hpp"
#include "client/src/instrument_steps/audition_room.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/instrument_frame/passage_audition_state.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/history/history_calls.hpp"
#include "client/src/tools/verdict_rows.hpp"
#include "client/src/ui/toolbar/audition_options.hpp"
#include "client/src/ui/toolbar/toolbox.hpp"
#include "shared/src/audition/tempo.hpp"
#include "shared/src/bar_fixer/session.hpp"
#include "shared/src/hidden_bars/score_pages.hpp"

namespace client::instrument_steps::instrument_audition {

namespace sa = shared::audition;

namespace {

PassageAudition& state(const Deps& d) { return *d->board()->tools->instruments->audition_passage; }

std::uint8_t instrument(const history::HistoryConfig& c) {
  const ui::toolbar::RailsShown rails{c.show_guitar_toolbar, c.show_music_toolbar, c.show_violin_toolbar,
                                  c.show_piano_toolbar, c.show_favorites_toolbar};
  return ui::toolbar::instrument_number(ui::toolbar::instrument_in_use(c.audition_instrument, rails));
}

// The verdict rows' buttons the last paint left go with their passage when it goes or another
// takes its place: none of them stays to take a click once its passage is not there.
void forget_rows() { ::client::tools::audition_verdict::clear_thumbs(nullptr); }

// Builds the passage of a selection from the reading in view, with the user's fixes, the bars
// confirmed by ear and the voice picked; false while the score is read.
bool build(const Deps& d, std::uint16_t page, const std::array<float, 4>& rect) {
  PassageAudition& a = state(d);
  forget_rows();
  const auto pages = d->score_reading();
  if (!pages) {
    d->read_score_in_view();
    a.passage.reset();
    a.waiting = std::pair{page, rect};
    return false;
  }
  const history::HistoryConfig& c = d->history()->config;
  a.waiting.reset();
  a.reading_stamp = d->audition_reading_stamp();
  shared::bar_fixer::Word word;
  word.bars = c.audition_confirmed_bars;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> confirmed;
  for (const auto& [staff, bar] : shared::bar_fixer::confirmed_bars_on(*pages, word, d->reading_hash(), page))
    confirmed.emplace_back(static_cast<std::uint32_t>(staff), static_cast<std::uint32_t>(bar));
  const auto solo = d->voice_solo();
  const std::uint8_t tolerance = c.play_doubtful_bars ? 1 : 2;
  a.passage = sa::build_audition_passage_voiced(
      shared::hidden_bars::ScorePages::from_pages(pages), page, rect, sa::clamp_base_bpm(c.audition_bpm),
      instrument(c), c.audition_note_format == shared::note_name::NoteNameFormat::Solfege ? 1 : 0, tolerance,
      d->fixes_and_heard(), sa::clamp_speed(history::audition_speed(*d->history())), confirmed, solo);
  a.position_secs = 0;
  practice::score_playback::log_voice_solo("audition", solo, a.passage->notes.size());
  return true;
}

// Plays the passage from `from` seconds; a failure to start is said in a toast.
void start(const Deps& d, float from) {
  PassageAudition& a = state(d);
  if (!a.passage || !a.passage->playable || a.passage->notes.empty()) return;
  // One sound at a time: the chord and the staff bar being played stop.
  InstrumentTools& it = *d->board()->tools->instruments;
  it.chords.player.reset();
  it.chords.sounding.reset();
  a.tape_player.reset();
  a.playing_tape.reset();
  a.player.reset();
  d->stop_score_playback();
  // Silent doubtful bars at the end keep time to the passage's end; otherwise the sound ends with
  // its last note.
  const float hold = a.passage->has_unreadable || a.passage->confirmed ? a.passage->total_secs : 0.0f;
  auto started = audio::ScorePlayer::start_at(d->audio_output_mode(), a.passage->notes, a.passage->bpm,
                                              a.passage->instrument, hold, from);
  if (!started) {
    show_toast(*d->board(), "\u26A0\uFE0F " + started.error());
    return;
  }
  a.player = std::move(*started);
  a.passage->heard = true;
  // Shared with the room alone, the host's player keeps time without sound.
  if (audition_room::silent_here(d)) a.player->set_muted(true);
}

}  // namespace

std::uint8_t played_instrument(const Deps& d) { return instrument(d->history()->config); }

void stop_passage_player(const Deps& d) {
  PassageAudition& a = state(d);
  const bool had = a.player != nullptr;
  a.player.reset();
  a.position_secs = 0;
  if (had) audition_room::announce_audition(d);
}

void stop_audition_players(const Deps& d) {
  stop_passage_player(d);
  PassageAudition& a = state(d);
  a.tape_player.reset();
  a.playing_tape.reset();
}

PassageAudition& audition_state(const Deps& d) { return state(d); }

std::optional<shared::bar_verdict::Verdict> audition_verdict_for(const Deps& d, std::uint32_t staff,
                                                                  std::uint32_t bar) {
  return audition_verdict::verdict_for(d->verdict_deps(), staff, bar);
}

std::optional<shared::bar_verdict::Verdict> audition_verdict_on(const Deps& d, std::uint32_t page,
                                                                 std::uint32_t staff, std::uint32_t bar) {
  const PassageAudition& now = audition_state(d);
  if (!now.passage || now.passage->page != page) return std::nullopt;
  return audition_verdict_for(d, staff, bar);
}

// A new selection or the end of the audition takes the verdict card and the word at a bar away.
static void drop_verdict_words(const Deps& d) {
  state(d).verdict_note.reset();
  audition_verdict::close_card(d->verdicts());
}

void select_audition(const Deps& d, tools::Vec2 anchor, tools::Vec2 end, std::uint16_t page) {
  if (!d->board()->tools || !d->history()) return;
  stop_passage_player(d);
  drop_verdict_words(d);
  state(d).start_when_built = false;
  build(d, page, {anchor[0], anchor[1], end[0], end[1]});
}

void clear_audition(const Deps& d) {
  if (!d->board()->tools) return;
  PassageAudition& a = state(d);
  stop_passage_player(d);
  a.note_player.reset();
  // A tap of the room's host stays while the host's audition is shown.
  if (!a.remote) a.tap.reset();
  a.passage.reset();
  a.waiting.reset();
  a.start_when_built = false;
  a.focused_bar.on = false;
  forget_rows();
  drop_verdict_words(d);
}

void reset_audition_scoped_state(const Deps& d) {
  if (!d->board()->tools) return;
  drop_verdict_words(d);
  // The players go with the record they are in, and stop sounding as they go.
  state(d) = PassageAudition{};
  d->board()->tools->page.audition = tools::AuditionInput{};
  forget_rows();
}

void audition_click(const Deps& d, std::uint16_t page, tools::Vec2 point) {
  if (!d->board()->tools) return;
  PassageAudition& a = state(d);
  if (a.passage && a.passage->playable && a.passage->page == page) {
    const float x = point[0], y = point[1];
    for (const sa::UnreadableBar& u : a.passage->unreadable) {
      if (!u.fill || x < u.x0 || x >= u.x1 || y < u.staff_top - 0.01f || y >= u.staff_bottom + 0.01f) continue;
      PassageAudition::FocusedBar& f = a.focused_bar;
      if (f.staff == u.staff && f.bar == u.bar) {
        f.on = !f.on;
      } else {
        f = {true, u.staff, u.bar};
      }
      return;
    }
  }
  toggle_audition_playback(d);
}

void verdict_thumb(const Deps& d, const tools::VerdictThumb& t) {
  if (!d->board()->tools) return;
  const PassageAudition& a = state(d);
  if (!a.passage || a.passage->page != t.page) return;
  audition_verdict::thumb(d->verdicts(), d->verdict_deps(), t.staff, t.bar, t.up, t.at[0], t.at[1]);
}

void toggle_audition_playback(const Deps& d) {
  if (!d->board()->tools) return;
  PassageAudition& a = state(d);
  if (a.player && !a.player->is_finished()) {
    if (a.player->is_paused()) {
      a.player->resume();
    } else {
      a.player->pause();
      a.position_secs = a.player->elapsed_secs();
    }
    audition_room::announce_audition(d);
    return;
  }
  // From where the dial was left: a tapped note, or the start.
  start(d, a.passage ? std::clamp(a.position_secs, 0.0f, a.passage->total_secs) : 0.0f);
  if (a.player) audition_room::announce_audition(d);
}

bool click_audition_note(const Deps& d, std::uint16_t page, tools::Vec2 point, float tolerance) {
  if (!d->board()->tools) return false;
  PassageAudition& a = state(d);
  if (!a.passage || a.passage->page != page) return false;
  const sa::AuditionWaypoint* w = sa::find_waypoint_at(*a.passage, page, point[0], point[1], tolerance);
  if (!w) return false;
  // The tapped note sounds alone (as the instrument sounds it) and the passage waits on it,
  // paused at its start.
  const float from = w->t_secs;
  const std::uint8_t pitch = sa::sounding_midi(*a.passage, *w);
  if (!audition_room::silent_here(d)) sound_audition_note(d, pitch, a.passage->instrument, w->dur_secs);
  a.tap = PassageAudition::Tap{w->name, d->now(), 1.25f, page, w->x, w->y};
  a.tap_midi = w->midi;
  ++a.tap_serial;
  a.position_secs = from;
  if (a.player && !a.player->is_finished()) {
    a.player->pause();
    a.player->seek_secs(from);
  }
  // The room sees and hears the tapped note too.
  if (audition_room::sends_to_room(d, a.audience)) {
    if (const auto* room = std::get_if<mode::Room>(&d->mode())) {
      const shared::audition_room::RoomAuditionNoteTap tap{
          d->local_user(), page, pitch, w->name, w->x, w->y,
          shared::score_audio::instrument_of(a.passage->instrument), from};
      (void)sync::send_to_room(*d->room(), shared::room_messages::MessagePayload{shared::room_messages::AuditionNoteTap{
                                               room->code, tap.sender, tap.to_json()}});
    }
    if (a.player) audition_room::announce_audition(d);
  }
  return true;
}

void sound_audition_note(const Deps& d, std::uint8_t midi, std::uint8_t instrument, float secs) {
  if (!d->board()->tools) return;
  PassageAudition& a = state(d);
  a.tape_player.reset();
  a.playing_tape.reset();
  auto note = audio::ScorePlayer::play_single_note(d->audio_output_mode(), midi, instrument, secs);
  if (!note) {
    show_toast(*d->board(), "\u26A0\uFE0F " + note.error());
    return;
  }
  a.note_player = std::move(*note);
}

void retime_audition(const Deps& d) {
  if (!d->board()->tools || !d->history()) return;
  PassageAudition& a = state(d);
  if (!a.passage) return;
  const std::uint16_t base = sa::clamp_base_bpm(d->history()->config.audition_bpm);
  const float speed = sa::clamp_speed(history::audition_speed(*d->history()));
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
  start(d, at);
  a.position_secs = at;
  if (was_paused && a.player) a.player->pause();
  audition_room::announce_audition(d);
}

bool open_fixer_on(const Deps& d, std::uint16_t page, std::uint32_t staff, std::uint32_t bar) {
  if (!d->board()->tools) return false;
  PassageAudition& a = state(d);
  const auto pages = d->score_reading();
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
    return d->fix_measure(page, m);
  }
  return false;
}

std::optional<std::string> playing_tape(const Deps& d) {
  return d->board()->tools->instruments->audition_passage->playing_tape;
}

bool playing(const Deps& d) {
  if (!d->board()->tools) return false;
  PassageAudition& a = state(d);
  return a.player && !a.player->is_finished() && !a.player->is_paused();
}

std::optional<AuditionFollow> audition_follow(const Deps& d) {
  if (!d->board() || !d->board()->tools) return std::nullopt;
  PassageAudition& a = state(d);
  if (a.tap && std::chrono::duration<double>(d->now() - a.tap->since).count() < a.tap->hold)
    return AuditionFollow{AuditionFollow::Kind::Tap, a.tap_serial, a.tap->page, sa::view_box(a.tap->x, a.tap->y, a.tap->y)};
  if (const auto dial = audition_room::audition_remote_dial(d))
    return AuditionFollow{AuditionFollow::Kind::Remote, dial->index, dial->page,
                          sa::view_box(dial->geometry[0], dial->geometry[2], dial->geometry[3])};
  if (a.player && a.passage) {
    const float t = a.player->is_paused() ? a.position_secs : a.player->elapsed_secs();
    if (const auto bounds = sa::active_playback_bounds(*a.passage, t)) {
      std::optional<std::uint64_t> index;
      if (const auto at = sa::dial_at(a.passage->keyframes, t)) index = at->index;
      return AuditionFollow{AuditionFollow::Kind::Playing, index, a.passage->page, *bounds};
    }
  }
  return std::nullopt;
}

// Builds the passage that waits for one (a selection just made, or one whose score changed) and
// starts it when it was to sound again; true when one was waiting.
bool refresh_audition_passage(const Deps& d) {
  PassageAudition& a = state(d);
  if (!a.waiting) return false;
  const auto w = *a.waiting;
  if (build(d, w.first, w.second) && std::exchange(a.start_when_built, false)) {
    start(d, 0);
    if (a.player) audition_room::announce_audition(d);
  }
  return true;
}

bool frame(const Deps& d) {
  if (!d->board()->tools || !d->history()) return false;
  PassageAudition& a = state(d);
  bool repaint = false;
  // Back from the Bar Fixer opened on one of its bars: the selection returns, heard anew with
  // what was fixed.
  tools::AuditionInput& in = d->board()->tools->page.audition;
  if (in.fixer_return) {
    const auto back = *in.fixer_return;
    in.fixer_return.reset();
    if (!in.selection && !in.drag) {
      in.selection = back;
      select_audition(d, {back.second[0], back.second[1]}, {back.second[2], back.second[3]}, back.first);
      repaint = true;
    }
  }
  // The fixes, the confirmations, the voice picked or the reading itself changed: the passage is
  // heard anew, from its start when it was sounding.
  if (a.passage && d->audition_reading_stamp() != a.reading_stamp) {
    const bool sounding = a.player && !a.player->is_finished() && !a.player->is_paused();
    const auto page = static_cast<std::uint16_t>(a.passage->page);
    const auto rect = a.passage->rect;
    stop_passage_player(d);
    a.passage.reset();
    forget_rows();
    a.waiting = std::pair{page, rect};
    a.start_when_built = sounding;
  }
  if (refresh_audition_passage(d)) repaint = true;
  if (a.player) {
    a.player->advance_synthetic();
    if (a.player->is_finished()) {
      // Another frame at once: the Play button shows it stopped without waiting for an event.
      stop_passage_player(d);
      repaint = true;
    } else if (!a.player->is_paused()) {
      // Playing: the dial moves on. A paused passage draws nothing new and asks for no frame.
      repaint = true;
      // The page of the notes sounding stays in view.
      if (a.passage && sa::active_playback_bounds(*a.passage, a.player->elapsed_secs()) &&
          d->board()->canvas.current_page != a.passage->page && d->queue()) {
        frame::commands::ask_page(*d->queue(), {a.passage->page, frame::commands::PageMove::Turn});
      }
    }
  }
  if (a.note_player) {
    a.note_player->advance_synthetic();
    if (a.note_player->is_finished()) a.note_player.reset();
  }
  return repaint;
}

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


std::vector<std::array<float, 4>> staff_boxes(const Deps& d, std::uint16_t page) {
  std::vector<std::array<float, 4>> boxes;
  const auto pages = d->score_reading();
  if (!pages) return boxes;
  for (const score_reader::Rect& r : shared::hidden_bars::ScorePages::from_pages(pages).staff_boxes(page))
    boxes.push_back({r.left, r.top, r.right, r.bottom});
  return boxes;
}

void set_audition_enabled(const Deps& d, bool enabled) {
  history::HistoryConfig& c = d->history()->config;
  if (c.enable_experimental_audition == enabled) return;
  c.enable_experimental_audition = enabled;
  d->history()->save();
  if (enabled || !d->board()->tools) return;
  clear_audition(d);
  d->board()->tools->page.audition.selection.reset();
  d->board()->tools->page.audition.drag.reset();
  tools::ToolType& tool = d->current_tool();
  if (tool == tools::ToolType::PassageAudition || tool == tools::ToolType::BarFixer) tool = tools::ToolType::None;
}

void rebuild_audition(const Deps& d) {
  if (!d->board()->tools) return;
  BoardTools& t = *d->board()->tools;
  if (!t.page.audition.selection) return;
  PassageAudition& a = *t.instruments->audition_passage;
  // What was sounding sounds again from the start, with the new settings.
  a.start_when_built = a.player && !a.player->is_finished() && !a.player->is_paused();
  // The player stops back at the start, and a room listening hears that it stopped.
  stop_passage_player(d);
  a.waiting = *t.page.audition.selection;
}

}  // namespace client::instrument_steps::instrument_audition
