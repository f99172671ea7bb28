#pragma once
// Themed controls, text styles, hover help and text fields (the frames of modals are frames.hpp). Immediate mode:
// every function is called each frame, reads the active theme and keeps nothing of its own
// beyond the per-id animation values.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "client/src/theme/app_theme.hpp"
#include "client/src/theme/icons.hpp"
#include "client/src/theme/shapes.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/src/theme/wood.hpp"
#include "client/src/theme/frames.hpp"
#include "client/src/theme/paint.hpp"
#include "client/src/theme/widget_types.hpp"

namespace client::theme {


// Text styles.
// The family "Serif" at `size` when the fonts hold it, else the proportional family at `size`.
FontId serif_font(float size);
std::string tracked(std::string_view text);
Response title(std::string_view text, float size);
Response caption(std::string_view text);
Response eyebrow(std::string_view text);
Response section_eyebrow(std::string_view text);
StyledText hint(std::string_view text);
StyledText library_hint(std::string_view text);
StyledText tooltip_text(std::string_view text);
StyledText compact_tooltip_text(std::string_view text);
// A label (right-to-left text is shaped and reordered); wraps at `wrap` when above zero.
Response label(const StyledText& t, float wrap = 0);
struct Truncated {
  std::string full;
  Response response;
  bool truncated = false;
};
// The text cut with an ellipsis to the room left on the line; its region reacts as `sense` says.
// A text that sets no colour is painted in the style's text colour.
Truncated paint_truncated(const StyledText& t, Sense sense);
// The text colour in force: one pushed over the window's style, else the style's own.
Color32 style_text_color();
// The text as it fits in `width` on one row: whole, or its widest prefix (by character) with "…"
// after it; a line break ends the row as a cut does.
std::string elided(const StyledText& t, float width);
// The text shortened with an ellipsis to fit `max_width` by `measure` (points of a UTF-8 text);
// it is cut between code points, never inside one.
std::string elide_to_width(std::string_view text, float max_width, const std::function<float(std::string_view)>& measure);

// Buttons.
ButtonSpec chip(std::string_view label, const ChipStyle& style);
Response toggle_chip(std::string_view label, bool on);
Response toggle_chip_sized(std::string_view label, bool on, float min_width);
Response secondary_compact(std::string_view label);
// The same two with an id of their own instead of one made from the label, for text from records
// (titles, names, tags), which may hold anything, "##" included.
Response toggle_chip_with_id(uint32_t id, std::string_view label, bool on);
Response secondary_compact_with_id(uint32_t id, std::string_view label);
std::pair<theme::Color32, theme::Color32> primary_fill_stops(theme::AppTheme theme, float hover);
Response primary_sized(std::string_view label, theme::Vec2 min_size, float text_size, float height, float margin);
inline Response primary_small(std::string_view label) { return primary_sized(label, {0, 0}, 12, 27, 12); }
inline Response primary_large(std::string_view label) { return primary_sized(label, {0, 0}, 16, 44, 24); }
// The widths these buttons take for a label, for a row laid out from its right end.
float toggle_chip_width(std::string_view label);
float secondary_compact_width(std::string_view label);
float primary_small_width(std::string_view label);
float primary_large_width(std::string_view label);
// The width a button of this look takes, and that of a text.
float button_width_of(const ButtonSpec& button);
float button_height_of(const ButtonSpec& button);
float toggle_chip_height(std::string_view label);
float text_width(const StyledText& text);
Response count_badge_tinted(std::string_view text, theme::Color32 tint);
void keycap(std::string_view text);
// Where a tooltip of `size` goes beside `anchor` in a window of `display`: its left edge at the
// anchor's, below the anchor (above when `above`), on the other side when its own has no room, and
// moved along either way so that it stays 4 points inside the window.
theme::Vec2 tooltip_position(theme::Rect anchor, theme::Vec2 size, theme::Vec2 display, bool above);
// Where a card of `size` shown at the pointer goes: 16 right of and 16 below the pointer, never
// turned above it, only moved back inside the window (4 points from its edges) where it would
// leave it.
theme::Vec2 pointer_tooltip_position(theme::Vec2 pointer, theme::Vec2 size, theme::Vec2 display);
void hover_card(std::string_view title, std::string_view shortcut, std::string_view body);
// The toolkit's plain tooltip beside the pointer holding `text`, shown as all hover help is: once
// the pointer has rested for the tooltip delay, framed in the base visuals, its text in the
// tooltip text colour (`text_strong`). Call it while the widget it explains is hovered.
void hover_text(std::string_view text);
void fancy_tooltip_at_pointer(std::string_view id, std::string_view title, std::string_view body);
// A label that sets no colour of its own is drawn in the theme's text colour; a plain one is 13-point
// proportional text in that colour.
Response fancy_checkbox(bool& flag, const StyledText& label);
Response fancy_checkbox(bool& flag, std::string_view label);

// A turning arc of this radius (the toolkit has no spinner); asks for no frames itself.
Response spinner(float radius, theme::Color32 ink);
// Runs `content` with the current window's available width ending at `right` (or sooner).
void with_right_edge(float right, const std::function<void()>& content);

// Text fields.
float vertical_text_margin(float field_height, float row_height);
// A text editor as the caller builds it for a field: its id (the toolkit keeps its cursor,
// selection and undo under it), the string it edits, its hint and whether it runs over several
// lines, and whether it is a password (shown masked, never copied out). The field sizes, styles
// and lays it out: the font and margins the field gives replace any of the editor's own.
struct FieldEditor {
  const char* id;
  std::string& text;
  std::string_view hint = {};
  bool multiline = false;
  bool password = false;
};
Response sized_field(FontId font, const FieldEditor& editor, StyleFn style, float width, float height, float margin);
Response library_field_multiline(int rows, const FieldEditor& editor, float width);
Response sized_bidi_field(const char* id, std::string& text, const StyledText& hint, float font_size, theme::Family family,
                          StyleFn style, float width, float height, float margin);
Response field_with_icon_bidi(const char* id, std::string& text, const StyledText& hint, theme::IconPainter icon, float width);
Response library_field_with_icon_bidi(const char* id, std::string& text, const StyledText& hint, theme::IconPainter icon,
                                      float width);

// Entrance motion.
double stagger();
// The opacity and downward offset a block with this index has at `elapsed` seconds after the
// stagger origin.
std::pair<float, float> entrance_motion(double elapsed, int index);
// The entrance of the block `index` at this moment: its space before it and the nested scope of its
// opacity, pushed while it is still moving (true then) until end_entrance.
bool begin_entrance(int index);
void end_entrance(bool moving);
// Runs `content` as the block `index` of its screen, fading in and sliding up; gives back the
// content's result.
template <class F>
auto entrance(int index, F&& content) {
  const bool moving = begin_entrance(index);
  if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
    content();
    end_entrance(moving);
  } else {
    auto inner = content();
    end_entrance(moving);
    return inner;
  }
}

// The theme picker: the theme whose card was clicked this frame.
std::optional<theme::AppTheme> theme_picker_row(theme::AppTheme current);
struct PickerCards {
  float width, height;
  bool five_across;
};
PickerCards theme_picker_cards(float available_width, float spacing);
// Where the picker row's cards stand, in the order of the themes, when the row begins at `origin`
// with `available_width` and the item spacing `spacing`: a card goes beside the last while it
// fits, else it begins the next line at the row's left edge. The row places its cards so; the
// screens that record where they stood (for pointer scripts) ask it the same before the row.
std::vector<theme::Rect> theme_picker_card_rects(theme::Vec2 origin, float available_width, theme::Vec2 spacing);
// The same for a row about to begin at the current layout position.
std::vector<theme::Rect> theme_picker_card_rects_here();

}  // namespace client::theme
