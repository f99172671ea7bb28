// What the instrument tools' frame, the passage audition and its verdicts read of the rest of the
// application, gathered from the application object, and the calls the other files of app/ make
// of them: composition only, the features' own work is in client/src/instrument_steps/.
#include "client/src/app/instrument_calls.hpp"

#include "client/src/app/account_calls.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/bar_fixer_calls.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/app/hidden_bars_calls.hpp"
#include "client/src/app/modals_calls.hpp"
#include "client/src/app/overlays_calls.hpp"
#include "client/src/app/practice_calls.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/app/score_playback_calls.hpp"
#include "client/src/app/ticks_calls.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/instrument_frame/passage_audition_state.hpp"
#include "client/src/instrument_steps/instrument_step_audition.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/src/frame/state_free.hpp"
#include "shared/src/ruler_audio/ruler_audio.hpp"

namespace client::app {

namespace ifr = instrument_steps;
using instrument_frame::PassageAudition;
using instrument_steps::AuditionVerdicts;

namespace {

// The application as the instrument tools see it.
class AppInstruments final : public ifr::Host {
 public:
  // The object keeps a reference to the application and owns the edits made over it, so the
  // application must outlive it. No feature state is copied here, which is why one instance can
  // serve from start to end.
  explicit AppInstruments(PdfViewerApp& app) : app_(app), edits_(instrument_calls::make_edits(app)) {}
  // The pointers returned by this and the getters below are borrowed from the application's
  // owners. They can be null, and a caller should ask again instead of keeping one after the owner
  // may have been replaced.
  board::BoardState* board() const override { return app_.board.get(); }
  client::frame::commands::Commands* queue() const override { return app_.commands.get(); }
  // The annotations object itself must exist when doc or undo is called; what may be null is the
  // pointer it holds.
  platform::crdt::Doc* doc() const override { return app_.annotations->doc.get(); }
  platform::crdt::UndoManager* undo() const override { return app_.annotations->undo.get(); }
  history::HistoryManager* history() const override { return app_.history.get(); }
  tools::ToolStyles* tool_styles() const override { return app_.tool_styles.get(); }
  ::client::overlays::OverlaysState* overlays() const override { return app_.overlays.get(); }
  canvas::DocumentState* document() const override { return app_.document.get(); }
  sync::RoomSession* room() const override { return app_.room.get(); }
  const model::AppMode& mode() const override { return app_.mode; }
  // A reference to the chrome's own field, so an assignment through it changes the tool in hand
  // for the whole application, although the method is const. The chrome must exist.
  model::ToolType& current_tool() const override { return app_.chrome->current_tool; }
  std::optional<shared::notation_stamp::NotationSymbol> take_armed_notation() const override {
    return ui::chrome::take_armed_notation(*app_.chrome);
  }
  // An armed symbol counts only while the notation stamp is in hand; armed with another tool
  // selected, the answer is false.
  bool notation_armed_once() const override {
    return app_.chrome->notation.armed_now() && app_.chrome->current_tool == model::ToolType::NotationStamp;
  }
  bool board_writable() const override { return overlays::board_writable(app_); }
  std::string local_user() const override { return app_.local_user(); }
  std::optional<std::string> room_host() const override { return rooms::room_host(app_); }
  tools::AccessContext access() const override { return access_of(app_); }
  std::uint8_t audio_output_mode() const override { return app_.audio_output_mode; }
  audio::MetronomeDriver& metronome() const override { return practice_calls::metronome(app_); }
  platform::shell::RepaintHandle repaint() const override { return app_.repaint; }
  platform::shell::Instant now() const override { return app_.services.clock(); }
  void read_score_in_view() const override { modals::read_score_in_view(app_); }
  std::shared_ptr<const std::vector<score_reader::notation::PageNotation>> score_reading() const override {
    return modals::score_reading(app_);
  }
  std::string reading_hash() const override { return modals::reading_hash(app_); }
  bool fix_measure(std::uint64_t page, std::uint64_t measure) const override {
    return modals::fix_measure(app_, page, measure);
  }
  std::vector<std::string> audition_reading_stamp() const override { return bar_fixer::audition_reading_stamp(app_); }
  std::vector<shared::score_patch::ScorePatch> fixes_and_heard() const override {
    return score_playback::fixes_and_heard(app_);
  }
  std::optional<shared::voice_playback::VoiceSolo> voice_solo() const override {
    return score_playback::voice_solo(app_);
  }
  void stop_score_playback() const override { score_playback::stop_run(app_); }
  void pause_score_playback() const override { score_playback::pause_run(app_); }
  void replay_score_playback() const override { score_playback::replay_from_here(app_); }
  std::optional<std::vector<shared::score_audio::ScoreNote>> hidden_notes_under(std::string_view tape_id,
                                                                               std::uint8_t instrument) const override {
    return hidden_bars::hidden_notes_under(app_, tape_id, instrument);
  }
  bool timeline_locked() const override { return ticks::timeline_locked(app_); }
  // Without chrome the timeline counts as closed, and chrome_covers likewise reports that nothing
  // is covered.
  bool timeline_open() const override { return app_.chrome && app_.chrome->timeline_open; }
  // The point is tested against the toolkit context that is current at the call, so the caller
  // must have made the right one current.
  bool chrome_covers(float x, float y) const override {
    return app_.chrome && ui::chrome::covers(ImGui::GetCurrentContext(), {x, y});
  }
  // This is the reading that raw_input_hook stored before the frame, not a new one, so the tools
  // agree with the key handling on who has the keyboard.
  client::frame::KeyboardOwner keyboard() const override { return app_.keyboard; }
  bool hand_pen_back(model::ToolType tool, std::optional<tools::SelectedItem> placed) const override {
    return ::client::overlays::hand_pen_back(app_, tool, std::move(placed));
  }
  void ask_pen_repaint() const override { ::client::overlays::ask_pen_repaint(app_); }
  void broadcast_crdt_update() const override { app_.broadcast_crdt_update(); }
  void place_metric_ruler(std::uint16_t page, std::optional<std::array<float, 2>> end, std::array<float, 2> start,
                          float page_width) const override {
    app_.place_metric_ruler(page, end, start, page_width);
  }
  // Both arguments are taken by value and moved on, so a caller that still needs its ruler or
  // update has to pass a copy.
  void write_metric_ruler_with_rhythm(shared::metric_ruler::MetricRulerData ruler,
                                      notation_tools::RhythmUpdate update) const override {
    app_.write_metric_ruler_with_rhythm(std::move(ruler), std::move(update));
  }
  // The id and the rhythm come back by value here and in the two targets below, so the answer
  // stays valid when the ruler is edited or removed afterwards.
  std::optional<std::pair<std::string, shared::metric_ruler::CustomRhythm>> metric_ruler_rhythm_target()
      const override {
    return app_.metric_ruler_rhythm_target();
  }
  std::optional<std::tuple<std::string, shared::metric_ruler::CustomRhythm, shared::metric_ruler::MetricRulerConfig>>
  metric_ruler_rhythm_target_config() const override {
    return app_.metric_ruler_rhythm_target_config();
  }
  std::optional<std::pair<std::string, shared::metric_ruler::CustomRhythm>> metric_ruler_rhythm_editor_target()
      const override {
    return app_.metric_ruler_rhythm_editor_target();
  }
  void close_metric_ruler_rhythm_editor() const override { app_.close_metric_ruler_rhythm_editor(); }
  bool edit_metric_ruler_rhythm(shared::metric_ruler::Rail rail,
                                const notation_tools::RhythmEdit& edit) const override {
    return app_.edit_metric_ruler_rhythm(rail, edit);
  }
  void toggle_metric_ruler_playback() const override { app_.toggle_metric_ruler_playback(); }
  void metric_ruler_audio_frame(ImGuiContext* gui) const override { app_.metric_ruler_audio_frame(gui); }
  shared::ruler_audio::AudioTimeline metric_ruler_playback_timeline() const override {
    return app_.metric_ruler_playback_timeline();
  }
  bool delete_staff_note() const override { return app_.delete_staff_note(); }
  std::string place_staff(std::uint16_t page, std::optional<std::array<float, 2>> drag_end, float x, float y,
                          float page_width, float page_height) const override {
    return app_.place_staff(page, drag_end, x, y, page_width, page_height);
  }
  void focus_staff(std::string_view id) const override { app_.focus_staff(id); }
  void write_staff(const shared::staff_bar::StaffBarData& bar) const override { app_.write_staff(bar); }
  void play_staff(std::string_view id) const override { app_.play_staff(id); }
  std::optional<shared::staff_bar::StaffBarData> staff_drag_result(float nx, float ny, float view_width,
                                                                   float view_height, float zoom) const override {
    return app_.staff_drag_result(nx, ny, view_width, view_height, zoom);
  }
  void stop_staff() const override { app_.stop_staff(); }
  void cancel_staff_drag() const override { app_.cancel_staff_drag(); }
  std::optional<std::string> chords_click(std::uint16_t page, float nx, float ny, float view_width,
                                          float view_height, float zoom) const override {
    return app_.chords_click(page, nx, ny, view_width, view_height, zoom);
  }
  bool edit_chord(std::string_view id) const override { return app_.edit_chord(id); }
  bool sound_chord(std::vector<shared::score_audio::ScoreNote> notes, std::uint8_t instrument,
                   bool muted) const override {
    return app_.sound_chord(std::move(notes), instrument, muted);
  }
  bool ingest_chord_audition(std::string_view sender, std::string_view json) const override {
    return app_.ingest_chord_audition(sender, json);
  }
  AuditionVerdicts& verdicts() const override { return audition_verdict::state(app_); }
  // Looked up on each call and not stored, because this object is made inside make_views, while
  // the Views that hold these deps are still being built.
  const ifr::audition_verdict::Deps& verdict_deps() const override { return audition_verdict::deps(app_); }
  std::optional<shared::bar_verdict::Verdict> audition_verdict_for(std::uint32_t page, std::uint32_t staff,
                                                                   std::uint32_t bar) const override {
    // This goes through the application's member, which calls audition_verdict_on with these same
    // deps. Code beneath audition_verdict_on must therefore not ask the host this question, or the
    // calls would never end.
    return app_.audition_verdict_for(page, staff, bar);
  }
  void paint_audition(canvas::paint::LayerContext& ctx) const override { app_.paint_audition(ctx); }
  // The reference points into edits_ and lives as long as this object, which the shared pointer in
  // Views::tools holds.
  const instrument_tools::InstrumentEdits& instrument_edits() const override { return *edits_; }

