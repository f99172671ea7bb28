#include "client/src/practice/score_playback.hpp"

#include <imgui.h>
#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <utility>

#include "base/src/freed_memory.hpp"
#include "client/src/audio/device.hpp"
#include "client/src/audio/score_player.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/canvas/page_body.hpp"
#include "client/src/ui/chrome/islands.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/history/history.hpp"
#include "client/src/history/history_calls.hpp"
#include "client/src/model/marks.hpp"
#include "client/src/overlays/overlays_state.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/src/tools/audition_painters.hpp"
#include "client/src/canvas/view_frame/view_frame.hpp"
#include "client/src/ui/toolbar/audition_options.hpp"
#include "platform/src/crdt/doc.hpp"
#include "platform/src/shell/app.hpp"
#include "platform/src/shell/cursors.hpp"
#include "shared/src/audition/tempo.hpp"

namespace client::practice::score_playback {

ScorePlay::ScorePlay() = default;
ScorePlay::~ScorePlay() = default;

namespace sp = shared::score_playback;
namespace vp = shared::voice_playback;
using shared::score_audio::PlaybackInstrument;

namespace {

history::HistoryManager* settings(const Deps& d) { return d->history(); }

bool pdf_loaded(const Deps& d) { return d->pdf_loaded(); }

Reading reading(const Deps& d) { return d->reading(); }
bool reading_running(const Deps& d) { return d->reading_running(); }
std::string reading_hash(const Deps& d) { return d->reading_hash(); }

// The player's second, a seek it has not taken up yet included.
float now_secs(audio::ScorePlayer& p) { return p.elapsed_secs(); }

PlaybackInstrument instrument(const history::HistoryManager& h) {
  const history::HistoryConfig& c = h.config;
  const ui::toolbar::RailsShown rails{c.show_guitar_toolbar, c.show_music_toolbar, c.show_violin_toolbar,
                                  c.show_piano_toolbar, c.show_favorites_toolbar};
  return ui::toolbar::instrument_in_use(c.audition_instrument, rails);
}

void end_drag(ScorePlay& s) {
  s.handle.state = canvas::score_dial::HandleState::None;
  s.handle_target.reset();
  s.handle_playback.reset();
}

void quiet_other_players(const Deps& d) { d->quiet_others(false); }

// Diagnostics of the solo in force, when ZORV_VOICE_SOLO_DEBUG asks for them.
bool solo_debug() {
  static const bool on = [] {
    const char* v = std::getenv("ZORV_VOICE_SOLO_DEBUG");
    return v && std::string_view(v) != "0";
  }();
  return on;
}

}  // namespace

std::optional<vp::VoiceSolo> voice_solo(const Deps& d) {
  const std::optional<std::uint8_t> pick = d->voice_pick();
  if (!pick) return std::nullopt;
  vp::VoiceSolo solo;
  solo.voice = vp::voice_or_melody(*pick);
  const platform::crdt::Doc* document = d->document();
  if (!document) return solo;
  const platform::crdt::Doc& doc = *document;
  const auto map = doc.get_map("voice_highlights_map");
  auto txn = doc.transact();
  if (!map || !txn) return solo;
  const tools::AccessContext access = d->access();
  map->for_each(*txn, [&](std::string_view, const platform::crdt::Value& value) {
    if (!value.is_bytes()) return;
    auto rec = canvas::view_frame::decode_canonical<model::VoiceHighlightData>(value.as_bytes());
    if (!rec || vp::voice_or_melody(rec->voice) != solo.voice) return;
    if (!tools::shows_markup(access, rec->id, rec->author)) return;
    vp::VoiceMark m;
    for (const auto& p : rec->points) m.points.push_back({p[0], p[1]});
    m.page = rec->page_index;
    if (d.board && rec->page_index < d.board->pages.sizes.size()) {
      const auto& size = d.board->pages.sizes[rec->page_index];
      m.page_pts = {size.width, size.height};
    }
    m.size_pts = rec->size;
    m.voice = rec->voice;
    solo.marks.push_back(std::move(m));
  });
  vp::sort_marks(solo.marks);
  return solo;
}

std::string voice_solo_stamp(const Deps& d) { return vp::solo_stamp(voice_solo(d)); }

void log_voice_solo(std::string_view label, const std::optional<vp::VoiceSolo>& solo, std::size_t notes) {
  if (!solo_debug()) return;
  if (!solo) {
    std::cerr << "[voice-solo] " << label << ": Show All, " << notes << " notes\n";
    return;
  }
  std::size_t points = 0;
  std::string pages;
  for (const auto& m : solo->marks) {
    points += m.points.size();
    pages += (pages.empty() ? "" : ", ") + std::to_string(m.page) + " (" + std::to_string(m.page_pts[0]) + " x " +
             std::to_string(m.page_pts[1]) + ")";
  }
  std::cerr << "[voice-solo] " << label << ": voice " << int(solo->voice) << " with " << solo->marks.size()
            << " marks (" << points << " points, pages " << pages << "), " << notes << " notes sound\n";
}

std::vector<shared::score_patch::ScorePatch> fixes_and_heard(const Deps& d) {
  std::vector<shared::score_patch::ScorePatch> patches;
  patches = d->bar_fixes();
  const auto pages = reading(d);
  if (!pages || !settings(d)) return patches;
  auto heard = shared::bar_fixer::left_out_notes_heard(*pages, d->confirmed_word(), reading_hash(d));
  patches.insert(patches.end(), std::make_move_iterator(heard.begin()), std::make_move_iterator(heard.end()));
  return patches;
}

bool running(const ScorePlay& s) { return s.run.has_value(); }
bool paused(const ScorePlay& s) { return running(s) && s.run->player && s.run->player->is_paused(); }

std::optional<std::uint64_t> score_first_bar(const Deps& d) {
  const auto pages = reading(d);
  if (!pages) return std::nullopt;
  return sp::first_bar_on_page(*pages, 0);
}

namespace {

// A score that prints its tempo plays at it: the first time a reading is had, its metronome mark
// becomes the playback tempo (the one the row shows and the user steps from); a score that prints
// none keeps the tempo the user chose. The tempo the reading will play at when it plays now:
std::uint16_t tempo_to_play(const ScorePlay& s, const Deps& d, const history::HistoryManager& h,
                            const Reading& pages) {
  const std::string score = reading_hash(d);
  if (!score.empty() && s.tempo_taken_for != score) {
    if (const auto printed = sp::printed_tempo(*pages))
      return shared::audition::clamp_base_bpm(static_cast<int>(std::lround(*printed)));
  }
  return shared::audition::clamp_base_bpm(h.config.audition_bpm);
}

void take_printed_tempo(ScorePlay& s, const Deps& d, history::HistoryManager& h, const Reading& pages) {
  const std::string score = reading_hash(d);
  if (score.empty() || s.tempo_taken_for == score) return;
  const std::uint16_t bpm = tempo_to_play(s, d, h, pages);
  s.tempo_taken_for = score;
  if (h.config.audition_bpm == bpm) return;
  h.config.audition_bpm = bpm;
  h.save();
}

}  // namespace

std::optional<ScorePlayback> read_score_playback(ScorePlay& s, const Deps& d, std::uint64_t first_bar,
                                                 std::optional<std::uint64_t> last_bar) {
  const auto pages = reading(d);
  history::HistoryManager* h = settings(d);
  if (!pages || !h) return std::nullopt;
  take_printed_tempo(s, d, *h, pages);
  const history::HistoryConfig& c = h->config;
  const auto solo = voice_solo(d);
  auto made = sp::score_playback_voiced(*pages, first_bar, last_bar, fixes_and_heard(d), instrument(*h),
                                        shared::audition::clamp_base_bpm(c.audition_bpm),
                                        shared::audition::clamp_speed(history::audition_speed(*h)),
                                        c.play_doubtful_bars, solo);
  if (!std::holds_alternative<ScorePlayback>(made)) return std::nullopt;
  s.stamp = vp::solo_stamp(solo);
  ScorePlayback& p = std::get<ScorePlayback>(made);
  log_voice_solo("play key", solo, p.notes.size());
  return std::move(p);
}

bool start_score_run(ScorePlay& s, const Deps& d, ScorePlayback playback, float secs) {
  quiet_other_players(d);
  const float start = std::clamp(std::isfinite(secs) ? secs : 0.0f, 0.0f, playback.total_secs);
  const bool synthetic = d->synthetic();
  auto player = audio::ScorePlayer::start_at(synthetic ? 1 : 0, playback.notes, playback.bpm,
                                             ui::toolbar::instrument_number(playback.instrument), playback.total_secs,
                                             start);
  if (!player) {
    if (d.board) board::show_toast(*d.board, "\u26A0\uFE0F " + player.error());
    return false;
  }
  s.run.reset();
  s.run.emplace(ScorePlay::Run{std::move(playback), std::move(*player)});
  return true;
}

namespace {

// What Play would make its playback from now; a Play (`playing`) also takes the printed tempo.
std::optional<PlaybackInputs> playback_inputs(ScorePlay& s, const Deps& d, bool playing) {
  PlaybackInputs in;
  in.pages = reading(d);
  history::HistoryManager* h = settings(d);
  if (!in.pages || !h) return std::nullopt;
  if (playing) take_printed_tempo(s, d, *h, in.pages);
  const history::HistoryConfig& c = h->config;
  in.patches = fixes_and_heard(d);
  in.instrument = instrument(*h);
  in.bpm = tempo_to_play(s, d, *h, in.pages);
  in.speed = shared::audition::clamp_speed(history::audition_speed(*h));
  in.play_doubtful = c.play_doubtful_bars;
  in.solo = voice_solo(d);
  in.solo_stamp = vp::solo_stamp(in.solo);
  return in;
}

// Starts working out the whole score's playback for these inputs, unless it is done or under way.
void prepare_playback(ScorePlay& s, PlaybackInputs in) {
  if ((s.prepared && s.prepared->inputs == in) || (s.preparing && *s.preparing == in)) return;
  auto [tx, rx] = base::channel<PreparedPlayback>();
  s.prepared_channel = std::move(rx);
  s.preparing = in;
  s.prepare_wakes = bool(s.wake);
  s.workers.spawn([tx = std::move(tx), in = std::move(in), wake = s.wake]() mutable {
    pthread_setname_np(pthread_self(), "play-prepare");
    PreparedPlayback out;
    if (const auto first = sp::first_bar_on_page(*in.pages, 0)) {
      auto made = sp::score_playback_voiced(*in.pages, *first, std::nullopt, in.patches, in.instrument, in.bpm,
                                            in.speed, in.play_doubtful, in.solo);
      if (auto* p = std::get_if<ScorePlayback>(&made)) out.playback = std::move(*p);
    }
    // Working it out assembled the score's parts from copies of its pages, gone now.
    base::give_back_freed_memory();
    out.inputs = std::move(in);
    (void)tx.send(std::move(out));
    wake.request_repaint();
  });
}

void take_prepared(ScorePlay& s) {
  if (!s.prepared_channel) return;
  auto got = s.prepared_channel->try_recv();
  if (got.is_empty()) return;
  if (got.has_value()) s.prepared = std::move(*got);
  s.prepared_channel.reset();
  s.preparing.reset();
}

// The second of the prepared playback at which the music of `page` first sounds: the first
// moment played on the first page from `page` on that plays at all.
std::optional<float> first_secs_from_page(const ScorePlayback& p, std::size_t page) {
  std::optional<std::uint64_t> on;
  for (const PlayPoint& point : p.points)
    if (point.page >= page && (!on || point.page < *on)) on = point.page;
  if (!on) return std::nullopt;
  for (const PlayPoint& point : p.points)
    if (point.page == *on) return point.t_secs;
  return std::nullopt;
}

}  // namespace

bool start_score_playback(ScorePlay& s, const Deps& d, std::uint64_t first_bar,
                          std::optional<std::uint64_t> last_bar, float secs) {
  if (!reading(d)) return false;
  auto playback = read_score_playback(s, d, first_bar, last_bar);
  if (!playback) {
    if (d.board) board::show_toast(*d.board, "\u26A0\uFE0F Nothing here can play");
    return false;
  }
  return start_score_run(s, d, std::move(*playback), secs);
}

bool toggle_score_playback(ScorePlay& s, const Deps& d) {
  if (s.run && s.run->player) {
    if (s.run->player->is_paused()) {
      quiet_other_players(d);
      s.run->player->resume();
      return true;
    }
    s.run->player->advance_synthetic();
    s.run->player->pause();
    return false;
  }
  if (reading_running(d) || !pdf_loaded(d)) return false;
  const auto pages = reading(d);
  if (!pages || pages->empty()) return false;
  const std::size_t page = std::min<std::size_t>(d.board ? d.board->canvas.current_page : 0, pages->size() - 1);
  // The whole score's playback, worked out behind the window for what is in force now, plays
  // from the page in view; until it is there (or when it no longer fits), the range is made here.
  take_prepared(s);
  if (auto in = playback_inputs(s, d, true)) {
    if (s.prepared && s.prepared->inputs == *in && s.prepared->playback) {
      if (const auto at = first_secs_from_page(*s.prepared->playback, page)) {
        s.stamp = in->solo_stamp;
        // The run takes the prepared playback itself (a long score's is large to copy), and the
        // next Play's is worked out again behind the window.
        ScorePlayback whole = std::move(*s.prepared->playback);
        s.prepared.reset();
        prepare_playback(s, std::move(*in));
        return start_score_run(s, d, std::move(whole), *at);
      }
    }
    prepare_playback(s, std::move(*in));
  }
  const auto bar = sp::first_bar_on_page(*pages, page);
  if (!bar) return false;
  return start_score_playback(s, d, *bar, std::nullopt, 0);
}

void set_score_tempo(ScorePlay& s, const Deps& d, std::uint16_t bpm) {
  history::HistoryManager* h = settings(d);
  if (!h) return;
  const std::uint16_t base = shared::audition::clamp_base_bpm(bpm);
  const auto store = [&] {
    if (h->config.audition_bpm != base) {
      h->config.audition_bpm = base;
      h->save();
    }
    d->retime_audition();
  };
  if (!s.run || !s.run->player) {
    store();
    return;
  }
  audio::ScorePlayer& p = *s.run->player;
  const double at_old = now_secs(p);
  const std::uint16_t old_bpm = s.run->playback.bpm;
  const auto first = s.run->playback.first_bar, last = s.run->playback.last_bar;
  store();
  // The running player takes the new tempo from its playhead on: tearing it down and starting
  // another one would reopen the output and leave a gap of a window's rendering at every click.
  auto playback = read_score_playback(s, d, first, last);
  if (!playback) return;
  const auto at = static_cast<float>(at_old * old_bpm / std::max<std::uint16_t>(playback->bpm, 1));
  p.retime(playback->bpm, playback->total_secs, at);
  s.run->playback = std::move(*playback);
}

void replay_score_from_here(ScorePlay& s, const Deps& d) {
  if (!s.run) return;
  const bool was_paused = s.run->player && s.run->player->is_paused();
  const float at = s.run->player ? now_secs(*s.run->player) : 0;
  const auto first = s.run->playback.first_bar, last = s.run->playback.last_bar;
  s.run.reset();
  if (start_score_playback(s, d, first, last, at) && was_paused) s.run->player->pause();
}

bool jump_score_to_beginning(ScorePlay& s, const Deps& d) {
  s.menu_open = false;
  end_drag(s);
  if (reading_running(d) || !pdf_loaded(d)) return false;
  const auto first = score_first_bar(d);
  if (!first) return false;
  const bool was_paused = paused(s);
  s.run.reset();
  if (!start_score_playback(s, d, *first, std::nullopt, 0)) return false;
  if (was_paused) s.run->player->pause();
  const std::size_t page = s.run->playback.points.empty() ? 0 : s.run->playback.points.front().page;
  s.follow = page;
  if (d.queue) frame::commands::ask_page(*d.queue, {page, frame::commands::PageMove::Turn});
  return true;
}

bool seek_score_to_place_with(ScorePlay& s, const Deps& d, std::uint64_t page, std::optional<ScorePlayback> whole,
                              float x, float y) {
  if (!s.run || !s.run->player) return false;
  const bool was_paused = s.run->player->is_paused();
  const float now = now_secs(*s.run->player);
  bool started = false;
  if (const auto t = s.run->playback.secs_at(page, x, y, now)) {
    const auto first = s.run->playback.first_bar, last = s.run->playback.last_bar;
    s.run.reset();
    started = start_score_playback(s, d, first, last, *t);
  } else {
    if (!whole) {
      const auto first = score_first_bar(d);
      if (!first) return false;
      whole = read_score_playback(s, d, *first, std::nullopt);
      if (!whole) return false;
    }
    const auto at = whole->secs_at(page, x, y, now);
    if (!at) return false;
    s.run.reset();
    started = start_score_run(s, d, std::move(*whole), *at);
  }
  if (started && was_paused) s.run->player->pause();
  return started;
}

bool play_bar(ScorePlay& s, const Deps& d, std::uint64_t bar) {
  s.run.reset();
  end_drag(s);
  s.follow.reset();
  if (!pdf_loaded(d)) return false;
  return start_score_playback(s, d, bar, bar, 0);
}

void stop_all_playback(ScorePlay& s, const Deps& d) {
  s.run.reset();
  end_drag(s);
  s.follow.reset();
  s.menu_open = false;
  d->quiet_others(true);
}

void stop_run(ScorePlay& s) {
  s.run.reset();
  end_drag(s);
  s.follow.reset();
}

void pause_run(ScorePlay& s) {
  if (!s.run || !s.run->player || s.run->player->is_paused()) return;
  s.run->player->advance_synthetic();
  s.run->player->pause();
}

std::optional<PlayPoint> score_playback_point(ScorePlay& s) {
  if (s.handle.state == canvas::score_dial::HandleState::Dragging && s.handle_target) return s.handle_target->point;
  if (s.run && s.run->player) return s.run->playback.point_at(now_secs(*s.run->player));
  return std::nullopt;
}

std::optional<canvas::ScoreFollow> board_follow(const ScorePlay& s, const Reading& pages) {
  if (!s.run || !s.run->player || s.run->player->is_paused() ||
      s.handle.state != canvas::score_dial::HandleState::None)
    return std::nullopt;
  const std::vector<PlayPoint>& points = s.run->playback.points;
  const float now = now_secs(*s.run->player);
  const auto after = std::upper_bound(points.begin(), points.end(), now,
                                      [](float v, const PlayPoint& p) { return v < p.t_secs; });
  if (after == points.begin()) return std::nullopt;
  const auto at = std::prev(after);
  const PlayPoint& point = *at;
  // The bar being played: across, the bar of the point's system that holds it; up and down, the
  // system. A page the reading has no bar for at the point is followed by the point's own column.
  float left = point.x, right = point.x;
  if (pages && point.page < pages->size()) {
    const auto& page = (*pages)[point.page];
    for (const auto& m : page.measures) {
      if (m.staff >= page.staves.size()) continue;
      const auto& staff = page.staves[m.staff];
      if (staff.bottom < point.band_top || staff.top > point.band_bottom) continue;
      if (point.x >= std::min(m.x0, m.x1) && point.x <= std::max(m.x0, m.x1)) {
        left = std::min(m.x0, m.x1);
        right = std::max(m.x0, m.x1);
        break;
      }
    }
  }
  // The bar's playback time is where the run entered it: its first point, so that the board looks
  // once a bar.
  auto first = at;
  while (first != points.begin()) {
    const PlayPoint& before = *std::prev(first);
    if (before.page != point.page || before.band_top != point.band_top || before.x < left || before.x > right ||
        before.x > first->x)
      break;
    --first;
  }
  canvas::ScoreFollow out;
  out.page = static_cast<std::size_t>(point.page);
  out.bar = geometry::NormRect{left, point.band_top, right, point.band_bottom};
  out.key = static_cast<std::uint32_t>(std::max(first->t_secs, 0.0f) * 1000.0f);
  return out;
}

std::optional<PageHit> page_under(const std::vector<std::array<float, 4>>& rects, std::array<float, 2> pointer) {
  std::optional<std::size_t> best;
  float best_d = INFINITY;
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const auto& r = rects[i];
    if (r[2] <= r[0] || r[3] <= r[1]) continue;
    const float dx = std::max({r[0] - pointer[0], 0.0f, pointer[0] - r[2]});
    const float dy = std::max({r[1] - pointer[1], 0.0f, pointer[1] - r[3]});
    const float dist = std::hypot(dx, dy);
    if (!best || dist < best_d) {
      best = i;
      best_d = dist;
    }
  }
  if (!best) return std::nullopt;
  const auto& r = rects[*best];
  return PageHit{*best, std::clamp((pointer[0] - r[0]) / (r[2] - r[0]), 0.0f, 1.0f),
                 std::clamp((pointer[1] - r[1]) / (r[3] - r[1]), 0.0f, 1.0f)};
}

