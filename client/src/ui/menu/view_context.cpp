// What the View menu shows of the others, undo or redo from the menus, the page view, the score
// map's entries, over the views the menus are handed.
#include <algorithm>
#include <array>
#include <string>
#include <variant>

#include "client/src/board/board_state.hpp"
#include "client/src/board/board_step.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/canvas/page_view.hpp"
#include "client/src/canvas/viewport.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/ui/chrome/gui.hpp"
#include "client/src/ui/chrome/menus.hpp"
#include "client/src/document_actions/tips.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/history/history.hpp"
#include "client/src/ui/menu/menus.hpp"
#include "client/src/ui/rails.hpp"
#include "platform/src/crdt/doc.hpp"
#include "platform/src/shell/app.hpp"

namespace client::ui::menu {

namespace {

history::HistoryManager* settings(const Deps& d) { return d->history(); }

const platform::crdt::Doc* annotations(const Deps& d) { return d.doc ? d.doc->get() : nullptr; }

tools::ToolType tool_in_hand(const Deps& d) { return d.chrome ? d.chrome->current_tool : tools::ToolType::None; }

}  // namespace

canvas::page_view::RoomView room_view(const Deps& d) {
  const bool in_room = d.mode && std::holds_alternative<model::mode::Room>(*d.mode);
  return board::room_view(*d.board, in_room, d->local_name(), d->local_user(), annotations(d));
}


bool undo_or_walk(const Deps& d, bool undo) {
  // Asked again at the click: the timeline may have gone to a past moment since the row was drawn.
  chrome::MenuContext ctx;
  if (d.chrome) {
    ctx.timeline_past = d.chrome->timeline_past;
    if (d.chrome->current_tool != tools::ToolType::None)
      ctx.current_tool = std::string(tools::tool_name(d.chrome->current_tool));
  }
  switch (chrome::undo_target(ctx)) {
    case chrome::UndoTarget::Nothing: return false;
    case chrome::UndoTarget::BarFixerHistory:
      d->bar_fixer_walk_history(undo);
      return false;
    case chrome::UndoTarget::Document: break;
  }
  return d->undo_step(undo);
}


chrome::ViewContext view_context(const Deps& d, bool fullscreen) {
  chrome::ViewContext v;
  const history::HistoryManager* h = settings(d);
  if (!h || !d.board || !d.chrome) return v;
  const history::HistoryConfig& config = h->config;
  const board::BoardState& b = *d.board;
  const chrome::ChromeState& c = *d.chrome;
  v.has_pages = b.pages.page_count() > 0;
  // The layout decided this frame, Book among them: the board draws a book as single pages, but
  // the menu shows that neither "Single Page" nor "Two Pages" is the layout.
  const canvas::BoardView& shown = b.decided_view;
  v.mode_shown = shown.mode == canvas::PageViewMode::TwoPage ? chrome::PageViewMode::TwoPage
                 : shown.mode == canvas::PageViewMode::Book  ? chrome::PageViewMode::Book
                                                             : chrome::PageViewMode::Single;
  // Who decides the layout: the follow option counts only in a room, and the presenter's reason
  // for single pages is the room's gate while they present single pages.
  const canvas::page_view::PageViewState& pv = b.page_view;
  const canvas::page_view::PageViewRole role = canvas::page_view::page_view_role(pv, room_view(d));
  v.following = std::holds_alternative<canvas::page_view::role::Follower>(role);
  const auto* presenting = std::get_if<canvas::page_view::role::Presenter>(&role);
  v.two_page_gate_forbids = presenting && !presenting->presenting_two_page &&
                            !std::holds_alternative<canvas::Allow>(presenting->two_page_gate);
  v.cover_page = shown.cover;
  if (d.rails)
    for (uint8_t i = 0; i < d.rails->shown.size(); ++i)
      if (d.rails->shown[i]) v.secondary_toolbar = i;
  v.notation_toolbar = c.notation_seeded ? c.notation.shown : config.show_notation_toolbar;
  v.tool_settings = config.show_tool_settings;
  v.tip_bar = d.host && d->tip_bar_open_here();
  v.metronome = config.show_metronome;
  v.page_controls = config.show_bottom_bar;
  v.comments_panel = d->comments_panel_shown();
  v.fullscreen = fullscreen;
  v.timeline_open = c.timeline_open;
  v.reading = d->reading();
  v.highlight_bar = config.acoustic_turn.highlight_bar;
  v.transposition_available = d->notation_read();
  if (d.transposition) v.semitones = d.transposition->interval.semitones;
  v.has_masking_tapes = d->has_masking_tapes();
  v.voice_solo = c.voice_solo;
  return v;
}

void fill_view_menus(const Deps& d, chrome::MenuBarInput& bar, bool fullscreen) {
  const history::HistoryManager* h = settings(d);
  if (d.chrome) bar.menu.timeline_past = bar.menu.timeline_past || d.chrome->timeline_past;
  // What the other menus read: the tool in hand, a selected mark, who presents.
  if (tool_in_hand(d) != tools::ToolType::None) bar.menu.current_tool = std::string(tools::tool_name(tool_in_hand(d)));
  bar.menu.mark_selected = d.board && d.board->tools && d.board->tools->selection.has_value();
  if (h) bar.menu.experimental_audition = h->config.enable_experimental_audition;
  if (d.board) bar.menu.active_presenter = room_view(d).active_presenter;
  bar.menu.username = d->local_user();
  bar.menu.room_name = d->local_name();
  if (d.slots) bar.menu.key_rows = d.slots->key_rows();
  bar.view = view_context(d, fullscreen);
  bar.view.menu = bar.menu;
  if (d.chrome) {
    const auto& f = d.chrome->score_filter;
    bar.filters.view = static_cast<uint8_t>(f.view);
    bar.filters.recency = static_cast<uint8_t>(f.recency);
    if (f.cutoff_ms) bar.filters.timeline_cutoff_ms = static_cast<int64_t>(*f.cutoff_ms);
  }
  if (h) bar.fingering = chrome::FingeringFilter::from_stored(h->config.guitar_fingering_filter);
  // The printed-fingerings entry shows only when the reading found fingerings drawn as vectors.
  bar.has_vector_fingerings = d->has_vector_fingerings();
  chrome::ScoreMapMenuInput& sm = bar.score_map;
  if (d.score_map) {
    const document_actions::ScoreMapState& m = *d.score_map;
    if (m.map) sm.map = &*m.map;
    sm.shown = m.parts;
    if (!m.eligibility)
      sm.check = chrome::SplitCheck::Checking;
    else
      sm.check = std::array{chrome::SplitCheck::Splittable, chrome::SplitCheck::NotEngraved,
                            chrome::SplitCheck::OneStaffPerSystem,
                            chrome::SplitCheck::Unreadable}[std::min<std::uint8_t>(m.eligibility->code, 3)];
  }
  sm.part_lines = d.show_part_lines && *d.show_part_lines;
  sm.on_dashboard = d.mode && std::holds_alternative<model::mode::Dashboard>(*d.mode);
  sm.pdf_loaded = d.document && !d.document->pdf_bytes.empty();
  if (const auto* room = d.mode ? std::get_if<model::mode::Room>(d.mode) : nullptr) sm.room_guest = !room->hosted;
}

void read_stored_score_map(const Deps& d) {
  if (d.host) d->refresh_score_map();
}

void carry_out_score_map(const Deps& d, platform::shell::Frame& f, const chrome::ScoreMapPick& pick) {
  if (!d.score_map || !d.host) return;
  using K = chrome::ScoreMapPick::Kind;
  // Another choice of parts lays the board out anew, the page being read kept in view.
  switch (pick.kind) {
    case K::FullScore: d->set_parts({}); break;
    case K::TogglePart: d->toggle_part(pick.id); break;
    case K::PartLines:
      if (d.show_part_lines) *d.show_part_lines = !*d.show_part_lines;
      break;
    case K::Split: d->request_split(); break;
  }
  f.request_repaint();
}

}  // namespace client::ui::menu
