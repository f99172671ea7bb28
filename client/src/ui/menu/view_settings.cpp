// The View menu's own settings, carried out by the menus (the rails and toolbars shown, the stored
// toolbar places, the page layout, the masks, the score filters and the voice shown), and the tip
// bar over the rail in view.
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

// The rail in view, by the name the tip ledger keeps it under: the favourites rail when it is
// shown, else the first instrument hub open (guitar, music, violin, piano), else the main rail.
std::string_view rail_in_view(const ui::RailState* rails) {
  constexpr uint8_t kFavorites = 4;
  chrome::SecondaryRail rail;
  if (rails && rails->shown[kFavorites]) {
    rail = kFavorites;
  } else if (rails) {
    for (uint8_t i = 0; i < kFavorites && !rail; ++i)
      if (rails->shown[i]) rail = i;
  }
  return chrome::rail_name(rail);
}

document_actions::TipSettings tip_settings(const history::HistoryConfig& config) {
  document_actions::TipSettings s;
  s.ledger = config.tip_ledger;
  s.show_tip_bar = config.show_tip_bar;
  s.migrated = config.tip_ledger_migrated;
  return s;
}

std::vector<std::string> owned(const std::vector<std::string_view>& tips) { return {tips.begin(), tips.end()}; }

}  // namespace

// The tip-bar switch is the rails' live copy of the setting when there are rails.
bool tip_bar_open_here(const history::HistoryConfig& config, const ui::RailState* rails) {
  document_actions::TipSettings s = tip_settings(config);
  if (rails) s.show_tip_bar = rails->tip_bar_shown;
  return document_actions::tip_bar_open_here(s, rail_in_view(rails), config.favorite_tools);
}

void toggle_tip_bar_here(history::HistoryConfig& config, ui::RailState* rails) {
  document_actions::TipSettings s = tip_settings(config);
  if (rails) s.show_tip_bar = rails->tip_bar_shown;
  document_actions::toggle_tip_bar_here(s, rail_in_view(rails), config.favorite_tools);
  config.tip_ledger = std::move(s.ledger);
  // Switched on, it is on in the settings and in the live switch alike.
  if (s.show_tip_bar) {
    config.show_tip_bar = true;
    if (rails) rails->tip_bar_shown = true;
  }
}

void close_tip_bar_here(history::HistoryConfig& config, const ui::RailState* rails) {
  document_actions::TipSettings s = tip_settings(config);
  document_actions::close_tip_bar_here(s, rail_in_view(rails), config.favorite_tools);
  config.tip_ledger = std::move(s.ledger);
}

std::vector<std::string> tip_deck_here(const history::HistoryConfig& config, const ui::RailState* rails,
                                       model::ToolType in_hand) {
  return owned(document_actions::tip_deck(tip_settings(config), rail_in_view(rails), in_hand, config.favorite_tools));
}

std::vector<std::string> active_bar_tips(const history::HistoryConfig& config, const ui::RailState* rails) {
  return owned(document_actions::set_tips(rail_in_view(rails), config.favorite_tools));
}

std::vector<std::string> new_tips_here(const history::HistoryConfig& config, const ui::RailState* rails,
                                       const std::vector<std::string>& tips) {
  const std::vector<std::string_view> views(tips.begin(), tips.end());
  return owned(config.tip_ledger.new_tips(rail_in_view(rails), views));
}

bool current_tip_is_new(const history::HistoryConfig& config, const ui::RailState* rails, model::ToolType in_hand,
                        std::uint32_t index) {
  return document_actions::current_tip_is_new(tip_settings(config), rail_in_view(rails), in_hand,
                                              config.favorite_tools, index);
}

namespace {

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

void toggle_cover_page(const Deps& d) {
  if (!d.board) return;
  d.board->page_view.cover_page = !d.board->page_view.cover_page;
  save_page_view(d);
}

void document_changed(const Deps& d, platform::shell::Frame& f) {
  if (d.board && d.board->frame) d.board->frame->document_changed = true;
  f.request_repaint();
}

}  // namespace

void toggle_page_view(const Deps& d) {
  if (d.board) d->toggle_page_view_mode();
}

void carry_out_view_setting(const Deps& d, platform::shell::Frame& f, const commands::Queued& q) {
  using commands::Command;
  history::HistoryManager* const h = d->history();
  if (!h || !d.chrome) return;
  history::HistoryConfig& config = h->config;
  chrome::ChromeState& c = *d.chrome;
  const auto* index = std::get_if<std::uint8_t>(&q.payload);
  switch (q.command) {
    case Command::ToggleSecondaryToolbar:
      if (index) d->set_secondary_toolbar(*index, !(d.rails && *index < d.rails->shown.size() && d.rails->shown[*index]));
      break;
    case Command::ToggleNotationToolbar: {
      chrome::seed_notation_toolbar(c, config);
      chrome::NotationToolbarState& n = c.notation;
      n.shown = !n.shown;
      if (!n.shown) {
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
      if (d->all_masks(q.command == Command::PeekAllMasks)) document_changed(d, f);
      break;
    // The score filters hide marks on the board; the printed-fingering filter is a stored setting.
    case Command::SetScoreView:
      if (index && *index < 4) c.score_filter.view = static_cast<shared::markup_access::MarkupView>(*index);
      break;
    case Command::SetRecency:
      if (index && *index < 4) c.score_filter.recency = static_cast<shared::markup_access::MarkupRecency>(*index);
      break;
    case Command::ClickFingering:
      if (const auto* click = std::get_if<chrome::FingeringClick>(&q.payload)) {
        const int64_t stored = config.guitar_fingering_filter;
        const chrome::FingeringFilter now = chrome::clicked(chrome::FingeringFilter::from_stored(stored), *click);
        if (const auto byte = chrome::fingering_to_store(now, stored)) {
          config.guitar_fingering_filter = *byte;
          h->save();
        }
      }
      break;
    case Command::SoloVoice:
      if (index && *index <= 3) c.voice_solo = *index == 0 ? std::nullopt : std::optional<uint8_t>(*index);
      break;
    default: break;
  }
  f.request_repaint();
}

}  // namespace client::ui::menu