namespace {

// The cursor and the doubtful bars on each page (layers of the page canvas, which the overlays
// build afresh each frame before this step).
void install_layer(ScorePlay& s, const Deps& d) {
  if (!d.overlays) return;
  auto& layers = d.overlays->layers;
  layers.playback = [&s, d](std::uint16_t page) -> std::optional<canvas::overlays::PlaybackPage> {
    // The room host's audition: its dial; and the note last tapped (here or by the host), named
    // during its hold.
    AuditionMarks marks = d->audition_marks(page);
    if (!s.run && !marks.remote_dial && !marks.tapped) return std::nullopt;
    canvas::overlays::PlaybackPage pb;
    pb.remote_dial = std::move(marks.remote_dial);
    pb.note_preview = std::move(marks.tapped);
    history::HistoryManager* h = settings(d);
    pb.accent = theme::tokens_for(h ? history::chosen_theme(*h) : theme::AppTheme{}).accent;
    pb.now_s = ImGui::GetCurrentContext() ? ImGui::GetTime() : 0.0;
    if (s.run && s.run->playback.play_doubtful) {
      std::vector<::client::tools::audition::DoubtfulBar> bars;
      for (const auto& b : s.run->playback.doubtful)
        if (b.page == page) bars.push_back({static_cast<std::uint32_t>(b.page), {b.x0, b.top, b.x1, b.bottom}});
      pb.doubtful = std::move(bars);
    }
    if (const auto point = score_playback_point(s); point && point->page == page)
      pb.playhead = ::client::tools::audition::Playhead{point->names,  point->x,        point->y,
                                                        point->y_top,  point->y_bottom, point->band_top,
                                                        point->band_bottom};
    return pb;
  };
  // Where the playhead was painted, for the window's other parts to find it this frame.
  layers.playhead_drawn = [](const canvas::Rect& r) {
    if (ImGuiContext* gui = ImGui::GetCurrentContext()) ui::chrome::note_rect(gui, "score_playhead", r);
  };
}

}  // namespace

