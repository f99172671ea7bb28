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

ListenerHub::ListenerHub(const AcousticPageTurnConfig& config) : state_(std::make_shared<State>()) {
  state_->config = config;
}

void ListenerHub::set_repaint(RepaintHandle repaint) {
  std::lock_guard lock(state_->m);
  state_->repaint = std::move(repaint);
}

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
  return ++s.session_number;
}

std::uint64_t ListenerHub::start(std::uint32_t sample_rate) {
  std::lock_guard lock(state_->m);
  return start_locked(*state_, sample_rate);
}

void ListenerHub::stop() {
  std::lock_guard lock(state_->m);
  state_->session.reset();
  state_->turns.clear();
  state_->alignment.reset();
}

void ListenerHub::stop(std::uint64_t session_number) {
  std::lock_guard lock(state_->m);
  if (state_->session_number != session_number) return;
  state_->session.reset();
  state_->turns.clear();
  state_->alignment.reset();
}

void ListenerHub::configure(const AcousticPageTurnConfig& config) {
  std::lock_guard lock(state_->m);
  State& s = *state_;
  const AcousticPageTurnConfig& old = s.config;
  if (config.enabled == old.enabled && config.anticipation_beats == old.anticipation_beats &&
      config.min_confidence == old.min_confidence && config.instrument_pitch_range == old.instrument_pitch_range)
    return;
  s.config = config;
  // The rebuilt session keeps its number: the thread that started the stream still owns it.
  if (s.session) {
    const std::uint64_t number = s.session_number;
    start_locked(s, s.sample_rate);
    s.session_number = number;
  }
}

void ListenerHub::set_page(const at::anchors::TrackerScore& score) {
  std::lock_guard lock(state_->m);
  if (state_->session) state_->session->set_page(score);
  state_->page_score = score;
  state_->turns.clear();
}

void ListenerHub::set_follow(const std::optional<at::anchors::TrackerScore>& score) {
  std::lock_guard lock(state_->m);
  if (state_->session) state_->session->set_follow(score);
  state_->follow_score = score;
  state_->followed_bar_seen.reset();
}

void ListenerHub::set_paused(bool paused) {
  std::lock_guard lock(state_->m);
  state_->paused = paused;
  state_->turns.clear();
}

bool ListenerHub::is_paused() const {
  std::lock_guard lock(state_->m);
  return state_->paused;
}

void ListenerHub::unpause() { set_paused(false); }

std::vector<std::uint64_t> ListenerHub::take_turns() {
  std::lock_guard lock(state_->m);
  std::vector<std::uint64_t> out(state_->turns.begin(), state_->turns.end());
  state_->turns.clear();
  return out;
}

bool ListenerHub::cue(at::anchors::CuedScore score, double delay, double seconds_per_beat) {
  std::lock_guard lock(state_->m);
  if (!state_->session) return false;
  state_->session->cue(std::move(score), delay, seconds_per_beat);
  state_->cue_armed = true;
  state_->followed_bar_seen.reset();
  return true;
}

void ListenerHub::uncue() {
  std::lock_guard lock(state_->m);
  if (state_->session) state_->session->uncue();
  state_->cue_armed = false;
}

bool ListenerHub::is_cued() const {
  std::lock_guard lock(state_->m);
  return state_->cue_armed && state_->session && state_->session->is_cued();
}

bool ListenerHub::is_following_cue() const {
  std::lock_guard lock(state_->m);
  return state_->cue_armed && state_->session && state_->session->is_following_cue();
}

std::optional<at::follow::FollowedBar> ListenerHub::followed_bar() const {
  std::lock_guard lock(state_->m);
  if (state_->paused || !state_->session) return std::nullopt;
  return state_->session->followed_bar();
}

std::vector<at::cued::LitPiece> ListenerHub::lit(double behind, double ahead) const {
  std::lock_guard lock(state_->m);
  if (state_->paused || !state_->session) return {};
  return state_->session->lit(behind, ahead);
}

std::optional<at::Position> ListenerHub::alignment() const {
  std::lock_guard lock(state_->m);
  return state_->alignment;
}

void ListenerHub::start_sound_check() {
  std::lock_guard lock(state_->m);
  State& s = *state_;
  s.sound_check.emplace();
  if (s.session)
    s.sound_check->open(s.sample_rate, s.config.instrument_pitch_range.low_midi, s.config.instrument_pitch_range.high_midi);
}

void ListenerHub::stop_sound_check() {
  std::lock_guard lock(state_->m);
  state_->sound_check.reset();
}

std::optional<at::sound_check::SoundCheckReading> ListenerHub::sound_check() const {
  std::lock_guard lock(state_->m);
  if (!state_->sound_check) return std::nullopt;
  return state_->sound_check->reading();
}

void ListenerHub::fail(std::string message, std::shared_ptr<const std::atomic<bool>> from) {
  std::lock_guard lock(state_->m);
  state_->failure = std::move(message);
  state_->failure_from = std::move(from);
  if (state_->repaint) state_->repaint();
}

std::optional<std::string> ListenerHub::take_failure() {
  std::lock_guard lock(state_->m);
  std::optional<std::string> failure = std::exchange(state_->failure, std::nullopt);
  const auto from = std::exchange(state_->failure_from, nullptr);
  if (failure && from && from->load()) return std::nullopt;
  return failure;
}

ListenerHub::Snapshot ListenerHub::snapshot() const {
  std::lock_guard lock(state_->m);
  Snapshot out;
  out.paused = state_->paused;
  if (state_->session && state_->alignment) {
    const at::Position& p = *state_->alignment;
    const bool ended = state_->fed - state_->sounded_at > std::uint64_t(kEndedAfterSecs * state_->sample_rate);
    if (p.bar != 0 && !ended)
      out.latest = FollowEstimate{"following", 1.0f, p.confidence};
    else
      out.latest = FollowEstimate{"none", 0.0f, ended ? 0.0f : p.confidence};
  }
  return out;
}

void ListenerHub::feed(std::span<const float> samples) {
  std::lock_guard lock(state_->m);
  State& s = *state_;
  if (s.session && s.sound_check) s.sound_check->feed(samples);
  if (s.paused || !s.session) return;
  float energy = 0;
  for (float v : samples) energy += v * v;
  s.fed += samples.size();
  if (!samples.empty() && std::sqrt(energy / float(samples.size())) >= kSoundLevel) s.sounded_at = s.fed;
  const std::vector<at::TrackerEvent>& events = s.session->process(samples);
  const auto bar = s.session->followed_bar();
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
  if (stop.load()) return std::nullopt;
  session_number = hub.start(config->sample_rate);
  std::unique_ptr<audio::Stream> stream =
      audio::build_mono_input(*device, *config, [hub](std::span<const float> mono) mutable { hub.feed(mono); });
  if (!stream) return std::string(kUnreadFormat);
  if (auto played = stream->play(); !played) return kWouldNotStart + played.error();
  while (!stop.load()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return std::nullopt;
}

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
