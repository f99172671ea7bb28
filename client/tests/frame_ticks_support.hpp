#pragma once
// What the tests of the frame's timed features read and set in the states they check: the
// players the instrument rows keep while they sound, a recap link's replay request, and the
// board's toasts. Defined in frame_ticks_support.cpp, which alone reads those states.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace client::app {
class PdfViewerApp;
}

namespace client::app::frame_testing {

// A player kept while it sounds, with the label it shows (and, for the staff bars, whether the
// copy of the bar it plays is kept).
struct HeldPlayer {
  bool player = false;
  std::optional<std::string> label;
  bool copy = false;
};

// A short note started and paused at once, kept as the staff bars' playback of bar `bar` (with an
// empty copy of the bar), or as the chords row's sounding chord `chord`; the player's error when
// none could start.
std::optional<std::string> hold_paused_staff_player(PdfViewerApp& app, const std::string& bar);
std::optional<std::string> hold_paused_chord_player(PdfViewerApp& app, const std::string& chord);
// The kept player plays on.
void resume_staff_player(PdfViewerApp& app);
void resume_chord_player(PdfViewerApp& app);
// The passage audition's player, a short note started and paused at once, with the passage tool in
// hand.
std::optional<std::string> hold_paused_passage_player(PdfViewerApp& app);
void resume_passage_player(PdfViewerApp& app);
bool passage_player(const PdfViewerApp& app);
HeldPlayer staff_player(const PdfViewerApp& app);
HeldPlayer chord_player(const PdfViewerApp& app);

// The room's student side exists, and a recap link's replay request of the moments from..until.
bool has_students(const PdfViewerApp& app);
void ask_replay(PdfViewerApp& app, std::uint64_t from, std::uint64_t until);
bool replay_asked(const PdfViewerApp& app);

const std::vector<std::string>& board_toasts(const PdfViewerApp& app);

}  // namespace client::app::frame_testing
