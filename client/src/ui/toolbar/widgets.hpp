#pragma once
// The small vocabulary every tool options row is built from: segments, check segments, captions,
// badges, separators, framed sliders and segment dropdowns, the colour choosers, and the
// articulation, barre, voice and metric ruler controls. Immediate mode: every control is drawn
// anew each frame from the values the caller passes and reports what the user did; nothing here
// writes settings or the room document. The only state kept between frames is the window's one
// open-popup slot (shared with every other dropdown and colour popup).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/src/theme/app_theme.hpp"
#include "client/src/theme/color.hpp"
#include "client/src/theme/shapes.hpp"
#include "client/src/theme/controls.hpp"
#include "shared/src/metric_ruler/metric_ruler_config.hpp"

namespace client::ui::toolbar {

using theme::AppTheme;
using theme::Color32;
using theme::Rect;
using theme::Response;

// ---------------------------------------------------------------------------------------------
// The row: a horizontal line of controls. Every control takes the row first; the row places the
// control after the previous one (with the row's item spacing plus any space asked for), centred
// vertically on its line. A line is one control high, or as high as its tallest control, which
// the row remembers from the last frame so that the controls before it centre on it too.

struct Row {
  float spacing = 4;   // horizontal item spacing
  float height = 20;   // one control's height: the least height of a line
  bool started = false;
  float pending = 0;   // extra space before the next control
  int count = 0;       // tells apart controls that share a label
  float wrap_at = 0;   // when above zero: a control that would pass this x starts a new line
  float wrap_from = 0; // when above zero: the x at which a new line starts (else the window's margin)
  float down = -1;     // item spacing below a line; below zero: the toolkit's own
  // Places the next control of the given width (when known) and height on the line, its top at
  // the line's top plus half of what the line has beyond the control's height. Height 0: a
  // control that spans the line (a separator), or one whose height is not known (taken as the
  // line's). On a row that wraps, a control placed without its width is taken as wide as it was
  // drawn in the last frame.
  void place(float width = 0, float item_height = 0);
  void space(float points) { pending += points; }
  // The item spacing for the rest of the row: across between controls, down below each line.
  void set_item_spacing(float across, float below) {
    spacing = across;
    down = below;
  }
  // The height of the current line (the line's controls are centred on it).
  float line_height() const;
  // After the row's last control: the line is closed (what follows the row starts below its
  // line), and the last control's width is kept for the next frame.
  void end();

