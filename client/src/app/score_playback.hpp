#pragma once
// Playing the score from the page in view: the toolbox's play key and its pop-up, the on-page
// cursor that follows the music and can be dragged to another place, one voice alone, and
// keeping at most one score playback while the other players of the application fall silent.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/src/workers.hpp"
#include "client/src/app/app.hpp"
#include "client/src/canvas/board_draw.hpp"
#include "shared/src/score_playback/score_playback.hpp"

namespace client::audio {
class ScorePlayer;
}

namespace client::app {

using shared::score_playback::PlayPoint;
using shared::score_playback::ScorePlayback;

// A drag of the playback cursor: pressed on it, then moved over a place.
struct DialDrag {
  bool moved = false;
  std::uint64_t page = 0;
  float x = 0, y = 0;
  std::optional<PlayPoint> preview;
  std::optional<ScorePlayback> whole;  // built once when the place lies outside the running range
};

struct ScorePlayState {
  struct Run {
    ScorePlayback playback;
    std::unique_ptr<audio::ScorePlayer> player;
  };
  std::optional<std::size_t> follow;  // the page the playback last turned the view to
  std::optional<DialDrag> drag;
  std::optional<Run> run;
  std::string stamp;  // the voice solo the run was built with
  bool menu_open = false;
  std::optional<bool> playable;  // of the reading below
  std::shared_ptr<const std::vector<score_reader::notation::PageNotation>> playable_of;
  std::optional<std::array<float, 4>> cursor_drawn;  // on screen, the last frame
  // The score (its PDF's hash) whose printed tempo the playback has taken as its tempo: taken once
  // a score, so the user's own tempo changes after it stand.
  std::string tempo_taken_for;
  // The sound device is set up on a worker once a playable score is read, so that Play does not
  // wait for it (the host's setup probes every device, tens of milliseconds).
  bool output_prepared = false;
  // Last: waited for before anything else of the state goes.
  base::Workers workers;
  ScorePlayState();
  ~ScorePlayState();
};

extern template struct StateFree<ScorePlayState>;

namespace score_playback {

OwnedState<ScorePlayState> make_state();

std::optional<std::uint64_t> score_first_bar(PdfViewerApp& app);
std::optional<ScorePlayback> read_score_playback(PdfViewerApp& app, std::uint64_t first_bar,
                                                 std::optional<std::uint64_t> last_bar);
bool start_score_run(PdfViewerApp& app, ScorePlayback playback, float secs);
bool start_score_playback(PdfViewerApp& app, std::uint64_t first_bar, std::optional<std::uint64_t> last_bar,
                          float secs);
bool toggle_score_playback(PdfViewerApp& app);
void set_score_tempo(PdfViewerApp& app, std::uint16_t bpm);
void replay_score_from_here(PdfViewerApp& app);
bool jump_score_to_beginning(PdfViewerApp& app);
bool seek_score_to_place_with(PdfViewerApp& app, std::uint64_t page, std::optional<ScorePlayback> whole, float x,
                              float y);
void stop_all_playback(PdfViewerApp& app);
void quiet_other_players(PdfViewerApp& app);
// Ends the run alone (another player of the application starts).
void stop_run(PdfViewerApp& app);
std::optional<PlayPoint> score_playback_point(PdfViewerApp& app);
// The bar the board follows while the score plays: nothing when paused, stopped or while the
// playhead handle is dragged.
std::optional<canvas::ScoreFollow> board_follow(PdfViewerApp& app);
// Whether a run exists and is paused.
bool running(const PdfViewerApp& app);
bool paused(const PdfViewerApp& app);

struct PageHit {
  std::size_t page = 0;
  float x = 0, y = 0;
};
// The page under a pointer among the pages' screen rectangles (x0, y0, x1, y1): the nearest
// non-empty one, the pointer's place in it clamped to 0 … 1.
std::optional<PageHit> page_under(const std::vector<std::array<float, 4>>& rects, std::array<float, 2> pointer);

// The voice solo of the current pick (none for "All"), and its fingerprint.
std::optional<shared::voice_playback::VoiceSolo> voice_solo(const PdfViewerApp& app);
std::string voice_solo_stamp(const PdfViewerApp& app);
// Writes the solo in force to the diagnostics (when ZORV_VOICE_SOLO_DEBUG asks for them).
void log_voice_solo(std::string_view label, const std::optional<shared::voice_playback::VoiceSolo>& solo,
                    std::size_t notes);
// What every player of the reading plays with: the user's bar fixes as the document stores them,
// then the notes the reading left out that the user confirmed were heard.
std::vector<shared::score_patch::ScorePatch> fixes_and_heard(const PdfViewerApp& app);
// Plays one bar of the score alone, from its start; false when nothing of it can be heard.
bool play_bar(PdfViewerApp& app, std::uint64_t bar);

// One frame: the cached playability, the rebuild when the solo changed, the end of the run, the
// view following the music, the cursor's layer and its drag.
void frame_step(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);

}  // namespace score_playback
}  // namespace client::app
