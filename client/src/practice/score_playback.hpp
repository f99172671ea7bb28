#pragma once
// Playing the score from the page in view: the toolbox's play key and its pop-up, the on-page
// cursor that follows the music and can be dragged to another place, one voice alone, and
// keeping at most one score playback while the other players of the application fall silent.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/src/channel.hpp"
#include "base/src/workers.hpp"
#include "client/src/canvas/board_draw.hpp"
#include "client/src/canvas/score_dial/score_dial.hpp"
#include "client/src/canvas/overlays/page_layers.hpp"
#include "client/src/frame/registry.hpp"
#include "client/src/tools/access.hpp"
#include "platform/src/shell/app.hpp"
#include "shared/src/bar_fixer/session.hpp"
#include "shared/src/score_patch/score_patch.hpp"
#include "shared/src/score_playback/score_playback.hpp"
#include "shared/src/voice_playback/voice_playback.hpp"

namespace client::audio {
class ScorePlayer;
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
namespace client::overlays {
struct OverlaysState;
}
namespace platform::crdt {
class Doc;
}

namespace client::practice::score_playback {

using shared::score_playback::PlayPoint;
using shared::score_playback::ScorePlayback;
using Reading = std::shared_ptr<const std::vector<score_reader::notation::PageNotation>>;

// Where the playhead handle's drag would play from: the page and the place on it, and the
// playback point there.
struct HandleTarget {
  std::uint64_t page = 0;
  float x = 0, y = 0;
  PlayPoint point;
};

// What the whole score's playback is made from: the reading, the fixes and heard notes in force,
// and the settings that shape the sound.
struct PlaybackInputs {
  Reading pages;
  std::vector<shared::score_patch::ScorePatch> patches;
  shared::score_audio::PlaybackInstrument instrument{};
  std::uint16_t bpm = 0;
  float speed = 1;
  bool play_doubtful = true;
  std::optional<shared::voice_playback::VoiceSolo> solo;
  std::string solo_stamp;
  bool operator==(const PlaybackInputs& o) const {
    return pages == o.pages && patches == o.patches && instrument == o.instrument && bpm == o.bpm &&
           speed == o.speed && play_doubtful == o.play_doubtful && solo_stamp == o.solo_stamp;
  }
};

// The whole score's playback from its first bar, worked out on a thread of its own once per
// reading (and again when what it is made from changed), so that Play starts from it at once.
struct PreparedPlayback {
  PlaybackInputs inputs;
  std::optional<ScorePlayback> playback;  // none: nothing in the score plays
};

struct ScorePlay {
  std::optional<PreparedPlayback> prepared;
  std::optional<PlaybackInputs> preparing;  // handed to the worker, not back yet
  std::optional<base::Receiver<PreparedPlayback>> prepared_channel;
  // The window's wake, taken from each frame: the worker asks for the frame that takes its result
  // as it ends. Whether the work under way has one to call (none before the first frame): without
  // it, frames look for the result while it works.
  platform::shell::RepaintHandle wake;
  bool prepare_wakes = false;
  Reading prepare_asked_for;  // the reading whose playback was last asked for
  struct Run {
    ScorePlayback playback;
    std::unique_ptr<audio::ScorePlayer> player;
  };
  std::optional<std::size_t> follow;  // the page the playback last turned the view to
  // The playhead handle: who holds it, where its drag would play from, and the whole score's
  // playback read for a place the run does not reach.
  canvas::score_dial::HandleRecords handle;
  std::optional<HandleTarget> handle_target;
  std::optional<ScorePlayback> handle_playback;
  std::optional<Run> run;
  std::string stamp;  // the voice solo the run was built with
  bool menu_open = false;
  std::optional<bool> playable;  // of the reading below
  Reading playable_of;
  // The score (its PDF's hash) whose printed tempo the playback has taken as its tempo: taken once
  // a score, so the user's own tempo changes after it stand.
  std::string tempo_taken_for;
  // The sound device is set up on a worker once a playable score is read, so that Play does not
  // wait for it (the host's setup probes every device, tens of milliseconds).
  bool output_prepared = false;
  // Last: waited for before anything else of the state goes.
  base::Workers workers;
  ScorePlay();
  ~ScorePlay();
};

// What the audition shows on a page beside the playback: the room host's dial, and the note
// last tapped (here or by the host) during its hold.
struct AuditionMarks {
  std::optional<::client::tools::audition::DialRecord> remote_dial;
  std::optional<::client::tools::audition::NotePreview> tapped;
};

// What score playback reads of the others through small calls.
class Host {
 public:
  virtual ~Host() = default;
  // The settings, none before they are read.
  virtual history::HistoryManager* history() const = 0;
  // Whether a PDF is open.
  virtual bool pdf_loaded() const = 0;
  // Runs without sound play on the synthetic device, and set up no sound device ahead.
  virtual bool synthetic() const = 0;
  // The reading of the score, none until it is read; whether one is being read; the PDF's hash.
  virtual Reading reading() const = 0;
  virtual bool reading_running() const = 0;
  virtual std::string reading_hash() const = 0;
  // The voice the chrome plays alone (none for "All"), and the annotation document whose voice
  // highlights mark that voice (none before one is made), with what this viewer may see of it.
  virtual std::optional<std::uint8_t> voice_pick() const = 0;
  virtual const platform::crdt::Doc* document() const = 0;
  virtual tools::AccessContext access() const = 0;
  // The user's bar fixes as the document stores them, and the notes confirmed heard.
  virtual std::vector<shared::score_patch::ScorePatch> bar_fixes() const = 0;
  virtual shared::bar_fixer::Word confirmed_word() const = 0;
  // The passage audition's players fall silent (the audition's back at its start, a room sharing
  // it told) and the bar fixer's playback pauses, or stops when `stop_fixer` says so.
  virtual void quiet_others(bool stop_fixer) const = 0;
  // The passage audition takes a new tempo.
  virtual void retime_audition() const = 0;
  // What the audition shows on a page beside the playback.
  virtual AuditionMarks audition_marks(std::uint16_t page) const = 0;
};

// What score playback reads of the others. The board: the page in view, the pages drawn, the
// toasts; the queue its turns to a page are asked through; the overlays: the page layers the
// cursor is painted through; and its host.
struct Deps {
  board::BoardState* board = nullptr;
  frame::commands::Commands* queue = nullptr;
  overlays::OverlaysState* overlays = nullptr;
  std::shared_ptr<const Host> host;
  const Host* operator->() const { return host.get(); }
};

std::optional<std::uint64_t> score_first_bar(const Deps& d);
std::optional<ScorePlayback> read_score_playback(ScorePlay& s, const Deps& d, std::uint64_t first_bar,
                                                 std::optional<std::uint64_t> last_bar);
bool start_score_run(ScorePlay& s, const Deps& d, ScorePlayback playback, float secs);
bool start_score_playback(ScorePlay& s, const Deps& d, std::uint64_t first_bar,
                          std::optional<std::uint64_t> last_bar, float secs);
bool toggle_score_playback(ScorePlay& s, const Deps& d);
void set_score_tempo(ScorePlay& s, const Deps& d, std::uint16_t bpm);
void replay_score_from_here(ScorePlay& s, const Deps& d);
bool jump_score_to_beginning(ScorePlay& s, const Deps& d);
bool seek_score_to_place_with(ScorePlay& s, const Deps& d, std::uint64_t page, std::optional<ScorePlayback> whole,
                              float x, float y);
void stop_all_playback(ScorePlay& s, const Deps& d);
// Ends the run alone (another player of the application starts).
void stop_run(ScorePlay& s);
// Pauses the run where it is (the play key resumes it), as another player that starts asks.
void pause_run(ScorePlay& s);
std::optional<PlayPoint> score_playback_point(ScorePlay& s);
// The bar the board follows while the score plays, found in the reading, keyed by the time the run
// entered it: nothing when paused, stopped or while the playhead handle is dragged.
std::optional<canvas::ScoreFollow> board_follow(const ScorePlay& s, const Reading& pages);
// One page area as the playhead handle reads it: the area's id, the page, where the whole page
// stands, the area's drag this frame, and this frame's page rectangles.
struct HandleArea {
  std::uint32_t area = 0;
  std::size_t page = 0;
  canvas::Rect full;
  bool drag_started = false, dragging = false;
  std::span<const canvas::Rect> page_rects;
};
// The handle's hit box on a page whose whole page stands at `full`, when the playhead is on it.
std::optional<canvas::Rect> handle_box(ScorePlay& s, std::size_t page, const canvas::Rect& full);
// The playhead handle's step on one page area, run by the page's body after its area is made:
// a press on the handle, the drag that arms it, the place it is dragged over and the seek when
// it is let go. Returns whether the page's tools get no input this frame.
bool page_score_dial(ScorePlay& s, const Deps& d, const HandleArea& a);
// Whether a run exists and is paused.
bool running(const ScorePlay& s);
bool paused(const ScorePlay& s);

struct PageHit {
  std::size_t page = 0;
  float x = 0, y = 0;
};
// The page under a pointer among the pages' screen rectangles (x0, y0, x1, y1): the nearest
// non-empty one, the pointer's place in it clamped to 0 … 1.
std::optional<PageHit> page_under(const std::vector<std::array<float, 4>>& rects, std::array<float, 2> pointer);

// The voice solo of the current pick (none for "All"), and its fingerprint.
std::optional<shared::voice_playback::VoiceSolo> voice_solo(const Deps& d);
std::string voice_solo_stamp(const Deps& d);
// Writes the solo in force to the diagnostics (when ZORV_VOICE_SOLO_DEBUG asks for them).
void log_voice_solo(std::string_view label, const std::optional<shared::voice_playback::VoiceSolo>& solo,
                    std::size_t notes);
// What every player of the reading plays with: the user's bar fixes as the document stores them,
// then the notes the reading left out that the user confirmed were heard.
std::vector<shared::score_patch::ScorePatch> fixes_and_heard(const Deps& d);
// Plays one bar of the score alone, from its start; false when nothing of it can be heard.
bool play_bar(ScorePlay& s, const Deps& d, std::uint64_t bar);

// One frame: the cached playability, the cursor's layer, the rebuild when the solo changed, the
// end of the run and the view following the music.
void frame_step(ScorePlay& s, const Deps& d, platform::shell::Frame& f);

// Fills the "score playback" slot with the frame step over the state and what it is handed.
void install(ScorePlay& s, const Deps& d, frame::Registry& slots);

}  // namespace client::practice::score_playback
