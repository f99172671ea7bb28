// What the menus read of the application and the calls they make into it: the states the View
// menu shows and changes, and the features that carry out the rest.
#include "client/src/app/menus_calls.hpp"

#include <imgui.h>

#include "client/src/app/app.hpp"
#include "client/src/app/hidden_bars_calls.hpp"
#include "client/src/app/documents_calls.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/instrument_steps/instrument_step.hpp"
#include "client/src/app/modals_calls.hpp"
#include "client/src/app/tip_ledger.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/app/chrome_calls.hpp"
#include "client/src/app/room_share_calls.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/app/ticks_calls.hpp"
#include "client/src/ui/toolbar/bars_state.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/ui/toolbar/bars_options_state.hpp"
#include "client/src/ui/toolbar/tips.hpp"
#include "client/src/ui/toolbar/tool_buttons.hpp"
#include "client/src/overlays/overlays_state.hpp"

namespace client::app {

namespace menus_calls {

namespace {

// What the menus ask of the application each time.
class AppMenus final : public ::client::ui::menu::Host {
 public:
  // Keeps a reference and no ownership, so the application has to outlive this object and whatever
  // shares it through Deps.
  explicit AppMenus(PdfViewerApp& app) : app_(app) {}

  // Borrowed from the application, and null while there is no history.
  history::HistoryManager* history() const override { return app_.history.get(); }
  std::string local_name() const override { return app_.local_participant_name(); }
  std::string local_user() const override { return app_.local_user(); }
  void with_session(const ::client::documents::SessionCall& call) const override { documents::with_session(app_, call); }
  // The ImGui context is read at the moment of the call, so the step works on whichever context is
  // current then.
  bool undo_step(bool undo) const override { return app_.document_undo_step(undo, ImGui::GetCurrentContext()); }
  // Without the dialogs' state there is no bar fixer whose history could be walked, and the call
  // does nothing.
  void bar_fixer_walk_history(bool undo) const override {
    if (app_.modals) modals::bar_fixer_walk_history(app_, undo);
  }
  bool comments_panel_shown() const override { return modals::comments_panel_shown(app_); }
  ::client::ui::chrome::ReadingState reading() const override { return ui::chrome::stand_reading(app_).state; }
  bool notation_read() const override { return ticks::notation_read(app_); }
  bool has_vector_fingerings() const override { return hidden_bars::has_vector_fingerings(app_); }
  void set_secondary_toolbar(std::size_t rail, bool shown) const override {
    // A settings write that fails is dropped: the rail is switched and the next save writes it.
    (void)app_.set_secondary_toolbar(rail, shown);
  }
  void open_room_window() const override { room_share::trigger_open_room_window(app_); }
  void reopen_transposition() const override {
    // Opened afresh, over a refreshed reading: closed first when it is open.
    if (app_.ticks->transposition.open) ticks::toggle_transposition(app_);
    // From closed, this one toggle opens it. From open, the toggle above has just closed it, and
    // this one opens it again.
    ticks::toggle_transposition(app_);
  }
  void choose_page_view_mode(shared::page_view::PageViewMode mode) const override {
    app_.choose_page_view_mode(mode);
  }
  void toggle_page_view_mode() const override { app_.toggle_page_view_mode(); }
  // The bars and their options may each be absent; the request to restore a tool is then dropped.
  void restore_tool(tools::ToolType tool) const override {
    if (app_.bars && app_.bars->options) ui::toolbar::restore_tool(app_.bars->options->bar.tool_change, tool);
  }
  // Two calls behind one flag: true goes to peek_all_masks, false to mask_all_masks, and the
  // answer of the one that ran is passed on.
  bool all_masks(bool peek) const override { return peek ? app_.peek_all_masks(false) : app_.mask_all_masks(); }
  bool has_masking_tapes() const override { return app_.has_masking_tapes(); }
  void refresh_score_map() const override { app_.refresh_score_map(); }
  void request_split() const override { app_.request_split(); }
  void set_parts(const std::vector<std::uint16_t>& ids) const override { app_.set_parts(ids); }
  void toggle_part(std::uint16_t id) const override { app_.toggle_part(id); }
  bool tip_bar_open_here() const override { return app_.tip_bar_open_here(); }
  void toggle_tip_bar_here() const override { app_.toggle_tip_bar_here(); }

