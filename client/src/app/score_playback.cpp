/*
 * Plays the score: the reading of its pages is turned into a timed ScorePlayback, an
 * audio::ScorePlayer sounds it, and the player's clock gives the playhead and the page to turn to.
 * The shared state is ScorePlayState, whose run pairs a playback with its player; the two must
 * stay in step, as places are looked up in the one with the seconds of the other. New runs are
 * made in start_score_run, which silences the other players first. Once a frame, frame_step
 * installs the page layers, restarts after a change of voice, drops a finished run, follows the
 * cursor's drag and turns pages.
 */
#include "client/src/app/score_playback.hpp"

#include <imgui.h>
#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "client/src/app/audition_room.hpp"
#include "client/src/app/bar_fixer.hpp"
#include "client/src/board/board_step.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/app/board_tools.hpp"
#include "client/src/app/instrument_step_audition.hpp"
#include "client/src/app/modals.hpp"
#include "client/src/overlays/overlays_state.hpp"
#include "client/src/app/passage_audition_state.hpp"
#include "client/src/audio/device.hpp"
#include "client/src/audio/score_player.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/canvas/page_body.hpp"
#include "client/src/app/chrome_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/history/history_calls.hpp"
#include "client/src/model/marks.hpp"
#include "client/src/app/annotation_document.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/src/tools/access.hpp"
#include "client/src/tools/view_frame.hpp"
#include "client/src/toolbox/audition_row.hpp"
#include "shared/src/audition/tempo.hpp"
#include "shared/src/bar_fixer/session.hpp"
#include "client/src/frame/state_free.hpp"
#include "platform/src/shell/cursors.hpp"