 private:
  unsigned placed = 0;            // controls placed so far
  unsigned key = 0;               // the row's own key among the window's remembered sizes
  unsigned line = 0;              // the current line, counted from 0
  float line_top = 0, line_bottom = 0;
  float tallest = 0;              // the tallest control of known height on this line so far
  float remembered = 0;           // the line's tallest control in the last frame
  float max_y_before = 0;         // the window's content bottom before this line
  bool last_unknown = false;      // the last control was placed without its height
  std::optional<float> place_x;   // where the last control placed began
  void remember_last_width() const;
  void open_line();
  void settle();
  void close_line();
};

// The button margins in force, which a segment puts around its label: the theme's 10 by 8,
// unless a row set its own for the rest of the row.
theme::Vec2 button_margin();

// ---------------------------------------------------------------------------------------------
// The option-row palette: the theme roles the controls paint with (DarkRosewood has colours of
// its own in every control; the others read these from the theme's palette).

struct RowPalette {
  Color32 surface, raised, rail, accent, accent_edge, on_accent, text, muted, border;
};
RowPalette row_palette(AppTheme theme);

// Spruce's fill correction: two fills are replaced, anything else kept; other themes unchanged.
Color32 spruce_correct(AppTheme theme, Color32 fill);

struct ControlColors {
  Color32 fill, outline, text;
  bool operator==(const ControlColors&) const = default;
};
// The segment's colours (the fill already corrected for Spruce).
ControlColors segment_colors(AppTheme theme, bool selected);
// The check segment's colours: a hovered unticked one is lifted.
ControlColors check_segment_colors(AppTheme theme, bool ticked, bool hovered);
// `accent` is the DarkRosewood lit outline only.
ControlColors badge_colors(AppTheme theme, bool lit, Color32 accent);
// The barre fraction and prefix chips.
ControlColors barre_chip_colors(AppTheme theme, bool selected);
Color32 caption_color(AppTheme theme);

// The value text of the framed sliders: "50%" for 0.5 (half away from zero), "12".
std::string pct_text(float value);
std::string sized_text(float value);
// The value a slider takes at `fraction` (0..1) of its track, rounded to `step`, in the range.
float slider_value_at(float fraction, float lo, float hi, float step);

// ---------------------------------------------------------------------------------------------
// What the controls drew on the last frames, for tests and the screen checks: switched off
// unless asked for.

struct TracedItem {
  std::string label;
  Rect rect;
  bool selected = false;
  Color32 fill;
};
void set_trace(bool on);
std::vector<TracedItem>& trace();
// Adds an item to the trace (when it is on): for controls drawn outside the kit.
void note_traced(std::string_view label, Rect rect, bool selected, Color32 fill);
// The last traced item with this label (nullptr when none).
const TracedItem* traced(std::string_view label);

// ---------------------------------------------------------------------------------------------
// The controls.

Response draw_segment(Row& row, std::string_view label, bool selected);
// A segment drawn disabled (faded, taking no input) unless `enabled`.
Response segment_if(Row& row, std::string_view label, bool selected, bool enabled);
// A button drawn as an unselected segment, its label at the given text size.
Response draw_button(Row& row, std::string_view label, float text_pt);
Response draw_check_segment(Row& row, std::string_view label, bool ticked);
void draw_caption(Row& row, std::string_view text);
void draw_badge(Row& row, std::string_view text, Color32 accent, bool lit);
// The audition row's experimental badge: its place (at most 18 points high, with its tooltip) is
// taken first; the audition icon and a short text on a rounded plate are painted there last,
// centred on the row's middle `cy`.
Rect reserve_audition_badge(Row& row, std::string_view tooltip);
// The badge's two texts laid out, "Audition" at 10 points in the colour given and "Exp" at 7 in
// the chip's dark brown, both proportional, each with its size, and the badge's width: the icon's
// 15 points, the word, 2, the chip with 5 points about "Exp", and 3.
struct BadgeGalley {
  theme::TextShape text;
  theme::Vec2 size;
};
struct BadgeGalleys {
  BadgeGalley word, exp;
  float width = 0;
};
BadgeGalleys badge_galleys(Color32 colour);
Rect paint_audition_badge_compact(Rect reserved, float cy);  // the painted plate
// 2 points, then a vertical line in a slot 6 points wide spanning the row's height, then 2 points.
void draw_separator(Row& row);
// The separator's first 2 points and its line, with nothing after them (the style rows' badges).
void draw_rule(Row& row);
// The values a framed slider moves between, both ends included.
struct SliderRange {
  float start = 0, end = 1;
};
bool draw_slider_pct(Row& row, std::string_view label, float& value, SliderRange range);
bool draw_slider_sized(Row& row, std::string_view label, float& value, SliderRange range, float width);
// A plain label in 11-point type in the segment text colour (the beats count and the like).
void draw_value_label(Row& row, std::string_view text);

// One entry of a segment dropdown's list.
template <class T>
struct OptionEntry {
  std::string label;
  bool selected = false;
  T value;
};

namespace detail {
struct EntrySpec {
  std::string_view label;
  bool selected;
};
// Draws the segment and, while open, the list; returns the index of the chosen entry.
std::optional<std::size_t> run_segment_dropdown(Row& row, std::string_view list_id, std::string_view label,
                                                bool selected, const std::optional<std::string>& tooltip,
                                                const std::vector<EntrySpec>& entries);
}  // namespace detail

// The segment that opens a list of segments; the chosen entry's value is moved out.
template <class T>
std::optional<T> segment_dropdown_tip(Row& row, std::string_view list_id, std::string_view label, bool selected,
                                      const std::optional<std::string>& tooltip, std::vector<OptionEntry<T>> options) {
  std::vector<detail::EntrySpec> specs;
  specs.reserve(options.size());
  for (const auto& o : options) specs.push_back({o.label, o.selected});
  auto hit = detail::run_segment_dropdown(row, list_id, label, selected, tooltip, specs);
  if (!hit) return std::nullopt;
  return std::move(options[*hit].value);
}

template <class T>
std::optional<T> segment_dropdown(Row& row, std::string_view list_id, std::string_view label, bool selected,
                                  std::vector<OptionEntry<T>> options) {
  return segment_dropdown_tip<T>(row, list_id, label, selected, std::nullopt, std::move(options));
}

// Whether the list with this id (in the current id space) is open.
bool dropdown_open(std::string_view list_id);

// ---------------------------------------------------------------------------------------------
// Colour choice. The choosers work on unmultiplied sRGBA bytes; a row may hold its colour as a
// drawing colour (premultiplied) instead.

struct Rgba8 {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Rgba8&) const = default;
};
struct InkEntry {
  std::string_view name;
  Rgba8 color;
};
// The five ink presets every row passes.
const std::vector<InkEntry>& ink_palette();

