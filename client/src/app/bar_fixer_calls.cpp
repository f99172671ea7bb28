// The bar fixer's views of the application, and the calls the other steps make of it.
#include "client/src/app/bar_fixer_calls.hpp"

#include <imgui.h>

#include "client/src/api/identity.hpp"
#include "client/src/app/account_calls.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/app/documents_calls.hpp"
#include "client/src/app/hidden_bars_calls.hpp"
#include "client/src/app/modals_calls.hpp"
#include "client/src/instrument_frame/passage_audition_state.hpp"
#include "client/src/app/score_playback_calls.hpp"
#include "client/src/app/ticks_calls.hpp"
#include "client/src/bar_fixer/bar_fixer_state.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_step.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/modals/modals_state.hpp"
#include "platform/src/crdt/doc.hpp"
#include "platform/src/crdt/undo.hpp"
#include "platform/src/shell/cursors.hpp"

namespace client::bar_fixer {

// Connects the application to the bar fixer in both directions. An adapter answers the fixer's
// Host interface from the application, deps bundles it with the canvas and the command queue, and
// the wrappers taking the application look up what the fixer's own functions need and forward to
// them. The application's override members take the same route, and several host methods lead back
// into those members, so one call can cross between the two sides more than once. The audition's
// page clicks enter through the last functions. State is reached through app.modals with no null
// test, so the modals and their fixer state must exist before a call that needs them.
BarFixerState& state(PdfViewerApp& app) { return *app.modals->bar_fixer; }

// Empty both when there is no account object and when it has no identity. The account pointer is
// tested first because identity is only asked once an account exists. The e-mail is returned as
// its own string, so the result does not depend on how long the identity lives.
std::string confirming_account(const PdfViewerApp& app) {
  const api::Identity* id = app.account ? app::account::identity(app) : nullptr;
  return id ? id->email : std::string();
}

namespace {

// The application as the bar fixer sees it.
class AppBarFixer final : public Host {
 public:
  // Holds a reference, not ownership: a kept shared_ptr to this host keeps the adapter alive but
  // not the application, which must outlive it. The methods can be const and still change the
  // application, because constness does not reach through the reference.
  explicit AppBarFixer(PdfViewerApp& app) : app_(app) {}
  // Null while there is no reading, which Ops::bar_fixer_hit tests for before it asks for a bar.
  std::shared_ptr<const shared::bar_fixer::Pages> reading() const override { return modals::score_reading(app_); }
  std::shared_ptr<const score_reader::musicxml::ScoreFingerprint> fingerprint() const override {
    return app::hidden_bars::fingerprint(app_);
  }
  std::uint64_t reading_serial() const override { return app::hidden_bars::reading_serial(app_); }
  void read_score() const override { modals::read_score_in_view(app_); }
  // Null while no document is open, so callers have to test it before reading bytes.
  std::shared_ptr<const std::vector<std::uint8_t>> pdf() const override {
    return app_.document ? app_.document->pdf_bytes.shared() : nullptr;
  }
  std::uint64_t document_generation() const override { return app::documents::generation(app_); }
  // A borrowed pointer, null without annotations. It is good only while the application keeps this
  // annotation document, so it should be asked for again rather than stored.
  platform::crdt::Doc* annotations() const override { return app_.annotations ? app_.annotations->doc.get() : nullptr; }
  // Borrowed and nullable in the same way as the annotation document, and it belongs to the same
  // annotations object, so the two are to be fetched together.
  platform::crdt::UndoManager* undo() const override {
    return app_.annotations ? app_.annotations->undo.get() : nullptr;
  }
  // The step is given whatever ImGui context is current at the moment of the call, so it belongs
  // on the thread and in the frame where the application's context is set.
  bool undo_step(bool back) const override { return app_.document_undo_step(back, ImGui::GetCurrentContext()); }
  history::HistoryManager* history() const override { return app_.history.get(); }
  std::string account() const override { return confirming_account(app_); }
  // Leads to PdfViewerApp::keep_overrides, which calls the fixer's function of the same name with
  // new deps. That function must therefore not hand the same work back to this method, or the two
  // would call each other without end. The same holds for the other override methods here that
  // forward to a member of the application.
  void keep_overrides(const shared::glyph_overrides::KeptOverrides& set) const override { app_.keep_overrides(set); }
  shared::glyph_overrides::KeptOverrides kept_overrides() const override { return app_.kept_overrides(); }
  void set_overrides_json(const std::string& account, const std::string& text) const override {
    app_.set_overrides_json(account, text);
  }
  void adopt_overrides(const std::string& account, const shared::override_sync::RemoteOverrides& remote) const override {
    app_.adopt_overrides(account, remote);
  }
  bool timeline_locked() const override { return app::ticks::timeline_locked(app_); }
  bool may_edit_score() const override { return modals::may_edit_score(app_); }
  void toast(std::string text) const override { app_.toast(std::move(text)); }
  void put_tool_in_hand(tools::ToolType tool) const override { modals::put_tool_in_hand(app_, tool); }
  // Remembers the audition's present selection in fixer_return. A second call replaces what the
  // first one kept, and without a board or its tools nothing is kept.
  void keep_audition_selection() const override {
    if (!app_.board || !app_.board->tools) return;
    tools::AuditionInput& audition = app_.board->tools->page.audition;
    audition.fixer_return = audition.selection;
  }
  // The score's own run is stopped whether or not there is a board; the audition players are
  // stopped only when the board has its tools.
  void stop_other_players() const override {
    app::score_playback::stop_run(app_);
    // A room that heard the audition hears that it stopped.
    if (app_.board && app_.board->tools)
      instrument_steps::instrument_audition::stop_audition_players(app::instrument_calls::deps(app_));
  }
  void sound_note(std::uint8_t midi, std::uint8_t instrument, float secs) const override {
    instrument_steps::instrument_audition::sound_audition_note(app::instrument_calls::deps(app_), midi, instrument,
                                                               secs);
  }
  void retime_audition() const override {
    instrument_steps::instrument_audition::retime_audition(app::instrument_calls::deps(app_));
  }
  bool play_bar(std::uint64_t bar) const override { return app::score_playback::play_bar(app_, bar); }
  std::string voice_solo_stamp() const override { return app::score_playback::voice_solo_stamp(app_); }
  std::uint8_t audio_output_mode() const override { return app_.audio_output_mode; }
  platform::shell::RepaintHandle repaint() const override { return app_.repaint; }
  // The flag passes through here unchanged; PdfViewerApp::name_glyph turns it round for the fixer,
  // so inverting it here as well would swap the two scopes.
  void name_glyph(const shared::glyph_overrides::UnknownGlyph& glyph, score_reader::pdf::Target target,
                  bool every_score) const override {
    app_.name_glyph(glyph, target, every_score);
  }
  void edit_systems(std::size_t page, score_reader::primitives::SystemEdit edit) const override {
    app_.edit_systems(page, edit);
  }
  bool undo_system_edit(std::size_t page) const override { return app_.undo_system_edit(page); }
  std::string mark_font(const std::string& font, std::uint8_t choice) const override {
    return app_.mark_font(font, choice);
  }
  std::optional<shared::glyph_overrides::UnknownGlyph> unknown_glyph_at(std::size_t page, float x,
                                                                        float y) const override {
    return app_.unknown_glyph_at(page, x, y);
  }
  std::map<std::string, std::vector<shared::glyph_overrides::Box>> font_boxes_on(std::size_t page) const override {
    return app_.font_boxes_on(page);
  }
  std::vector<shared::glyph_overrides::SystemHandle> system_handles_on(std::size_t page) const override {
    return app_.system_handles_on(page);
  }