 private:
  PdfViewerApp& app_;
  std::unique_ptr<const instrument_tools::InstrumentEdits> edits_;
};

// The passage audition's state, none while the board has no tools.
PassageAudition* audition_of(PdfViewerApp& app) {
  // Null covers three cases: no board, a board without tools, and tools without a passage
  // audition. The instruments object is not checked, so it must exist whenever the tools do.
  return app.board && app.board->tools ? app.board->tools->instruments->audition_passage.get() : nullptr;
}

}  // namespace

namespace audition_verdict {
// Declared ahead because make_views needs it, while its definition has to follow the AppVerdicts
// class further down.
ifr::audition_verdict::Deps make_deps(PdfViewerApp& app);
}

client::frame::OwnedState<instrument_calls::Views> instrument_calls::make_views(PdfViewerApp& app) {
  // The two hosts are separate objects over the same application, each held by a shared pointer
  // inside its deps. OwnedState takes over the allocated Views, and both hosts stay alive at least
  // as long as it does.
  return client::frame::OwnedState<Views>(new Views{{std::make_shared<AppInstruments>(app)}, audition_verdict::make_deps(app)});
}

// The reference points into app.instrument_views, so the views must be set before the first call
// and must outlive whatever keeps the reference, such as an Ops.
const ifr::Deps& instrument_calls::deps(const PdfViewerApp& app) { return app.instrument_views->tools; }

namespace {
// A short form for the namespaces below. Inside audition_verdict the name deps finds that
// namespace's own function first, so there the same call gives the verdicts' deps and not these.
const ifr::Deps& deps(PdfViewerApp& app) { return instrument_calls::deps(app); }
}  // namespace

namespace instrument_audition {

namespace ia = ifr::instrument_audition;

// Each of these operations hands the call to the feature with the kept deps. An Ops has no
// audition state of its own, so a temporary one does as well as one kept for a frame; the free
// clear_audition uses one that way.
void Ops::select_audition(tools::Vec2 anchor, tools::Vec2 end, std::uint16_t page) {
  ia::select_audition(tools_, anchor, end, page);
}
void Ops::clear_audition() { ia::clear_audition(tools_); }
void Ops::toggle_audition_playback() { ia::toggle_audition_playback(tools_); }
void Ops::audition_click(std::uint16_t page, tools::Vec2 point) { ia::audition_click(tools_, page, point); }
bool Ops::click_audition_note(std::uint16_t page, tools::Vec2 point, float tolerance) {
  return ia::click_audition_note(tools_, page, point, tolerance);
}
bool Ops::open_fixer_on(std::uint16_t page, std::uint32_t staff, std::uint32_t bar) {
  return ia::open_fixer_on(tools_, page, staff, bar);
}
void Ops::verdict_thumb(const tools::VerdictThumb& thumb) { ia::verdict_thumb(tools_, thumb); }

void seed(PdfViewerApp& app) { audition_verdict::seed(app); }

bool passage_frame(PdfViewerApp& app) { return ia::frame(deps(app)); }

bool room_audition_players(PdfViewerApp& app) {
  // Without tools there is no audition state to hold the players, so no repaint is asked for. The
  // board itself must exist.
  if (!app.board->tools) return false;
  PassageAudition& s = *app.board->tools->instruments->audition_passage;
  // The flag keeps this frame call from adding a handler each time, which would deliver one
  // message many times over. While there is no room the flag stays false, so the hook is added on
  // the first call that finds one.
  if (!s.takes_room_messages && app.room) {
    // The handler captures the application by reference and reads arrived_audition when a message
    // comes, not when it is registered. The application must therefore outlive the room's list of
    // handlers.
    app.room->feature_messages.push_back([&app](const shared::room_messages::MessagePayload& m) {
      return audition_room::take_audition_message(app, m, app.room->arrived_audition);
    });
    s.takes_room_messages = true;
  }
  // The players' frame runs whether or not there is a room; just the registration above depends on
  // one.
  return ifr::audition_room::frame(deps(app));
}

void forget_room_audition(PdfViewerApp& app) { ifr::audition_room::forget_room(deps(app)); }

void tick_hidden_bars(PdfViewerApp& app) {
  // The feature's answer decides the repaint: nothing is asked for when tape_frame returns false.
  if (app.board->tools && ia::tape_frame(*app.board->tools->instruments->audition_passage))
    ::client::overlays::ask_pen_repaint(app);
}

std::optional<canvas::AuditionFollow> board_follow(PdfViewerApp& app) {
  const auto f = ia::audition_follow(deps(app));
  if (!f) return std::nullopt;
  canvas::AuditionFollow out;
  out.page = static_cast<std::size_t>(f->page);
  // The four numbers are handed over in the order they have in the feature's rectangle, with no
  // conversion, so both types must keep the same order of edges and the same units.
  out.rect = geometry::NormRect{f->rect[0], f->rect[1], f->rect[2], f->rect[3]};
  // The first half of the key holds the kind in its high 32 bits and the page in its low 32, so
  // kind value 2 on page 5 gives 8589934597. The mask keeps a larger page number out of the kind's
  // bits. A missing key becomes all ones, which keeps it apart from a real key of 0.
  out.key = {(std::uint64_t(f->kind) << 32) | (f->page & 0xffffffffu), f->key.value_or(~std::uint64_t{0})};
  return out;
}

void clear_audition(PdfViewerApp& app) {
  if (!app.board->tools) return;
  // The selection waits for the Bar Fixer's return only while the fixer is in hand.
  if (app.chrome->current_tool != tools::ToolType::BarFixer) app.board->tools->page.audition.fixer_return.reset();
  PassageAudition& s = *app.board->tools->instruments->audition_passage;
  // With no passage, nothing waiting and no player the function stops here and leaves the page's
  // selection and drag as they are. The fixer's return has already been dealt with above, so it
  // can be dropped even when there is nothing else to clear.
  if (!s.passage && !s.waiting && !s.player) return;
  // The feature clears its own state first; the selection and the drag belong to the page input's
  // state and are reset here, so that neither remains once the passage is cleared.
  Ops(app).clear_audition();
  app.board->tools->page.audition.selection.reset();
  app.board->tools->page.audition.drag.reset();
}

}  // namespace instrument_audition

void PdfViewerApp::reset_audition_scoped_state() {
  // Both the board and its tools are checked, so a reset that comes before they exist does
  // nothing.
  if (board && board->tools) ifr::instrument_audition::reset_audition_scoped_state(instrument_calls::deps(*this));
}

namespace audition_room {

namespace iar = ifr::audition_room;

bool take_audition_message(PdfViewerApp& app, const shared::room_messages::MessagePayload& message,
                           std::shared_ptr<const shared::audition_room::RoomAuditionState> read) {
  // The deps here are the instrument tools' ones. The room state is moved on as a shared pointer,
  // which keeps it alive for the feature even if the room replaces its own; it is null when the
  // caller gives none.
  return iar::take_audition_message(deps(app), message, std::move(read));
}

}  // namespace audition_room

namespace audition_verdict {

namespace av = instrument_steps::audition_verdict;

namespace {

// The application as the audition's verdicts see it.
class AppVerdicts final : public av::Host {
 public:
  // As with AppInstruments, just a reference is kept: the settings, document and passage are
  // looked up at each call, and the application must outlive this object.
  explicit AppVerdicts(PdfViewerApp& app) : app_(app) {}
  history::HistoryManager* history() const override { return app_.history.get(); }
  std::shared_ptr<const std::vector<score_reader::notation::PageNotation>> score_reading() const override {
    return modals::score_reading(app_);
  }
  std::optional<shared::bar_verdict::ReportScore> reading_identity() const override {
    return modals::reading_identity(app_);
  }
  std::optional<std::vector<std::uint8_t>> pdf() const override {
    // The bytes are copied whole, so the caller's PDF stays valid after the document is closed or
    // replaced. That costs the full size of the file per call, so it does not belong in a step run
    // on each frame.
    if (app_.document && app_.document->pdf_bytes) return *app_.document->pdf_bytes;
    return std::nullopt;
  }
  std::optional<std::string> session_token() const override { return account::session_token(app_); }
  void spawn_worker(std::function<void()> job) const override { modals::spawn_worker(app_, std::move(job)); }
  const shared::audition::AuditionPassage* passage() const override {
    const PassageAudition* a = audition_of(app_);
    // The pointer leads into the audition's own optional, so it must not be kept past a change of
    // the passage. No audition and no passage both give null.
    return a && a->passage ? &*a->passage : nullptr;
  }
  std::optional<::client::tools::audition_verdict::RowsNote>* note() const override {
    PassageAudition* a = audition_of(app_);
    // There are two levels of absence: a null pointer means there is no audition to hold a note,
    // while a pointer to an empty optional means the audition has none yet. A caller can write the
    // note through it.
    return a ? &a->verdict_note : nullptr;
  }
  void repaint() const override { app_.repaint.request_repaint(); }

