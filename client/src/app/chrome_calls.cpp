// The chrome's frame as the application composes it: its Deps, how the score on the stand reads
// (whether its pages carry notation, how many numbered bars it has, and the first of them on the
// page shown: read from the bar tally kept with the reading, counted once for each reading rather
// than each frame).
#include "client/src/app/chrome_calls.hpp"

#include <cstddef>
#include <string>
#include <variant>

#include "client/src/account/account.hpp"
#include "client/src/app/account_calls.hpp"
#include "client/src/app/app.hpp"
#include "client/src/ui/toolbar/bars_state.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/app/documents_calls.hpp"
#include "client/src/app/hidden_bars_calls.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/app/menus_calls.hpp"
#include "client/src/app/modals_calls.hpp"
#include "client/src/app/overlays_calls.hpp"
#include "client/src/app/practice_calls.hpp"
#include "client/src/app/room_share_calls.hpp"
#include "client/src/app/ticks_calls.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/app/favorites.hpp"
#include "client/src/auth/controller.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/tools/magic_pen.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/ui/toolbar/bars_options_state.hpp"
#include "client/src/ui/toolbar/options_bar.hpp"
#include "client/src/ui/toolbar/tips.hpp"
#include "client/src/ui/toolbar/tool_buttons.hpp"
#include "client/src/overlays/overlays_state.hpp"
#include "client/src/rooms/moderation_actions.hpp"
#include "client/src/rooms_frame/rooms.hpp"
#include "client/src/theme/dropdown.hpp"

namespace client::ui::chrome {

// Three outcomes are kept apart: no tally yet, which returns the reading as it was constructed; a
// tally of zero bars, which is a finished answer; and a tally with bars.
StandReading stand_reading(const app::PdfViewerApp& app) {
  StandReading r;
  if (!app.modals || !app.documents || !app.board) return r;
  const auto tally = app::hidden_bars::bar_tally(app);
  if (!tally) return r;
  // Zero bars means the score was read and holds no notation to count, which differs from having
  // no tally at all.
  if (tally->bars == 0) {
    r.state = ReadingState::NoNotation;
    return r;
  }
  r.state = ReadingState::Readable;
  r.bars = tally->bars;
  const std::size_t page = app.board->canvas.current_page;
  // The list is indexed by page. If it holds 1, 9 and 20 and the current page is 1, the first bar
  // on the stand is 9. A current page of 3 lies past the end, so the field is left untouched.
  if (page < tally->first_on_page.size()) r.first_on_stand = tally->first_on_page[page];
  return r;
}

namespace {

// What the chrome's frame asks of the application each time.
class AppChrome final : public chrome_frame::Host {
 public:
  // Keeps a reference, not a copy, so each method reads the application as it is at the time of
  // the call.
  explicit AppChrome(app::PdfViewerApp& app) : app_(app) {}

