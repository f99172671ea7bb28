/*
 * Ties the menus to the application in both directions. For drawing, fill_view_menus and
 * view_context copy the state of the board, chrome, rails, ticks and settings into plain structs
 * that the menus read. For answering, deps hands the menus module pointers and callbacks that lead
 * back to the functions here, which change the page view, the tapes, the score map or the
 * transposition. Choices that must last go into history->config and reach storage through
 * history->save(). Many parts of the application are optional, and where one is tested and absent
 * the function leaves defaults or does nothing.
 */
#include "client/src/app/menus.hpp"
#include "client/src/menus/menus.hpp"
#include "client/src/app/hidden_bars.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <variant>

#include "client/src/app/app.hpp"
#include "client/src/app/chrome_calls.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/app/board_tools.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/chrome/menu_commands.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/app/ticks.hpp"
#include "client/src/notation_tools/masking_tape_tool.hpp"
#include "client/src/rooms/presenter.hpp"
#include "client/src/app/annotation_document.hpp"
#include "client/src/app/documents.hpp"
#include "client/src/app/modals.hpp"
#include "client/src/app/modals_switches.hpp"
#include "client/src/app/overlays.hpp"
#include "client/src/app/preferences_calls.hpp"
#include "client/src/app/room_share.hpp"
#include "client/src/audio/audio_state.hpp"
#include "client/src/audio/metronome_driver.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/canvas/viewport.hpp"
#include "client/src/history/history.hpp"
#include "client/src/ui/rails.hpp"
#include "client/src/canvas/page_view.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/chrome/gui.hpp"
#include "client/src/chrome/rail_gui.hpp"
#include "client/src/document_actions/tips.hpp"

