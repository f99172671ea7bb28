// The customizing rows of the Mover's selection: each reads the selected record from the
// document's records, shows its look, and writes a change back to the record and to the armed
// style of its tool.
#include <string>
#include <tuple>
#include <variant>

#include "client/src/ui/toolbar/options_bar.hpp"
#include "client/src/ui/chrome/gui.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/notation_tools/metric_ruler_tool.hpp"
#include "client/src/notation_palette/notation_palette.hpp"
#include "client/src/ui/toolbar/options_bar_parts.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/record_io.hpp"
#include "shared/src/fretboard/fretboard_geometry.hpp"

namespace client::ui::toolbar {

using namespace bar_parts;

namespace {

bool stroke_row(BarContext& ctx, Row& row, BarServices& services, ToolType tool, const SelectedItem& sel) {
  auto found = stored(ctx, tools::kinds::stroke, sel.id());
  if (!found) return false;
  model::StrokeData rec = std::move(*found);
  badge_and_rule(row, "Customizing Stroke", kBadgeGold, true);
  const float saved = row.spacing;
  row.spacing = 6;
  draw_caption(row, "Color");
  Rgba8 colour = bytes(rec.color);
  bool changed = draw_color_choice_rgba(row, ink_palette(), colour);
  float thickness = rec.thickness;
  changed |= draw_slider_sized(row, "Thickness", thickness, {1, 40}, 76);
  if (changed) {
    rec.color = array_of(colour);
    rec.thickness = thickness;
    if (services.may_move(sel)) rewrite_stored(ctx, tools::kinds::stroke, sel.id(), rec);
    // Only the pen or highlighter in hand takes the stroke's look; the Mover changes neither.
    if (tool == ToolType::Pen) {
      ctx.styles.pen_color = colour;
      ctx.styles.pen_thickness = thickness;
      services.set_setting("last_pen_color");
      services.set_setting("last_pen_thickness");
      services.save_settings();
    } else if (tool == ToolType::Highlighter) {
      ctx.styles.highlighter_color = colour;
      ctx.styles.highlighter_thickness = thickness;
      services.set_setting("last_highlighter_color");
      services.set_setting("last_highlighter_thickness");
      services.save_settings();
    }
  }
  if (tool == ToolType::Pen || tool == ToolType::Highlighter) {
    row.space(6);
    bool& straight = tool == ToolType::Pen ? ctx.styles.pen_straight : ctx.styles.highlighter_straight;
    if (draw_check_segment(row, "Straight Line", straight).clicked) straight = !straight;
  }
  row.spacing = saved;
  return true;
}

bool ligado_row(BarContext& ctx, Row& row, BarServices& services, const SelectedItem& sel) {
  auto found = stored(ctx, tools::kinds::ligado, sel.id());
  if (!found) return false;
  model::LigadoData rec = std::move(*found);
  badge_and_rule(row, "\u2312 Customizing Ligado", kBadgeGold, true);
  draw_caption(row, "Color");
  Rgba8 colour = bytes(rec.color);
  bool changed = draw_color_choice_rgba(row, ink_palette(), colour);
  float thickness = rec.thickness, letter = rec.text_size;
  changed |= draw_slider_sized(row, "Thickness", thickness, {1, 20}, 76);
  changed |= draw_slider_sized(row, "Letter", letter, {8, 40}, 76);
  if (auto a = draw_articulations(row, rec.articulation)) {
    rec.articulation = std::string(*a);
    changed = true;
  }
  if (!changed) return true;
  rec.color = array_of(colour);
  rec.thickness = thickness;
  rec.text_size = letter;
  // The ligado tool takes the whole look of the slur, as its own row stores it.
  ToolStyles& st = ctx.styles;
  st.ligado_color = colour;
  st.ligado_thickness = thickness;
  st.ligado_text_size = letter;
  st.ligado_articulation = rec.articulation;
  services.set_setting("last_ligado_articulation");
  services.save_settings();
  if (services.may_move(sel)) rewrite_stored(ctx, tools::kinds::ligado, sel.id(), rec);
  return true;
}

bool fretboard_row(BarContext& ctx, Row& row, BarServices& services, const SelectedItem& sel) {
  auto found = stored(ctx, tools::kinds::fretboard, sel.id());
  if (!found) return false;
  const model::FretboardDiagramData& rec = *found;
  ToolStyles& st = ctx.styles;
  // The row first takes the diagram's look into the tool, so that the controls show it.
  st.fretboard_color = bytes(rec.color);
  st.fretboard_size = rec.size;
  st.fretboard_frets = rec.num_frets;
  st.fretboard_tuning = rec.tuning;
  badge_and_rule(row, "Customizing Fretboard", kBadgeGold, true);
  draw_caption(row, "Color");
  bool changed = draw_color_choice_rgba(row, ink_palette(), st.fretboard_color);
  changed |= draw_slider_sized(row, "Size", st.fretboard_size, {24, 160}, 76);
  draw_caption(row, "Frets");
  for (uint8_t n : {uint8_t(4), uint8_t(5)})
    if (draw_segment(row, std::to_string(n), st.fretboard_frets == n).clicked) {
      st.fretboard_frets = n;
      changed = true;
    }
  row.space(2);
  draw_caption(row, "Tuning");
  namespace gf = shared::fretboard;
  const std::optional<std::string> current = gf::preset_name(st.fretboard_tuning);
  const auto presets = gf::tuning_presets();
  for (const gf::TuningPreset& p : presets)
    if (draw_segment(row, p.name, current == p.name).clicked) {
      // The standard tuning is stored as no list.
      st.fretboard_tuning = &p == &presets.front() ? std::vector<std::string>{} : gf::preset_tuning(p.strings);
      changed = true;
    }
  row.space(2);
  const theme::Vec2 hint = theme::measure_text("\u2139 Double-click to re-open the grid editor", 12);
  row.place(hint.x, hint.y);
  theme::label({"\u2139 Double-click to re-open the grid editor", 12, kBadgeMuted});
  if (!changed) return true;
  services.set_setting("last_fretboard_style");
  services.save_settings();
  // The diagram takes the style as any chord diagram restyled does: dots and a barre beyond a
  // lowered fret count go.
  if (services.may_move(sel) && services.arm_fretboard_style()) ctx.document_changed = true;
  return true;
}

bool voice_note_row(BarContext& ctx, Row& row, BarServices& services, const SelectedItem& sel) {
  const auto note = stored(ctx, tools::kinds::audio, sel.id());
  if (!note) return false;
  badge_and_rule(row, voice_note_badge(voice_note_name(*note)), kBadgeGold, true);
  const float saved = row.spacing;
  row.spacing = 8;
  if (draw_button(row, "\u25b6 Play Voice Note", 12).clicked) {
    const std::vector<uint8_t> bytes = note->wav_bytes;  // the player gets its own copy
    if (auto error = services.play_voice_note(sel.id(), bytes, note->author)) ctx.audio_status = "\u26a0\ufe0f " + *error;
  }
  const theme::Vec2 hint = theme::measure_text("\u24d8 Drag on canvas to reposition", 12);
  row.place(hint.x, hint.y);
  theme::label({"\u24d8 Drag on canvas to reposition", 12, kBadgeMuted});
  row.spacing = saved;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

bool draw_selection_options(BarContext& ctx, Row& row, BarServices& services, ToolType tool, const SelectedItem& sel) {
  using R = SelectionRow;
  const R route = selection_row(sel.kind(), tool);
  ToolStyles& st = ctx.styles;
  auto hand_off = [&](ToolRow r, uint8_t kind) {
    services.tool_row(row, r, kind, sel.id(), ctx);
    return true;
  };
  switch (route) {
    case R::Declined: return false;
    case R::Stroke: return stroke_row(ctx, row, services, tool, sel);
    case R::Text:
      return customizing_row(CustomizedKind::Text, ctx, row, services, sel, "Customizing Text", "Font Size", 8, 72,
                             customizing_keys(route), st.text_color, st.text_size);
    case R::ZorvStamp: {
      const auto r = stored(ctx, tools::kinds::zorv, sel.id());
      if (!r) return false;
      const std::string b = zorv_badge(uint8_t(r->finger));
      return customizing_row(CustomizedKind::Zorv, ctx, row, services, sel, b, "Size", 10, 120, customizing_keys(route),
                             st.stamp_color, st.stamp_size);
    }
    case R::LhStamp: {
      const auto r = stored(ctx, tools::kinds::lh, sel.id());
      if (!r) return false;
      const std::string b = lh_badge(uint8_t(r->finger));
      return customizing_row(CustomizedKind::Lh, ctx, row, services, sel, b, "Size", 10, 120, customizing_keys(route),
                             st.stamp_color, st.stamp_size);
    }
    case R::StringStamp: {
      const auto r = stored(ctx, tools::kinds::string_stamp, sel.id());
      if (!r) return false;
      const std::string b = string_stamp_badge(uint8_t(r->number));
      return customizing_row(CustomizedKind::StringStamp, ctx, row, services, sel, b, "Size", 10, 120,
                             customizing_keys(route), st.stamp_color, st.stamp_size);
    }
    case R::AccidentalStamp: {
      const auto r = stored(ctx, tools::kinds::accidental, sel.id());
      if (!r) return false;
      const std::string b = accidental_badge(uint8_t(r->accidental));
      return customizing_row(CustomizedKind::Accidental, ctx, row, services, sel, b, "Size", 10, 120,
                             customizing_keys(route), st.stamp_color, st.stamp_size);
    }
    case R::Ligado: return ligado_row(ctx, row, services, sel);
    case R::MetricRuler: {
      const auto ruler = stored(ctx, tools::kinds::ruler, sel.id());
      if (!ruler) return false;
      badge_and_rule(row, "\u2669 Customizing Metric Ruler", kBadgeGold, true);
      // The row shows the selected ruler, its custom rhythm included; its edits become the tool's
      // armed settings and are applied to the ruler.
      const shared::metric_ruler::MetricRulerData& rec = *ruler;
      const auto armed = std::make_tuple(st.ruler, st.ruler_color, st.ruler_size, st.ruler_custom);
      st.ruler = rec.config;
      st.ruler_color = bytes(rec.color);
      st.ruler_size = rec.size;
      // Whether the ruler sounds a custom rhythm is its own: it carries one or not.
      st.ruler_custom = false;
      if (auto txn = ctx.doc->transact())
        st.ruler_custom = notation_tools::rhythm_in(*txn, sel.id()).has_value();
      // Only an edit the row reports arms the tool (a preset picked again is one): the ruler's own
      // settings shown leave its armed ones alone. An edit becomes the tool's arming and is
      // applied to the ruler with its rhythm.
      if (!metric_ruler_rows(ctx, row, services)) {
        std::tie(st.ruler, st.ruler_color, st.ruler_size, st.ruler_custom) = armed;
      } else if (ctx.doc && services.may_move(sel)) {
        if (services.apply_metric_ruler_arming()) ctx.document_changed = true;
      } else {
        // A ruler the user may not change keeps its look; the arming is saved as applying it would.
        services.set_setting("last_metric_ruler");
        services.save_settings();
      }
      return true;
    }
    case R::Fretboard: return fretboard_row(ctx, row, services, sel);
    case R::Notation: {
      const auto stamp = stored(ctx, tools::kinds::notation, sel.id());
      if (!stamp) return false;
      const auto symbol = stamp->symbol;
      const std::string badge = notation_palette::selected_badge(symbol);
      if (tool == ToolType::NotationStamp) {
        badge_and_rule(row, badge, kBadgeGold, true);
        const float saved = row.spacing;
        row.spacing = 2;
        draw_caption(row, "Recent");
        const auto held = services.notation_held();
        // The recent marks as the tool's own row shows them: glyph cells of 26 points, 2 apart.
        const auto recents = services.notation_recents();
        if (!recents.empty()) {
          row.place(static_cast<float>(recents.size()) * 28 - 2, 26);
          if (const auto picked =
                  chrome::notation_toolbar::recents_row(ctx.gui, recents, held, theme::active_theme())) {
            services.pick_notation_tool_symbol(*picked);
            row.spacing = saved;
            return true;  // the mark is armed; nothing else this frame
          }
        }
        row.spacing = saved;
        draw_separator(row);
        return customizing_row(CustomizedKind::Notation, ctx, row, services, sel, "", "Size", 10, 120,
                               customizing_keys(route), st.stamp_color, st.stamp_size, false);
      }
      return customizing_row(CustomizedKind::Notation, ctx, row, services, sel, badge, "Size", 10, 120,
                             customizing_keys(route), st.stamp_color, st.stamp_size);
    }
    case R::VoiceNote: return voice_note_row(ctx, row, services, sel);
    case R::MaskingTape: return hand_off(ToolRow::MaskingTape, 0);
    case R::Hairpin: return hand_off(ToolRow::Hairpin, 0);
    case R::ViolinStamp: {
      const auto stamp = stored(ctx, tools::kinds::violin_stamp, sel.id());
      if (!stamp) return false;
      return hand_off(ToolRow::ViolinStamp, violin_stamp_kind(uint8_t(stamp->symbol)));
    }
    case R::ViolinGuide: {
      // The row of the guide's own kind: 0 a shift line, 1 a bow-division ruler.
      const auto guide = stored(ctx, tools::kinds::violin_guide, sel.id());
      if (!guide) return false;
      return hand_off(ToolRow::ViolinGuide, guide->kind == shared::violin_guide::ViolinGuideKind::BowRuler ? 1 : 0);
    }
    case R::ViolinFingerboard: return hand_off(ToolRow::ViolinFingerboard, 0);
    case R::ViolinHarmonic: return hand_off(ToolRow::ViolinHarmonic, 0);
    case R::Chord: return hand_off(ToolRow::Chords, 0);
    case R::Staff: return hand_off(ToolRow::Staff, 0);
    case R::PianoStamp: {
      const auto stamp = stored(ctx, tools::kinds::piano_stamp, sel.id());
      if (!stamp) return false;
      return hand_off(ToolRow::PianoStamp, piano_stamp_is_pedal(uint8_t(stamp->symbol)) ? 1 : 0);
    }
    case R::PianoGuide: {
      // The row of the guide's own kind: 0 a pedal line, 1 a substitution, 2 a hand distribution.
      const auto guide = stored(ctx, tools::kinds::piano_guide, sel.id());
      if (!guide) return false;
      return hand_off(ToolRow::PianoGuide, static_cast<uint8_t>(guide->kind));
    }
    case R::PianoMark: {
      // The touch stamp's row for a touch mark, the harmony's for any other.
      const auto mark = stored(ctx, tools::kinds::piano_mark, sel.id());
      if (!mark) return false;
      return hand_off(ToolRow::PianoMark,
                      std::holds_alternative<shared::piano_keyboard::Touch>(mark->mark) ? 0 : 1);
    }
    case R::PianoKeyboard: return hand_off(ToolRow::PianoKeyboard, 0);
  }
  return false;
}

}  // namespace client::ui::toolbar
