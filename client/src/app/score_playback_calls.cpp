/*
 * Binds score playback, which sees the application only through ps::Host, to PdfViewerApp. Calls
 * that need the application get a Deps built afresh by deps(), and its host looks up the app's
 * members at each query, so nothing is cached here between calls. The playback's own state stays
 * in app.score_play; while that is null, the stop, pause, replay, board-follow and dial calls do
 * nothing or return an empty answer. The host also works the other way, letting playback quiet or
 * retime the application's other players.
 */
#include "client/src/app/score_playback_calls.hpp"

#include <chrono>
#include <utility>

#include <imgui.h>

#include "client/src/app/app.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/app/bar_fixer_calls.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/app/modals_calls.hpp"
#include "client/src/instrument_frame/passage_audition_state.hpp"
#include "client/src/instrument_steps/instrument_step.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/canvas/canvas_state.hpp"

namespace client::app::score_playback {

namespace ps = practice::score_playback;

namespace {

// Gathers the audition marks that belong on this one page: the remote dial and the last tap are
// each taken only when their own page matches. Without a board or its tools the marks come back as
// constructed.
ps::AuditionMarks audition_marks(PdfViewerApp& app, std::uint16_t page) {
  ps::AuditionMarks marks;
  if (!app.board || !app.board->tools) return marks;
  if (const auto d = instrument_steps::audition_room::audition_remote_dial(app::instrument_calls::deps(app));
      d && d->page == page)
    marks.remote_dial = ::client::tools::audition::DialRecord{d->names,       d->geometry[0], d->geometry[1],
                                                             d->geometry[2], d->geometry[3], d->band[0],
                                                             d->band[1]};
  const instrument_frame::PassageAudition& a = instrument_steps::instrument_audition::audition_state(app::instrument_calls::deps(app));
  if (a.tap && a.tap->page == page) {
    // The tap's age is measured on the application's clock, but the mark carries a start time on
    // ImGui's clock, so now - age carries it over. A tap 0.2 s old at ImGui time 10.0 gets the
    // start 9.8; with a hold of 0.5 it is left out once its age reaches 0.5.
    const double age = std::chrono::duration<double>(app.services.clock() - a.tap->since).count();
    // ImGui::GetTime needs a current context, so without one the time counts as 0.
    const double now = ImGui::GetCurrentContext() ? ImGui::GetTime() : 0.0;
    if (age < a.tap->hold)
      marks.tapped = ::client::tools::audition::NotePreview{a.tap->name, now - age, a.tap->hold, a.tap->x, a.tap->y};
  }
  return marks;
}

// The application as score playback sees it.
class AppScorePlayback final : public ps::Host {
 public:
  explicit AppScorePlayback(PdfViewerApp& app) : app_(app) {}
  history::HistoryManager* history() const override { return app_.history.get(); }
  bool pdf_loaded() const override { return app_.document && app_.document->pdf_bytes.has_value(); }
  bool synthetic() const override { return app_.audio_output_mode == 1; }
  ps::Reading reading() const override { return modals::score_reading(app_); }
  bool reading_running() const override { return modals::score_reading_running(app_); }
  std::string reading_hash() const override { return modals::reading_hash(app_); }
  std::optional<std::uint8_t> voice_pick() const override {
    if (!app_.chrome) return std::nullopt;
    return app_.chrome->voice_solo;
  }
  const platform::crdt::Doc* document() const override {
    // Borrowed from the annotations, which keep ownership; null while there are no annotations or
    // they hold no document.
    return app_.annotations && app_.annotations->doc ? app_.annotations->doc.get() : nullptr;
  }
  tools::AccessContext access() const override { return access_of(app_); }
  std::vector<shared::score_patch::ScorePatch> bar_fixes() const override { return *bar_fixer::bar_fix_patches(app_); }
  shared::bar_fixer::Word confirmed_word() const override { return bar_fixer::confirmed_word(app_); }
  // The board's tools and the modals are checked separately, so a missing board does not keep the
  // bar fixer from being quieted. With stop_fixer it is stopped outright; otherwise its audition
  // is toggled, and only while it is playing, since a toggle at any other time would not quiet
  // anything.
  void quiet_others(bool stop_fixer) const override {
    if (app_.board && app_.board->tools) {
      const instrument_steps::Deps tools = app::instrument_calls::deps(app_);
      instrument_steps::instrument_audition::stop_audition_players(tools);
      instrument_steps::stop_tool_players(tools);
    }
    if (!app_.modals) return;
    if (stop_fixer)
      modals::bar_fixer_stop(app_);
    else if (modals::bar_fixer_is_playing(app_))
      modals::bar_fixer_toggle_audition(app_);
  }
  void retime_audition() const override {
    if (app_.board && app_.board->tools)
      instrument_steps::instrument_audition::retime_audition(app::instrument_calls::deps(app_));
  }
  ps::AuditionMarks audition_marks(std::uint16_t page) const override {
    return score_playback::audition_marks(app_, page);
  }

 private:
  // Not owned: the application must outlive each Deps whose host refers to it.
  PdfViewerApp& app_;
};

// The wrappers that only read hand a read-only object in: of what is bound, they call only the
// calls that read.
ps::Deps read_deps(const PdfViewerApp& app) { return deps(const_cast<PdfViewerApp&>(app)); }

}  // namespace

// The board, queue and overlays are borrowed pointers, null when the application has none; only
// the host is owned by the result.
ps::Deps deps(PdfViewerApp& app) {
  return {.board = app.board.get(),
          .queue = app.commands.get(),
          .overlays = app.overlays.get(),
          .host = std::make_shared<const AppScorePlayback>(app)};
}

void stop_all_playback(PdfViewerApp& app) {
  // Without playback state the host is never reached, so the other players are left as they are
  // too.
  if (app.score_play) ps::stop_all_playback(*app.score_play, deps(app));
}
void stop_run(PdfViewerApp& app) {
  if (app.score_play) ps::stop_run(*app.score_play);
}
void pause_run(PdfViewerApp& app) {
  if (app.score_play) ps::pause_run(*app.score_play);
}
void replay_from_here(PdfViewerApp& app) {
  if (app.score_play) ps::replay_score_from_here(*app.score_play, deps(app));
}
std::optional<canvas::ScoreFollow> board_follow(PdfViewerApp& app) {
  if (!app.score_play) return std::nullopt;
  return ps::board_follow(*app.score_play, modals::score_reading(app));
}
bool page_score_dial(PdfViewerApp& app, const ps::HandleArea& area) {
  if (!app.score_play) return false;
  // Runs before the handle's state is read below, so that the repaint check sees the state this
  // call leaves behind.
  const bool skip = ps::page_score_dial(*app.score_play, deps(app), area);
  // The board shows each place the handle is dragged over as it is reached.
  if (app.score_play->handle.state == canvas::score_dial::HandleState::Dragging && app.repaint)
    app.repaint.request_repaint();
  return skip;
}
// Needs no playback state: the answer comes from the bound application alone, so it can be asked
// before score_play exists.
std::optional<shared::voice_playback::VoiceSolo> voice_solo(const PdfViewerApp& app) {
  return ps::voice_solo(read_deps(app));
}
std::string voice_solo_stamp(const PdfViewerApp& app) { return ps::voice_solo_stamp(read_deps(app)); }
std::vector<shared::score_patch::ScorePatch> fixes_and_heard(const PdfViewerApp& app) {
  return ps::fixes_and_heard(read_deps(app));
}
bool play_bar(PdfViewerApp& app, std::uint64_t bar) { return ps::play_bar(*app.score_play, deps(app), bar); }

}  // namespace client::app::score_playback