std::optional<canvas::Rect> handle_box(ScorePlay& s, std::size_t page, const canvas::Rect& full) {
  if (!s.run) return std::nullopt;
  const std::optional<PlayPoint> point = score_playback_point(s);
  if (!point || point->page != page) return std::nullopt;
  const ::client::tools::audition::PlayheadLine line = ::client::tools::audition::playhead_line(
      point->x, point->y_top, point->y_bottom, point->band_top, point->band_bottom,
      {full.min.x, full.min.y, full.max.x, full.max.y});
  return canvas::score_handle_box(line.x, line.top, line.bottom);
}

bool page_score_dial(ScorePlay& s, const Deps& d, const HandleArea& a) {
  namespace sd = canvas::score_dial;
  if (!s.run) return false;
  const sd::DialPointer pointer = sd::read_pointer();
  const sd::HandleFrame step =
      sd::handle_step(s.handle, a.area, handle_box(s, a.page, a.full), pointer, a.drag_started, a.dragging);
  if (step.armed) {
    s.handle_target.reset();
    s.handle_playback.reset();
  }
  if (step.track && s.run->player && ImGui::IsMousePosValid()) {
    std::vector<std::array<float, 4>> rects;
    rects.reserve(a.page_rects.size());
    for (const canvas::Rect& r : a.page_rects) rects.push_back({r.min.x, r.min.y, r.max.x, r.max.y});
    if (const auto hit = page_under(rects, {pointer.at.x, pointer.at.y})) {
      const float now = now_secs(*s.run->player);
      std::optional<PlayPoint> point;
      if (const auto t = s.run->playback.secs_at(hit->page, hit->x, hit->y, now)) {
        point = s.run->playback.point_at(*t);
      } else {
        // A run of part of the score does not reach every place: the whole score's playback is
        // read once for the drag.
        if (!s.handle_playback)
          if (const auto first = score_first_bar(d)) s.handle_playback = read_score_playback(s, d, *first, std::nullopt);
        if (s.handle_playback)
          if (const auto t = s.handle_playback->secs_at(hit->page, hit->x, hit->y, now))
            point = s.handle_playback->point_at(*t);
      }
      if (point) {
        s.handle.state = sd::HandleState::Dragging;
        s.handle_target = HandleTarget{hit->page, hit->x, hit->y, *point};
      }
    }
  }
  if (step.ended) {
    std::optional<HandleTarget> target = std::exchange(s.handle_target, std::nullopt);
    std::optional<ScorePlayback> whole = std::exchange(s.handle_playback, std::nullopt);
    if (target) seek_score_to_place_with(s, d, target->page, std::move(whole), target->x, target->y);
  }
  if (step.cursor == sd::HandleCursor::Grabbing) ImGui::SetMouseCursor(platform::shell::kCursorGrabbing);
  if (step.cursor == sd::HandleCursor::Grab) ImGui::SetMouseCursor(platform::shell::kCursorGrab);
  return step.skip_tools;
}

