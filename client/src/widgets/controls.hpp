#pragma once
// Themed controls, text styles, hover help, frames of modals and text fields. Immediate mode:
// every function is called each frame, reads the active theme and keeps nothing of its own
// beyond the per-id animation values.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "client/src/theme/app_theme.hpp"
#include "client/src/theme/icons.hpp"
#include "client/src/theme/shapes.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/src/theme/wood.hpp"

namespace client::widgets {

// The look of a chip-like button.
struct ChipStyle {
  theme::Color32 fill, text_color, outline;
  float size = 13;
};

struct StyledText {
  std::string text;
  float size = 13;
  theme::Color32 color;
  theme::Family family = theme::Family::Proportional;
  bool italic = false;
  bool strong = false;
};

// The interaction result of a widget, with the themed hover help.
struct Response {
  uint32_t id = 0;
  theme::Rect rect;
  bool hovered = false, clicked = false, held = false, enabled = true, changed = false;
  // A text field only: Enter was pressed in it this frame.
  bool submitted = false;
  Response& fancy_tooltip(std::string_view text);
  Response& compact_tooltip(std::string_view text);
  Response& fancy_disabled_tooltip(std::string_view text);
  Response& fancy_hover_card(std::string_view title, std::string_view shortcut, std::string_view body);
};

// A button description, placed by `add`.
struct ButtonSpec {
  StyledText label;
  theme::Color32 fill, outline;
  float outline_width = 1;
  float rounding = 0;
  theme::Vec2 min_size{0, 0};
  theme::Vec2 padding{10, 8};
  uint32_t id = 0;  // 0: made from the label
};
Response add(const ButtonSpec& b);

// Text styles.
theme::Family serif_font(float size);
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
  bool truncated;
};
// The text cut with an ellipsis to the room left on the line, or to `width` when that is above 0
// and narrower.
Truncated paint_truncated(const StyledText& t, float width = 0);
// The text as it fits in `width`: whole, or its widest prefix (by character) with "…" after it.
std::string elided(const StyledText& t, float width);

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
void fancy_tooltip_at_pointer(std::string_view id, std::string_view title, std::string_view body);
Response fancy_checkbox(bool& flag, const StyledText& label);
Response icon_button_sized(theme::IconPainter icon, theme::Color32 ink, float size);

// Frames and modal chrome.
struct WindowFrame {
  float margin_left, margin_right, margin_top, margin_bottom;
  float rounding;
  theme::Stroke outline;
  theme::Vec2 shadow_offset;
  float shadow_blur, shadow_spread;
  theme::Color32 shadow_color, fill;
};
WindowFrame modal_frame_for(theme::AppTheme theme);
// Paints the frame's shadow and then its fill and outline over `r`, the window's whole rectangle,
// under the current window's content (past its clip, so the shadow reaches outside it).
void paint_window_frame(const theme::Rect& r, const WindowFrame& frame);
// A side window in the theme's modal frame: the frame's fill, outline and rounding on the next
// window begun, `padding` inside it; pop_side_frame after its End. side_frame_shadow, called
// inside the window, lays the frame's shadow under it softened to a 16-point blur, black at alpha
// 120 in DarkRosewood and 40 in the other themes.
void push_side_frame(const WindowFrame& frame, theme::Vec2 padding);
void pop_side_frame();
void side_frame_shadow(const WindowFrame& frame);
void shield(std::string_view name);
ButtonSpec skinned(std::string_view label, const ChipStyle& style);
void rule();
// The separator inside a modal window: 1 point across the available width, opaque, in the rule
// colour of the theme (SonataGold's when none is set).
std::uint32_t modal_rule_color(std::optional<theme::AppTheme> theme);
void modal_rule();
// A turning arc of this radius (the toolkit has no spinner); asks for no frames itself.
Response spinner(float radius, theme::Color32 ink);
struct ContentColumn {
  int size_class;
  float column_width, left_gap;
};
// Runs `content` with the current window's available width ending at `right` (or sooner).
void with_right_edge(float right, const std::function<void()>& content);
ContentColumn content_column_layout(float available_width);
void content_column(const std::function<void(int size_class)>& body);
// A sign-in provider's button, 320 x 44, its label centred with the icon (17 x 17, tinted with
// the label's colour, in a slot of 27) when a texture is given.
Response provider_button(std::string_view label, const ChipStyle& style, std::optional<std::uint64_t> icon);
// Uploads a picture (RGBA rows, not premultiplied) under a name to the program's texture store,
// with linear filtering or not; the texture, or none when there is no store.
using PictureUpload = std::function<std::optional<std::uint64_t>(const std::string& name, std::uint32_t width,
                                                                 std::uint32_t height, std::vector<std::uint8_t> rgba,
                                                                 bool linear)>;