namespace client::app::menus {

void take_pick(PdfViewerApp& app, const chrome::MenuPick& pick) {
  if (app.menus) ::client::menus::take_pick(*app.menus, pick);
}

namespace {

// The flag is set only while the board has a frame under way, but the repaint is requested either
// way.
void document_changed(PdfViewerApp& app, platform::shell::Frame& f) {
  if (app.board->frame) app.board->frame->document_changed = true;
  f.request_repaint();
}

// Stores the user's own mode, not the one on screen, which may be a presenter's. The cast goes by
// number, so the board's and the stored enumerations must keep the same values for the same modes.
// Expects the board and the history to exist.
void save_page_view(PdfViewerApp& app) {
  app.history->config.page_view_mode = static_cast<shared::page_view::PageViewMode>(app.board->page_view.own);
  app.history->config.two_page_cover_page = app.board->page_view.cover_page;
  app.history->save();
}

// Peek All or Mask All over the document's masking tapes; true when a tape changed.
bool all_masks(PdfViewerApp& app, bool peek) {
  // Without a document nothing can change, so the answer is false and no tape context is built.
  if (!app.annotations->doc) return false;
  notation_tools::TapeContext c = instrument_steps::tape_context(app::instrument_calls::deps(app));
  return peek ? notation_tools::peek_all_masks(c, false) : notation_tools::mask_all_masks(c);
}

}  // namespace

// False means the user's own mode stayed as it was, and then nothing is written to the settings.
bool toggle_page_view(PdfViewerApp& app) {
  if (!canvas::page_view::toggle_page_view_mode(app.board->page_view, board_calls::room_view(app))) return false;
  save_page_view(app);
  return true;
}

bool undo_or_walk(PdfViewerApp& app, bool undo) {
  // Asked again at the click: the timeline may have gone to a past moment since the row was drawn.
  chrome::MenuContext ctx;
  // Only the two fields that this decision is given are filled. Without chrome the context keeps
  // its defaults: no tool named and the timeline flag untouched.
  if (app.chrome) {
    ctx.timeline_past = app.chrome->timeline_past;
    if (app.chrome->current_tool != tools::ToolType::None)
      ctx.current_tool = std::string(tools::tool_name(app.chrome->current_tool));
  }
  switch (chrome::undo_target(ctx)) {
    case chrome::UndoTarget::Nothing: return false;
    // The walk may well have happened, yet the result is false: true is kept for a change of the
    // annotation document, which the fixer's history is not.
    case chrome::UndoTarget::BarFixerHistory:
      if (app.modals) modals::walk_bar_fixer_history(app, undo);
      return false;
    case chrome::UndoTarget::Document: break;
  }
  return documents::undo_step(app, undo);
}

void carry_out(PdfViewerApp& app, platform::shell::Frame& f, const chrome::MenuRow& row) {
  if (app.commands) ::client::menus::carry_out(*app.commands, f, row);
}

namespace {

// Gives None when there is no chrome, so the tip functions needn't tell that case from an empty
// hand.
tools::ToolType tool_in_hand(const PdfViewerApp& app) {
  return app.chrome ? app.chrome->current_tool : tools::ToolType::None;
}

}  // namespace

// Only the history is required. The rails are passed as a pointer that may be null, here and in
// the tip functions below.
bool tip_bar_open_here(const PdfViewerApp& app) {
  return app.history && ::client::menus::tip_bar_open_here(app.history->config, app.rails.get());
}

std::vector<std::string> tip_deck_here(const PdfViewerApp& app) {
  if (!app.history) return {};
  return ::client::menus::tip_deck_here(app.history->config, app.rails.get(), tool_in_hand(app));
}

// Takes no tool, unlike the deck: the new tips depend on the settings and the rails alone.
std::vector<std::string> new_tips_here(const PdfViewerApp& app) {
  if (!app.history) return {};
  return ::client::menus::new_tips_here(app.history->config, app.rails.get());
}

// The index counts into the deck for the tool in hand, so this must pass the same tool as
// tip_deck_here. An index kept across a change of tool may point at another tip.
bool current_tip_is_new(const PdfViewerApp& app, std::uint32_t index) {
  return app.history && ::client::menus::current_tip_is_new(app.history->config, app.rails.get(), tool_in_hand(app), index);
}

void close_tip_bar_here(PdfViewerApp& app) {
  if (!app.history) return;
  ::client::menus::close_tip_bar_here(app.history->config, app.rails.get());
  app.history->save();
}

// Returns a default context unless history, board and chrome are all there, so the lines below use
// those three without asking again.
chrome::ViewContext view_context(const PdfViewerApp& app, bool fullscreen) {
  chrome::ViewContext v;
  if (!app.history || !app.board || !app.chrome) return v;
  const history::HistoryConfig& config = app.history->config;
  const BoardState& b = *app.board;
  v.has_pages = b.pages.page_count() > 0;
  // This is the mode on screen, while save_page_view stores the user's own. Everything but TwoPage
  // counts as Single.
  v.mode_shown =
      b.view.mode == canvas::PageViewMode::TwoPage ? chrome::PageViewMode::TwoPage : chrome::PageViewMode::Single;
  v.following = b.page_view.following_presenter;
  v.cover_page = b.view.cover;
  // The context has room for one rail, so the last one shown wins: with rails 1 and 3 shown, the
  // result is 3. With none shown the field keeps its default.
  if (app.rails)
    for (uint8_t i = 0; i < app.rails->shown.size(); ++i)
      if (app.rails->shown[i]) v.secondary_toolbar = i;
  // Once the chrome's notation state has been seeded, it decides. Until then the stored setting
  // stands in, so the tick is right from the first draw.
  v.notation_toolbar = app.chrome->notation_seeded ? app.chrome->notation.shown : config.show_notation_toolbar;
  v.tool_settings = config.show_tool_settings;
  v.tip_bar = tip_bar_open_here(app);
  v.metronome = config.show_metronome;
  v.page_controls = config.show_bottom_bar;
  v.comments_panel = modals::comments_panel_shown(app);
  v.fullscreen = fullscreen;
  v.timeline_open = app.chrome->timeline_open;
  v.reading = chrome::stand_reading(app).state;
  v.highlight_bar = app.chrome->highlight_bar;
  // The ticks are tested first because notation_read is asked only when they exist.
  v.transposition_available = app.ticks && ticks::notation_read(app);
  if (app.ticks) v.semitones = app.ticks->transposition.interval.semitones;
  v.has_masking_tapes = app.annotations->doc && notation_tools::has_masking_tapes(*app.annotations->doc);
  v.voice_solo = app.chrome->voice_solo;
  return v;
}

void fill_view_menus(const PdfViewerApp& app, chrome::MenuBarInput& bar, bool fullscreen) {
  // Or-ed in, so a flag the caller has already set is never cleared here.
  if (app.chrome) bar.menu.timeline_past = bar.menu.timeline_past || app.chrome->timeline_past;
  // What the other menus read: the tool in hand, a selected mark, who presents.
  if (app.chrome && app.chrome->current_tool != tools::ToolType::None)
    bar.menu.current_tool = std::string(tools::tool_name(app.chrome->current_tool));
  bar.menu.mark_selected = app.board && mark_selected(app);
  if (app.history) bar.menu.experimental_audition = app.history->config.enable_experimental_audition;
  bar.menu.active_presenter = board_calls::room_view(app).active_presenter;
  bar.menu.key_rows = app.frame_slots.key_rows();
  // Replaces the whole view context, so it must come before the menu is copied into it. That copy
  // in turn must follow every change to bar.menu above, or the View menu would work from older
  // values than its neighbours.
  bar.view = view_context(app, fullscreen);
  bar.view.menu = bar.menu;
  if (app.chrome) {
    const auto& f = app.chrome->score_filter;
    bar.filters.view = static_cast<uint8_t>(f.view);
    bar.filters.recency = static_cast<uint8_t>(f.recency);
    // Without a cutoff the field is left as it was, so no cutoff can be told from a cutoff of 0.
    if (f.cutoff_ms) bar.filters.timeline_cutoff_ms = static_cast<int64_t>(*f.cutoff_ms);
  }
  if (app.history) bar.fingering = chrome::FingeringFilter::from_stored(app.history->config.guitar_fingering_filter);
  // The printed-fingerings entry shows only when the reading found fingerings drawn as vectors.
  bar.has_vector_fingerings = hidden_bars::has_vector_fingerings(app);
  chrome::ScoreMapMenuInput& sm = bar.score_map;
  if (app.ticks) {
    const document_actions::ScoreMapState& m = app.ticks->score_map;
    // Points into the application's own score map rather than copying it, so the bar input must
    // not be used after that map is replaced or the ticks are gone.
    if (m.map) sm.map = &*m.map;
    sm.shown = m.parts;
    // No eligibility yet means the check is still running. Otherwise the code picks from the table
    // by position: 0 is Splittable, 1 NotEngraved, 2 OneStaffPerSystem, 3 Unreadable. The min
    // keeps the index in range, so a code of 7 also reads as Unreadable. Reordering the table
    // changes what the codes mean.
    if (!m.eligibility)
      sm.check = chrome::SplitCheck::Checking;
    else
      sm.check = std::array{chrome::SplitCheck::Splittable, chrome::SplitCheck::NotEngraved,
                            chrome::SplitCheck::OneStaffPerSystem,
                            chrome::SplitCheck::Unreadable}[std::min<std::uint8_t>(m.eligibility->code, 3)];
  }
  sm.part_lines = overlays::part_lines_shown(app);
  sm.on_dashboard = std::holds_alternative<mode::Dashboard>(app.mode);
  sm.pdf_loaded = app.document && !app.document->pdf_bytes.empty();
  // Set only in a room, and true there only when the room is not hosted by this user. In other
  // modes the field is left alone.
  if (const auto* room = std::get_if<mode::Room>(&app.mode)) sm.room_guest = !room->hosted;
}

void read_stored_score_map(PdfViewerApp& app) {
  if (!app.ticks || !app.annotations || !app.annotations->doc) return;
  document_actions::refresh_score_map(app.ticks->score_map, *app.annotations->doc);
}

void carry_out_score_map(PdfViewerApp& app, platform::shell::Frame& f, const chrome::ScoreMapPick& pick) {
  if (!app.ticks) return;
  document_actions::ScoreMapState& state = app.ticks->score_map;
  using K = chrome::ScoreMapPick::Kind;
  switch (pick.kind) {
    // An empty set of parts stands for the full score.
    case K::FullScore: document_actions::set_parts(state, {}); break;
    case K::TogglePart: document_actions::toggle_part(state, pick.id); break;
    case K::PartLines:
      overlays::toggle_part_lines(app);
      break;
    case K::Split:
      // The session is lent for the length of the callback, so the split has to be requested
      // inside it and the reference must not be kept.
      documents::with_session(app, [&](document_actions::DocumentSession& s, document_actions::DocumentWorld&) {
        document_actions::request_split(state, app.ticks->score_map_engine, s);
      });
      break;
  }
  // Reached after each kind of pick, so the page and the menu's ticks are drawn again with the new
  // choice.
  f.request_repaint();
}

::client::menus::Deps deps(PdfViewerApp& app) {
  ::client::menus::Deps d;
  // The queue, chrome, rails and audio are plain pointers taken now; they may be null and own
  // nothing. The callbacks hold the application by reference. The result must therefore not
  // outlive the application or the replacement of one of those parts.
  d.queue = app.commands.get();
  d.read_stored_score_map = [&app] { read_stored_score_map(app); };
  d.carry_out_score_map = [&app](platform::shell::Frame& f, const chrome::ScoreMapPick& pick) {
    carry_out_score_map(app, f, pick);
  };
  // A callback rather than a pointer, so the history is looked up at each use.
  d.history = [&app] { return app.history.get(); };
  d.chrome = app.chrome.get();
  d.rails = app.rails.get();
  d.audio = app.audio.get();
  d.set_secondary_toolbar = [&app](std::size_t rail, bool shown) {
    // A failure is shown to the user as a toast and goes no further.
    if (auto saved = app.set_secondary_toolbar(rail, shown); !saved) show_toast(*app.board, saved.error());
  };
  d.share_room = [&app] { room_share::trigger_share_room(app); };
  d.show_pages = [&app](bool spreads) {
    // Saved only when the choice changed the user's own mode, as in toggle_page_view.
    if (canvas::page_view::choose_page_view_mode(app.board->page_view, board_calls::room_view(app),
                                                 spreads ? canvas::PageViewMode::TwoPage : canvas::PageViewMode::Single))
      save_page_view(app);
  };
  d.toggle_cover_page = [&app] {
    // Flipped and saved at each call, without asking the room's view as the page mode does.
    app.board->page_view.cover_page = !app.board->page_view.cover_page;
    save_page_view(app);
  };
  d.reopen_transposition = [&app] {
    // Opened afresh, over a refreshed reading: closed first when it is open.
    if (app.ticks->transposition.open) ticks::toggle_transposition(app);
    ticks::toggle_transposition(app);
  };
  d.all_masks = [&app](bool peek) { return all_masks(app, peek); };
  d.document_changed = [&app](platform::shell::Frame& f) { document_changed(app, f); };
  return d;
}

}  // namespace client::app::menus

namespace client::app {

void PdfViewerApp::migrate_tip_ledger() {
  // The stored flag makes this a one-time step: later calls return here, and without a history
  // there is nothing to migrate.
  if (!history || history->config.tip_ledger_migrated) return;
  history::HistoryConfig& config = history->config;
  document_actions::TipSettings s;
  // The migration works on a copy of these three settings, which are then written back together.
  // The favourite tools are handed over straight from the settings.
  s.ledger = config.tip_ledger;
  s.show_tip_bar = config.show_tip_bar;
  s.migrated = config.tip_ledger_migrated;
  document_actions::migrate_tip_ledger(s, config.favorite_tools);
  config.tip_ledger = std::move(s.ledger);
  config.show_tip_bar = s.show_tip_bar;
  config.tip_ledger_migrated = s.migrated;
  // The rails keep their own copy of the switch, which would otherwise still show the value from
  // before the migration.
  if (rails) rails->tip_bar_shown = config.show_tip_bar;
  // Saved last, with the flag already copied back, so that the ledger and the flag are stored
  // together and the next start doesn't migrate again.
  history->save();
}

}  // namespace client::app