void frame_step(ScorePlay& s, const Deps& d, platform::shell::Frame& f) {
  s.wake = f.repaint_handle();
  if (!settings(d)) return;
  // Playability of the reading, computed once per reading; the reading is started for a loaded
  // score so that the play key can be offered.
  const auto pages = reading(d);
  if (!pages) {
    s.playable.reset();
    s.playable_of.reset();
  } else if (s.playable_of != pages) {
    s.playable = sp::is_score_playable(*pages);
    s.playable_of = pages;
  }
  // A reading read to its end has its playback worked out now, for the Play that may come.
  if (pages && s.playable.value_or(false) && s.prepare_asked_for != pages && !reading_running(d)) {
    s.prepare_asked_for = pages;
    if (auto in = playback_inputs(s, d, false)) prepare_playback(s, std::move(*in));
  }
  take_prepared(s);
  // A worker with the window's wake asks for the frame that takes its result; one started without
  // it is looked for while it works.
  if (s.preparing && !s.prepare_wakes) f.request_repaint_after(std::chrono::milliseconds(50));
  // The sound output's libraries stay loaded for good: loaded while the playback is worked out, they
  // would come on top of what that work holds for a moment, the program's peak on a long score.
  if (s.playable.value_or(false) && !s.output_prepared && !s.preparing && !(d->synthetic())) {
    s.output_prepared = true;
    s.workers.spawn([] {
      pthread_setname_np(pthread_self(), "sound-prepare");
      audio::default_host().prepare();
    });
  }
  install_layer(s, d);
  if (s.run && voice_solo_stamp(d) != s.stamp) replay_score_from_here(s, d);
  if (s.run && s.run->player) {
    audio::ScorePlayer& p = *s.run->player;
    p.advance_synthetic();
    if (p.is_finished()) {
      s.run.reset();
      end_drag(s);
      s.follow.reset();
    }
  }
  if (!s.run) {
    s.follow.reset();
    return;
  }
  if (!s.run->player->is_paused() && s.handle.state == canvas::score_dial::HandleState::None) {
    if (const auto point = score_playback_point(s); point && s.follow != point->page) {
      s.follow = point->page;
      if (d.board && d.queue && d.board->canvas.current_page != point->page)
        frame::commands::ask_page(*d.queue, {point->page, frame::commands::PageMove::Turn});
    }
    f.request_repaint_after(std::chrono::milliseconds(50));
  }
}

void install(ScorePlay& s, const Deps& d, frame::Registry& slots) {
  slots.bind("score playback", d.host.get());
  slots.fill("score playback", [&s, d](platform::shell::Frame& f) { frame_step(s, d, f); });
}

}  // namespace client::practice::score_playback
