/*
 * Passes microphone sound to a score-tracking session and keeps what it reports until the
 * interface asks for it. A detached thread opens the default input, starts a session and lets the
 * audio stream call feed(), which stores page turns and the latest position and requests a
 * repaint. Copies of the hub share one State, and each method locks it, so the audio side and its
 * readers can call from different threads. Page, follow score, settings and pause live beside the
 * session, so they can be set before it starts and outlast it.
 */
#include "client/src/acoustic_turn/hub.hpp"

#include <pthread.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <system_error>
#include <thread>

#include "client/src/audio/device.hpp"

namespace client::acoustic_turn {

namespace {

// The input's level below which it is quiet (the session's own bound), and how long the quiet
// lasts before the music counts as ended.
constexpr float kSoundLevel = 0.004f;
constexpr double kEndedAfterSecs = 2.0;

}  // namespace

ListenerHub::ListenerHub(const AcousticPageTurnConfig& config)
    : state_(std::make_shared<shared::safety::Mutex<State>>()) {
  state_->lock_or_recover()->config = config;
}

void ListenerHub::set_repaint(RepaintHandle repaint) {
  auto lock = state_->lock_or_recover();
  State& st = *lock;
  st.repaint = std::move(repaint);
}

// The caller must already hold the lock. Page and follow score are handed to the new session from
// the state, while a cue, waiting turns and the old position are dropped.
std::uint64_t ListenerHub::start_locked(State& s, std::uint32_t sample_rate) {
  s.session.emplace(sample_rate, s.config);
  s.fed = s.sounded_at = 0;
  if (s.page_score) s.session->set_page(*s.page_score);
  s.session->set_follow(s.follow_score);
  s.followed_bar_seen.reset();
  s.cue_armed = false;
  s.sample_rate = sample_rate;
  s.turns.clear();
  s.alignment.reset();
  if (s.sound_check)
    s.sound_check->open(sample_rate, s.config.instrument_pitch_range.low_midi, s.config.instrument_pitch_range.high_midi);
  // The new number tells this session from earlier ones, so that a thread ending late cannot stop
  // its successor.
  return ++s.session_number;
}

std::uint64_t ListenerHub::start(std::uint32_t sample_rate) {
  auto lock = state_->lock_or_recover();
  State& st = *lock;
  return start_locked(st, sample_rate);
}

void ListenerHub::stop() {
  auto lock = state_->lock_or_recover();
  State& st = *lock;
  st.session.reset();
  st.turns.clear();
  st.alignment.reset();
}

// Stops only the session the caller started. If one thread started session 1 and another has since
// started 2, the first thread's stop(1) changes nothing.
void ListenerHub::stop(std::uint64_t session_number) {
  auto lock = state_->lock_or_recover();
  State& st = *lock;
  if (st.session_number != session_number) return;
  st.session.reset();
  st.turns.clear();
  st.alignment.reset();
}

void ListenerHub::configure(const AcousticPageTurnConfig& config) {
  auto lock = state_->lock_or_recover();
  State& st = *lock;
  State& s = st;
  const AcousticPageTurnConfig& old = s.config;
  // A rebuild loses the tracker's progress and any cue, so settings equal in these four fields
  // leave the session running.
  if (config.enabled == old.enabled && config.anticipation_beats == old.anticipation_beats &&
      config.min_confidence == old.min_confidence && config.instrument_pitch_range == old.instrument_pitch_range)
    return;
  s.config = config;
  // The rebuilt session keeps its number: the thread that started the stream still owns it.
  if (s.session) {
    const std::uint64_t number = s.session_number;
    start_locked(s, s.sample_rate);
    // start_locked() has just raised the number, say from 3 to 4; putting 3 back lets the
    // microphone thread's later stop(3) still match.
    s.session_number = number;
  }
}

void ListenerHub::set_page(const at::anchors::TrackerScore& score) {
  auto lock = state_->lock_or_recover();
  State& st = *lock;
  if (st.session) st.session->set_page(score);
  st.page_score = score;
  // Turns still waiting were found on the previous score and would otherwise be applied to the new
  // page.
  st.turns.clear();
}

void ListenerHub::set_follow(const std::optional<at::anchors::TrackerScore>& score) {
  auto lock = state_->lock_or_recover();
  State& st = *lock;
  if (st.session) st.session->set_follow(score);
  st.follow_score = score;
  st.followed_bar_seen.reset();
}

// The session is kept but feed() gives it nothing while paused, so the count of quiet samples
// stands still too. Waiting turns are dropped on pausing and on resuming.
void ListenerHub::set_paused(bool paused) {
  auto lock = state_->lock_or_recover();
  State& st = *lock;
  st.paused = paused;
  st.turns.clear();
}

bool ListenerHub::is_paused() const {
  auto lock = state_->lock_or_recover();
  State& st = *lock;
  return st.paused;
}

void ListenerHub::unpause() { set_paused(false); }

std::vector<std::uint64_t> ListenerHub::take_turns() {
  auto lock = state_->lock_or_recover();
  State& st = *lock;
  std::vector<std::uint64_t> out(st.turns.begin(), st.turns.end());
  st.turns.clear();
  return out;
}

// Returns false with no session, and the cue is then not kept for a later one, unlike the page and
// follow score.
bool ListenerHub::cue(at::anchors::CuedScore score, double delay, double seconds_per_beat) {
  auto lock = state_->lock_or_recover();
  State& st = *lock;
  if (!st.session) return false;
  st.session->cue(std::move(score), delay, seconds_per_beat);
  st.cue_armed = true;
  st.followed_bar_seen.reset();
  return true;
}

void ListenerHub::uncue() {
  auto lock = state_->lock_or_recover();
  State& st = *lock;
  if (st.session) st.session->uncue();
  st.cue_armed = false;
}

bool ListenerHub::is_cued() const {
  auto lock = state_->lock_or_recover();
  State& st = *lock;
  return st.cue_armed && st.session && st.session->is_cued();
}

bool ListenerHub::is_following_cue() const {
  auto lock = state_->lock_or_recover();
  State& st = *lock;
  return st.cue_armed && st.session && st.session->is_following_cue();
}

std::optional<at::follow::FollowedBar> ListenerHub::followed_bar() const {
  auto lock = state_->lock_or_recover();
  State& st = *lock;
  if (st.paused || !st.session) return std::nullopt;
  return st.session->followed_bar();
}

std::vector<at::cued::LitPiece> ListenerHub::lit(double behind, double ahead) const {
  auto lock = state_->lock_or_recover();
  State& st = *lock;
  if (st.paused || !st.session) return {};
  return st.session->lit(behind, ahead);
}

std::optional<at::Position> ListenerHub::alignment() const {
  auto lock = state_->lock_or_recover();
  State& st = *lock;
  return st.alignment;
}

// Replaces a check already running. Without a session the sample rate is not known yet, so opening
// is left to start_locked().
void ListenerHub::start_sound_check() {
  auto lock = state_->lock_or_recover();
  State& st = *lock;
  State& s = st;
  s.sound_check.emplace();
  if (s.session)
    s.sound_check->open(s.sample_rate, s.config.instrument_pitch_range.low_midi, s.config.instrument_pitch_range.high_midi);
}

void ListenerHub::stop_sound_check() {
  auto lock = state_->lock_or_recover();
  State& st = *lock;
  st.sound_check.reset();
}

std::optional<at::sound_check::SoundCheckReading> ListenerHub::sound_check() const {
  auto lock = state_->lock_or_recover();
  State& st = *lock;
  if (!st.sound_check) return std::nullopt;
  return st.sound_check->reading();
}

// The flag belongs to the thread that failed and is read only when the failure is collected. A
// newer failure replaces an uncollected one.
void ListenerHub::fail(std::string message, std::shared_ptr<const std::atomic<bool>> from) {
  auto lock = state_->lock_or_recover();
  State& st = *lock;
  st.failure = std::move(message);
  st.failure_from = std::move(from);
  if (st.repaint) st.repaint();
}

std::optional<std::string> ListenerHub::take_failure() {
  auto lock = state_->lock_or_recover();
  State& st = *lock;
  std::optional<std::string> failure = std::exchange(st.failure, std::nullopt);
  const auto from = std::exchange(st.failure_from, nullptr);
  // A thread that has been told to stop in the meantime has its failure dropped, as nobody is
  // waiting for that microphone any more. A failure without a flag is always reported.
  if (failure && from && from->load()) return std::nullopt;
  return failure;
}

ListenerHub::Snapshot ListenerHub::snapshot() const {
  auto lock = state_->lock_or_recover();
  State& st = *lock;
  Snapshot out;
  out.paused = st.paused;
  if (st.session && st.alignment) {
    const at::Position& p = *st.alignment;
    // Quiet is counted in samples received, not clock time: at 48000 Hz the music has ended once
    // more than 96000 samples have passed since the last loud block.
    const bool ended = st.fed - st.sounded_at > std::uint64_t(kEndedAfterSecs * st.sample_rate);
    if (p.bar != 0 && !ended)
      out.latest = FollowEstimate{"following", 1.0f, p.confidence};
    else
      out.latest = FollowEstimate{"none", 0.0f, ended ? 0.0f : p.confidence};
  }
  return out;
}

void ListenerHub::feed(std::span<const float> samples) {
  auto lock = state_->lock_or_recover();
  State& st = *lock;
  State& s = st;
  // Comes before the pause test, so a sound check keeps hearing the input while following is
  // paused.
  if (s.session && s.sound_check) s.sound_check->feed(samples);
  if (s.paused || !s.session) return;
  float energy = 0;
  for (float v : samples) energy += v * v;
  s.fed += samples.size();
  // Compares the block's root mean square with the bound; the empty test avoids dividing by zero.
  // As fed already includes this block, the mark lies at its end.
  if (!samples.empty() && std::sqrt(energy / float(samples.size())) >= kSoundLevel) s.sounded_at = s.fed;
  const std::vector<at::TrackerEvent>& events = s.session->process(samples);
  const auto bar = s.session->followed_bar();
  // Only a changed bar or a page turn wakes the window; a new position alone is stored without a
  // repaint.
  bool repaint = bar != s.followed_bar_seen;
  s.followed_bar_seen = bar;
  for (const at::TrackerEvent& e : events) {
    if (const auto* turn = std::get_if<at::Turn>(&e)) {
      s.turns.push_back(turn->next_page);
      repaint = true;
    } else {
      s.alignment = std::get<at::Position>(e);
    }
  }
  if (repaint && s.repaint) s.repaint();
}

// ---- the microphone thread ---------------------------------------------------------------------

std::optional<std::string> run(ListenerHub hub, const std::atomic<bool>& stop, std::uint64_t& session_number) {
  std::unique_ptr<audio::Device> device = audio::default_host().default_input_device();
  if (!device) return std::string(kNoMicrophone);
  const auto config = device->default_input_config();
  if (!config) return kUnreadable + config.error();
  // Below 50 Hz a 10 ms hop holds no sample, and the front end could never cut its input.
  if (config->sample_rate < 50) return std::string(kUnreadFormat);
  // Opening the device can take a while; a stop requested meanwhile ends here, before a new
  // session would replace the current one.
  if (stop.load()) return std::nullopt;
  // Started before the stream exists, because feed() discards samples without a session. The
  // number goes out by reference, so the caller can stop the session even when a later step fails.
  session_number = hub.start(config->sample_rate);
  std::unique_ptr<audio::Stream> stream =
      audio::build_mono_input(*device, *config, [hub](std::span<const float> mono) mutable { hub.feed(mono); });
  if (!stream) return std::string(kUnreadFormat);
  if (auto played = stream->play(); !played) return kWouldNotStart + played.error();
  while (!stop.load()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return std::nullopt;
}

// Setting the returned flag to true is how the detached thread is ended; it looks about every 50
// ms while listening. The thread holds its own copies of hub and flag, as it may outlive the
// caller's.
StopFlag microphone(ListenerHub hub) {
  auto flag = std::make_shared<std::atomic<bool>>(false);
  try {
    std::thread thread([hub, flag]() mutable {
      // Thread names hold at most 15 bytes here.
      pthread_setname_np(pthread_self(), "acoustic-pt-mic");
      std::uint64_t number = 0;
      if (auto failure = run(hub, *flag, number)) hub.fail(std::move(*failure), flag);
      hub.stop(number);
    });
    thread.detach();
  } catch (const std::system_error& e) {
    hub.fail(kNoThread + std::string(e.what()));
  }
  return flag;
}

}  // namespace client::acoustic_turn