  history::HistoryManager* history() const override { return app_.history.get(); }
  audio::MetronomeDriver& metronome() const override { return app::practice_calls::metronome(app_); }
  platform::crdt::Doc* annotations() const override { return app_.annotations->doc.get(); }
  // The board's frame can be absent between frames, so it is tested before its modal flag is read;
  // without one no dialog counts as open.
  bool dialog_open() const override { return app_.board && app_.board->frame && app_.board->frame->modal_open; }
  client::frame::KeyboardOwner keyboard() const override { return app_.keyboard; }
  std::uint64_t reading_serial() const override { return app::hidden_bars::reading_serial(app_); }
  // The qualified name is needed: the bare name would find this method, which takes no argument,
  // and not the function above.
  StandReading stand_reading() const override { return ui::chrome::stand_reading(app_); }
  ListenerReading listener_reading() const override {
    ListenerReading r;
    const practice::acoustic::AcousticTurn* turn = app::acoustic::of(app_);
    if (!turn) return r;
    const practice::acoustic::ExaminedReading e = practice::acoustic::examined_reading(*turn);
    // A reading not examined yet is not held against the listener. Examined and not followable
    // gives true; not examined and not followable gives false.
    r.cannot_follow = e.examined && !e.followable;
    r.bar_following = practice::acoustic::bar_following(*turn);
    return r;
  }
  bool undo(bool undo) const override { return ui::menu::undo_or_walk(app::menus_calls::deps(app_), undo); }
  // The keys are looked up in the frame's key rows, so the text follows the bindings held there
  // rather than a fixed wording.
  std::string undo_keys(bool undo) const override {
    return app::commands::tip_keys(app_.frame_slots.key_rows(),
                                   undo ? app::commands::Command::Undo : app::commands::Command::Redo);
  }
  void carry_out_score_map(platform::shell::Frame& f, const ScoreMapPick& pick) const override {
    ui::menu::carry_out_score_map(app::menus_calls::deps(app_), f, pick);
  }
  bool room_window_open() const override { return app::room_share::window_open(app_); }
  void close_room_window() const override { app::room_share::close_window(app_); }
  // Each link is tested in turn, so outside a room, or before moderation exists, the window counts
  // as closed.
  bool moderation_window_open() const override {
    return app_.rooms && app_.rooms->moderation && app_.rooms->moderation->state.window_open;
  }
  // The string in the host's interface is not used; the window opens the same way whatever is
  // passed.
  void trigger_open_room_window(const std::string&) const override { app::room_share::trigger_open_room_window(app_); }
  bool lower_escape_guard() const override { return app::room_share::lower_escape_guard(app_); }
  void note_tool_change() const override { app_.note_tool_change(); }
  // The tools may not exist yet, and then there is nothing to drop. The board itself is taken to
  // exist.
  void drop_selection_and_palette() const override {
    if (app_.board->tools) ::client::board::drop_selection_and_palette(*app_.board->tools);
  }
  void show_place(std::uint16_t page, float x, float y) const override {
    ::client::overlays::jump_to_comment(app_, page, x, y);
  }
  void close_timeline() const override { app_.toggle_rehearsal_timeline(); }
  void apply_timeline_lock() const override { app_.apply_timeline_lock(); }
  // A modal window open over the board reads the frame's Escape as its own (it closes on it), in
  // a frame it does not block too: the same press does not also put the tool away. So does an
  // open popup (a colour picker, a dropdown of the options bar), which closes on it as it draws,
  // and the magic pen's open dial or ring, which closes on it and leaves the pen in hand, as the
  // barre dial shown on its page does with the Barre tool; and the audition row's tempo field
  // while a tempo is typed, which closes on it taking nothing.
  bool window_takes_escape() const override {
    // One true answer is enough. The overlays are tested before anything is read through them, and
    // that test also covers the dial check, which reads them without a test of its own.
    return app_.keyboard.modal_window || instrument_steps::window_takes_escape(app::instrument_calls::deps(app_)) ||
           (app_.overlays && (app_.overlays->chord_editor || pen_dial_open() || app_.overlays->barre_dial_centre)) ||
           theme::any_popup_open() || ui::toolbar::audition_tempo_typing();
  }
  // The overlays must exist when this is called. Only the tool dial and the stamp dial count as
  // open; every other phase of the pen leaves Escape to the rest of the chrome.
  bool pen_dial_open() const {
    const auto& phase = app_.overlays->pen.phase;
    return std::holds_alternative<tools::magic_pen::ToolDial>(phase) ||
           std::holds_alternative<tools::magic_pen::StampDial>(phase);
  }
  void close_comment_window() const override { ::client::overlays::close_comment_window(app_); }
  // From here down many methods go round in a circle: the chrome asks its host, the host asks the
  // application, and the application calls back into the chrome's own drawing with newly gathered
  // Deps. A change of signature has to be made at each of those stops.
  void render_participant_toast(platform::shell::Frame& f) const override { app_.render_participant_toast(f); }
  void render_hands_free_overlays(platform::shell::Frame& f) const override { app_.render_hands_free_overlays(f); }
  void render_tool_rail(platform::shell::Frame& f) const override { app_.render_tool_rail(f); }
  void rail_flyout(platform::shell::Frame& f) const override { app_.rail_flyout(f); }
  // The pivot, position and size are chosen by the caller and passed through unchanged.
  void render_room_key(platform::shell::Frame& f, Pivot pivot, Vec2 at, float size) const override {
    app_.render_room_key(f, pivot, at, size);
  }
  void render_acoustic_turn_overlays(platform::shell::Frame& f) const override {
    app_.render_acoustic_turn_overlays(f);
  }
  void render_count_in(platform::shell::Frame& f) const override { app_.render_count_in(f); }
  void render_notation_toolbar(platform::shell::Frame& f) const override { app_.render_notation_toolbar(f); }
  void render_notation_picker(platform::shell::Frame& f) const override { app_.render_notation_picker(f); }
  void notation_items_row(NotationRowArea& area, const NotationToolbarItems& items, std::optional<NotationSymbol> armed,
                          NotationRowReport& report) const override {
    app_.notation_items_row(area, items, armed, report);
  }
  void favorites_changed() const override { app_.favorites_changed(); }
  RailDrawn rail_tool_key(RailDraw& area, tools::ToolType tool, float size) const override {
    return app_.rail_tool_key(area, tool, size);
  }
  std::vector<RailHub> rail_hubs(bool fullscreen) const override { return app_.rail_hubs(fullscreen); }
  RailDrawn rail_hub_key(RailDraw& area, const HubKeyNames& names, const RailHub& hub, bool open,
                         float size) const override {
    return app_.rail_hub_key(area, names, hub, open, size);
  }
  RailDrawn rail_toolbox_keys(RailDraw& area, bool open, float size) const override {
    return app_.rail_toolbox_keys(area, open, size);
  }
  std::vector<std::pair<tools::ToolType, bool>> favorites_picker() const override { return app_.favorites_picker(); }
  void rail_favorites(RailDraw& column, float key_size) const override { app_.rail_favorites(column, key_size); }
  void render_favorites_overlays() const override { app_.render_favorites_overlays(); }
  bool add_notation_item(NotationSymbol symbol) const override { return app_.add_notation_item(symbol); }
  bool remove_notation_item(NotationSymbol symbol) const override { return app_.remove_notation_item(symbol); }
  bool rail_leads_with_instrument() const override { return app_.rail_leads_with_instrument(); }
  void render_markup_loading_pill(platform::shell::Frame& f) const override { app_.render_markup_loading_pill(f); }
  void render_timeline_bar(platform::shell::Frame& f) const override { app_.render_timeline_bar(f); }
  void render_timeline_banner(platform::shell::Frame& f) const override { app_.render_timeline_banner(f); }

