#pragma once
// The instrument tools' frame, the passage audition and its verdicts as the rest of the
// application calls them: each call gathers what the feature reads of the others (deps) and runs
// the feature's own call (client/src/instrument_steps/).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/instrument_steps/audition_room.hpp"
#include "client/src/instrument_steps/audition_verdict.hpp"
#include "client/src/instrument_steps/instrument_deps.hpp"
#include "client/src/instrument_steps/instrument_step.hpp"
#include "client/src/instrument_steps/instrument_step_audition.hpp"
#include "client/src/tools/audition_input.hpp"

namespace client::app {

class PdfViewerApp;

using instrument_steps::AuditionVerdicts;
using instrument_steps::InstrumentPlayers;
using instrument_frame::PassageAudition;
using instrument_steps::PendingVerdict;
using instrument_steps::instrument_tool;

namespace instrument_calls {
// What the instrument tools, the passage audition and its room share read of the application.
instrument_steps::Deps deps(PdfViewerApp& app);
}  // namespace instrument_calls

// The instrument and notation tools (what each does: client/src/instrument_steps/instrument_step.hpp).
instrument_tools::StampTarget stamp_target(PdfViewerApp& app);
notation_tools::RulerContext ruler_context(PdfViewerApp& app);
notation_tools::TapeContext tape_context(PdfViewerApp& app);
notation_tools::StaffContext staff_context(PdfViewerApp& app);
notation_tools::ChordContext chord_context(PdfViewerApp& app);
void adopt_keyboard_arming(PdfViewerApp& app);
std::optional<shared::hairpin_guide::HairpinGuideData> stored_hairpin(PdfViewerApp& app, std::string_view id);
void arm_page_actions(PdfViewerApp& app, tools::RubberBandActions& actions);
bool run_instrument_tools(PdfViewerApp& app, const tools::PageToolInput& in, tools::ToolType tool);
bool guest_tape_peek(PdfViewerApp& app, const tools::PageToolInput& in, tools::ToolType tool);
bool delete_picked_staff_note(PdfViewerApp& app);
void install_instrument_layers(PdfViewerApp& app, canvas::paint::MarkupInput& in);
bool toggle_ruler_playback(PdfViewerApp& app);
void audition_row_state(PdfViewerApp& app, toolbox::AuditionValues& v);
void apply_audition_row(PdfViewerApp& app, const toolbox::AuditionReport& r);
bool chord_sounding(PdfViewerApp& app, std::string_view id);
bool play_chord_stamp(PdfViewerApp& app, std::string_view id);
InstrumentPlayers advance_instrument_players(PdfViewerApp& app);

namespace instrument_audition {

// The audition's operations for the page input of one frame: the audition's own carried out by
// the feature, the bar fixer's by the application (app/bar_fixer_calls.cpp).
class Ops final : public tools::AuditionOps {
 public:
  explicit Ops(PdfViewerApp& app) : app_(app) {}
  void select_audition(tools::Vec2 anchor, tools::Vec2 end, std::uint16_t page) override;
  void clear_audition() override;
  void toggle_playback() override;
  bool click_note(std::uint16_t page, tools::Vec2 point, float tolerance) override;
  void fixer_click(std::uint16_t page, tools::Vec2 point) override;
  void fixer_drag_start(std::uint16_t page, tools::Vec2 point) override;
  void fixer_drag_to(float v) override;
  bool fixer_hit(std::uint16_t page, tools::Vec2 point) override;
  bool fix_bar(std::uint16_t page, std::uint32_t staff, std::uint32_t bar) override;
  void verdict_thumb(const tools::VerdictThumb& thumb) override;

 private:
  PdfViewerApp& app_;
};

// The ticks' passage frame, the room's audition players, a tape's hidden bars sounding and the
// clearing when another tool is taken up; the verdict card's hooks.
void seed(PdfViewerApp& app);
std::vector<shared::score_audio::ScoreNote> tape_notes(PdfViewerApp& app, std::string_view tape_id);
bool toggle_tape_playback(PdfViewerApp& app, std::string_view tape_id);
std::optional<std::string> playing_tape(const PdfViewerApp& app);
void sound_audition_note(PdfViewerApp& app, std::uint8_t midi, std::uint8_t instrument, float secs);
void retime_audition(PdfViewerApp& app);
void set_audition_enabled(PdfViewerApp& app, bool enabled);
void rebuild_audition(PdfViewerApp& app);
PassageAudition& audition_state(PdfViewerApp& app);

}  // namespace instrument_audition

namespace audition_room {

using instrument_frame::audition_room::DialView;
using instrument_frame::audition_room::RemoteAudition;

void announce_audition(PdfViewerApp& app);
void set_audition_peer_muted(PdfViewerApp& app, bool muted);
std::optional<DialView> audition_remote_dial(PdfViewerApp& app);
bool take_audition_message(PdfViewerApp& app, const shared::room_messages::MessagePayload& message,
                           std::shared_ptr<const shared::audition_room::RoomAuditionState> read = nullptr);
bool offers_mute(const PdfViewerApp& app);
bool peer_muted(const PdfViewerApp& app);

}  // namespace audition_room

namespace audition_verdict {

using instrument_steps::audition_verdict::render_bar_crop;
using instrument_steps::audition_verdict::send_report;

// What the verdicts read of the application: its settings, the dialogs' score reading and
// workers, the open PDF, the account's token, the selected passage and the repaint handle.
instrument_steps::audition_verdict::Deps deps(PdfViewerApp& app);

// The verdicts' state in the dialogs' state.
AuditionVerdicts& state(PdfViewerApp& app);
// The card's hooks in the modal router.
void seed(PdfViewerApp& app);

}  // namespace audition_verdict
}  // namespace client::app
