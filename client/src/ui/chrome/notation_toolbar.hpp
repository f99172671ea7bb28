#pragma once
// The notation toolbar as values: arming and disarming a mark, the report its row gives and how
// the toolbar applies it, its docked place, the appear animation, the drag target and the
// picker's cells.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/theme/shapes.hpp"
#include "shared/src/notation_stamp/notation_stamp.hpp"
#include "shared/src/notation_toolbar/notation_toolbar.hpp"

namespace client::ui::chrome {

using shared::notation_stamp::NotationSymbol;
using theme::Rect;
using theme::Vec2;

// The toolbar's marks are the shared value; the rest here is the toolbar's state in the window.
using shared::notation_toolbar::kMaxNotationItems;
using shared::notation_toolbar::NotationToolbarItems;

struct NotationToolbarState {
  NotationToolbarItems items;                    // the marks on the bar, in their order
  std::optional<std::array<float, 2>> position;  // none = docked
  std::optional<std::string> saved_tool;         // the tool to give back; a mark is armed only with one
  std::optional<NotationSymbol> armed;
  bool shown = true;
  bool picker_open = false;
  bool armed_now() const { return saved_tool.has_value() && armed.has_value(); }
};

// The tool the app holds, by its type name; none = no tool out.
using CurrentTool = std::optional<std::string>;

struct NotationRowReport {
  std::optional<NotationSymbol> clicked;
  std::optional<NotationSymbol> remove;
  std::optional<std::pair<std::size_t, std::size_t>> move;
  std::optional<Vec2> grip_drag;
  bool grip_stopped = false;
  bool grip_double_clicked = false;
  bool add_clicked = false;
  bool add_pulsing = false;  // the empty bar's add key pulses: a repaint every 33 ms
  bool close_clicked = false;
};

// What applying a report asks of the application besides the state it changed.
struct NotationEffects {
  bool save_settings = false;
  bool items_changed = false;
  bool clear_selection = false;  // a mark was armed: the board's selection and pending placement go
};

void disarm(NotationToolbarState& s, CurrentTool& tool);
// Arms a mark as a click on it does: the tool out is kept (unless one is kept already) and the
// notation tool comes out. Refused while annotating is locked; true when it armed the mark.
bool arm(NotationToolbarState& s, CurrentTool& tool, NotationSymbol mark, bool locked);
// Digit k (1 to 9) arms the bar's k-th mark, unless that mark is armed already or the bar holds
// fewer than k marks. True when it armed one.
bool arm_by_digit(NotationToolbarState& s, const NotationToolbarItems& items, CurrentTool& tool, std::size_t digit,
                  bool locked);
// Applies one frame's report. `island_top_left` is the toolbar's last top-left (or its docked
// point), `locked` whether annotating is unavailable.
NotationEffects apply_report(NotationToolbarState& s, NotationToolbarItems& items, CurrentTool& tool,
                             const NotationRowReport& r, Vec2 island_top_left, bool locked,
                             std::optional<std::array<float, 2>>& stored_pos);

// Docked top-left: beside the rail, else in from the free area, pushed below the settings and tip
// pills when they overlap its span, and below the metronome key when a short window puts that
// key beside the rail too. Given its last height, a toolbar that would reach past the free area's
// bottom (less 12), or down onto the page pill under it (less 6), is raised as far as those
// above it allow.
Vec2 docked_position(std::optional<Rect> tool_rail, Rect free_area, std::optional<float> last_width,
                     std::optional<Rect> settings_pill, std::optional<Rect> tip_pill,
                     std::optional<Rect> metronome_key = std::nullopt, std::optional<float> last_height = std::nullopt,
                     std::optional<Rect> page_pill = std::nullopt);

// Appear animation: eased progress of an item that appeared at `appeared` (seconds).
float appear_eased(double now, double appeared);
// The drag's target: the first item whose bottom lies below the pointer, else the last.
std::size_t drag_target(std::span<const Rect> items, std::size_t dragged, std::optional<float> pointer_y);

enum class PickerCell : uint8_t { OnBar, Addable, Full };
PickerCell picker_cell_kind(const NotationToolbarItems& items, NotationSymbol s);
std::string_view picker_cell_text(PickerCell c);
std::string picker_count(const NotationToolbarItems& items);
// The groups in the picker's order: articulations, accidentals, then the rest in their order.
std::vector<shared::notation_stamp::NotationGroup> picker_groups();
float picker_height_limit(float screen_bottom, float toolbar_top);

}  // namespace client::ui::chrome
