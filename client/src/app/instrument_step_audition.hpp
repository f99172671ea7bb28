#pragma once
// The passage audition in the application: a rectangle dragged over the printed music becomes a
// passage of the score's reading (the reading is started when it is not there yet, and the
// passage is built once it arrives), played through the score player with the dial following
// the notes; a tap on a note plays from it. The passage and its player live here.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <utility>

#include "client/src/audio/score_player.hpp"
#include "client/src/canvas/paint/page_markups.hpp"
#include "client/src/notation_tools/passage.hpp"
#include "client/src/notation_tools/verdict_rows.hpp"
#include "client/src/tools/audition_input.hpp"

namespace client::app {

class PdfViewerApp;

struct PassageAudition {
  std::optional<notation_tools::passage::Passage> passage;
  // A selection made before the score was read: built once the reading is there.
  std::optional<std::pair<std::uint16_t, std::array<float, 4>>> waiting;
  std::unique_ptr<audio::ScorePlayer> player;
  // The notes hidden under a masking tape, sounding: the tape and its player.
  std::optional<std::string> playing_tape;
  std::unique_ptr<audio::ScorePlayer> tape_player;
  // A word at a bar after a verdict was sent without its card ("Thanks — noted"); it goes with a
  // new selection, the end of the audition or another document.
  std::optional<notation_tools::audition::RowsNote> verdict_note;
};

namespace instrument_audition {

// The audition's operations on the application, for the page input of one frame.
class Ops final : public tools::AuditionOps {
 public:
  explicit Ops(PdfViewerApp& app) : app_(app) {}
  void select_audition(tools::Vec2 anchor, tools::Vec2 end, std::uint16_t page) override;
  void clear_audition() override;
  void toggle_playback() override;
  bool click_note(std::uint16_t page, tools::Vec2 point, float tolerance) override;
  void fixer_click(std::uint16_t, tools::Vec2) override {}
  void fixer_drag_start(std::uint16_t, tools::Vec2) override {}
  void fixer_drag_to(float) override {}
  bool fixer_hit(std::uint16_t, tools::Vec2) override { return false; }
  bool fix_bar(std::uint16_t page, std::uint32_t staff, std::uint32_t bar) override;
  void verdict_thumb(const tools::VerdictThumb& thumb) override;

 private:
  PdfViewerApp& app_;
};

// Sets the ticks' passage frame (a waiting selection built, the player moved on and let go at
// its end) and the clearing when another tool is taken up.
void seed(PdfViewerApp& app);
// One frame of the audition; true while a repaint is wanted.
bool frame(PdfViewerApp& app);
// The passage audition's layer of a page while its tool is in hand.
void paint_layer(PdfViewerApp& app, canvas::paint::LayerContext& ctx);
// The notes hidden under a tape (voiced for the hidden bars' instrument), from the score's
// reading; none without one. The reading is started when it is not there yet.
std::vector<shared::audio_engine::ScoreNote> tape_notes(PdfViewerApp& app, std::string_view tape_id);
// Plays the notes under a tape (cut to the hidden bars' notes limit, at the metronome's tempo),
// or stops them when that tape is the one sounding; another tape's notes or the passage stop.
// False when nothing plays afterwards.
bool toggle_tape_playback(PdfViewerApp& app, std::string_view tape_id);

// Whether the passage is sounding (a player that is neither paused nor finished).
bool playing(PdfViewerApp& app);

}  // namespace instrument_audition
}  // namespace client::app
