// The View menu's own settings, carried out by the menus (the rails and toolbars shown, the stored
// toolbar places, the page layout, the masks, the score filters and the voice shown).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/src/audio/audio_state.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/canvas/page_view.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/ui/chrome/rail.hpp"
#include "client/src/document_actions/tips.hpp"
#include "client/src/history/history.hpp"
#include "client/src/ui/menu/menus.hpp"
#include "client/src/tools/tool_type.hpp"
#include "client/src/ui/rails.hpp"
#include "platform/src/shell/app.hpp"

namespace client::ui::menu {

namespace {

// Stores the board's own layout choice and cover flag, then writes the config out. It does nothing
// until both the history manager and the board exist. The layout is cast by number, so
// canvas::PageViewMode and shared::page_view::PageViewMode must keep equal values for equal
// layouts.
void save_page_view(const Deps& d) {
  history::HistoryManager* h = settings(d);
  if (!h || !d.board) return;
  h->config.page_view_mode = static_cast<shared::page_view::PageViewMode>(d.board->page_view.own_page_view_mode);
  h->config.two_page_cover_page = d.board->page_view.cover_page;
  h->save();
}

void show_pages(const Deps& d, bool spreads) {
  if (!d.board) return;
  d->choose_page_view_mode(spreads ? canvas::PageViewMode::TwoPage : canvas::PageViewMode::Single);
}

// Flips the flag on the board first, because save_page_view copies it from there into the config.
void toggle_cover_page(const Deps& d) {
  if (!d.board) return;
  d.board->page_view.cover_page = !d.board->page_view.cover_page;
  save_page_view(d);
}

// Flags the board's frame when there is one, and asks for a repaint in either case.
void document_changed(const Deps& d, platform::shell::Frame& f) {
  if (d.board && d.board->frame) d.board->frame->document_changed = true;
  f.request_repaint();
}

}  // namespace

void toggle_page_view(const Deps& d) {
  if (d.board) d->toggle_page_view_mode();
}

// Carries out one queued View menu command. Without a history manager or chrome state it returns
// before anything changes, with no repaint. Otherwise the single repaint at the end covers all the
// cases, even a command that the switch doesn't know or whose payload is missing.
void carry_out_view_setting(const Deps& d, platform::shell::Frame& f, const commands::Queued& q) {
  using commands::Command;
  history::HistoryManager* const h = d->history();
  if (!h || !d.chrome) return;
  history::HistoryConfig& config = h->config;
  chrome::ChromeState& c = *d.chrome;
  const auto* index = std::get_if<std::uint8_t>(&q.payload);
  switch (q.command) {
    case Command::ToggleSecondaryToolbar:
      // An index past the end of the rails, or no rails at all, counts as not shown, so the toggle
      // then asks for the toolbar to be shown.
      if (index) d->set_secondary_toolbar(*index, !(d.rails && *index < d.rails->shown.size() && d.rails->shown[*index]));
      break;
    case Command::ToggleNotationToolbar: {
      // Until the toolbar is seeded, the View menu takes its visibility from the config and not
      // from c.notation, so the seeding has to come before the flip.
      chrome::seed_notation_toolbar(c, config);
      chrome::NotationToolbarState& n = c.notation;
      n.shown = !n.shown;
      if (!n.shown) {
        // Read before disarm gets the toolbar state, so that the test below tells whether a tool
        // was saved at the moment of hiding. The tool in hand goes through a local: read from the
        // chrome state, handed to disarm, then written back before restore_tool looks at it.
        const bool saved = n.saved_tool.has_value();
        chrome::CurrentTool tool = chrome::current_tool_name(c);
        chrome::disarm(n, tool);
        chrome::set_current_tool(c, tool);
        if (saved) d->restore_tool(c.current_tool);
        n.picker_open = false;
      }
      config.show_notation_toolbar = n.shown;
      h->save();
      break;
    }
    case Command::ToggleToolSettings:
      config.show_tool_settings = !config.show_tool_settings;
      h->save();
      break;
    case Command::ToggleMetronomeBar:
      config.show_metronome = !config.show_metronome;
      // Hiding the metronome also closes its open bar. Showing it again leaves bar_open as it was.
      if (!config.show_metronome && d.audio && d.audio->metronome) d.audio->metronome->bar_open = false;
      h->save();
      break;
    case Command::TogglePageControls:
      config.show_bottom_bar = !config.show_bottom_bar;
      h->save();
      break;
    case Command::ResetToolbarPositions:
      chrome::reset_toolbar_positions(config.rail_positions, config.notation_toolbar_pos, c.notation.position,
                                      [h] { h->save(); });
      break;
    case Command::ShowConnectedUsers:
    case Command::OpenRoomWindow: d->open_room_window(); break;
    case Command::ShowSinglePage:
    case Command::ShowTwoPages: show_pages(d, q.command == Command::ShowTwoPages); break;
    case Command::ToggleCoverPage: toggle_cover_page(d); break;
    case Command::ToggleTipBar: d->toggle_tip_bar_here(); break;
    case Command::ToggleHighlightBar: chrome::toggle_highlight_bar(c, config.acoustic_turn); break;
    case Command::ReopenTransposition: d->reopen_transposition(); break;
    case Command::PeekAllMasks:
    case Command::MaskAll:
      // The board is marked as changed only when all_masks returns true. A false result still gets
      // the ordinary repaint below.
      if (d->all_masks(q.command == Command::PeekAllMasks)) document_changed(d, f);
      break;
    // The score filters hide marks on the board; the printed-fingering filter is a stored setting.
    case Command::SetScoreView:
      // The payload is a plain number, so it is checked before the cast: 0 to 3 are taken and 4 or
      // more leaves the filter alone. The choice lives in the chrome state and isn't saved here.
      if (index && *index < 4) c.score_filter.view = static_cast<shared::markup_access::MarkupView>(*index);
      break;
    case Command::SetRecency:
      if (index && *index < 4) c.score_filter.recency = static_cast<shared::markup_access::MarkupRecency>(*index);
      break;
    case Command::ClickFingering:
      if (const auto* click = std::get_if<chrome::FingeringClick>(&q.payload)) {
        const int64_t stored = config.guitar_fingering_filter;
        const chrome::FingeringFilter now = chrome::clicked(chrome::FingeringFilter::from_stored(stored), *click);
        // The click is applied to the filter decoded from the stored value. When
        // fingering_to_store gives nothing back, neither the config nor the file on disk is
        // touched.
        if (const auto byte = chrome::fingering_to_store(now, stored)) {
          config.guitar_fingering_filter = *byte;
          h->save();
        }
      }
      break;
    case Command::SoloVoice:
      // 0 ends the solo, 1 to 3 solo that voice, and a larger number is ignored.
      if (index && *index <= 3) c.voice_solo = *index == 0 ? std::nullopt : std::optional<uint8_t>(*index);
      break;
    default: break;
  }
  f.request_repaint();
}

}  // namespace client::ui::menu
