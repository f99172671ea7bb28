#pragma once
// The instrument tools' frame, the passage audition and its verdicts as the application composes
// them: the views the features read of the others (deps), which the application's files hand to
// the features' own calls (client/src/instrument_steps/), the audition's operations on the page
// input and the hooks the features are seeded with.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/canvas/board_draw.hpp"
#include "client/src/frame/frame_step.hpp"
#include "client/src/instrument_steps/audition_room.hpp"
#include "client/src/instrument_steps/audition_verdict.hpp"
#include "client/src/instrument_steps/instrument_deps.hpp"
#include "client/src/instrument_steps/instrument_step.hpp"
#include "client/src/instrument_steps/instrument_step_audition.hpp"
#include "client/src/instrument_tools/instrument_edits.hpp"
#include "client/src/tools/audition_input.hpp"

namespace client::app {

class PdfViewerApp;

namespace instrument_calls {
// The views the instrument tools and the audition's verdicts read of the application, bound once
// when the application is built: each reads the application's member when it is called, so it
// follows a new document, a room joined or a tool taken up without being made again.
struct Views {
  instrument_steps::Deps tools;
  instrument_steps::audition_verdict::Deps verdicts;
};
client::frame::OwnedState<Views> make_views(PdfViewerApp& app);

// What the instrument tools, the passage audition and its room share read of the application.
// Their calls take it as their first argument (client/src/instrument_steps/): the application's
// files call them over it, as instrument_steps::stamp_target(instrument_calls::deps(app)).
const instrument_steps::Deps& deps(const PdfViewerApp& app);

// The application's members over the guides and diagrams as the tools reach them, made once with
// the views (app/instrument_edits_calls.cpp).
std::unique_ptr<const instrument_tools::InstrumentEdits> make_edits(PdfViewerApp& app);
}  // namespace instrument_calls

namespace instrument_audition {

// The audition's operations for the page input of one frame: the audition's own carried out by
// the feature, the bar fixer's by the application (app/bar_fixer_calls.cpp).
class Ops final : public tools::AuditionOps {
 public:
  explicit Ops(PdfViewerApp& app) : app_(app), tools_(instrument_calls::deps(app)) {}
  void select_audition(tools::Vec2 anchor, tools::Vec2 end, std::uint16_t page) override;
  void clear_audition() override;
  void toggle_audition_playback() override;
  void audition_click(std::uint16_t page, tools::Vec2 point) override;
  bool click_audition_note(std::uint16_t page, tools::Vec2 point, float tolerance) override;
  void bar_fixer_click(std::uint16_t page, tools::Vec2 point) override;
  bool bar_fixer_drag_start(std::uint16_t page, tools::Vec2 point) override;
  void bar_fixer_drag_to(float v) override;
  bool bar_fixer_hit(std::uint16_t page, tools::Vec2 point) override;
  bool open_fixer_on(std::uint16_t page, std::uint32_t staff, std::uint32_t bar) override;
  void verdict_thumb(const tools::VerdictThumb& thumb) override;

 private:
  PdfViewerApp& app_;
  // The audition's views of the application, the ones it keeps.
  const instrument_steps::Deps& tools_;
};

// The verdict card's hooks.
void seed(PdfViewerApp& app);
// The audition's calls among the board's timed features: one frame of the passage audition while
// its tool is in hand; the room's audition players, whatever tool is in hand (the first call
// hands the room the audition's messages); a tape's hidden bars sounding; and the clearing when
// another tool is taken up. The frames say whether a repaint is wanted.
bool passage_frame(PdfViewerApp& app);
bool room_audition_players(PdfViewerApp& app);
// What the room shared of the audition goes with the room (the application's room change).
void forget_room_audition(PdfViewerApp& app);
void tick_hidden_bars(PdfViewerApp& app);
void clear_audition(PdfViewerApp& app);
// What the audition keeps in sight, as the board follows it: the kind, page and key of it make
// its identity.
std::optional<canvas::AuditionFollow> board_follow(PdfViewerApp& app);
}  // namespace instrument_audition

namespace audition_room {

// The room's audition message handed to the passage audition (the ticks' hook sets it).
bool take_audition_message(PdfViewerApp& app, const shared::room_messages::MessagePayload& message,
                           std::shared_ptr<const shared::audition_room::RoomAuditionState> read = nullptr);

}  // namespace audition_room

namespace audition_verdict {

// What the verdicts read of the application: its settings, the dialogs' score reading and
// workers, the open PDF, the account's token, the selected passage and the repaint handle.
// The application's own, bound once (instrument_calls::Views).
const instrument_steps::audition_verdict::Deps& deps(const PdfViewerApp& app);

// The verdicts' state in the dialogs' state.
instrument_steps::AuditionVerdicts& state(PdfViewerApp& app);
// The card's hooks in the modal router.
void seed(PdfViewerApp& app);
// Finished verdicts applied; true while some are still on their way.
bool tick(PdfViewerApp& app);

}  // namespace audition_verdict
}  // namespace client::app
