#pragma once
// The bridge between the listening session, which runs in the audio device's callback, and the
// page, the settings and the results, which live on the interface thread: one locked state
// shared by the interface, the microphone thread and the input stream's callback. Cloning the
// handle shares the state; the last holder frees it.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shared/src/audio_tracker/session.hpp"
#include "shared/src/audio_tracker/sound_check.hpp"
#include "shared/src/safety/lock_ext.hpp"

namespace client::acoustic_turn {

namespace at = shared::audio_tracker;
using at::AcousticPageTurnConfig;

// Wakes the interface; it must not take the hub's lock.
using RepaintHandle = std::function<void()>;

// The listener's latest follow estimate as the toolbox strip and the pill show it: "none" while
// it follows nothing, else "following", with the confidence of the followed position.
struct FollowEstimate {
  std::string status = "none";
  float presence = 0;
  float confidence = 0;
};

class ListenerHub {
 public:
  explicit ListenerHub(const AcousticPageTurnConfig& config = {});

  void set_repaint(RepaintHandle repaint);
  // A fresh session at the input's rate; returns its number, which the thread that started it
  // hands back to `stop` so that a late stop of an old thread leaves a newer session alone.
  std::uint64_t start(std::uint32_t sample_rate);
  void stop();
  void stop(std::uint64_t session_number);
  void configure(const AcousticPageTurnConfig& config);
  void set_page(const at::anchors::TrackerScore& score);
  void set_follow(const std::optional<at::anchors::TrackerScore>& score);
  void set_paused(bool paused);
  bool is_paused() const;
  bool paused() const { return is_paused(); }
  // Listening switched off: not paused, queued turns dropped.
  void unpause();
  std::vector<std::uint64_t> take_turns();
  bool cue(at::anchors::CuedScore score, double delay, double seconds_per_beat);
  void uncue();
  bool is_cued() const;
  bool is_following_cue() const;
  std::optional<at::follow::FollowedBar> followed_bar() const;
  std::vector<at::cued::LitPiece> lit(double behind, double ahead) const;
  std::optional<at::Position> alignment() const;
  void start_sound_check();
  void stop_sound_check();
  std::optional<at::sound_check::SoundCheckReading> sound_check() const;
  // A microphone thread's failure. One from a thread stopped before the failure is taken is
  // dropped then: it belongs to a listening the window has already ended, and would switch off
  // the one started since.
  void fail(std::string message, std::shared_ptr<const std::atomic<bool>> from = nullptr);
  std::optional<std::string> take_failure();
  // The audio callback's entry: one device buffer of mono samples.
  void feed(std::span<const float> samples);

  // What the strip reads once a frame, under one lock.
  struct Snapshot {
    bool paused = false;
    std::optional<FollowEstimate> latest;
  };
  Snapshot snapshot() const;

 private:
  struct State {
    std::optional<at::follow::FollowedBar> followed_bar_seen;
    bool cue_armed = false;
    std::optional<at::AcousticSession> session;
    std::uint64_t session_number = 0;
    std::uint32_t sample_rate = 0;
    std::optional<at::sound_check::SoundCheck> sound_check;
    std::deque<std::uint64_t> turns;
    std::optional<at::anchors::TrackerScore> page_score;
    std::optional<std::string> failure;
    std::shared_ptr<const std::atomic<bool>> failure_from;  // the failing thread's stop flag
    std::optional<at::anchors::TrackerScore> follow_score;
    std::optional<at::Position> alignment;
    // Samples fed to the session, and their count when the input last carried sound: once the
    // music has stopped for a while the listener follows nothing, whatever it followed last.
    std::uint64_t fed = 0, sounded_at = 0;
    RepaintHandle repaint;
    AcousticPageTurnConfig config;
    bool paused = false;
  };
  std::uint64_t start_locked(State& s, std::uint32_t sample_rate);
  // Taken through lock_or_recover, as every lock shared with an audio callback: a holder that
  // fails leaves the state as it was for the callback and the interface to go on with.
  std::shared_ptr<shared::safety::Mutex<State>> state_;
};

// The microphone thread's texts.
inline constexpr const char* kNoMicrophone = "No microphone was found.";
inline constexpr const char* kUnreadable = "The microphone could not be read: ";
inline constexpr const char* kUnreadFormat = "The microphone's format is not one the app reads.";
inline constexpr const char* kWouldNotStart = "The microphone would not start: ";
inline constexpr const char* kNoThread = "Could not start the microphone: ";

using StopFlag = std::shared_ptr<std::atomic<bool>>;

// Opens the default input device, starts a session at its rate and feeds it until `stop` is
// set; returns the failure text, if any. The stream closes when it returns.
std::optional<std::string> run(ListenerHub hub, const std::atomic<bool>& stop, std::uint64_t& session_number);
// Starts the microphone thread for the hub and returns its stop flag.
StopFlag microphone(ListenerHub hub);

}  // namespace client::acoustic_turn
