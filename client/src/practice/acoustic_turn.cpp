#include "client/src/practice/acoustic_turn.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "client/src/board/board_state.hpp"
#include "client/src/audio/alert_player.hpp"
#include "client/src/canvas/page_view.hpp"
#include "client/src/ui/chrome/sound_check.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/history/history.hpp"
#include "client/src/history/history_calls.hpp"
#include "client/src/history/history_config.hpp"
#include "client/src/ui/chrome/gui.hpp"
#include "platform/src/shell/app.hpp"
#include "shared/src/audio_tracker/anchors.hpp"
#include "shared/src/audio_tracker/sound_check.hpp"
#include "shared/src/score_audio/instrument_choice.hpp"

namespace client::practice::acoustic {

namespace at = shared::audio_tracker;
namespace an = shared::audio_tracker::anchors;

namespace {

history::HistoryManager* settings(const Deps& d) { return d->history(); }

}  // namespace

AcousticTurn::AcousticTurn(Deps d, std::optional<acoustic_turn::ListenerHub> shared_hub) : deps(std::move(d)) {
  // One hub: the toolbox strip and the board's pill pause and read the same listener.
  if (shared_hub) hub = std::move(*shared_hub);
  if (const history::HistoryManager* h = settings(deps)) hub.configure(h->config.acoustic_turn.config);
}

AcousticTurn::~AcousticTurn() {
  if (mic) mic->store(true);
}

std::uint8_t listening_instrument(const history::HistoryConfig& c) {
  const auto i = shared::score_audio::instrument_in_use(c.hidden_bar_instrument, c.show_guitar_toolbar,
                                                        c.show_violin_toolbar);
  return static_cast<std::uint8_t>(i);  // the order of the enum: guitar 0, piano 1, violin 2
}

at::PitchRange instrument_range(std::uint8_t instrument) {
  switch (instrument) {
    case 0: return {40, 88};
    case 2: return {55, 100};
    default: return {33, 100};
  }
}

std::size_t acoustic_page(const StandView& v) {
  if (v.page_count == 0) return 0;
  const std::size_t p = std::min(v.current, v.page_count - 1);
  if (!v.two_page) return p;
  // The spread's right-hand page: with a lone cover page 0 stands alone and pages pair (1, 2),
  // (3, 4)...; without it (0, 1), (2, 3)...
  std::size_t last = v.cover ? (p == 0 ? 0 : ((p - 1) / 2) * 2 + 2) : (p / 2) * 2 + 1;
  return std::min(last, v.page_count - 1);
}

std::vector<std::uint64_t> acoustic_stand(const StandView& v) {
  if (v.page_count == 0) return {};
  const std::size_t p = std::min(v.current, v.page_count - 1);
  if (!v.two_page) return {p};
  const std::size_t last = acoustic_page(v);
  const std::size_t first = v.cover ? (p == 0 ? 0 : ((p - 1) / 2) * 2 + 1) : (p / 2) * 2;
  std::vector<std::uint64_t> out;
  for (std::size_t q = first; q <= last && q < v.page_count; ++q) out.push_back(q);
  return out;
}

namespace {

StandView stand_view(const board::BoardState& b) {
  return {b.canvas.current_page, b.pages.page_count(), b.view.mode == canvas::PageViewMode::TwoPage, b.view.cover};
}

// The first bar of the stand's first page, counted along the written bars in play order.
std::uint64_t start_bar_for(const Deps& d) { return std::max<std::uint64_t>(1, d->start_bar()); }

void clear_panel(const Deps& d) {
  if (d.cued) *d.cued = false;
  if (d.following_started) *d.following_started = false;
}

}  // namespace

base::Result<void> AcousticTurn::start_count_in() {
  const auto pages = deps->reading();
  const history::HistoryManager* h = settings(deps);
  if (!pages || !h) return base::ok();
  const std::uint8_t instrument = listening_instrument(h->config);
  auto cued = an::cued_score(*pages, start_bar_for(deps), instrument);
  if (!cued) return base::ok();
  const double beat = 60.0 / static_cast<double>(h->config.acoustic_turn.count_in_bpm);
  if (!hub.cue(std::move(*cued), 3 * beat, beat)) return base::ok();  // no microphone: nothing more
  const audio::AudioBackend backend = deps->backend();
  auto played = audio::AlertPlayer::play_with(backend, [beat](std::uint32_t rate) {
    return at::count_in::render(rate, beat);
  });
  CountIn c;
  if (played) c.clicks = std::move(*played);
  c.start = now;
  c.beat = beat;
  count_in = std::move(c);
  ++count_in_starts;
  clear_panel(deps);
  return base::ok();
}

void AcousticTurn::stop_count_in() {
  count_in.reset();
  hub.uncue();
  clear_panel(deps);
}

std::optional<ui::chrome::SoundCheckReading> AcousticTurn::sound_check() const {
  const auto r = hub.sound_check();
  if (!r) return std::nullopt;
  const history::HistoryManager* h = settings(deps);
  if (!h) return std::nullopt;
  const history::HistoryConfig& c = h->config;
  const auto format = c.audition_note_format;
  // A guitar is written an octave above its sound: its notes are named as written.
  const bool as_heard = listening_instrument(c) != 0;
  ui::chrome::SoundCheckReading out;
  if (const auto heard = r->now_heard()) {
    const auto h = at::sound_check::Heard::of(*heard, as_heard, format);
    out.heard_big = h.big();
    out.chord_notes = h.chord_notes();
  }
  for (const auto& o : r->recent) out.recent_short.push_back(at::sound_check::Heard::of(o, as_heard, format).short_text());
  auto [text, tone] = r->status();
  out.verdict = std::move(text);
  out.verdict_kind = ui::chrome::verdict_kind_of(tone);
  return out;
}

base::Result<void> AcousticTurn::start_sound_check() {
  hub.start_sound_check();
  return base::ok();
}

void AcousticTurn::sync_mic(bool wanted, acoustic_turn::RepaintHandle repaint) {
  if (wanted && !mic) {
    hub.set_repaint(std::move(repaint));
    mic = microphone_factory(hub);
  } else if (!wanted && mic) {
    mic->store(true);
    mic.reset();
    hub.stop();
    page_sent.reset();
    follow_sent.reset();
    count_in.reset();
    clear_panel(deps);
  }
}

std::optional<canvas::overlays::ListenerPage> listener_page(const AcousticTurn& turn, std::uint16_t page) {
  const AcousticTurn* t = &turn;
  const Deps& d = turn.deps;
  if (!t->mic) return std::nullopt;
  const auto reading = d->reading();
  const history::HistoryManager* h = settings(d);
  if (!reading || !h) return std::nullopt;
  namespace fo = at::follow;
  canvas::overlays::ListenerPage out;
  out.positive = ui::chrome::overlay_palette(history::chosen_theme(*h)).green;
  // The follower's check, when it was made for the reading cached now.
  const bool checked = t->has_notes.reading == AcousticTurn::Reading(reading);
  // Bars are followed when the View menu asks it and the check found bars to follow; otherwise
  // the system is followed for hands-free page turning.
  out.bar_following = bar_following(turn);
  const auto box_of = [](const at::highlight::PageBox& b) { return std::array<float, 4>{b.left, b.top, b.right, b.bottom}; };
  bool any = false;
  if (out.bar_following) {
    // The band 1.5 beats behind the followed position and half a beat ahead, each piece lit at
    // its ends by its distance from it.
    for (const at::cued::LitPiece& piece : t->hub.lit(1.5, 0.5)) {
      const auto b = at::highlight::bar_box(*reading, piece.bar);
      if (!b || b->page != page) continue;
      out.lit.push_back({box_of(*b), piece.start_frac, piece.end_frac, piece.start_offset, piece.end_offset});
      any = true;
    }
    if (const auto bar = t->hub.followed_bar()) {
      if (const auto b = at::highlight::bar_box(*reading, bar->bar); b && b->page == page) {
        const auto aligned = t->hub.alignment();
        out.followed = canvas::overlays::ListenerFollowed{box_of(*b), bar->source == fo::BarSource::Tracked,
                                                         aligned ? aligned->confidence : 0.0f};
        any = true;
      }
    }
  } else {
    // Only while hands-free page turning is on over pages, the reading has something to track,
    // and the listener, not paused, is sure enough of where the player is.
    const bool turning = d.turning_enabled && *d.turning_enabled;
    const bool pages = d.board && d.board->pages.page_count() > 0;
    const bool nothing_to_track = checked && t->has_notes.trackable == Trackable::No;
    const auto aligned = t->hub.alignment();
    if (turning && pages && !nothing_to_track && !t->hub.is_paused() && aligned && aligned->bar != 0 &&
        aligned->confidence >= h->config.acoustic_turn.config.min_confidence)
      if (const auto b = at::highlight::system_box(*reading, aligned->bar); b && b->page == page) {
        out.system = box_of(*b);
        any = true;
      }
  }
  if (!any) return std::nullopt;
  return out;
}

ExaminedReading examined_reading(const AcousticTurn& t) {
  ExaminedReading out;
  const auto reading = t.deps.host ? t.deps->reading() : nullptr;
  out.present = reading != nullptr;
  out.examined = out.present && t.has_notes.reading == AcousticTurn::Reading(reading);
  out.followable = out.examined && t.has_notes.followable;
  return out;
}

bool bar_following(const AcousticTurn& t) {
  return t.deps.highlight_bar && *t.deps.highlight_bar && examined_reading(t).followable;
}

void frame(AcousticTurn& t, platform::shell::Frame& f, bool board_shown) {
  const Deps& d = t.deps;
  history::HistoryManager* h = settings(d);
  if (!h || !d.board || !d.turning_enabled || !d.highlight_bar) return;
  board::BoardState& b = *d.board;
  bool& turning_enabled = *d.turning_enabled;
  const bool highlight_bar = *d.highlight_bar;
  model::AcousticTurnPrefs& prefs = h->config.acoustic_turn;
  const double now = f.time();
  t.now = now;
  const auto reading = d->reading();
  const AcousticTurn::Reading identity = reading;
  const std::uint8_t instrument = listening_instrument(h->config);

  // 1. Whether the reading yields expected notes at all, once per reading: one walk of the score,
  // however many pages it has.
  if (reading && t.has_notes.reading != identity) {
    const an::NotesFound found = an::notes_found(*reading);
    t.has_notes = {identity, found.page_end ? Trackable::Yes : Trackable::No, found.anywhere};
  }
  // Listening or following needs the notes: the score in view is read when it is not yet.
  if (!reading && (turning_enabled || highlight_bar) && b.pages.page_count() > 0) d->read_score_in_view();
  const Trackable trackable_answer = reading ? t.has_notes.trackable : Trackable::NotComputed;

  // 2. The settings, with the instrument's range.
  at::AcousticPageTurnConfig config = prefs.config;
  config.instrument_pitch_range = instrument_range(instrument);
  t.hub.configure(config);

  // 3. Listening and the sound check.
  bool wanted = false, trackable = false;
  if (!turning_enabled) {
    t.hub.stop_sound_check();
    if (t.hub.is_paused()) t.hub.unpause();
  } else {
    const bool preferences_open = d->preferences_open();
    if (t.hub.sound_check()) {
      if (preferences_open) wanted = true;
      else t.hub.stop_sound_check();
    }
    trackable = !reading || trackable_answer == Trackable::Yes;
  }

  // 4. Follow mode; without it a count-in or a waiting cue goes.
  const bool follow = bar_following(t);
  if (!follow && (t.count_in || t.hub.is_cued())) {
    t.count_in.reset();
    t.hub.uncue();
    clear_panel(d);
  }

  // 5. The count-in ends after four beats; the cue stays with the listener.
  if (t.count_in) {
    const double since = now - t.count_in->start;
    if (since < 0 || !(t.count_in->beat > 0) || std::floor(since / t.count_in->beat) >= 4) t.count_in.reset();
  }

  // 6. The microphone.
  const StandView view = stand_view(b);
  if (board_shown && !wanted) wanted = view.page_count > 0 && (trackable || follow);
  const acoustic_turn::RepaintHandle repaint = [handle = f.repaint_handle()] { handle.request_repaint(); };
  t.sync_mic(wanted, repaint);

  // 7. A failure switches listening off and says why.
  if (auto failure = t.hub.take_failure()) {
    turning_enabled = false;
    h->save();
    t.sync_mic(false, repaint);
    board::show_toast(b, "Acoustic page turn is off. " + *failure);
    return;
  }
  if (!t.mic) return;

  // 9. The turns the listener decided, asked of the board through the queue. The board takes them
  // up after this step, so the stand read below (and by a second turn) is the page last turned to.
  std::optional<std::size_t> turned;
  const auto stand_now = [&] {
    StandView v = stand_view(b);
    if (turned) v.current = *turned;
    return v;
  };
  for (const std::uint64_t next : t.hub.take_turns()) {
    const StandView v = stand_now();
    const std::size_t at_page = acoustic_page(v);
    std::optional<std::size_t> to;
    if (next == at_page + 1) to = canvas::spread_step(v.current, true, v.page_count, b.view.mode, b.view.cover);
    else if (next != at_page && next < v.page_count) to = static_cast<std::size_t>(next);
    if (to && d.queue) {
      // A turn the music made counts as the player's own for the dwell check.
      frame::commands::ask_page(*d.queue, {*to, frame::commands::PageMove::Turn, false, true});
      turned = to;
    }
    f.request_repaint();
  }

  if (reading) {
    // 10. The page on the stand.
    const StandView v = stand_now();
    const AcousticTurn::PageSent sent{acoustic_page(v), identity, instrument,
                                      trackable ? Trackable::Yes : Trackable::No};
    if (!t.page_sent || !(*t.page_sent == sent)) {
      an::TrackerScore score;
      if (trackable) score = an::tracker_score(*reading, sent.page, instrument);
      else score.page = sent.page;
      t.hub.set_page(score);
      t.page_sent = sent;
    }
    // 11. The bars on the stand.
    AcousticTurn::FollowSent follow_wanted{std::nullopt, identity, instrument};
    if (follow) follow_wanted.pages = acoustic_stand(v);
    const bool same = t.follow_sent && ((!t.follow_sent->pages && !follow_wanted.pages) ||
                                        *t.follow_sent == follow_wanted);
    if (!same) {
      if (follow_wanted.pages) t.hub.set_follow(an::stand_score(*reading, *follow_wanted.pages, instrument));
      else t.hub.set_follow(std::nullopt);
      t.follow_sent = follow_wanted;
    }
  }

  // The board's count-in island and badge read these.
  if (t.count_in)
    d->show_count_in(std::array<double, 2>{t.count_in->start, t.count_in->beat});
  else
    d->show_count_in(std::nullopt);
  const bool cued = t.hub.is_cued();
  if (d.cued) *d.cued = cued;
  if (d.following_started) *d.following_started = cued && t.hub.is_following_cue();

  // 12. The next frame.
  const bool quick = (t.count_in || t.hub.is_cued()) && follow;
  f.request_repaint_after(std::chrono::milliseconds(quick ? 33 : 250));
}

}  // namespace client::practice::acoustic
