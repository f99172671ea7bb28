#pragma once
// Turning pages by listening, over the board: once a frame it decides whether the
// microphone must run, keeps the listener told which page and which bars are on the stand and
// with which settings, carries out the turns it decided, and runs the count-in of a cued start.
// It answers the board's overlays as their page-turn services.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "client/src/acoustic_turn/hub.hpp"
#include "client/src/canvas/overlays/page_layers.hpp"
#include "client/src/audio/device.hpp"
#include "client/src/ui/chrome/overlays.hpp"
#include "client/src/history/history_config.hpp"
#include "shared/src/audio_tracker/acoustic_config.hpp"

namespace platform::shell {
class Frame;
}
namespace client::audio {
class AlertPlayer;
}
namespace client::board {
struct BoardState;
}
namespace client::frame::commands {
struct Commands;
}
namespace client::history {
class HistoryManager;
}

namespace client::practice::acoustic {

enum class Trackable : std::uint8_t { Yes, No, NotComputed };

// What the listener reads of the others through small calls.
class Host {
 public:
  virtual ~Host() = default;
  // The running count-in's start and beat length in seconds shown on the count-in island; none
  // when it ended.
  virtual void show_count_in(std::optional<std::array<double, 2>> start_and_beat) const = 0;
  // The start bar chosen for the count-in.
  virtual std::uint64_t start_bar() const = 0;
  // The settings, none before they are read.
  virtual history::HistoryManager* history() const = 0;
  // The score's reading (none until it is read), and reading the score in view.
  virtual std::shared_ptr<const std::vector<score_reader::notation::PageNotation>> reading() const = 0;
  virtual void read_score_in_view() const = 0;
  // Whether the preferences window is open.
  virtual bool preferences_open() const = 0;
  // The device the count-in clicks on.
  virtual audio::AudioBackend backend() const = 0;
};

// What the listener reads of the others. The board: the page in view, its layout, its pages, the
// turns and the toasts. The board's listening controls (the chrome's): page turning switched on,
// bars followed, and what the count-in island and its badge read, set from here. And its host.
struct Deps {
  board::BoardState* board = nullptr;
  // The queue the turns are asked through.
  frame::commands::Commands* queue = nullptr;
  bool* turning_enabled = nullptr;
  const bool* highlight_bar = nullptr;
  bool* cued = nullptr;
  bool* following_started = nullptr;
  std::shared_ptr<const Host> host;
  const Host* operator->() const { return host.get(); }
};

class AcousticTurn final : public ui::chrome::PageTurnServices {
 public:
  // Over what it reads of the others; the listener shared with the toolbox strip, when there is one.
  AcousticTurn(Deps deps, std::optional<acoustic_turn::ListenerHub> shared_hub);
  ~AcousticTurn() override;

  // The board's overlays and the preferences.
  bool is_paused() const override { return hub.is_paused(); }
  void set_paused(bool paused) override { hub.set_paused(paused); }
  bool microphone_running() const override { return mic != nullptr; }
  base::Result<void> start_count_in() override;
  void stop_count_in() override;
  std::optional<ui::chrome::SoundCheckReading> sound_check() const override;
  base::Result<void> start_sound_check() override;
  void stop_sound_check() override { hub.stop_sound_check(); }

  // Starts the microphone when wanted and none runs, stops it when not wanted and one runs.
  void sync_mic(bool wanted, acoustic_turn::RepaintHandle repaint);

  acoustic_turn::ListenerHub hub;
  // Starts listening for a hub and returns the stop flag of what it started.
  std::function<acoustic_turn::StopFlag(acoustic_turn::ListenerHub)> microphone_factory = acoustic_turn::microphone;
  acoustic_turn::StopFlag mic;

  struct CountIn {
    std::unique_ptr<audio::AlertPlayer> clicks;  // none when playing the clicks failed
    double start = 0, beat = 0;
  };
  std::optional<CountIn> count_in;
  std::uint32_t count_in_starts = 0;
  // The caches are keyed by the reading they were made for; holding it keeps its identity from
  // being taken by a later reading.
  using Reading = std::shared_ptr<const void>;
  // Whether the current reading yields expected notes: for page turning, and for following.
  struct HasNotes {
    Reading reading;
    Trackable trackable = Trackable::NotComputed;
    bool followable = false;
  } has_notes;
  struct PageSent {
    std::size_t page = 0;
    Reading reading;
    std::uint8_t instrument = 0;
    Trackable trackable = Trackable::NotComputed;
    bool operator==(const PageSent&) const = default;
  };
  std::optional<PageSent> page_sent;  // none: not computed
  struct FollowSent {
    std::optional<std::vector<std::uint64_t>> pages;
    Reading reading;
    std::uint8_t instrument = 0;
    bool operator==(const FollowSent&) const = default;
  };
  std::optional<FollowSent> follow_sent;  // none: never set
  double now = 0;  // the input clock at the last frame, in seconds

  Deps deps;
};

// The instrument the listener follows (0 guitar, 1 piano, 2 violin) and its pitch range.
std::uint8_t listening_instrument(const history::HistoryConfig& c);
shared::audio_tracker::PitchRange instrument_range(std::uint8_t instrument);

// The page whose end triggers a turn, and the pages on the stand, for a board of `page_count`
// pages at `current` in its view.
struct StandView {
  std::size_t current = 0, page_count = 0;
  bool two_page = false, cover = false;
};
std::size_t acoustic_page(const StandView& v);
std::vector<std::uint64_t> acoustic_stand(const StandView& v);

// What the page canvas shows of the listener on one page (layer 48): the lit band of a cued
// start and the followed bar's box while bars are followed, else the system of the followed
// position; none when nothing of it lies on the page.
std::optional<canvas::overlays::ListenerPage> listener_page(const AcousticTurn& t, std::uint16_t page);

// The reading in view and what the listener's look at it found: present, the one it last
// examined, and whether that one holds notation to follow.
struct ExaminedReading {
  bool present = false, examined = false, followable = false;
};
ExaminedReading examined_reading(const AcousticTurn& t);
// Bar following: the View menu asks for it and the reading examined holds notes to follow. Else
// the listener follows systems, for hands-free page turning.
bool bar_following(const AcousticTurn& t);

// The per-frame step; `board_shown` false when the frame ends before the board is drawn.
void frame(AcousticTurn& t, platform::shell::Frame& f, bool board_shown);

}  // namespace client::practice::acoustic