 private:
  PdfViewerApp& app_;
};

}  // namespace

// Built anew for each call, because view and queue are plain pointers into objects the application
// owns: a kept Deps would dangle once the board or the queue is replaced. The view is null without
// a board and the queue is null without commands, so the fixer's functions have to allow for both.
Deps deps(PdfViewerApp& app) {
  Deps d;
  d.host = std::make_shared<AppBarFixer>(app);
  d.view = app.board ? &app.board->canvas : nullptr;
  d.queue = app.commands.get();
  return d;
}

// The argument type picks the overload: this one takes the application and calls the one taking
// Deps. It needs no fixer state, so the wrapper itself does not reach through app.modals.
shared::bar_fixer::Word confirmed_word(PdfViewerApp& app) { return confirmed_word(deps(app)); }
std::shared_ptr<const std::vector<ScorePatch>> bar_fix_patches(PdfViewerApp& app) {
  return bar_fix_patches(state(app), deps(app));
}
std::vector<std::string> audition_reading_stamp(PdfViewerApp& app) {
  return audition_reading_stamp(state(app), deps(app));
}
bool read_only(PdfViewerApp& app) { return read_only(deps(app)); }

bool bar_fixer_click(PdfViewerApp& app, std::size_t page, float x, float y) {
  return bar_fixer_click(state(app), deps(app), page, x, y);
}
void drag_start(PdfViewerApp& app, std::size_t page, float x, float y) {
  drag_start(state(app), deps(app), page, x, y);
}
void drag_to(PdfViewerApp& app, float y) { drag_to(state(app), deps(app), y); }
// Gives the bar's number, or nothing where no bar is hit. Test it with has_value, since the number
// itself says nothing about a miss.
std::optional<std::uint64_t> bar_fixer_hit(PdfViewerApp& app, std::size_t page, float x, float y) {
  return bar_fixer_hit(state(app), deps(app), page, x, y);
}
void walk_history(PdfViewerApp& app, bool back) { walk_history(state(app), deps(app), back); }
void bar_fixer_toggle_audition(PdfViewerApp& app) { bar_fixer_toggle_audition(state(app), deps(app)); }
bool open_fixer_on(PdfViewerApp& app, std::size_t page, std::size_t staff, std::size_t nth) {
  return open_fixer_on(state(app), deps(app), page, staff, nth);
}
bool open_on_first_problem(PdfViewerApp& app, const std::optional<std::set<std::size_t>>& pages) {
  return open_on_first_problem(state(app), deps(app), pages);
}
std::pair<std::vector<std::size_t>, std::size_t> bars_in_doubt_on(PdfViewerApp& app,
                                                                  const std::optional<std::set<std::size_t>>& pages) {
  return bars_in_doubt_on(state(app), deps(app), pages);
}
void bring_bar_into_view(PdfViewerApp& app, const score_reader::patch_engine::BarRef& bar) {
  bring_bar_into_view(state(app), deps(app), bar);
}

}  // namespace client::bar_fixer

