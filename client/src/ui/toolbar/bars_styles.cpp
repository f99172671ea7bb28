/*
 * Moves the armed tool values between the application and the bar's copy of them, and writes the
 * settings keys the bar names. One table, each_pair, serves both directions: filling visits it
 * with one bar copy, taking back visits it with the copies from before and after the rows ran. The
 * stamp pair and the ruler's rail mix stay outside the table, and both functions handle them
 * separately. The key writers compare the key with each name they know, so an unknown key writes
 * nothing.
 */
#include "client/src/ui/toolbar/bars_styles.hpp"

#include <utility>

#include "client/src/ui/toolbar/bars_views.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/tools/tool_styles.hpp"
#include "client/src/tools/voice.hpp"
#include "client/src/document_actions/markup_ops.hpp"
#include "client/src/history/history.hpp"
#include "client/src/ui/toolbar/options_bar.hpp"
#include "client/src/sidecar/sidecar_state.hpp"

namespace client::ui::toolbar {

namespace {

using ui::toolbar::Rgba8;

// Channels map by position, red first and alpha last, and app_value maps them back in the same
// order.
Rgba8 bar_value(const tools::Rgba& c) { return {c[0], c[1], c[2], c[3]}; }
tools::Rgba app_value(const Rgba8& c) { return {c.r, c.g, c.b, c.a}; }
// Everything but colours passes through unchanged: for a colour the plain overload above wins over
// this template, so a visitor can call bar_value on any pair.
template <class T>
const T& bar_value(const T& v) {
  return v;
}
template <class T>
const T& app_value(const T& v) {
  return v;
}

// Each armed value the bar and the application both hold: `f(application's, bar's...)`.
template <class F, class... Bar>
void each_pair(const Deps& d, F&& f, Bar&... bar) {
  // The pack expands to one argument per bar copy: with one, f(s.pen_color, into.pen_color); with
  // two, f(s.pen_color, before.pen_color, after.pen_color). A line added here is therefore both
  // shown and taken back.
  tools::ToolStyles& s = *d.tool_styles;
  tools::InkState& ink = d.board->tools->page.ink;
  f(s.pen_color, bar.pen_color...);
  f(s.pen_thickness, bar.pen_thickness...);
  f(ink.straight_pen, bar.pen_straight...);
  f(s.highlighter_color, bar.highlighter_color...);
  f(s.highlighter_thickness, bar.highlighter_thickness...);
  f(ink.straight_highlighter, bar.highlighter_straight...);
  f(s.text_color, bar.text_color...);
  f(s.text_size, bar.text_size...);
  f(s.barre_fraction, bar.barre_fraction...);
  f(s.barre_prefix, bar.barre_prefix...);
  f(s.barre_color, bar.barre_color...);
  f(s.barre_thickness, bar.barre_thickness...);
  f(s.ligado_articulation, bar.ligado_articulation...);
  f(s.ligado_color, bar.ligado_color...);
  f(s.ligado_thickness, bar.ligado_thickness...);
  f(s.ligado_text_size, bar.ligado_text_size...);
  f(s.fretboard_color, bar.fretboard_color...);
  f(s.fretboard_size, bar.fretboard_size...);
  f(s.fretboard_frets, bar.fretboard_frets...);
  f(s.fretboard_tuning, bar.fretboard_tuning...);
  f(s.metric_ruler_config, bar.ruler...);
  f(s.metric_ruler_color, bar.ruler_color...);
  f(s.metric_ruler_size, bar.ruler_size...);
  f(s.metric_ruler_bpm, bar.ruler_bpm...);
  f(d.board->tools->instruments->ruler_arming.custom, bar.ruler_custom...);
}

}  // namespace

void fill_bar_styles(const Deps& d, ui::toolbar::ToolStyles& into) {
  each_pair(d, [](const auto& armed, auto& shown) { shown = bar_value(armed); }, into);
  // The stamp style shown is the one armed pair of the stamp tools; a change reaches it through
  // the settings keys the row writes.
  const tools::StampPair stamp = tools::stamp_pair(*d.tool_styles);
  into.stamp_color = bar_value(*stamp.color);
  into.stamp_size = *stamp.size;
  into.ruler_rail_mix = static_cast<uint8_t>(d.board->tools->instruments->ruler_arming.mix);
}

void take_bar_styles(const Deps& d, const ui::toolbar::ToolStyles& before, const ui::toolbar::ToolStyles& after) {
  // Only what changed: a row that writes the application's styles itself this frame keeps them.
  auto take = [](auto& armed, const auto& was, const auto& now) {
    // With a thickness of 2 before and 3 after, the armed value becomes 3; with 2 in both, an
    // armed 5 that a row set directly stays 5.
    if (!(was == now)) armed = app_value(now);
  };
  each_pair(d, take, before, after);
  // The stamp tools' one armed pair, when a row changed it.
  const tools::StampPair stamp = tools::stamp_pair(*d.tool_styles);
  take(*stamp.color, before.stamp_color, after.stamp_color);
  take(*stamp.size, before.stamp_size, after.stamp_size);
  // The mix is a byte on the bar's side and a RailMix on the application's, so it needs a cast
  // that the `take` visitor does not do.
  if (before.ruler_rail_mix != after.ruler_rail_mix)
    d.board->tools->instruments->ruler_arming.mix = static_cast<shared::ruler_audio::RailMix>(after.ruler_rail_mix);
}

void write_bar_setting(const Deps& d, const ui::toolbar::ToolStyles& st, std::string_view key) {
  history::HistoryManager& h = *d->history();
  history::HistoryConfig& c = h.config;
  const tools::Rgba stamp = app_value(st.stamp_color);
  if (key == "last_pen_color") c.last_pen_color = app_value(st.pen_color);
  if (key == "last_pen_thickness") c.last_pen_thickness = st.pen_thickness;
  if (key == "last_highlighter_color") c.last_highlighter_color = app_value(st.highlighter_color);
  if (key == "last_highlighter_thickness") c.last_highlighter_thickness = st.highlighter_thickness;
  if (key == "last_text_color") c.last_text_color = app_value(st.text_color);
  if (key == "last_text_size") c.last_text_size = st.text_size;
  // A stamp key is the armed pair of every stamp tool as well.
  tools::ToolStyles& armed = *d.tool_styles;
  // These assignments run right to left: last_lh_size with a stamp size of 14 sets the shared
  // armed size to 14, then last_lh_size, and leaves last_zorv_size and last_string_size as they
  // were.
  if (key == "last_zorv_color") c.last_zorv_color = armed.zorv_color = stamp;
  if (key == "last_lh_color") c.last_lh_color = armed.zorv_color = stamp;
  if (key == "last_string_color") c.last_string_color = armed.zorv_color = stamp;
  if (key == "last_zorv_size") c.last_zorv_size = armed.zorv_size = st.stamp_size;
  if (key == "last_lh_size") c.last_lh_size = armed.zorv_size = st.stamp_size;
  if (key == "last_string_size") c.last_string_size = armed.zorv_size = st.stamp_size;
  if (key == "last_barre_style")
    h.update_barre_style(app_value(st.barre_color), st.barre_thickness, st.barre_fraction, st.barre_prefix);
  // The key names the articulation, yet colour, thickness and text size are passed on with it.
  if (key == "last_ligado_articulation")
    h.update_ligado_style(app_value(st.ligado_color), st.ligado_thickness, st.ligado_text_size,
                          st.ligado_articulation);
  if (key == "last_fretboard_style")
    h.update_fretboard_style(app_value(st.fretboard_color), st.fretboard_frets, st.fretboard_tuning,
                             st.fretboard_size);
  if (key == "last_metric_ruler") {
    // The sanitized config goes to the settings; the armed one is not touched here. The tempo has
    // its own key below, so this key does not store it.
    c.last_metric_ruler_config = st.ruler.sanitized();
    c.last_metric_ruler_color = app_value(st.ruler_color);
    c.last_metric_ruler_size = st.ruler_size;
  }
  if (key == "last_metric_ruler_bpm") c.last_metric_ruler_bpm = st.ruler_bpm;
}

// A null colour or an empty size skips its group, and the key has to match the kind of value
// given: last_text_size with just a colour writes nothing.
void write_look_setting(const Deps& d, std::string_view key, const ui::toolbar::Rgba8* colour,
                        std::optional<float> size) {
  history::HistoryConfig& c = d->history()->config;
  if (colour) {
    const tools::Rgba v = app_value(*colour);
    if (key == "last_text_color") c.last_text_color = v;
    if (key == "last_zorv_color") c.last_zorv_color = v;
    if (key == "last_lh_color") c.last_lh_color = v;
    if (key == "last_string_color") c.last_string_color = v;
  }
  if (size) {
    if (key == "last_text_size") c.last_text_size = *size;
    if (key == "last_zorv_size") c.last_zorv_size = *size;
    if (key == "last_lh_size") c.last_lh_size = *size;
    if (key == "last_string_size") c.last_string_size = *size;
  }
}

}  // namespace client::ui::toolbar