namespace client::app {

ScorePlayState::ScorePlayState() = default;
ScorePlayState::~ScorePlayState() = default;

template struct StateFree<ScorePlayState>;

namespace score_playback {

namespace sp = shared::score_playback;
namespace vp = shared::voice_playback;
using shared::score_audio::PlaybackInstrument;

OwnedState<ScorePlayState> make_state() { return OwnedState<ScorePlayState>(new ScorePlayState()); }

namespace {

// Both overloads dereference score_play unchecked; running, stop_all_playback, stop_run and
// frame_step test it themselves before they come here.
ScorePlayState& state(PdfViewerApp& app) { return *app.score_play; }
const ScorePlayState& state(const PdfViewerApp& app) { return *app.score_play; }

bool pdf_loaded(const PdfViewerApp& app) { return app.document && app.document->pdf_bytes.has_value(); }

// The player's second, a seek it has not taken up yet included.
float now_secs(audio::ScorePlayer& p) { return p.elapsed_secs(); }

// Worked out afresh from the settings on each call, so a changed choice or rail counts from the
// next playback read, not in the one already sounding.
PlaybackInstrument instrument(const PdfViewerApp& app) {
  const history::HistoryConfig& c = app.history->config;
  const toolbox::RailsShown rails{c.show_guitar_toolbar, c.show_music_toolbar, c.show_violin_toolbar,
                                  c.show_piano_toolbar, c.show_favorites_toolbar};
  return toolbox::instrument_in_use(c.audition_instrument, rails);
}

// Lets go of the cursor without seeking, unlike the release in drag_cursor.
void end_drag(ScorePlayState& s) { s.drag.reset(); }

// Diagnostics of the solo in force, when ZORV_VOICE_SOLO_DEBUG asks for them.
bool solo_debug() {
  // The environment is read once, at the first call; a later change of the variable has no effect.
  // Unset or "0" leaves the diagnostics off.
  static const bool on = [] {
    const char* v = std::getenv("ZORV_VOICE_SOLO_DEBUG");
    return v && std::string_view(v) != "0";
  }();
  return on;
}

}  // namespace

// No value means that all voices sound. A solo without marks is something else: a voice is chosen
// but no highlight of it was found, or there is no document to look in.
std::optional<vp::VoiceSolo> voice_solo(const PdfViewerApp& app) {
  if (!app.chrome || !app.chrome->voice_solo) return std::nullopt;
  vp::VoiceSolo solo;
  // The chosen voice and each mark's voice go through the same mapping, so that they compare on
  // equal terms below.
  solo.voice = vp::voice_or_melody(*app.chrome->voice_solo);
  if (!app.annotations || !app.annotations->doc) return solo;
  const platform::crdt::Doc& doc = *app.annotations->doc;
  const auto map = doc.get_map("voice_highlights_map");
  auto txn = doc.transact();
  if (!map || !txn) return solo;
  const tools::AccessContext access = access_of(app);
  map->for_each(*txn, [&](std::string_view, const platform::crdt::Value& value) {
    // Entries that are not bytes, or that do not decode, are passed over, so one odd record does
    // not spoil the solo.
    if (!value.is_bytes()) return;
    auto rec = tools::view_frame::decode_canonical<model::VoiceHighlightData>(value.as_bytes());
    if (!rec || vp::voice_or_melody(rec->voice) != solo.voice) return;
    // A highlight hidden from this viewer does not count towards what sounds.
    if (!tools::shows_markup(access, rec->id, rec->author)) return;
    vp::VoiceMark m;
    for (const auto& p : rec->points) m.points.push_back({p[0], p[1]});
    m.page = rec->page_index;
    // For a page whose size is not known, page_pts keeps its default and the mark is still added.
    if (app.board && rec->page_index < app.board->pages.sizes.size()) {
      const auto& size = app.board->pages.sizes[rec->page_index];
      m.page_pts = {size.width, size.height};
    }
    m.size_pts = rec->size;
    m.voice = rec->voice;
    solo.marks.push_back(std::move(m));
  });
  // Sorted so that the result does not hang on the order in which the map was walked: frame_step
  // compares stamps made from this list, and a changed stamp restarts the run.
  vp::sort_marks(solo.marks);
  return solo;
}

std::string voice_solo_stamp(const PdfViewerApp& app) { return vp::solo_stamp(voice_solo(app)); }

void log_voice_solo(std::string_view label, const std::optional<vp::VoiceSolo>& solo, std::size_t notes) {
  if (!solo_debug()) return;
  if (!solo) {
    std::cerr << "[voice-solo] " << label << ": Show All, " << notes << " notes\n";
    return;
  }
  std::size_t points = 0;
  std::string pages;
  // One page entry is written per mark, with pages counted from 0, so a page holding three marks
  // is listed three times.
  for (const auto& m : solo->marks) {
    points += m.points.size();
    pages += (pages.empty() ? "" : ", ") + std::to_string(m.page) + " (" + std::to_string(m.page_pts[0]) + " x " +
             std::to_string(m.page_pts[1]) + ")";
  }
  std::cerr << "[voice-solo] " << label << ": voice " << int(solo->voice) << " with " << solo->marks.size()
            << " marks (" << points << " points, pages " << pages << "), " << notes << " notes sound\n";
}

// Starts from a copy of the bar fixes and appends the left-out notes that are to be heard. Without
// a reading or the settings, the fixes alone are returned.
std::vector<shared::score_patch::ScorePatch> fixes_and_heard(const PdfViewerApp& app) {
  std::vector<shared::score_patch::ScorePatch> patches = *bar_fixer::bar_fix_patches(app);
  const auto pages = modals::score_reading(app);
  if (!pages || !app.history) return patches;
  auto heard = shared::bar_fixer::left_out_notes_heard(*pages, bar_fixer::confirmed_word(app), modals::reading_hash(app));
  patches.insert(patches.end(), std::make_move_iterator(heard.begin()), std::make_move_iterator(heard.end()));
  return patches;
}

// True for a paused run as well; paused tells the two apart.
bool running(const PdfViewerApp& app) { return app.score_play && state(app).run.has_value(); }
bool paused(const PdfViewerApp& app) {
  return running(app) && state(app).run->player && state(app).run->player->is_paused();
}

std::optional<std::uint64_t> score_first_bar(PdfViewerApp& app) {
  const auto pages = modals::score_reading(app);
  if (!pages) return std::nullopt;
  return sp::first_bar_on_page(*pages, 0);
}

// A score that prints its tempo plays at it: the first time a reading plays, its metronome mark
// becomes the playback tempo (the one the row shows and the user steps from).
void take_printed_tempo(PdfViewerApp& app,
                        const std::shared_ptr<const std::vector<score_reader::notation::PageNotation>>& pages) {
  ScorePlayState& s = state(app);
  const std::string score = modals::reading_hash(app);
  // The hash of the last score handled is kept, so a tempo the user sets afterwards is not
  // overwritten when the same score plays again.
  if (score.empty() || s.tempo_taken_for == score) return;
  // Noted before the mark is looked for, so a score that prints no tempo is not searched again
  // either.
  s.tempo_taken_for = score;
  const auto printed = sp::printed_tempo(*pages);
  if (!printed) return;
  // Rounded to a whole number before the clamp: a printed 71.6 becomes 72.
  const std::uint16_t bpm = shared::audition::clamp_base_bpm(static_cast<int>(std::lround(*printed)));
  if (app.history->config.audition_bpm == bpm) return;
  app.history->config.audition_bpm = bpm;
  app.history->save();
}

std::optional<ScorePlayback> read_score_playback(PdfViewerApp& app, std::uint64_t first_bar,
                                                 std::optional<std::uint64_t> last_bar) {
  const auto pages = modals::score_reading(app);
  if (!pages || !app.history) return std::nullopt;
  // Comes before the settings' tempo is read below, so that the first playing of a score already
  // uses its printed mark.
  take_printed_tempo(app, pages);
  const history::HistoryConfig& c = app.history->config;
  const auto solo = voice_solo(app);
  auto made = sp::score_playback_voiced(*pages, first_bar, last_bar, fixes_and_heard(app), instrument(app),
                                        shared::audition::clamp_base_bpm(c.audition_bpm),
                                        shared::audition::clamp_speed(history::audition_speed(*app.history)),
                                        c.play_doubtful_bars, solo);
  // Any other alternative means there is nothing to play; the stamp then stays as it was.
  if (!std::holds_alternative<ScorePlayback>(made)) return std::nullopt;
  // Records the solo these notes were made with; frame_step compares it with the solo in force.
  state(app).stamp = vp::solo_stamp(solo);
  ScorePlayback& p = std::get<ScorePlayback>(made);
  log_voice_solo("play key", solo, p.notes.size());
  // p is a reference into the variant, so without the move the whole playback would be copied.
  return std::move(p);
}

void quiet_other_players(PdfViewerApp& app) {
  if (app.board && app.board->tools) {
    PassageAudition& a = instrument_audition::audition_state(app);
    a.player.reset();
    a.tape_player.reset();
    a.playing_tape.reset();
  }
  // The bar fixer offers a toggle here, so it is asked first whether it plays; toggling it while
  // silent would start it.
  if (app.modals && modals::bar_fixer_is_playing(app)) modals::bar_fixer_toggle_audition(app);
}

bool start_score_run(PdfViewerApp& app, ScorePlayback playback, float secs) {
  quiet_other_players(app);
  // A second that is not finite becomes 0, and one beyond the end is held at the end: 75 in a
  // playback of 60 seconds starts at 60.
  const float start = std::clamp(std::isfinite(secs) ? secs : 0.0f, 0.0f, playback.total_secs);
  auto player = audio::ScorePlayer::start_at(
      app.headless_audio ? 1 : 0, playback.notes, playback.bpm,
      toolbox::instrument_number(playback.instrument), playback.total_secs, start);
  // On failure this call leaves the state's run as it found it. The playback is moved only after
  // the player exists, because start_at takes its notes and length from it.
  if (!player) {
    if (app.board) show_toast(*app.board, "\u26A0\uFE0F " + player.error());
    return false;
  }
  ScorePlayState& s = state(app);
  s.run.reset();
  s.run.emplace(ScorePlayState::Run{std::move(playback), std::move(*player)});
  return true;
}

// Without a reading it fails silently; with a reading that yields nothing to play, it says so in a
// toast.
bool start_score_playback(PdfViewerApp& app, std::uint64_t first_bar, std::optional<std::uint64_t> last_bar,
                          float secs) {
  if (!modals::score_reading(app)) return false;
  auto playback = read_score_playback(app, first_bar, last_bar);
  if (!playback) {
    if (app.board) show_toast(*app.board, "\u26A0\uFE0F Nothing here can play");
    return false;
  }
  return start_score_run(app, std::move(*playback), secs);
}

// Returns whether the score sounds after the call: a paused run resumes, a sounding one pauses,
// and with no run it starts at the first bar of the current page and plays to the end.
bool toggle_score_playback(PdfViewerApp& app) {
  ScorePlayState& s = state(app);
  if (s.run && s.run->player) {
    if (s.run->player->is_paused()) {
      quiet_other_players(app);
      s.run->player->resume();
      return true;
    }
    s.run->player->advance_synthetic();
    s.run->player->pause();
    return false;
  }
  if (modals::score_reading_running(app) || !pdf_loaded(app)) return false;
  const auto pages = modals::score_reading(app);
  if (!pages || pages->empty()) return false;
  // Held to the pages the reading has: current page 5 with three pages read gives index 2. The
  // check for an empty reading must come first, or size() - 1 would wrap round.
  const std::size_t page = std::min<std::size_t>(app.board ? app.board->canvas.current_page : 0, pages->size() - 1);
  const auto bar = sp::first_bar_on_page(*pages, page);
  if (!bar) return false;
  return start_score_playback(app, *bar, std::nullopt, 0);
}

void set_score_tempo(PdfViewerApp& app, std::uint16_t bpm) {
  if (!app.history) return;
  const std::uint16_t base = shared::audition::clamp_base_bpm(bpm);
  // Saves only a changed tempo, but retimes the audition in either case.
  const auto store = [&] {
    if (app.history->config.audition_bpm != base) {
      app.history->config.audition_bpm = base;
      app.history->save();
    }
    if (app.board && app.board->tools) instrument_audition::retime_audition(app);
  };
  ScorePlayState& s = state(app);
  if (!s.run || !s.run->player) {
    store();
    return;
  }
  audio::ScorePlayer& p = *s.run->player;
  // The position and the old tempo are taken before anything changes, as both are needed to
  // convert the playhead.
  const double at_old = now_secs(p);
  const std::uint16_t old_bpm = s.run->playback.bpm;
  const auto first = s.run->playback.first_bar, last = s.run->playback.last_bar;
  store();
  // The running player takes the new tempo from its playhead on: tearing it down and starting
  // another one would reopen the output and leave a gap of a window's rendering at every click.
  auto playback = read_score_playback(app, first, last);
  // With no new playback the player goes on as it was, though the new tempo is already stored.
  if (!playback) return;
  // Keeps the musical place, not the second: 30 s at 60 bpm is beat 30, which at 120 bpm falls at
  // 30 * 60 / 120 = 15 s. The lower bound of 1 prevents a division by zero.
  const auto at = static_cast<float>(at_old * old_bpm / std::max<std::uint16_t>(playback->bpm, 1));
  p.retime(playback->bpm, playback->total_secs, at);
  // Replaced together with the retiming, so that point_at reads the player's new seconds against
  // the new timetable.
  s.run->playback = std::move(*playback);
}

// Rebuilds the run over the same bars at the same second, as after a change of voice. Position,
// range and pause are copied out first because the reset destroys them; if the start fails,
// playback stays stopped.
void replay_score_from_here(PdfViewerApp& app) {
  ScorePlayState& s = state(app);
  if (!s.run) return;
  const bool was_paused = s.run->player && s.run->player->is_paused();
  const float at = s.run->player ? now_secs(*s.run->player) : 0;
  const auto first = s.run->playback.first_bar, last = s.run->playback.last_bar;
  s.run.reset();
  if (start_score_playback(app, first, last, at) && was_paused) s.run->player->pause();
}

bool jump_score_to_beginning(PdfViewerApp& app) {
  ScorePlayState& s = state(app);
  s.menu_open = false;
  end_drag(s);
  if (modals::score_reading_running(app) || !pdf_loaded(app)) return false;
  const auto first = score_first_bar(app);
  if (!first) return false;
  // Read before the reset, after which paused would always be false. A paused score is started at
  // the beginning and paused again there.
  const bool was_paused = paused(app);
  s.run.reset();
  if (!start_score_playback(app, *first, std::nullopt, 0)) return false;
  if (was_paused) s.run->player->pause();
  const std::size_t page = s.run->playback.points.empty() ? 0 : s.run->playback.points.front().page;
  // Set together with the page turn, so that frame_step does not take the first page for a new
  // one.
  s.follow = page;
  if (app.board) turn_to_page(*app.board, page);
  return true;
}

// Looks for the place in the running range first and keeps that range when it is found there.
// Otherwise the whole score is searched: if bar 12 plays alone and the place lies in bar 20,
// playback goes on from there to the score's end.
bool seek_score_to_place_with(PdfViewerApp& app, std::uint64_t page, std::optional<ScorePlayback> whole, float x,
                              float y) {
  ScorePlayState& s = state(app);
  if (!s.run || !s.run->player) return false;
  const bool was_paused = s.run->player->is_paused();
  const float now = now_secs(*s.run->player);
  bool started = false;
  if (const auto t = s.run->playback.secs_at(page, x, y, now)) {
    const auto first = s.run->playback.first_bar, last = s.run->playback.last_bar;
    s.run.reset();
    started = start_score_playback(app, first, last, *t);
  } else {
    // A drag that already read the whole score hands it over; only without it is the score read
    // here.
    if (!whole) {
      const auto first = score_first_bar(app);
      if (!first) return false;
      whole = read_score_playback(app, *first, std::nullopt);
      if (!whole) return false;
    }
    const auto at = whole->secs_at(page, x, y, now);
    // The failures up to here return before the reset, so the current run goes on untouched.
    if (!at) return false;
    s.run.reset();
    started = start_score_run(app, std::move(*whole), *at);
  }
  if (started && was_paused) s.run->player->pause();
  return started;
}


// Plays one bar by giving it as both first and last. The run in progress ends even when the new
// one cannot start.
bool play_bar(PdfViewerApp& app, std::uint64_t bar) {
  ScorePlayState& s = state(app);
  s.run.reset();
  end_drag(s);
  s.follow.reset();
  if (!pdf_loaded(app)) return false;
  return start_score_playback(app, bar, bar, 0);
}

void stop_all_playback(PdfViewerApp& app) {
  if (!app.score_play) return;
  ScorePlayState& s = state(app);
  s.run.reset();
  end_drag(s);
  s.follow.reset();
  s.menu_open = false;
  quiet_other_players(app);
}

// Ends the score's own run only: unlike stop_all_playback, it leaves the menu and the other
// players alone.
void stop_run(PdfViewerApp& app) {
  if (!app.score_play) return;
  ScorePlayState& s = state(app);
  s.run.reset();
  end_drag(s);
  s.follow.reset();
}

std::optional<PlayPoint> score_playback_point(PdfViewerApp& app) {
  ScorePlayState& s = state(app);
  // While the cursor is dragged, the place under the hand stands in for the player's; until a
  // first preview exists, the player's is still shown.
  if (s.drag && s.drag->preview) return s.drag->preview;
  if (s.run && s.run->player) return s.run->playback.point_at(now_secs(*s.run->player));
  return std::nullopt;
}

std::optional<canvas::ScoreFollow> board_follow(PdfViewerApp& app) {
  const ScorePlayState& s = state(app);
  // Nothing is followed during a pause or a drag, so the board does not move under the hand.
  if (!s.run || !s.run->player || s.run->player->is_paused() || s.drag) return std::nullopt;
  const std::optional<PlayPoint> point = s.run->playback.point_at(now_secs(*s.run->player));
  if (!point) return std::nullopt;
  // The point's system, at the playhead: the follow widens it across and up and down.
  canvas::ScoreFollow out;
  out.page = static_cast<std::size_t>(point->page);
  // Left and right are both the playhead's x, so the rectangle has no width of its own.
  out.bar = canvas::NormRect{point->x, point->band_top, point->x, point->band_bottom};
  // Whole milliseconds, so 1.5 s gives 1500. A negative second is raised to 0 first, since it
  // could not be converted to an unsigned number.
  out.key = static_cast<std::uint32_t>(std::max(point->t_secs, 0.0f) * 1000.0f);
  return out;
}

// Finds the page nearest the pointer, so a drag into a margin still has a place, and gives the
// position as fractions of that page from 0 to 1. Of two pages equally near, the earlier one wins.
std::optional<PageHit> page_under(const std::vector<std::array<float, 4>>& rects, std::array<float, 2> pointer) {
  std::optional<std::size_t> best;
  float best_d = INFINITY;
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const auto& r = rects[i];
    // Empty rectangles are skipped but keep their index, which is the page number. This also keeps
    // the divisions below from dividing by zero.
    if (r[2] <= r[0] || r[3] <= r[1]) continue;
    // The distance is 0 inside the page's span: for a page from 100 to 300, a pointer at 350 gives
    // max(-250, 0, 50) = 50, and at 200 it gives 0.
    const float dx = std::max({r[0] - pointer[0], 0.0f, pointer[0] - r[2]});
    const float dy = std::max({r[1] - pointer[1], 0.0f, pointer[1] - r[3]});
    const float d = std::hypot(dx, dy);
    if (!best || d < best_d) {
      best = i;
      best_d = d;
    }
  }
  if (!best) return std::nullopt;
  const auto& r = rects[*best];
  return PageHit{*best, std::clamp((pointer[0] - r[0]) / (r[2] - r[0]), 0.0f, 1.0f),
                 std::clamp((pointer[1] - r[1]) / (r[3] - r[1]), 0.0f, 1.0f)};
}

namespace {

// The cursor and the doubtful bars on each page (layers of the page canvas).
void install_layer(PdfViewerApp& app) {
  if (!app.overlays) return;
  auto& layers = app.overlays->layers;
  // Answers for one page at a time. A run gives an answer for every page, even those without the
  // playhead; without a run, only a page with the host's dial or a tapped note gets one.
  layers.playback = [&app](std::uint16_t page) -> std::optional<canvas::overlays::PlaybackPage> {
    ScorePlayState& s = state(app);
    // The room host's audition: its dial; and the note last tapped (here or by the host), named
    // during its hold.
    std::optional<notation_tools::audition::DialRecord> remote;
    std::optional<notation_tools::audition::NotePreview> tapped;
    if (app.board && app.board->tools) {
      if (const auto d = audition_room::audition_remote_dial(app); d && d->page == page)
        remote = notation_tools::audition::DialRecord{d->names,        d->geometry[0], d->geometry[1], d->geometry[2],
                                                      d->geometry[3],  d->band[0],     d->band[1]};
      const PassageAudition& a = instrument_audition::audition_state(app);
      if (a.tap && a.tap->page == page) {
        // The tap was timed on the services' clock but is drawn on ImGui's, so its start is
        // carried over by its age: 0.3 s old at ImGui time 20.0 gives 19.7.
        const double age = std::chrono::duration<double>(app.services.clock() - a.tap->since).count();
        const double now = ImGui::GetCurrentContext() ? ImGui::GetTime() : 0.0;
        if (age < a.tap->hold) tapped = notation_tools::audition::NotePreview{a.tap->name, now - age, a.tap->hold,
                                                                              a.tap->x, a.tap->y};
      }
    }
    if (!s.run && !remote && !tapped) return std::nullopt;
    canvas::overlays::PlaybackPage pb;
    pb.remote_dial = std::move(remote);
    pb.note_preview = std::move(tapped);
    pb.accent = theme::tokens_for(app.history ? history::chosen_theme(*app.history) : theme::AppTheme{}).accent;
    pb.now_s = ImGui::GetCurrentContext() ? ImGui::GetTime() : 0.0;
    if (s.run && s.run->playback.play_doubtful) {
      std::vector<notation_tools::audition::DoubtfulBar> bars;
      for (const auto& d : s.run->playback.doubtful)
        if (d.page == page) bars.push_back({static_cast<std::uint32_t>(d.page), {d.x0, d.top, d.x1, d.bottom}});
      pb.doubtful = std::move(bars);
    }
    if (const auto point = score_playback_point(app); point && point->page == page)
      pb.playhead = notation_tools::audition::Playhead{point->names,  point->x,        point->y,
                                                        point->y_top,  point->y_bottom, point->band_top,
                                                        point->band_bottom};
    return pb;
  };
  // The painter's playhead reaches 6 points past the line at each end: the handle's hit box is
  // taken about the line itself.
  layers.playhead_drawn = [&app](const canvas::overlays::Rect& r) {
    const canvas::Rect box = canvas::score_handle_box(r.center().x, r.min.y + 6, r.max.y - 6);
    // Stored while the page is painted; drag_cursor tests presses against this last painted place.
    state(app).cursor_drawn = std::array<float, 4>{box.min.x, box.min.y, box.max.x, box.max.y};
  };
}

// A press on the drawn cursor starts a drag; moving shows the place it would play from; the
// release seeks there.
void drag_cursor(PdfViewerApp& app, platform::shell::Frame& f) {
  ScorePlayState& s = state(app);
  if (!f.imgui() || !app.board) return;
  const ImGuiIO& io = ImGui::GetIO();
  const std::array<float, 2> pointer{io.MousePos.x, io.MousePos.y};
  // The press only opens the drag; the place under the hand is worked out from the next frame on,
  // while the button is held.
  if (!s.drag) {
    if (s.run && s.cursor_drawn && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
      const auto& c = *s.cursor_drawn;
      if (pointer[0] >= c[0] && pointer[0] <= c[2] && pointer[1] >= c[1] && pointer[1] <= c[3]) s.drag.emplace();
    }
    return;
  }
  if (io.MouseDown[ImGuiMouseButton_Left]) {
    ImGui::SetMouseCursor(platform::shell::kCursorGrabbing);  // the playhead held in the hand
    if (!s.run || !s.run->player || !ImGui::IsMousePosValid()) return;
    std::vector<std::array<float, 4>> rects;
    for (std::size_t i = 0; i < app.board->drawn.page_rects.size(); ++i) {
      const auto& r = app.board->drawn.page_rects[i];
      const bool shown = std::find(app.board->drawn.visible_pages.begin(), app.board->drawn.visible_pages.end(), i) !=
                         app.board->drawn.visible_pages.end();
      // A page out of view gets an empty rectangle instead of being left out, so that the indices
      // still match the page numbers and page_under passes it over.
      rects.push_back(shown ? std::array<float, 4>{r.min.x, r.min.y, r.max.x, r.max.y} : std::array<float, 4>{});
    }
    const auto hit = page_under(rects, pointer);
    if (!hit) return;
    const float now = now_secs(*s.run->player);
    if (const auto t = s.run->playback.secs_at(hit->page, hit->x, hit->y, now)) {
      s.drag->preview = s.run->playback.point_at(*t);
    } else {
      // Read at most once per drag once it succeeds, then kept in the drag, as building the whole
      // score's playback on each frame would be wasteful.
      if (!s.drag->whole)
        if (const auto first = score_first_bar(app)) s.drag->whole = read_score_playback(app, *first, std::nullopt);
      if (s.drag->whole)
        if (const auto t2 = s.drag->whole->secs_at(hit->page, hit->x, hit->y, now))
          s.drag->preview = s.drag->whole->point_at(*t2);
    }
    // Set by any held frame that finds a page, and the release seeks only then. The last page and
    // position are kept because the release uses them, not the pointer.
    s.drag->moved = true;
    s.drag->page = hit->page;
    s.drag->x = hit->x;
    s.drag->y = hit->y;
    f.request_repaint();
    return;
  }
  // Taken out and cleared before the seek, so that the new run is shown and followed by its own
  // playhead.
  DialDrag done = std::move(*s.drag);
  s.drag.reset();
  if (done.moved) seek_score_to_place_with(app, done.page, std::move(done.whole), done.x, done.y);
}

}  // namespace

void frame_step(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  if (!app.score_play || !app.history) return;
  ScorePlayState& s = state(app);
  // Playability of the reading, computed once per reading; the reading is started for a loaded
  // score so that the play key can be offered.
  const auto pages = modals::score_reading(app);
  if (!pages) {
    s.playable.reset();
    s.playable_of.reset();
  } else if (s.playable_of != pages) {
    // Readings are compared by pointer. Holding the shared pointer keeps the old reading alive, so
    // a new one cannot turn up at the same address and pass for it.
    s.playable = sp::is_score_playable(*pages);
    s.playable_of = pages;
  }
  if (s.playable.value_or(false) && !s.output_prepared && !app.headless_audio) {
    // Set before the worker starts, so the output is prepared once, for the first playable score,
    // and the frame does not wait for it.
    s.output_prepared = true;
    s.workers.spawn([] {
      // Linux allows a thread name 15 characters; this one has 13.
      pthread_setname_np(pthread_self(), "sound-prepare");
      audio::default_host().prepare();
    });
  }
  // Installed without a run too, since the layer also shows the host's dial and tapped notes.
  install_layer(app);
  // The replay reads the playback again, which stores the new stamp, so one change restarts the
  // run once.
  if (s.run && voice_solo_stamp(app) != s.stamp) replay_score_from_here(app);
  if (s.run && s.run->player) {
    audio::ScorePlayer& p = *s.run->player;
    p.advance_synthetic();
    if (p.is_finished()) {
      s.run.reset();
      end_drag(s);
      s.follow.reset();
    }
  }
  // After the check for the end and before the one for a run: a release may start a new run, or
  // leave none, and the steps below must see the result.
  drag_cursor(app, f);
  if (!s.run) {
    s.follow.reset();
    s.cursor_drawn.reset();
    return;
  }
  if (!s.run->player->is_paused() && !s.drag) {
    // The page is turned only when the playhead enters another one, so a user who leafs away is
    // not pulled back while the music stays on the same page.
    if (const auto point = score_playback_point(app); point && s.follow != point->page) {
      s.follow = point->page;
      if (app.board && app.board->canvas.current_page != point->page) turn_to_page(*app.board, point->page);
    }
    // About 20 repaints a second while sounding; a paused run asks for none here.
    f.request_repaint_after(std::chrono::milliseconds(50));
  }
}

}  // namespace score_playback
}  // namespace client::app