// The user's symbol overrides for the open score, over the bar fixer's repair tools.
namespace client::app {

namespace go = shared::glyph_overrides;

std::string PdfViewerApp::kept_overrides_json() { return bar_fixer::kept_overrides_json(bar_fixer::deps(*this)); }
go::KeptOverrides PdfViewerApp::kept_overrides() { return bar_fixer::kept_overrides(bar_fixer::deps(*this)); }
void PdfViewerApp::keep_overrides(const go::KeptOverrides& set) { bar_fixer::keep_overrides(bar_fixer::deps(*this), set); }
// The account is the caller's, passed on as given instead of being looked up from who is signed
// in, so text belonging to one account stays labelled with it.
void PdfViewerApp::set_overrides_json(const std::string& account, const std::string& text) {
  bar_fixer::set_overrides_json(bar_fixer::deps(*this), account, text);
}
shared::override_sync::LocalOverrides PdfViewerApp::local_overrides_of(const std::string& account) {
  return bar_fixer::local_overrides_of(bar_fixer::deps(*this), account);
}
void PdfViewerApp::adopt_overrides(const std::string& account, const shared::override_sync::RemoteOverrides& remote) {
  bar_fixer::adopt_overrides(bar_fixer::deps(*this), account, remote);
}
shared::override_sync::SyncPlan PdfViewerApp::apply_remote_overrides(
    const std::string& account, const shared::override_sync::RemoteOverrides& remote) {
  return bar_fixer::apply_remote_overrides(bar_fixer::deps(*this), account, remote);
}
void PdfViewerApp::finish_overrides_save(const std::string& account,
                                         const shared::override_sync::RemoteOverrides& remote) {
  bar_fixer::finish_overrides_save(bar_fixer::deps(*this), account, remote);
}
// The fixer's last parameter means this score only, the opposite of every_score, hence the
// negation: every_score true arrives as false. Of the glyph only its font and print are passed on.
void PdfViewerApp::name_glyph(const go::UnknownGlyph& glyph, score_reader::pdf::Target target, bool every_score) {
  bar_fixer::name_glyph(bar_fixer::state(*this), bar_fixer::deps(*this), glyph.font, glyph.print, target, !every_score);
}
void PdfViewerApp::edit_systems(std::size_t page, score_reader::primitives::SystemEdit edit) {
  bar_fixer::edit_systems(bar_fixer::state(*this), bar_fixer::deps(*this), page, edit);
}
bool PdfViewerApp::undo_system_edit(std::size_t page) {
  return bar_fixer::undo_system_edit(bar_fixer::state(*this), bar_fixer::deps(*this), page);
}
std::string PdfViewerApp::mark_font(const std::string& font, std::uint8_t choice) {
  // 0 marks the font as music and 1 as text; any other value, 2 for example, gives no kind, which
  // puts the font back to Auto. The explicit optional is needed because a bare FontKind and
  // nullopt have no common type in a conditional expression.
  const std::optional<go::FontKind> kind =
      choice == 0 ? std::optional(go::FontKind::Music) : choice == 1 ? std::optional(go::FontKind::Text) : std::nullopt;
  // The page is the one the canvas currently shows, or page 0 when there is no board to ask.
  return bar_fixer::mark_font(bar_fixer::state(*this), bar_fixer::deps(*this), font, kind,
                              board ? board->canvas.current_page : 0);
}
std::vector<go::ScoreFont> PdfViewerApp::score_fonts_on(std::size_t page) {
  return bar_fixer::score_fonts_on(bar_fixer::state(*this), bar_fixer::deps(*this), page);
}
// Returned by value, so the caller's map stays as it was even if the fixer's state changes
// afterwards.
std::map<std::string, std::vector<go::Box>> PdfViewerApp::font_boxes_on(std::size_t page) {
  return bar_fixer::font_boxes_on(bar_fixer::state(*this), bar_fixer::deps(*this), page);
}
std::vector<go::UnknownGlyph> PdfViewerApp::unknown_glyphs_on(std::size_t page) {
  return bar_fixer::unknown_glyphs_on(bar_fixer::state(*this), bar_fixer::deps(*this), page);
}
std::optional<go::UnknownGlyph> PdfViewerApp::unknown_glyph_at(std::size_t page, float x, float y) {
  return bar_fixer::unknown_glyph_at(bar_fixer::state(*this), bar_fixer::deps(*this), page, x, y);
}
// Worked out from the deps alone, unlike the glyph and font queries above, which also take the
// fixer's state.
std::vector<go::SystemHandle> PdfViewerApp::system_handles_on(std::size_t page) {
  return bar_fixer::system_handles_on(bar_fixer::deps(*this), page);
}

}  // namespace client::app