// The apple picture compiled into the program, uploaded as "zorv_apple_logo" with linear
// filtering on the first call and kept in the context's temporary memory (not saved) for the
// calls after; none when the picture does not decode or nothing takes it.
std::optional<std::uint64_t> apple_logo(const PictureUpload& upload);
// Tessaline's own icon compiled into the program, the start page's logo, uploaded as
// "dashboard_logo" in the same way; none when it does not decode (tried again on the next call).
std::optional<std::uint64_t> dashboard_logo(const PictureUpload& upload);
ChipStyle google_provider_style();
ChipStyle apple_provider_style();
// Begins a modal window in the theme's frame (after its shield); pair with end_modal.
// The shield is named after the window unless `shield_name` is given.
bool begin_modal(const char* name, theme::Vec2 size, const char* shield_name = nullptr);
void end_modal();
// Where the window being drawn stands on the screen.
theme::Rect current_window_rect();

// Text fields.
// A field's visuals: its background, its outline idle, hovered and pressed, the outline of a
// field being edited (the toolkit's selection outline, as the field has the keyboard) and the
// fill behind selected text.
struct FieldStyle {
  theme::Color32 background, idle, hovered, pressed, selection_outline, selection;
  float rounding;
};
FieldStyle style_fields();
FieldStyle style_library_fields();
using StyleFn = FieldStyle (*)();
float vertical_text_margin(float field_height, float row_height);
Response sized_field(const char* id, std::string& text, std::string_view hint, float font_size, theme::Family family,
                     StyleFn style, float width, float height, float margin, bool multiline = false);
Response library_field_multiline(const char* id, std::string& text, int rows, float width,
                                 std::string_view hint = {});
Response sized_bidi_field(const char* id, std::string& text, const StyledText& hint, float font_size, theme::Family family,
                          StyleFn style, float width, float height, float margin);
Response field_with_icon_bidi(const char* id, std::string& text, const StyledText& hint, theme::IconPainter icon, float width);
Response library_field_with_icon_bidi(const char* id, std::string& text, const StyledText& hint, theme::IconPainter icon,
                                      float width);

// Cards, wells and entrance motion.
Response card(std::string_view id_source, const std::function<void()>& content);
Response well_row_grained(std::string_view id_source, bool grained, const std::function<void()>& content);
double stagger();
// The opacity and downward offset a block with this index has at `elapsed` seconds after the
// stagger origin.
std::pair<float, float> entrance_motion(double elapsed, int index);
void entrance(int index, const std::function<void()>& content);

// The theme picker: the theme whose card was clicked this frame.
std::optional<theme::AppTheme> theme_picker_row(theme::AppTheme current);
struct PickerCards {
  float width, height;
  bool five_across;
};
PickerCards theme_picker_cards(float available_width, float spacing);

// Painting in the current window.
void paint_here(const theme::Shapes& shapes);
// The small amber tag of a private comment at the layout cursor: "Private" beside its author on a
// comments card, "Private note" in the page's comment window.
void private_note_tag(std::string_view text);
void paint_icon(theme::IconPainter icon, theme::Rect box, theme::Color32 ink);
void string_divider();
void wood_panel_here(theme::Rect rect, theme::GrainOptions o);

}  // namespace client::widgets