// Premultiplied drawing colour -> unmultiplied bytes, through linear light (no division at alpha 0).
Rgba8 bytes_from_drawing(Color32 c);
Color32 drawing_from_bytes(Rgba8 c);
// A preset is shown chosen when its red, green and blue equal the colour's (alpha ignored).
bool preset_matches(Rgba8 preset, Rgba8 colour);
// The preset colour with the current alpha kept.
Rgba8 with_preset(Rgba8 colour, Rgba8 preset);
// The chosen swatch's outline colours per theme.
theme::Stroke swatch_outline(AppTheme theme, bool chosen);

Response draw_swatch(Row& row, Rgba8 colour, bool chosen);
// The in-line chooser: the presets, then the free colour button. Every row and every record keeps
// its colour as unmultiplied bytes, so the choosers take bytes only; there is no form over a
// premultiplied drawing colour to convert through.
bool draw_color_choice_rgba(Row& row, const std::vector<InkEntry>& palette, Rgba8& colour);
bool draw_color_choice_popup(Row& row, std::string_view popup_key, Rgba8& colour);

// ---------------------------------------------------------------------------------------------
// Articulation, barre and voice choosers.

// The segment's selected state: "" selects "None", a letter selects itself, exactly.
bool articulation_selected(std::string_view current, std::string_view segment);
std::optional<std::string_view> draw_articulations(Row& row, std::string_view current);

struct BarreChoice {
  std::string fraction, prefix;
  bool operator==(const BarreChoice&) const = default;
};
std::optional<BarreChoice> draw_barre_options(Row& row, std::string_view fraction, std::string_view prefix);

Color32 voice_colour(uint8_t voice);
std::optional<uint8_t> draw_voice_swatches(Row& row, uint8_t current);

// ---------------------------------------------------------------------------------------------
// The metric ruler's options and its click track.

inline constexpr uint16_t kRulerMinBpm = 40, kRulerMaxBpm = 240, kRulerBpmStep = 5;

std::string_view subdivision_short(shared::metric_ruler::RulerSubdivision s);
std::string_view subdivision_long(shared::metric_ruler::RulerSubdivision s);
// The segment labels of the three dropdowns.
std::string subdivision_segment_label(shared::metric_ruler::RulerSubdivision s);
std::string poly_segment_label(bool custom, const std::optional<shared::metric_ruler::PolyrhythmRatio>& poly);
std::string badge_segment_label(const std::optional<std::string>& badge);
// The badges offered, in list order (without "None").
const std::vector<std::string_view>& modulation_badges();
struct RailMixLook {
  std::string_view label, tooltip;
};
RailMixLook rail_mix_look(uint8_t mix);

bool draw_metric_ruler_options(Row& row, shared::metric_ruler::MetricRulerConfig& config, bool& custom_rhythm,
                               Rgba8& colour, float& size);
struct RulerAudioResult {
  bool play_clicked = false, changed = false;
};
RulerAudioResult draw_metric_ruler_audio_options(Row& row, bool playing, bool show_rail_mix, uint16_t& tempo,
                                                 uint8_t& rail_mix);

}  // namespace client::ui::toolbar
