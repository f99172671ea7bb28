#include "client/src/ui/toolbar/basic_rows.hpp"
#include "client/src/theme/draw.hpp"

#include <algorithm>
#include <cmath>

#include "client/src/ui/chrome/gui.hpp"
#include "client/src/ui/toolbar/widgets.hpp"
#include "client/src/theme/color.hpp"
#include "client/src/theme/color_picker.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/tools/voice.hpp"
#include "client/src/theme/controls.hpp"
#include "imgui.h"
#include "shared/src/fretboard/fretboard_geometry.hpp"
#include "shared/src/markup_metrics/markup_metrics.hpp"
#include "shared/src/notation_stamp/notation_stamp.hpp"
#include "shared/src/ruler_audio/ruler_audio.hpp"
#include "base/src/whole_numbers.hpp"

namespace client::ui::toolbar {

using tools::ToolType;

Rgba8 to_bytes(const Rgba& c) { return {c[0], c[1], c[2], c[3]}; }
Rgba to_rgba(Rgba8 c) { return {c.r, c.g, c.b, c.a}; }

const std::vector<ui::toolbar::InkEntry>& pen_palette() { return ui::toolbar::ink_palette(); }

std::optional<Rgba> pen_swatches(Row& row, const Rgba& shown) {
  std::optional<Rgba> out;
  const float spacing = row.spacing;
  row.spacing = 4;
  for (const auto& e : pen_palette())
    if (ui::toolbar::draw_swatch(row, e.color, to_bytes(shown) == e.color).fancy_tooltip(e.name).clicked)
      out = to_rgba(e.color);
  row.spacing = spacing;
  return out;
}

bool palette_and_picker(Row& row, const std::vector<ui::toolbar::InkEntry>& palette, std::string_view picker_id,
                        Rgba& colour) {
  const float spacing = row.spacing;
  row.spacing = 4;
  bool changed = false;
  for (const auto& e : palette) {
    if (ui::toolbar::draw_swatch(row, e.color, to_bytes(colour) == e.color).fancy_tooltip(e.name).clicked) {
      colour = to_rgba(e.color);
      changed = true;
    }
  }
  row.place(theme::kColorButtonSize.x, theme::kColorButtonSize.y);
  theme::Color32 drawing = ui::toolbar::drawing_from_bytes(to_bytes(colour));
  if (theme::color_picker_button(picker_id, drawing, theme::AlphaMode::Editable)) {
    colour = to_rgba(ui::toolbar::bytes_from_drawing(drawing));
    changed = true;
  }
  row.spacing = spacing;
  return changed;
}

uint8_t alpha_from_opacity(float value) {
  if (!std::isfinite(value)) return 255;
  return base::nearest_byte(value, 255);
}

std::string_view stamp_hint(ToolType tool) {
  switch (tool) {
    case ToolType::LhStamp:
      return "ℹ Hold stationary for visual menu, or flick directionally for instant stamp (1-4, 0)";
    case ToolType::StringStamp:
      return "ℹ Hold stationary for visual menu, or flick directionally for instant stamp (1-6 in circle)";
    default: return "ℹ Hold stationary for visual menu, or flick directionally for instant stamp";
  }
}

Rgba highlighter_pick(Rgba picked) {
  picked[3] = std::max(picked[3], kMinOpacity);
  return picked;
}

Rgba with_opacity(Rgba color, float opacity) {
  color[3] = alpha_from_opacity(opacity);
  return color;
}

namespace {

constexpr float kSliderWidth = 76;
constexpr float kMinOpacityFraction = 26.0f / 255.0f;

void hint(Row& row, std::string_view text) {
  const theme::Vec2 size = theme::measure_text(text, 12);
  row.place(size.x, size.y);
  theme::label({std::string(text), 12, theme::rgb(0xaa, 0x96, 0x7d)});
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  ui::toolbar::note_traced(text, {{a.x, a.y}, {b.x, b.y}}, false, {});
}

void separator_block(Row& row) { ui::toolbar::draw_separator(row); }

bool color_choice(Row& row, Rgba& color) {
  Rgba8 bytes = to_bytes(color);
  if (!ui::toolbar::draw_color_choice_rgba(row, pen_palette(), bytes)) return false;
  color = to_rgba(bytes);
  return true;
}

bool slider(Row& row, std::string_view label, float& value, float lo, float hi) {
  return ui::toolbar::draw_slider_sized(row, label, value, {lo, hi}, kSliderWidth);
}

}  // namespace

InkReport show_ink_row(Row& row, ToolType tool, InkValues v) {
  InkReport r;
  row.set_item_spacing(6, 0);
  ui::toolbar::draw_caption(row, "Color");
  switch (tool) {
    case ToolType::Pen:
      r.color_changed = color_choice(row, v.color);
      row.space(6);
      r.thickness_changed = slider(row, "Thickness", v.thickness, 1, 40);
      row.space(6);
      r.straight_clicked = ui::toolbar::draw_check_segment(row, "Straight Line", v.straight_line).clicked;
      if (r.straight_clicked) v.straight_line = !v.straight_line;
      break;
    case ToolType::Highlighter: {
      r.color_changed = color_choice(row, v.color);
      if (r.color_changed) v.color = highlighter_pick(v.color);
      row.space(6);
      float opacity = v.color[3] / 255.0f;
      r.opacity_changed = ui::toolbar::draw_slider_pct(row, "Opacity", opacity, {kMinOpacityFraction, 1.0f});
      if (r.opacity_changed) v.color = with_opacity(v.color, opacity);
      row.space(6);
      r.thickness_changed = slider(row, "Thickness", v.thickness, 6, 60);
      row.space(6);
      r.straight_clicked = ui::toolbar::draw_check_segment(row, "Straight Line", v.straight_line).clicked;
      if (r.straight_clicked) v.straight_line = !v.straight_line;
      break;
    }
    case ToolType::Barre:
      r.color_changed = color_choice(row, v.color);
      row.space(6);
      r.thickness_changed = slider(row, "Thickness", v.thickness, 1, 20);
      row.space(6);
      if (auto pair = ui::toolbar::draw_barre_options(row, v.fraction, v.prefix)) {
        v.fraction = pair->fraction;
        v.prefix = pair->prefix;
        r.barre_pair_picked = true;
      }
      break;
    case ToolType::Ligado:
      r.color_changed = color_choice(row, v.color);
      row.space(6);
      r.thickness_changed = slider(row, "Thickness", v.thickness, 1, 20);
      row.space(6);
      r.letter_changed = slider(row, "Letter", v.letter_size, 8, 40);
      row.space(6);
      if (auto a = ui::toolbar::draw_articulations(row, v.articulation)) {
        v.articulation = std::string(*a);
        r.articulation_picked = true;
      }
      break;
    case ToolType::VoiceHighlighter: {
      if (auto pick = ui::toolbar::draw_voice_swatches(row, v.voice)) {
        v.voice = tools::normalize_voice(*pick);
        v.color = shared::markup_metrics::voice_color(v.voice, v.color[3]);
        r.voice_picked = v.voice;
      }
      row.space(6);
      r.size_changed = slider(row, "Size", v.size, 4, 24);
      row.space(6);
      float opacity = v.color[3] / 255.0f;
      r.opacity_changed = ui::toolbar::draw_slider_pct(row, "Opacity", opacity, {kMinOpacityFraction, 1.0f});
      if (r.opacity_changed) v.color = with_opacity(v.color, opacity);
      separator_block(row);
      ui::toolbar::draw_caption(row, "Show");
      // The chips are traced as "Show All", "Show Melody", ...: the voice swatches before them
      // carry the voices' names.
      const auto show_chip = [&](std::string_view label, bool on) {
        row.place(theme::toggle_chip_width(label), theme::toggle_chip_height(label));
        const theme::Response chip = theme::toggle_chip(label, on);
        ui::toolbar::note_traced("Show " + std::string(label), chip.rect, on, {});
        return chip.clicked;
      };
      if (show_chip("All", !v.filter_on)) {
        v.filter_on = false;
        r.filter_changed = true;
      }
      for (uint8_t voice = 1; voice <= 3; ++voice) {
        if (show_chip(tools::voice_label(voice), v.filter_on && v.filter_voice == voice)) {
          v.filter_on = true;
          v.filter_voice = voice;
          r.filter_changed = true;
        }
      }
      break;
    }
    default: break;
  }
  r.values = std::move(v);
  return r;
}

bool apply_ink_report(ToolType tool, InkValues& armed, const InkReport& r, history::HistoryManager& history) {
  armed = r.values;
  switch (tool) {
    case ToolType::Barre:
      if (r.barre_pair_picked || r.color_changed || r.thickness_changed)
        history.update_barre_style(armed.color, armed.thickness, armed.fraction, armed.prefix);
      return r.barre_pair_picked;
    case ToolType::Ligado:
      if (r.color_changed || r.thickness_changed || r.letter_changed || r.articulation_picked)
        history.update_ligado_style(armed.color, armed.thickness, armed.letter_size, armed.articulation);
      return false;
    case ToolType::VoiceHighlighter:
      if (r.voice_picked || r.size_changed || r.opacity_changed) {
        history.config.last_voice = tools::normalize_voice(armed.voice);
        history.config.last_voice_color = armed.color;
        history.config.last_voice_size = armed.size;
        // The next mark takes them; a selected voice highlight is restyled by the caller.
        history.save();
      }
      return false;
    default: return false;  // the pen and highlighter values are not saved
  }
}

TextReport show_text_row(Row& row, TextValues v) {
  TextReport r;
  row.set_item_spacing(6, 0);
  ui::toolbar::draw_caption(row, "Color");
  r.changed |= color_choice(row, v.color);
  row.space(6);
  r.changed |= slider(row, "Font Size", v.size, 8, 72);
  row.space(6);
  separator_block(row);
  hint(row, kTextHint);
  r.values = v;
  return r;
}

void show_audio_row(Row& row) {
  row.set_item_spacing(6, 0);
  hint(row, kAudioHint);
}

namespace {
bool stamp_controls(Row& row, StampValues& v) {
  ui::toolbar::draw_caption(row, "Color");
  bool changed = color_choice(row, v.color);
  row.space(6);
  changed |= slider(row, "Size", v.size, 10, 120);
  return changed;
}
}  // namespace

StampReport show_stamp_row(Row& row, ToolType tool, StampValues v) {
  StampReport r;
  row.set_item_spacing(6, 0);
  r.changed = stamp_controls(row, v);
  row.space(6);
  separator_block(row);
  hint(row, stamp_hint(tool));
  r.values = v;
  return r;
}

bool apply_stamp_change(StampValues& armed, const StampValues& picked, history::HistoryManager& history,
                        tools::ToolType family, const std::optional<tools::SelectedItem>& last_placed,
                        const RowHooks& hooks) {
  armed = picked;
  history::HistoryConfig& c = history.config;
  if (family == tools::ToolType::LhStamp) {
    c.last_lh_color = armed.color;
    c.last_lh_size = armed.size;
  } else if (family == tools::ToolType::StringStamp) {
    c.last_string_color = armed.color;
    c.last_string_size = armed.size;
  } else {
    c.last_zorv_color = c.last_lh_color = c.last_string_color = armed.color;
    c.last_zorv_size = c.last_lh_size = c.last_string_size = armed.size;
  }
  history.save();
  if (!last_placed || !hooks.restyle_placed) return false;
  return hooks.restyle_placed(*last_placed, armed.color, armed.size);
}

NotationReport show_notation_row(Row& row, ImGuiContext* gui, const std::vector<uint8_t>& recents,
                                 uint8_t armed, StampValues stamp, std::string_view hint_text) {
  NotationReport r;
  row.set_item_spacing(6, 0);
  ui::toolbar::draw_caption(row, "Recent");
  row.spacing = 2;
  namespace ns = shared::notation_stamp;
  std::vector<ns::NotationSymbol> marks;
  for (uint8_t s : recents)
    if (s < ns::kSymbolCount) marks.push_back(static_cast<ns::NotationSymbol>(s));
  if (!marks.empty()) {
    row.place(static_cast<float>(marks.size()) * 28 - 2, 26);  // cells of 26, 2 apart
    const std::optional<ns::NotationSymbol> held =
        armed < ns::kSymbolCount ? std::optional(static_cast<ns::NotationSymbol>(armed)) : std::nullopt;
    if (const auto picked = chrome::notation_toolbar::recents_row(gui, marks, held, theme::active_theme()))
      r.recent_picked = static_cast<uint8_t>(*picked);
  }
  row.spacing = 6;
  separator_block(row);
  r.stamp.changed = stamp_controls(row, stamp);
  r.stamp.values = stamp;
  separator_block(row);
  hint(row, hint_text);
  return r;
}

FretboardReport show_fretboard_row(Row& row, FretboardValues v) {
  FretboardReport r;
  row.set_item_spacing(6, 0);
  ui::toolbar::draw_caption(row, "Color");
  r.changed |= color_choice(row, v.color);
  row.space(6);
  r.changed |= slider(row, "Size", v.size, 24, 160);
  row.space(6);
  float fret = v.starting_fret;
  if (slider(row, "Fret", fret, 1, 19))
    v.starting_fret = shared::fretboard::clamp_starting_fret(static_cast<uint8_t>(std::clamp(std::lround(fret), 0L, 255L)));
  row.space(6);
  ui::toolbar::draw_caption(row, "Frets");
  for (uint8_t n : {uint8_t{4}, uint8_t{5}}) {
    if (ui::toolbar::draw_segment(row, std::to_string(n), v.frets == n).clicked && v.frets != n) {
      v.frets = n;
      r.changed = true;
    }
  }
  separator_block(row);
  ui::toolbar::draw_caption(row, "Tuning");
  namespace gf = shared::fretboard;
  const std::optional<std::string> shown = gf::preset_name(v.tuning);
  const auto presets = gf::tuning_presets();
  for (const gf::TuningPreset& t : presets) {
    if (!ui::toolbar::draw_segment(row, t.name, shown == t.name).clicked) continue;
    // The standard tuning is stored as no list, also over a list that reads as standard.
    std::vector<std::string> picked =
        &t == &presets.front() ? std::vector<std::string>{} : gf::preset_tuning(t.strings);
    if (picked == v.tuning) continue;
    v.tuning = std::move(picked);
    r.changed = true;
  }
  r.values = std::move(v);
  return r;
}

RulerReport show_ruler_row(Row& row, RulerValues v, bool player_exists) {
  RulerReport r;
  row.set_item_spacing(6, 0);
  Rgba8 colour = to_bytes(v.color);
  r.arming_changed = ui::toolbar::draw_metric_ruler_options(row, v.config, v.custom_rhythm, colour, v.size);
  v.color = to_rgba(colour);
  const bool second_rail = v.config.polyrhythm.has_value() || v.custom_rhythm;
  const auto audio = ui::toolbar::draw_metric_ruler_audio_options(row, player_exists, second_rail, v.bpm, v.rail_mix);
  r.audio_changed = audio.changed;
  r.play_clicked = audio.play_clicked;
  r.values = std::move(v);
  return r;
}

bool apply_ruler_report(RulerValues& armed, const RulerReport& r, history::HistoryManager& history,
                        const RowHooks& hooks) {
  bool flag = false;
  if (r.arming_changed) {
    armed.config = r.values.config;
    armed.custom_rhythm = r.values.custom_rhythm;
    armed.color = r.values.color;
    armed.size = r.values.size;
    if (hooks.apply_metric_ruler_arming) flag = hooks.apply_metric_ruler_arming();
  }
  if (r.audio_changed) {
    if (r.values.bpm != armed.bpm) {
      armed.bpm = shared::ruler_audio::clamp_bpm(r.values.bpm);
      history.config.last_metric_ruler_bpm = shared::ruler_audio::clamp_bpm(armed.bpm);
      history.save();
    }
    armed.rail_mix = r.values.rail_mix;
  }
  // A running click track takes the change at once.
  if ((r.arming_changed || r.audio_changed) && hooks.sync_metric_ruler_playback) hooks.sync_metric_ruler_playback();
  if (r.play_clicked && hooks.toggle_metric_ruler_playback) hooks.toggle_metric_ruler_playback();
  return flag;
}

}  // namespace client::ui::toolbar
