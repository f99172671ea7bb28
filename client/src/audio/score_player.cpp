#include "client/src/audio/score_player.hpp"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <system_error>
#include <thread>

#include <fmt/format.h>

namespace client::audio {

using shared::score_audio::render_single_note;
using shared::score_audio::render_window;

namespace {

double finite_or_zero(float v) { return std::isfinite(v) ? static_cast<double>(v) : 0.0; }

// The render thread renders no further ahead than this and lets go of older sound.
void trim_behind(PcmCursor& c, std::uint32_t rate) {
  const auto keep = static_cast<std::uint64_t>(kBehindSecs * rate);
  if (!c.samples || c.position < c.base + keep) return;
  const std::uint64_t drop = std::min<std::uint64_t>(c.position - keep - c.base, c.samples->size());
  c.samples->erase(c.samples->begin(), c.samples->begin() + static_cast<std::ptrdiff_t>(drop));
  c.base += drop;
}

// Waits while the held sound runs far enough ahead of the playhead (or, once the passage is all
// rendered, for as long as no new tempo is asked for); false when the player is gone.
bool wait_for_room(const std::shared_ptr<ScorePlayer::Cursor>& cursor, std::uint32_t rate, bool done) {
  const auto ahead = static_cast<std::uint64_t>(kAheadSecs * rate);
  while (true) {
    if (cursor.use_count() == 1) return false;
    {
      auto c = cursor->lock_or_recover();
      if (c->retime || (!done && c->held_end() < c->position + ahead)) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(done ? 40 : 20));
  }
}

void pad_to(std::vector<float>& w, std::uint64_t want, std::uint64_t t, std::uint64_t e) {
  const std::uint64_t to_end = e > t ? e - t : 0;
  const std::uint64_t n = std::min(want, to_end);
  if (w.size() < n) w.resize(n, 0.0f);
}

// The thread holds the one copy of `cursor` besides the player's, so a count of one means the
// player is gone.
void render_windows(const std::shared_ptr<ScorePlayer::Cursor>& cursor, ScorePlayer::SharedNotes shared_notes,
                    std::uint16_t bpm, std::uint8_t instrument, std::uint32_t r, float end_secs, float start_secs) {
  if (cursor.use_count() == 1) return;
  const std::vector<ScoreNote>& notes = *shared_notes;
  std::uint64_t t = static_cast<std::uint64_t>(r * std::max(finite_or_zero(start_secs), 0.0));
  const std::uint64_t w1 = std::max<std::uint64_t>(static_cast<std::uint64_t>(r * 0.5), 1);
  const std::uint64_t w8 = std::max<std::uint64_t>(static_cast<std::uint64_t>(r * 8.0), 1);
  auto e = static_cast<std::uint64_t>(std::ceil(r * std::max(finite_or_zero(end_secs), 0.0)));
  std::vector<float> w = render_window(notes, bpm, shared::score_audio::instrument_of(instrument), r, t, w1);
  // The later windows go on with each note's partials where the one before left them.
  std::optional<shared::score_audio::RenderCarry> carry;
  carry.emplace();
  pad_to(w, w1, t, e);
  std::uint64_t last = w.size();
  bool done = false;
  {
    auto c = cursor->lock_or_recover();
    take_first_window(*c, std::move(w), t);
    // Room for the whole bounded span at once: appending never reallocates under the lock the
    // output callback waits on.
    c->samples->reserve(static_cast<std::size_t>((kAheadSecs + kBehindSecs) * r) + 2 * w8);
    c->base = t;
    c->finished = false;
    if (last < w1) {
      c->finished = done = true;
      c->position = std::min(c->position, c->held_end());
    }
  }
  while (true) {
    if (!wait_for_room(cursor, r, done)) return;
    std::optional<Retime> retime;
    {
      // Left asked until the sound from its place is in, so the playhead keeps reading from it
      // while the first window renders.
      auto c = cursor->lock_or_recover();
      retime = c->retime;
    }
    if (retime) {
      // A new tempo: the sound from the playhead on is rendered again, a short window first so
      // the old tempo gives way at once, and the playhead goes on by what played meanwhile.
      bpm = retime->bpm;
      e = static_cast<std::uint64_t>(std::ceil(r * std::max(finite_or_zero(retime->end_secs), 0.0)));
      carry.emplace();
      t = std::min(retime->at, e);
      // The playhead went on while the window before was rendering: the first window covers what
      // played since the ask as well, so the playhead lands inside it with a short window ahead.
      std::uint64_t first_len = w1;
      {
        auto c = cursor->lock_or_recover();
        first_len += c->position > retime->asked_at ? c->position - retime->asked_at : 0;
      }
      std::vector<float> first =
          render_window(notes, bpm, shared::score_audio::instrument_of(instrument), r, t, first_len);
      pad_to(first, first_len, t, e);
      last = first.size();
      auto c = cursor->lock_or_recover();
      take_retime(*c, *retime, first, t);
      c->finished = done = last < first_len;
      continue;
    }
    t += last;
    // A window no longer than the sound already held ahead of the playhead: rendering it takes
    // less time than that sound lasts, so the device never runs dry while it renders (a dense
    // passage's 8 s window can take longer than the half second a start or a new tempo holds).
    // Windows double from there up to 8 s.
    std::uint64_t len = w8;
    {
      auto c = cursor->lock_or_recover();
      len = std::clamp<std::uint64_t>(c->held_end() > c->position ? c->held_end() - c->position : 0, w1, w8);
    }
    std::vector<float> next =
        render_window(notes, bpm, shared::score_audio::instrument_of(instrument), r, t, len, *carry);
    pad_to(next, len, t, e);
    last = next.size();
    auto c = cursor->lock_or_recover();
    trim_behind(*c, r);
    c->samples->insert(c->samples->end(), next.begin(), next.end());
    if (last < len) {
      c->finished = done = true;
      c->position = std::min(c->position, c->held_end());
    }
  }
}

void render_note(const std::shared_ptr<ScorePlayer::Cursor>& cursor, std::uint8_t midi, std::uint8_t instrument,
                 std::uint32_t r, float secs) {
  // Rendered before the lock is taken, so the output never waits for the synthesiser.
  std::vector<float> note = render_single_note(midi, shared::score_audio::instrument_of(instrument), r, secs);
  auto c = cursor->lock_or_recover();
  const std::optional<std::uint64_t> pending = std::exchange(c->pending_seek, std::nullopt);
  c->position = pending ? std::min<std::uint64_t>(*pending, note.size()) : 0;
  c->samples = std::move(note);
  c->base = 0;
  c->finished = true;
}

// A rendering thread's body: a failure in it ends this render only. Caught here, it has unwound
// every guard the body held, so the cursor is marked and the output callback and the player's
// operations go on with the sound already held; the cursor is marked finished so playback ends
// where that sound ends instead of waiting for sound that will never come.
template <class Body>
void render_guarded(const std::shared_ptr<ScorePlayer::Cursor>& cursor, const Body& body) {
  try {
    body();
  } catch (...) {
    auto c = cursor->lock_or_recover();
    c->finished = true;
    c->position = std::min(c->position, c->held_end());
  }
}

}  // namespace

void ScorePlayer::fill(Cursor& cursor, float* out, std::size_t frames, std::uint16_t channels) {
  auto c = cursor.lock_or_recover();
  const std::size_t count = frames * channels;
  if (c->paused || !c->samples) {
    for (std::size_t i = 0; i < count; ++i) out[i] = 0.0f;
    return;
  }
  const std::vector<float>& s = *c->samples;
  for (std::size_t f = 0; f < frames; ++f) {
    float v = 0.0f;
    if (c->position - c->base < s.size()) {
      v = c->muted ? 0.0f : s[c->position - c->base];
      ++c->position;
    }
    for (std::uint16_t ch = 0; ch < channels; ++ch) out[f * channels + ch] = v;
  }
}

base::Result<std::unique_ptr<ScorePlayer>> ScorePlayer::start_rendering(std::uint8_t mode, SharedNotes notes,
                                                                        std::uint16_t bpm, std::uint8_t instrument,
                                                                        Body body, float a, float b,
                                                                        std::uint8_t midi) {
  std::unique_ptr<ScorePlayer> p(new ScorePlayer());
  p->notes_ = std::move(notes);
  p->bpm_ = bpm;
  p->instrument_ = instrument;
  const AudioBackend backend = backend_from_byte(mode);
  if (backend == AudioBackend::Device) {
    auto target = find_output(default_host(), kScoreTexts);
    if (!target) return base::err(target.error());
    p->sample_rate_ = target->config.sample_rate;
    auto stream = open_output(*target, kScoreTexts,
                              [cursor = p->cursor_](float* out, std::size_t frames, std::uint16_t channels) {
                                fill(*cursor, out, frames, channels);
                              });
    if (!stream) return base::err(stream.error());
    p->stream_ = std::move(*stream);
  } else if (backend == AudioBackend::Synthetic) {
    p->sample_rate_ = kSyntheticRate;
    p->synthetic_clock_.emplace(monotonic_now());
  } else {
    return base::err(kScoreTexts.no_device);
  }
  try {
    std::thread th;
    if (body == Body::Windows)
      th = std::thread([cursor = p->cursor_, notes = p->notes_, bpm, instrument, r = p->sample_rate_, a, b] {
        render_guarded(cursor, [&] { render_windows(cursor, notes, bpm, instrument, r, a, b); });
      });
    else
      th = std::thread([cursor = p->cursor_, midi, instrument, r = p->sample_rate_, a] {
        render_guarded(cursor, [&] { render_note(cursor, midi, instrument, r, a); });
      });
    // Thread names hold at most 15 characters here.
    pthread_setname_np(th.native_handle(), "hidden-bars-ren");
    p->render_ = std::move(th);
  } catch (const std::system_error& e) {
    return base::err(fmt::format("{}{}", kScoreTexts.build_failure, e.what()));
  }
  return p;
}

ScorePlayer::~ScorePlayer() {
  stream_.reset();  // the device callback lets go of the cursor
  cursor_.reset();
  if (render_.joinable()) render_.detach();
}

base::Result<std::unique_ptr<ScorePlayer>> ScorePlayer::start_at(std::uint8_t mode, std::vector<ScoreNote> notes,
                                                                 std::uint16_t bpm, std::uint8_t instrument,
                                                                 float end_secs, float start_secs) {
  return start_shared_at(mode, std::make_shared<const std::vector<ScoreNote>>(std::move(notes)), bpm, instrument,
                         end_secs, start_secs);
}

base::Result<std::unique_ptr<ScorePlayer>> ScorePlayer::start_shared_at(std::uint8_t mode, SharedNotes notes,
                                                                        std::uint16_t bpm, std::uint8_t instrument,
                                                                        float end_secs, float start_secs) {
  auto p = start_rendering(mode, std::move(notes), bpm, instrument, Body::Windows, end_secs, start_secs, 0);
  if (p && std::isfinite(start_secs) && start_secs > 0) (*p)->seek_secs(start_secs);
  return p;
}

base::Result<std::unique_ptr<ScorePlayer>> ScorePlayer::play_single_note(std::uint8_t mode, std::uint8_t midi,
                                                                         std::uint8_t instrument, float secs) {
  ScoreNote note;
  note.midi = midi;
  auto one = std::make_shared<const std::vector<ScoreNote>>(1, note);
  return start_rendering(mode, std::move(one), 60, instrument, Body::SingleNote, secs, 0, midi);
}

std::uint64_t playhead(const PcmCursor& c) {
  if (c.retime) return c.retime->at + (c.position > c.retime->asked_at ? c.position - c.retime->asked_at : 0);
  return !c.samples && c.pending_seek ? *c.pending_seek : c.position;
}

void take_retime(PcmCursor& c, const Retime& taken, const std::vector<float>& first, std::uint64_t t) {
  const std::uint64_t before = c.position;
  const std::uint64_t played = before > taken.asked_at ? before - taken.asked_at : 0;
  if (c.samples)
    c.samples->assign(first.begin(), first.end());
  else
    c.samples = first;
  c.base = t;
  c.position = t + std::min<std::uint64_t>(played, first.size());
  if (c.retime == taken) {
    c.retime.reset();
  } else if (c.retime) {
    // A newer tempo waits for the next turn; what played since it was asked is counted from the
    // playhead's new place, not from a place in the sound just let go of.
    const std::uint64_t since = before > c.retime->asked_at ? before - c.retime->asked_at : 0;
    c.retime->asked_at = c.position > since ? c.position - since : 0;
  }
}

void take_first_window(PcmCursor& c, std::vector<float> first, std::uint64_t t) {
  const std::optional<std::uint64_t> pending = std::exchange(c.pending_seek, std::nullopt);
  c.position = pending ? std::max(t, *pending) : t;
  c.samples = std::move(first);
  if (c.retime) c.retime->asked_at = c.position;
}

bool ScorePlayer::is_paused() { return cursor_->lock_or_recover()->paused; }

float ScorePlayer::elapsed_secs() {
  advance_synthetic();
  auto c = cursor_->lock_or_recover();
  return static_cast<float>(playhead(*c)) / static_cast<float>(std::max<std::uint32_t>(sample_rate_, 1));
}

bool ScorePlayer::is_finished() {
  auto c = cursor_->lock_or_recover();
  return c->samples && c->finished && !c->retime && c->position >= c->held_end();
}

void ScorePlayer::seek_secs(float secs) {
  const double s = std::max(finite_or_zero(secs), 0.0);
  const auto target = static_cast<std::uint64_t>(s * sample_rate_);
  {
    auto c = cursor_->lock_or_recover();
    if (!c->samples)
      c->pending_seek = target;
    else if (c->finished)
      c->position = std::clamp(target, c->base, c->held_end());
    else
      c->position = std::max(target, c->base);
  }
  if (synthetic_clock_) *synthetic_clock_->lock_or_recover() = monotonic_now();
}

void ScorePlayer::retime(std::uint16_t bpm, float end_secs, float at_secs) {
  advance_synthetic();
  const double s = std::max(finite_or_zero(at_secs), 0.0);
  bpm_ = bpm;
  auto c = cursor_->lock_or_recover();
  c->retime = Retime{bpm, end_secs, static_cast<std::uint64_t>(s * sample_rate_), c->position};
}

void ScorePlayer::pause() {
  advance_synthetic();
  cursor_->lock_or_recover()->paused = true;
}

void ScorePlayer::resume() {
  if (synthetic_clock_) *synthetic_clock_->lock_or_recover() = monotonic_now();
  cursor_->lock_or_recover()->paused = false;
}

void ScorePlayer::set_muted(bool muted) { cursor_->lock_or_recover()->muted = muted; }

void ScorePlayer::advance_synthetic() {
  if (!synthetic_clock_) return;
  auto clock = synthetic_clock_->lock_or_recover();
  auto c = cursor_->lock_or_recover();
  const Instant now = monotonic_now();
  if (!c->samples || c->paused) {
    *clock = now;
    return;
  }
  const auto n = static_cast<std::uint64_t>(std::max(seconds_between(*clock, now), 0.0) * sample_rate_);
  *clock = now;
  // A seek past the sound rendered so far waits there, as the real output does, until the sound
  // reaches it: it is never pulled back to the end of what is rendered.
  if (c->position < c->held_end()) c->position = std::min(c->position + n, c->held_end());
}

PcmCursor ScorePlayer::snapshot() {
  auto c = cursor_->lock_or_recover();
  return *c;
}

}  // namespace client::audio
