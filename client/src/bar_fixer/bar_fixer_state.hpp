#pragma once
// The bar fixer's memory between frames: its session over the score's reading, its card and
// menu, and the bar's audition.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "client/src/corrections/bar_fixer.hpp"
#include "shared/src/bar_fixer/session.hpp"
#include "shared/src/score_patch_engine/passage.hpp"
#include "client/src/corrections/card.hpp"
#include "shared/src/glyph_overrides/repair_views.hpp"
#include "client/src/corrections/stored_fixes.hpp"
#include "client/src/modal_router/frame.hpp"
#include "client/src/modal_router/results.hpp"
#include "client/src/tools/tool_type.hpp"

namespace client::audio {
// Made, played and freed in the fixer's own files (bar_fixer.cpp).
class ScorePlayer;
}

namespace client::bar_fixer {

// The bar fixer: its session, where its card sits, the tool to return to when it finishes, and
// its menu on the page while open.
struct BarFixerState {
  shared::bar_fixer::Session session;
  modal_router::CardPlacement placement;
  std::optional<modal_router::ScreenRect> bar_rect;  // the bar's rectangle, as the canvas drew it
  corrections::CardLayout card_buttons;
  bool taken_up = false;  // the first bar in doubt was looked for since the tool was chosen
  std::uint64_t session_of = 0;  // the document generation the session's work belongs to
  // The tool in hand as the fixer last saw it: its work lasts while it stays the tool.
  tools::ToolType tool_seen = tools::ToolType::None;
  struct Menu {
    theme::Vec2 at;      // the menu's top-left corner on the screen
    std::size_t page = 0;
    float x = 0, y = 0;  // the clicked point, page-normalised
  };
  std::optional<Menu> menu;
  corrections::BarMenuAnswer menu_drawn;
  // 0 fix the bar, 1 what is this, 2 fonts, 3 lines; the compare switch, the second card's
  // switch, the first-use hint and the card's text field.
  std::uint8_t mode = 0;
  bool compare = false, second_card = false, hint = true;
  std::string text;
  // The fixer entered from the passage audition goes back to it when it finishes.
  bool return_to_audition = false;
  // The fixer was last opened on a bar from the transposition window.
  bool from_transposition = false;
  // The bar's playback: the player, the passage and the tempo it was started with, where it was
  // and how long it lasted when it paused or stopped (both 0 when a bar is taken up).
  std::unique_ptr<audio::ScorePlayer> player;
  std::optional<shared::score_patch_engine::passage::SpanPassage> playing;
  std::uint16_t tempo = 0;
  float position_secs = 0, length_secs = 0;
  // The card's body (the plain card unless set).
  std::function<corrections::CardActions(const corrections::CardView&, corrections::CardLayout*)> card_body;
  // Raised by every write or removal of a stored fix.
  bool patches_changed = false;
  // The document's fixes, decoded once per change of them.
  corrections::StoredFixes stored;

  // The repair tools: the Advanced row open, a naming for the open score only, the sign being
  // named (with its page), the font picked on the page or hovered in the card, and the card asked
  // to bring the picked font's row into view.
  bool advanced = false, only_this_score = false, bring_font_into_view = false;
  std::optional<std::pair<std::size_t, shared::glyph_overrides::UnknownGlyph>> sign;
  std::optional<std::string> picked_font, hovered_font;
  // The last result of each view over a page, made again when the document or the kept overrides
  // change; the kept overrides' text the score's reading follows.
  struct Views {
    std::uint64_t of = 0;  // document generation
    std::string kept;      // the kept overrides' JSON they were made with
    std::string key;       // the score's key (its PDF's SHA-256)
    std::optional<std::pair<std::size_t, std::vector<shared::glyph_overrides::UnknownGlyph>>> unknown;
    std::optional<std::pair<std::size_t, std::map<std::string, std::vector<shared::glyph_overrides::Box>>>> boxes;
    std::optional<std::pair<std::size_t, std::vector<shared::glyph_overrides::ScoreFont>>> fonts;
  } views;
};

}  // namespace client::bar_fixer