 private:
  PdfViewerApp& app_;
};

}  // namespace

::client::ui::menu::Deps deps(PdfViewerApp& app) {
  ::client::ui::menu::Deps d;
  // The `get()` pointers from here on are borrowed and may be null. They hold until the
  // application replaces the object behind them, so Deps taken before such a change must not be
  // used after it.
  d.queue = app.commands.get();
  d.chrome = app.chrome.get();
  d.rails = app.rails.get();
  d.audio = app.audio.get();
  d.board = app.board.get();
  // The address of the mode itself, so a later change of mode is seen through the same Deps.
  d.mode = &app.mode;
  d.document = app.document.get();
  // Points at the handle and not at the document, so a handle replaced inside the same annotations
  // object is seen too. The annotations must exist when this runs.
  d.doc = &app.annotations->doc;
  // The ticks state is read without a check here, as the overlays are below: both must be made
  // before the menus ask for their Deps.
  d.score_map = &app.ticks->score_map;
  d.score_map_engine = &app.ticks->score_map_engine;
  d.transposition = &app.ticks->transposition;
  d.show_part_lines = &app.overlays->show_part_lines;
  d.slots = &app.frame_slots;
  // Shared, so copies of the Deps use one host, which goes when the last of them does.
  d.host = std::make_shared<AppMenus>(app);
  return d;
}

}  // namespace menus_calls

void PdfViewerApp::migrate_tip_ledger() {
  // Works on the whole history, where the tip queries below take just its config. With no history
  // there is nothing to migrate.
  if (history) tip_ledger::migrate_tip_ledger(*history, rails.get());
}

namespace {
// No chrome counts as no tool, so the tip queries can be answered without one.
tools::ToolType tool_in_hand(const PdfViewerApp& app) {
  return app.chrome ? app.chrome->current_tool : tools::ToolType::None;
}
}  // namespace

// An empty list when there is no history to hold the ledger.
std::vector<std::string> PdfViewerApp::active_bar_tips() const {
  return history ? tip_ledger::active_bar_tips(history->config, rails.get()) : std::vector<std::string>{};
}

// The active tips are worked out first and handed in, so both lists rest on the same config and
// rails.
std::vector<std::string> PdfViewerApp::new_tips_here() const {
  return history ? tip_ledger::new_tips_here(history->config, rails.get(), active_bar_tips())
                 : std::vector<std::string>{};
}

// The test of the history comes first, because the config is read through it.
bool PdfViewerApp::tip_bar_open_here() const {
  return history && tip_ledger::tip_bar_open_here(history->config, rails.get());
}

void PdfViewerApp::close_tip_bar_here() {
  if (!history) return;
  tip_ledger::close_tip_bar_here(history->config, rails.get());
  // The call above changes the config alone; saving carries the closed bar into the stored
  // settings.
  history->save();
}

void PdfViewerApp::toggle_tip_bar_here() {
  if (!history) return;
  tip_ledger::toggle_tip_bar_here(history->config, rails.get());
  // Saved after each toggle, as closing does, so the stored settings follow the bar both ways.
  history->save();
}

// The deck depends on the tool in hand as well as on the rails, so it can change when another tool
// is chosen.
std::vector<std::string> PdfViewerApp::tip_deck() const {
  return history ? tip_ledger::tip_deck_here(history->config, rails.get(), tool_in_hand(*this))
                 : std::vector<std::string>{};
}

// Judged for the same rails and tool as tip_deck, so an index taken from a deck should be asked
// about before the tool changes. Without a history no tip is new.
bool PdfViewerApp::current_tip_is_new(std::uint32_t index) const {
  return history && tip_ledger::current_tip_is_new(history->config, rails.get(), tool_in_hand(*this), index);
}

}  // namespace client::app
