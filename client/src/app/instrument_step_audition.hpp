#pragma once
// The passage audition in the application: a rectangle dragged over the printed music becomes a
// passage of the score's reading (the reading is started when it is not there yet, and the
// passage is built once it arrives), played through the score player with the dial following
// the notes; a tap on a note plays from it. The passage and its player live here.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/tools/audition_input.hpp"
#include "shared/src/bar_verdict/verdict.hpp"
#include "shared/src/score_audio/score_synth.hpp"

namespace client::canvas::paint {
struct LayerContext;
}
namespace shared::audio_engine {
struct ScoreNote;
}

namespace client::app {

class PdfViewerApp;
struct PassageAudition;

namespace instrument_audition {

// The audition's operations on the application, for the page input of one frame.
class Ops final : public tools::AuditionOps {
 public:
  explicit Ops(PdfViewerApp& app) : app_(app) {}
  void select_audition(tools::Vec2 anchor, tools::Vec2 end, std::uint16_t page) override;
  void clear_audition() override;
  void toggle_playback() override;
  bool click_note(std::uint16_t page, tools::Vec2 point, float tolerance) override;
  // The bar fixer's page input (bar_fixer.cpp).
  void fixer_click(std::uint16_t page, tools::Vec2 point) override;
  void fixer_drag_start(std::uint16_t page, tools::Vec2 point) override;
  void fixer_drag_to(float v) override;
  bool fixer_hit(std::uint16_t page, tools::Vec2 point) override;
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
std::vector<shared::score_audio::ScoreNote> tape_notes(PdfViewerApp& app, std::string_view tape_id);
// Plays the notes under a tape (cut to the hidden bars' notes limit, at the metronome's tempo),
// or stops them when that tape is the one sounding; another tape's notes or the passage stop.
// False when nothing plays afterwards.
bool toggle_tape_playback(PdfViewerApp& app, std::string_view tape_id);

// The staves of the score's reading on a page, as boxes (none while there is no reading), for
// the chord symbols to sit above.
std::vector<std::array<float, 4>> staff_boxes(const PdfViewerApp& app, std::uint16_t page);

// The tape whose hidden notes are sounding, if any.
std::optional<std::string> playing_tape(const PdfViewerApp& app);

// Whether the passage is sounding (a player that is neither paused nor finished).
bool playing(PdfViewerApp& app);
// One note alone for at most `secs` (the player caps it at 1.5 s), in place of the one before.
void sound_audition_note(PdfViewerApp& app, std::uint8_t midi, std::uint8_t instrument, float secs);
// The passage at the audition's tempo and speed settings, the dial kept on the same note.
void retime_audition(PdfViewerApp& app);

// Stores whether the passage audition is offered, saving when it changed; turning it off stops
// any audition and puts its tool (and the bar fixer's) down.
void set_audition_enabled(PdfViewerApp& app, bool enabled);
// The open passage, if any, is built again on the next frame from the settings as they stand
// (its speed, tempo and note names), and plays from its start.
void rebuild_audition(PdfViewerApp& app);

// The passage audition's state (passage_audition_state.hpp), for the files that need no other
// instrument tool's.
PassageAudition& audition_state(PdfViewerApp& app);
// The verdict remembered for a bar of the passage's page (audition_verdict::verdict_for), for the
// files that need no other part of the verdicts.
std::optional<shared::bar_verdict::Verdict> bar_verdict(const PdfViewerApp& app, std::uint32_t staff,
                                                        std::uint32_t bar);

}  // namespace instrument_audition
}  // namespace client::app