// The passage audition's page clicks handed to the fixer.
namespace client::app::instrument_audition {

// The point is x then y. The result is dropped on purpose, so the page input is not told whether
// the click did anything.
void Ops::bar_fixer_click(std::uint16_t page, tools::Vec2 point) { (void)bar_fixer::bar_fixer_click(app_, page, point[0], point[1]); }
// Whether the fixer took up a note: the page input then shows the vertical arrow until the drag ends.
bool Ops::bar_fixer_drag_start(std::uint16_t page, tools::Vec2 point) {
  // drag_start returns nothing, so its outcome is read from the session's drag flag. The call has
  // to come first: read earlier, the flag would describe the state before this press.
  bar_fixer::drag_start(app_, page, point[0], point[1]);
  return bar_fixer::state(app_).session.drag.active;
}
// Only the vertical coordinate is passed, so sideways movement has no effect and the page is not
// given again; a drag has to be started with bar_fixer_drag_start first.
void Ops::bar_fixer_drag_to(float v) { bar_fixer::drag_to(app_, v); }
bool Ops::bar_fixer_hit(std::uint16_t page, tools::Vec2 point) {
  // Tested before anything else, so while the score may not be changed no point counts as a hit,
  // even one lying on a bar.
  if (bar_fixer::read_only(app_)) return false;
  // Without a reading there is no bar to hit: the press does nothing (the reading is made by
  // itself once the page is drawn; a press does not start it).
  if (!modals::score_reading(app_)) return false;
  // Only the presence of a bar counts, so a bar numbered 0 would still be a hit, which converting
  // the number to bool would lose.
  return bar_fixer::bar_fixer_hit(app_, page, point[0], point[1]).has_value();
}

}  // namespace client::app::instrument_audition
