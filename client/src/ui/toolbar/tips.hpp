#pragma once
// The tip pill's choices. Plain values: the pill's drawing lives in tip_pill.cpp; what the tip
// ledger owns is reached through the small interface below. The record of tool changes is
// tool_buttons.hpp's.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/theme/shapes.hpp"
#include "client/src/document_actions/tips.hpp"
#include "client/src/tools/tool_type.hpp"

namespace client::ui::toolbar {

using tools::ToolType;

// ---------------------------------------------------------------------------------------------
// Tips

// How many tips of its own each tool has in the tip deck.
uint32_t tip_count(ToolType tool);

// The tip as shown (every leading character that is not ASCII, or is white space, removed) is the
// tip deck's, which sees a tip by these words.
using document_actions::tip_text;

// The toolbar code of the tip context: favourites 5, guitar 3, music 1, violin 2, piano 4, none 0,
// tested in that order.
struct ToolbarsShown {
  bool favourites = false, guitar = false, music = false, violin = false, piano = false;
};
uint8_t toolbar_code(const ToolbarsShown& shown);

struct TipContext {
  ToolType tool = ToolType::None;
  bool mover_selection = false;
  uint8_t toolbar = 0;
  bool operator==(const TipContext&) const = default;
};

// A uniform number in 0..n-1 (n > 0); tests inject their own.
using RandomBelow = std::function<uint32_t(uint32_t n)>;
RandomBelow default_random();

struct TipState {
  std::optional<TipContext> context;  // remembered from the last change
  uint32_t index = 0;
};

// At launch: the tip bar's starting index, drawn uniformly from 0 to 7 (the tip shown is it
// modulo the tips available; the first tip the bar picks is another one).
void seed_tip_index(TipState& state, const RandomBelow& random);
// A new random index for a tool with `count` tips that differs from the current one (modulo the
// count) whenever the count allows.
uint32_t pick_tip_index(uint32_t current, uint32_t count, const RandomBelow& random);
// Remembers a changed context and picks the index: the first new tip when there are new ones,
// else a random other tip. True when the context changed.
bool update_tip_context(TipState& state, const TipContext& now, bool new_tips_here, const RandomBelow& random);

// The text of the tip at the index (modulo the deck), through tip_text; empty for an empty deck.
std::string shown_tip(const std::vector<std::string>& deck, uint32_t index);
uint32_t next_tip_index(uint32_t index, std::size_t deck_length);

// The names under which the pill notes, among the chrome's rectangles of the frame, itself, its
// bulb's rectangle, its text's, and the area from the bulb to the end of the text: the page
// leaves a click that began in that area to the pill, and takes a press there that goes on into a
// stroke.
inline constexpr std::string_view kTipPill = "tip_pill";
inline constexpr std::string_view kTipBulbRect = "tip_bulb";
inline constexpr std::string_view kTipTextRect = "tip_text";
inline constexpr std::string_view kTipClickArea = "tip_click_area";

// The pill's place: its top-left corner and the widest its text may be.
struct TipPlacement {
  theme::Vec2 top_left;
  float text_max_width = 160;
};
// A metronome key that a short window puts beside the rail, where the pill would start, moves
// the pill right of it.
TipPlacement tip_placement(theme::Rect board, std::optional<theme::Rect> settings_pill,
                           std::optional<theme::Rect> tool_rail,
                           std::optional<theme::Rect> metronome_key = std::nullopt);

// The settings pill's left edge: 12 in from the board's, or 6 right of a rail along the left edge
// that reaches up into the pill's band (a short window), so that the rail hides no control.
float settings_pill_left(theme::Rect board, std::optional<theme::Rect> tool_rail,
                         std::optional<theme::Rect> metronome_key = std::nullopt);

// The tip ledger's answers for the current toolbar; "not available" until the ledger is there.
class TipLedger {
 public:
  virtual ~TipLedger() = default;
  virtual bool tip_bar_open_here() const { return false; }
  virtual std::vector<std::string> new_tips_here() const { return {}; }
  virtual std::vector<std::string> tip_deck() const { return {}; }
  virtual bool current_tip_is_new(uint32_t /*index*/) const { return false; }
  virtual void close_tip_bar_here() {}
};

}  // namespace client::ui::toolbar