 private:
  // The host's methods are const, yet they may call methods that change the application: constness
  // of the host does not reach through a reference. The application has to outlive every host made
  // for it.
  app::PdfViewerApp& app_;
};

}  // namespace

// Gathers what the chrome works with, anew on each call. Apart from the host, the members are
// plain pointers into the application and own nothing, so the result must not be kept longer than
// the objects it points to. The rails, board, audio and room may come out null; the bars,
// favourites and ticks are reached through and must exist beforehand.
chrome_frame::Deps deps(app::PdfViewerApp& app) {
  // Designated initialisers have to follow the order in which Deps declares its members, so a new
  // one goes in at its declared place. The host is created here for each call and shared by the
  // copies of this Deps.
  return {.mode = &app.mode,
          .rails = app.rails.get(),
          .board = app.board.get(),
          .audio = app.audio.get(),
          .hands_free = &app.bars->toolbox.hands_free,
          .listener = &app.bars->toolbox.hub,
          .room = app.room.get(),
          .favorites = {.ids = &app.favorites->ids,
                        .arranging = &app.favorites->arranging,
                        .picker_open = &app.favorites->picker_open},
          .timeline = &app.ticks->timeline,
          .score_map = &app.ticks->score_map,
          .host = std::make_shared<AppChrome>(app)};
}

}  // namespace client::ui::chrome