 private:
  PdfViewerApp& app_;
};

}  // namespace

// Called once for each make_views; copies of the returned deps share the one host.
av::Deps make_deps(PdfViewerApp& app) { return {std::make_shared<const AppVerdicts>(app)}; }

const av::Deps& deps(const PdfViewerApp& app) { return app.instrument_views->verdicts; }

// The state is looked up afresh and passed beside the deps, because the verdicts' host has no
// access to it; tick does the same.
void seed(PdfViewerApp& app) { av::seed(state(app), deps(app)); }

bool tick(PdfViewerApp& app) { return av::tick(state(app), deps(app)); }

}  // namespace audition_verdict

}  // namespace client::app
namespace client::frame {
// The instantiation is placed where Views is complete. It has to stand in a namespace that
// encloses the template, and client::app does not, so that namespace is closed before it and
// opened again after.
template struct StateFree<app::instrument_calls::Views>;
}  // namespace client::frame
namespace client::app {

// The application's side of the host method of the same name, so callers with the application and
// callers with the deps get the same answer.
std::optional<shared::bar_verdict::Verdict> PdfViewerApp::audition_verdict_for(std::uint32_t page, std::uint32_t staff,
                                                                               std::uint32_t bar) {
  return instrument_steps::instrument_audition::audition_verdict_on(instrument_calls::deps(*this), page, staff, bar);
}

void PdfViewerApp::paint_audition(canvas::paint::LayerContext& ctx) {
  // The host's paint_audition also ends here, so paint_layer must do the drawing itself and not
  // call back through the host.
  instrument_steps::instrument_audition::paint_layer(instrument_calls::deps(*this), ctx);
}

}  // namespace client::app