namespace client::app {

// The ticks are tested along with the chrome because the Deps take the addresses of the timeline
// and the score map inside them.
void PdfViewerApp::render_timeline_bar(platform::shell::Frame& f) {
  if (chrome && ticks) chrome_frame::render_timeline_bar(*chrome, ::client::ui::chrome::deps(*this), f);
}

void PdfViewerApp::render_timeline_banner(platform::shell::Frame& f) {
  if (chrome && ticks) chrome_frame::render_timeline_banner(*chrome, ::client::ui::chrome::deps(*this), f);
}

// Without a chrome there is no state to draw from, so the call does nothing. The other drawing
// calls below keep the same rule.
void PdfViewerApp::render_participant_toast(platform::shell::Frame& f) {
  if (chrome) ::client::chrome_frame::render_participant_toast(*chrome, ::client::ui::chrome::deps(*this), f);
}

// No chrome is needed, since the key is drawn from the arguments alone. The full qualification
// reaches the free function; the bare name would be this method again.
ui::chrome::RailDrawn PdfViewerApp::rail_tool_key(ui::chrome::RailDraw& area, model::ToolType tool, float size) {
  return ::client::ui::chrome::rail_tool_key(area, tool, size);
}

// Works out which rail is in view and leaves the choice of hubs to the free function, together
// with the settings that bear on it.
std::vector<ui::chrome::RailHub> PdfViewerApp::rail_hubs(bool fullscreen) const {
  // Before the settings and the rails exist there are no hubs, so the caller gets an empty list.
  if (!history || !rails) return {};
  const history::HistoryConfig& c = history->config;
  // The rail in view is the first one shown.
  std::optional<std::uint8_t> rail;
  // The loop ends as soon as a rail is found. With shown flags of false, true, true the result is
  // 1. The test asks whether a value is held, not what it is, so finding rail 0 also stops the
  // search.
  for (std::uint8_t i = 0; i < rails->shown.size() && !rail; ++i)
    if (rails->shown[i]) rail = i;
  // When no rail is shown the empty optional is still passed on, so that case is decided there and
  // not here.
  return ui::chrome::rail_hubs(rail, fullscreen, c.enable_experimental_audition, c.instrument_profile);
}

ui::chrome::RailDrawn PdfViewerApp::rail_hub_key(ui::chrome::RailDraw& area, const ui::chrome::HubKeyNames& names,
                                                 const ui::chrome::RailHub& hub, bool open, float size) {
  return ::client::ui::chrome::rail_hub_key(area, names, hub, open, size);
}

ui::chrome::RailDrawn PdfViewerApp::rail_toolbox_keys(ui::chrome::RailDraw& area, bool open, float size) {
  return ::client::ui::chrome::rail_toolbox_keys(area, open, size);
}

// The drawing takes only the Deps and not the chrome itself, but it still waits until a chrome
// exists.
void PdfViewerApp::render_hands_free_overlays(platform::shell::Frame& f) {
  if (chrome) ::client::chrome_frame::render_hands_free_overlays(::client::ui::chrome::deps(*this), f);
}

void PdfViewerApp::render_tool_rail(platform::shell::Frame& f) {
  if (chrome) ::client::chrome_frame::render_tool_rail(*chrome, ::client::ui::chrome::deps(*this), f);
}

void PdfViewerApp::rail_flyout(platform::shell::Frame& f) {
  if (chrome) ::client::chrome_frame::rail_flyout(*chrome, ::client::ui::chrome::deps(*this), f);
}

// The geometry is handed on as it came, so the key lands where the caller laid it out.
void PdfViewerApp::render_room_key(platform::shell::Frame& f, ui::chrome::Pivot pivot, theme::Vec2 at, float size) {
  if (chrome) ::client::chrome_frame::render_room_key(*chrome, ::client::ui::chrome::deps(*this), f, pivot, at, size);
}

void PdfViewerApp::render_acoustic_turn_overlays(platform::shell::Frame& f) {
  if (chrome) ::client::chrome_frame::render_acoustic_turn_overlays(*chrome, ::client::ui::chrome::deps(*this), f);
}

void PdfViewerApp::render_count_in(platform::shell::Frame& f) {
  if (chrome) ::client::chrome_frame::render_count_in(*chrome, ::client::ui::chrome::deps(*this), f);
}

void PdfViewerApp::render_notation_toolbar(platform::shell::Frame& f) {
  if (chrome) ::client::chrome_frame::render_notation_toolbar(*chrome, ::client::ui::chrome::deps(*this), f);
}

void PdfViewerApp::render_notation_picker(platform::shell::Frame& f) {
  if (chrome) ::client::chrome_frame::render_notation_picker(*chrome, ::client::ui::chrome::deps(*this), f);
}

// The caller owns both the area and the report. They are passed by reference, so what the row
// writes into them goes straight back to whoever asked for it, through the host as well.
void PdfViewerApp::notation_items_row(ui::chrome::NotationRowArea& area, const shared::notation_toolbar::NotationToolbarItems& items,
                                      std::optional<shared::notation_stamp::NotationSymbol> armed,
                                      ui::chrome::NotationRowReport& report) {
  ::client::ui::chrome::notation_items_row(area, items, armed, report);
}

}  // namespace client::app
