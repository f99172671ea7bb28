/*
 * Draws the floating pills around the board: the settings row, the tips, the hands-free key and
 * the bottom bar. A gate or plan computed elsewhere says which pills show; this code lays them out
 * with ImGui and turns clicks into changes. The settings row edits the armed tool styles and,
 * where the user may move the selected mark, rewrites its record in one transaction and sets
 * `document_changed`. Islands record their rectangles in the registry, and the tip pill is placed
 * from those, so it has to be drawn after the settings pill. The bottom bar changes nothing itself
 * and returns the requested actions.
 */
#include "client/src/options_bar/bar_gui.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "imgui.h"
#include "imgui_internal.h"

#include "client/src/chrome/gui.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/icons.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/record_io.hpp"

namespace client::options_bar {

using chrome::Pivot;
using theme::Vec2;

namespace {

// Takes 0xRRGGBB: 0xD2A05C becomes red 210, green 160, blue 92.
constexpr Color32 hex(uint32_t v) { return theme::rgb(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)); }
ImVec2 iv(Vec2 v) { return {v.x, v.y}; }
Vec2 vv(ImVec2 v) { return {v.x, v.y}; }

Rgba8 bytes(const std::array<uint8_t, 4>& c) { return {c[0], c[1], c[2], c[3]}; }
std::array<uint8_t, 4> array_of(Rgba8 c) { return {c.r, c.g, c.b, c.a}; }

void badge_and_rule(Row& row, std::string_view text, Color32 accent, bool active) {
  draw_badge(row, text, accent, active);
  draw_separator(row);
}

// A frameless island: the content alone, its rectangle recorded like every island's.
Rect bare_island(chrome::ChromeRegistry* reg, std::string_view name, Pivot pivot, Vec2 at, float fade,
                 const std::function<void()>& content) {
  // The fraction of the window's size that lies left of and above `at`. The table is indexed by
  // the numeric value of `Pivot`, so its order has to follow that enum: entry 2, {1, 0}, hangs the
  // window by its top right corner, and entry 6, {0, 1}, by its bottom left.
  static constexpr float kPivot[9][2] = {{0, 0}, {0.5f, 0}, {1, 0}, {0, 0.5f}, {0.5f, 0.5f},
                                         {1, 0.5f}, {0, 1}, {0.5f, 1}, {1, 1}};
  const auto p = static_cast<std::size_t>(pivot);
  const std::string id(name);
  // ImGui applies this position to the next Begin, so it must come first. The three style
  // variables pushed below stay in force through the content and are popped together after End;
  // adding another push means raising that count.
  ImGui::SetNextWindowPos(iv(at), ImGuiCond_Always, ImVec2(kPivot[p][0], kPivot[p][1]));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_Alpha, std::clamp(fade, 0.0f, 1.0f));
  ImGui::Begin(id.c_str(), nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_AlwaysAutoResize |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav |
                   ImGuiWindowFlags_NoBackground);
  content();
  // Position and size are read before End because these calls refer to the current window. The
  // window resizes itself to its content, so when the content changes the recorded size can trail
  // it by a frame.
  const Rect r{vv(ImGui::GetWindowPos()), vv(ImGui::GetWindowPos()) + vv(ImGui::GetWindowSize())};
  ImGui::End();
  ImGui::PopStyleVar(3);
  if (reg) chrome::note_island(*reg, name, r);
  return r;
}

Rect island(chrome::ChromeRegistry* reg, std::string_view name, Pivot pivot, Vec2 at, float fade,
            const std::function<void()>& content) {
  // Stands in when the caller has no registry, because `show_island` needs a reference. It is
  // static and so outlives the frame, but nothing looks rectangles up in it.
  static chrome::ChromeRegistry scratch;
  return chrome::show_island(reg ? *reg : scratch, name, pivot, at, fade, theme::active_theme(), content);
}

inline constexpr std::string_view kSaveFailed = "\u26a0\ufe0f The settings could not be saved";

// Saves the settings; a failed save is shown once as the status message.
void save(BarContext& ctx, BarServices& services) {
  // Callers flag the changed keys with `set_setting` first and then save once, so a change that
  // touches several keys costs one save.
  if (!services.save_settings()) ctx.status_message = std::string(kSaveFailed);
}

// One customizing row over a record with a colour and a size: colour choice, then the size
// slider; a change rewrites the record (when the user may move it) and the armed style.
template <class Kind, class Record>
bool customizing_row(BarContext& ctx, Row& row, BarServices& services, const Kind& kind, const SelectedItem& sel,
                     std::string_view badge, std::string_view slider, float lo, float hi,
                     const StyleKeys& keys, Rgba8& armed_colour, float& armed_size, bool with_badge = true) {
  // False means that no row was drawn, because there is no cache or the record is gone; the caller
  // then shows the tool's own options. True means that the row is on screen, whether or not
  // anything was edited or written.
  if (!ctx.cache) return false;
  auto& table = kind.table(*ctx.cache);
  auto it = table.find(sel.id);
  if (it == table.end()) return false;
  // The edits go into a loaded copy. The cached entry itself is not touched here; the change
  // reaches the document through `write_record`.
  Record rec = tools::view_frame::load(it->second);
  if (with_badge) {
    draw_badge(row, badge, kBadgeGold, true);
    draw_separator(row);
  }
  const float saved = row.spacing;
  row.spacing = 6;
  draw_caption(row, "Color");
  Rgba8 colour = bytes(rec.color);
  const bool colour_changed = draw_color_choice_rgba(row, ink_palette(), colour);
  row.space(6);
  float size = rec.size;
  // Both controls are called before their results are combined. In immediate mode a control that
  // is not called is not drawn, so a short-circuiting test here would make the slider vanish on
  // the frame the colour changes.
  const bool size_changed = draw_slider_sized(row, slider, size, lo, hi, 76);
  row.spacing = saved;
  if (!colour_changed && !size_changed) return true;
  rec.color = array_of(colour);
  rec.size = size;
  // The armed style follows the edit even when the mark may not be moved. In that case the record
  // keeps its look and only the style for marks still to be placed changes.
  armed_colour = colour;
  armed_size = size;
  if (ctx.doc && services.may_move(sel)) {
    // An empty result means that no write transaction could be had; the record then stays as it is
    // and `document_changed` is not set, though the settings below are still saved.
    if (auto txn = ctx.doc->transact_mut()) {
      tools::write_record(*txn, *ctx.cache, kind, sel.id, rec);
      txn->commit();
      ctx.document_changed = true;
    }
  }
  for (std::string_view k : keys.colour) services.set_setting(k);
  for (std::string_view k : keys.size) services.set_setting(k);
  save(ctx, services);
  return true;
}

// Has its own row instead of `customizing_row` because a stroke carries a thickness rather than a
// size, and because the tool in hand decides which armed style, if any, takes over the edited
// look.
bool stroke_row(BarContext& ctx, Row& row, BarServices& services, ToolType tool, const SelectedItem& sel) {
  if (!ctx.cache) return false;
  auto it = ctx.cache->strokes.find(sel.id);
  if (it == ctx.cache->strokes.end()) return false;
  model::StrokeData rec = tools::view_frame::load(it->second);
  badge_and_rule(row, "Customizing Stroke", kBadgeGold, true);
  const float saved = row.spacing;
  row.spacing = 6;
  draw_caption(row, "Color");
  Rgba8 colour = bytes(rec.color);
  bool changed = draw_color_choice_rgba(row, ink_palette(), colour);
  float thickness = rec.thickness;
  // `|=` evaluates the slider even when `changed` is already true, so it is drawn on every frame.
  // The later `|=` chains in this file depend on the same behaviour.
  changed |= draw_slider_sized(row, "Thickness", thickness, 1, 40, 76);
  if (changed) {
    rec.color = array_of(colour);
    rec.thickness = thickness;
    if (ctx.doc && services.may_move(sel))
      if (auto txn = ctx.doc->transact_mut()) {
        tools::write_record(*txn, *ctx.cache, tools::kinds::stroke, sel.id, rec);
        txn->commit();
        ctx.document_changed = true;
      }
    // Only the pen or highlighter in hand takes the stroke's look; the Mover changes neither.
    if (tool == ToolType::Pen) {
      ctx.styles.pen_color = colour;
      ctx.styles.pen_thickness = thickness;
      services.set_setting("last_pen_color");
      services.set_setting("last_pen_thickness");
      save(ctx, services);
    } else if (tool == ToolType::Highlighter) {
      ctx.styles.highlighter_color = colour;
      ctx.styles.highlighter_thickness = thickness;
      services.set_setting("last_highlighter_color");
      services.set_setting("last_highlighter_thickness");
      save(ctx, services);
    }
  }
  if (tool == ToolType::Pen || tool == ToolType::Highlighter) {
    row.space(6);
    // A reference into the armed styles, picked by the tool. The straight-line flag belongs to the
    // tool and not to the selected stroke, so flipping it writes no record.
    bool& straight = tool == ToolType::Pen ? ctx.styles.pen_straight : ctx.styles.highlighter_straight;
    if (draw_check_segment(row, "Straight Line", straight).clicked) straight = !straight;
  }
  row.spacing = saved;
  return true;
}

bool ligado_row(BarContext& ctx, Row& row, BarServices& services, const SelectedItem& sel) {
  if (!ctx.cache) return false;
  auto it = ctx.cache->ligados.find(sel.id);
  if (it == ctx.cache->ligados.end()) return false;
  model::LigadoData rec = tools::view_frame::load(it->second);
  badge_and_rule(row, "\u2312 Customizing Ligado", kBadgeGold, true);
  draw_caption(row, "Color");
  Rgba8 colour = bytes(rec.color);
  bool changed = draw_color_choice_rgba(row, ink_palette(), colour);
  float thickness = rec.thickness, letter = rec.text_size;
  changed |= draw_slider_sized(row, "Thickness", thickness, 1, 20, 76);
  changed |= draw_slider_sized(row, "Letter", letter, 8, 40, 76);
  // Yields a value only on the frame an articulation is picked. It is copied into the record as an
  // owned string and written below together with colour, thickness and letter size.
  if (auto a = draw_articulations(row, rec.articulation)) {
    rec.articulation = std::string(*a);
    changed = true;
  }
  if (!changed) return true;
  rec.color = array_of(colour);
  rec.thickness = thickness;
  rec.text_size = letter;
  services.set_setting("last_ligado_articulation");
  save(ctx, services);
  if (ctx.doc && services.may_move(sel))
    if (auto txn = ctx.doc->transact_mut()) {
      tools::write_record(*txn, *ctx.cache, tools::kinds::ligado, sel.id, rec);
      txn->commit();
      ctx.document_changed = true;
    }
  return true;
}

// The controls edit the tool's fretboard style directly instead of local copies. The style is
// loaded from the record, edited in place and, after a change, copied back into the record, so the
// tool ends up armed with the look of the selected diagram.
bool fretboard_row(BarContext& ctx, Row& row, BarServices& services, const SelectedItem& sel) {
  if (!ctx.cache) return false;
  auto it = ctx.cache->fretboard_diagrams.find(sel.id);
  if (it == ctx.cache->fretboard_diagrams.end()) return false;
  model::FretboardDiagramData rec = tools::view_frame::load(it->second);
  ToolStyles& st = ctx.styles;
  // The row first takes the diagram's look into the tool, so that the controls show it.
  st.fretboard_color = bytes(rec.color);
  st.fretboard_size = rec.size;
  st.fretboard_frets = rec.num_frets;
  st.fretboard_tuning = rec.tuning;
  badge_and_rule(row, "Customizing Fretboard", kBadgeGold, true);
  draw_caption(row, "Color");
  bool changed = draw_color_choice_rgba(row, ink_palette(), st.fretboard_color);
  changed |= draw_slider_sized(row, "Size", st.fretboard_size, 24, 160, 76);
  draw_caption(row, "Frets");
  for (uint8_t n : {uint8_t(4), uint8_t(5)})
    if (draw_segment(row, std::to_string(n), st.fretboard_frets == n).clicked) {
      st.fretboard_frets = n;
      changed = true;
    }
  row.space(2);
  draw_caption(row, "Tuning");
  // Worked out before the loop, so the highlighted segment stays the same while the buttons of
  // this frame are drawn, even if one of them is clicked and changes the tuning.
  const auto current = tuning_preset_of(st.fretboard_tuning);
  for (const TuningPreset& p : tuning_presets())
    if (draw_segment(row, p.name, current == p.name).clicked) {
      // Standard is stored as an empty list, which `tuning_preset_of` reads back as "Standard".
      // Choosing Drop D instead stores its six names: E, B, G, D, A, D.
      st.fretboard_tuning.clear();
      if (p.name != "Standard")
        for (std::string_view s : p.strings) st.fretboard_tuning.emplace_back(s);
      changed = true;
    }
  row.space(2);
  row.place();
  theme::label({"\u2139 Double-click to re-open the grid editor", 12, kBadgeMuted});
  // By now the armed style already carries the diagram's look, but without an edit nothing is
  // saved or written. Merely selecting a diagram therefore leaves both the settings and the
  // document alone.
  if (!changed) return true;
  services.set_setting("last_fretboard_style");
  save(ctx, services);
  rec.color = array_of(st.fretboard_color);
  rec.size = st.fretboard_size;
  rec.num_frets = st.fretboard_frets;
  rec.tuning = st.fretboard_tuning;
  if (ctx.doc && services.may_move(sel))
    if (auto txn = ctx.doc->transact_mut()) {
      tools::write_record(*txn, *ctx.cache, tools::kinds::fretboard, sel.id, rec);
      txn->commit();
      ctx.document_changed = true;
    }
  return true;
}

// The one selection row here that edits no record: it plays the recording and shows a hint. A
// returned error goes to `audio_status`; without an error the previous status text is left as it
// is.
bool voice_note_row(BarContext& ctx, Row& row, BarServices& services, const SelectedItem& sel) {
  if (!ctx.cache) return false;
  auto it = ctx.cache->audios.find(sel.id);
  if (it == ctx.cache->audios.end()) return false;
  badge_and_rule(row, voice_note_badge(sel.id), kBadgeGold, true);
  const float saved = row.spacing;
  row.spacing = 8;
  if (draw_segment(row, "\u25b6 Play Voice Note", false).clicked) {
    const std::vector<uint8_t> bytes = it->second.wav_bytes;  // the player gets its own copy
    if (auto error = services.play_voice_note(bytes)) ctx.audio_status = "\u26a0\ufe0f " + *error;
  }
  row.place();
  theme::label({"\u24d8 Drag on canvas to reposition", 12, kBadgeMuted});
  row.spacing = saved;
  return true;
}

// Shared by the armed tool and by a selected ruler. It edits only the armed styles; for a selected
// ruler the caller compares them before and after and writes the record itself. The ruler's look
// and its sound are saved under separate keys, so a tempo change does not flag the look.
void metric_ruler_rows(BarContext& ctx, Row& row, BarServices& services) {
  ToolStyles& s = ctx.styles;
  if (draw_metric_ruler_options(row, s.ruler, s.ruler_custom, s.ruler_color, s.ruler_size)) {
    services.set_setting("last_metric_ruler");
    save(ctx, services);
  }
  const RulerAudioResult audio =
      draw_metric_ruler_audio_options(row, false, s.ruler.polyrhythm.has_value(), s.ruler_bpm, s.ruler_rail_mix);
  if (audio.changed) {
    // Clamped before the save, so the stored tempo is within the range that `clamp_bpm` allows.
    s.ruler_bpm = clamp_bpm(s.ruler_bpm);
    services.set_setting("last_metric_ruler_bpm");
    save(ctx, services);
  }
}

}  // namespace

// Strings run from the highest to the lowest, so Drop D differs from Standard in its last entry
// alone. A stored tuning is compared in this same order, which means that reordering a preset
// would stop saved diagrams from matching it.
const std::array<TuningPreset, 4>& tuning_presets() {
  static const std::array<TuningPreset, 4> k = {{{"Standard", {"E", "B", "G", "D", "A", "E"}},
                                                 {"Drop D", {"E", "B", "G", "D", "A", "D"}},
                                                 {"Lute", {"E", "B", "F\u266f", "D", "A", "E"}},
                                                 {"Double Drop D", {"D", "B", "G", "D", "A", "D"}}}};
  return k;
}

std::optional<std::string_view> tuning_preset_of(const std::vector<std::string>& tuning) {
  // An empty tuning and an explicit E, B, G, D, A, E both count as Standard. Below, the size is
  // tested before the strings are compared, since a longer tuning would read past the end of the
  // preset. A tuning that matches no preset gives none, and no segment is highlighted.
  if (tuning.empty()) return std::string_view("Standard");
  for (const TuningPreset& p : tuning_presets())
    if (tuning.size() == 6 && std::equal(tuning.begin(), tuning.end(), p.strings.begin())) return p.name;
  return std::nullopt;
}

// ---------------------------------------------------------------------------------------------

bool draw_tool_options(BarContext& ctx, Row& row, BarServices& services) {
  // The result does not say whether a row was drawn. It is true only when the Barre tool's options
  // changed, which tells `render_options_bar` to restyle a barre that is already placed.
  const bool fretboard_selected =
      ctx.mover_selection && ctx.mover_selection->kind == SelKind::FretboardDiagram;
  const ToolRowPlan plan = tool_row_plan(ctx.tool, fretboard_selected);
  if (plan.badge) {
    draw_badge(row, *plan.badge, plan.accent, plan.active);
    if (plan.separator) draw_separator(row);
  }
  switch (plan.row) {
    case ToolRow::Nothing: return false;
    case ToolRow::CommentHint:
      row.place();
      theme::label({std::string(kCommentHint), 12, kBadgeMuted});
      return false;
    case ToolRow::PenFamily: {
      const bool changed = services.pen_family_row(row, ctx.tool, ctx.styles);
      return changed && ctx.tool == ToolType::Barre;
    }
    case ToolRow::MetricRuler: metric_ruler_rows(ctx, row, services); return false;
    // The other rows belong to the service. The empty selection id says that the tool itself is
    // being set up; `draw_selection_options` calls the same function with the id of a mark.
    default: services.tool_row(row, plan.row, plan.kind, std::nullopt, ctx); return false;
  }
}

bool draw_selection_options(BarContext& ctx, Row& row, BarServices& services, ToolType tool,
                            const SelectedItem& sel) {
  using R = SelectionRow;
  // The route depends on both the mark's kind and the tool in hand. True means that the selection
  // has its row; false makes the caller draw the tool's options instead.
  const R route = selection_row(sel.kind, tool);
  ToolStyles& st = ctx.styles;
  // For marks whose row the service draws. It reports true whatever the service did, so the tool's
  // own options are not drawn as well.
  auto hand_off = [&](ToolRow r, uint8_t kind) {
    services.tool_row(row, r, kind, sel.id, ctx);
    return true;
  };
  switch (route) {
    case R::Declined: return false;
    case R::Stroke: return stroke_row(ctx, row, services, tool, sel);
    case R::Text:
      return customizing_row<decltype(tools::kinds::text), model::TextData>(
          ctx, row, services, tools::kinds::text, sel, "Customizing Text", "Font Size", 8, 72,
          customizing_keys(route), st.text_color, st.text_size);
    case R::ZorvStamp: {
      // The presence test has to come before `at`, which throws for an id that is gone. A
      // selection can outlast its mark, and this turns that case into a plain false.
      if (!ctx.cache || !ctx.cache->zorv_stamps.count(sel.id)) return false;
      const std::string b = zorv_badge(uint8_t(ctx.cache->zorv_stamps.at(sel.id).finger));
      // The stamp rows all edit the same armed colour and size, so restyling one kind of stamp
      // also sets the look of the others. What differs is the set of setting keys, chosen by the
      // route.
      return customizing_row<decltype(tools::kinds::zorv), model::ZorvStampData>(
          ctx, row, services, tools::kinds::zorv, sel, b, "Size", 10, 120, customizing_keys(route),
          st.stamp_color, st.stamp_size);
    }
    case R::LhStamp: {
      if (!ctx.cache || !ctx.cache->lh_stamps.count(sel.id)) return false;
      const std::string b = lh_badge(uint8_t(ctx.cache->lh_stamps.at(sel.id).finger));
      return customizing_row<decltype(tools::kinds::lh), model::LhStampData>(
          ctx, row, services, tools::kinds::lh, sel, b, "Size", 10, 120, customizing_keys(route),
          st.stamp_color, st.stamp_size);
    }
    case R::StringStamp: {
      if (!ctx.cache || !ctx.cache->string_stamps.count(sel.id)) return false;
      const std::string b = string_stamp_badge(uint8_t(ctx.cache->string_stamps.at(sel.id).number));
      return customizing_row<decltype(tools::kinds::string_stamp), model::StringStampData>(
          ctx, row, services, tools::kinds::string_stamp, sel, b, "Size", 10, 120, customizing_keys(route),
          st.stamp_color, st.stamp_size);
    }
    case R::AccidentalStamp: {
      if (!ctx.cache || !ctx.cache->accidental_stamps.count(sel.id)) return false;
      const std::string b = accidental_badge(uint8_t(ctx.cache->accidental_stamps.at(sel.id).accidental));
      return customizing_row<decltype(tools::kinds::accidental), model::AccidentalStampData>(
          ctx, row, services, tools::kinds::accidental, sel, b, "Size", 10, 120, customizing_keys(route),
          st.stamp_color, st.stamp_size);
    }
    case R::Ligado: return ligado_row(ctx, row, services, sel);
    case R::MetricRuler: {
      if (!ctx.cache || !ctx.cache->metric_rulers.count(sel.id)) return false;
      badge_and_rule(row, "\u2669 Customizing Metric Ruler", kBadgeGold, true);
      // The row shows the selected ruler; its edits become the tool's armed settings and are
      // applied to the ruler.
      auto rec = tools::view_frame::load(ctx.cache->metric_rulers.at(sel.id));
      st.ruler = rec.config;
      st.ruler_color = bytes(rec.color);
      st.ruler_size = rec.size;
      // Taken after the record is loaded into the styles, so that loading does not count as an
      // edit. Tempo and rail mix are left out on purpose of the comparison: going from 90 to 100
      // bpm changes the settings but does not rewrite the ruler.
      const auto before = std::make_tuple(st.ruler, st.ruler_color, st.ruler_size);
      metric_ruler_rows(ctx, row, services);
      if (before != std::make_tuple(st.ruler, st.ruler_color, st.ruler_size) && ctx.doc && services.may_move(sel)) {
        // The record receives the sanitized configuration, while the armed style keeps the values
        // as the controls left them.
        rec.config = st.ruler.sanitized();
        rec.color = array_of(st.ruler_color);
        rec.size = st.ruler_size;
        if (auto txn = ctx.doc->transact_mut()) {
          tools::write_record(*txn, *ctx.cache, tools::kinds::ruler, sel.id, rec);
          txn->commit();
          ctx.document_changed = true;
        }
      }
      return true;
    }
    case R::Fretboard: return fretboard_row(ctx, row, services, sel);
    case R::Notation: {
      if (!ctx.cache || !ctx.cache->notation_stamps.count(sel.id)) return false;
      const auto symbol = ctx.cache->notation_stamps.at(sel.id).symbol;
      const std::string badge = "\U0001d110 " + std::string(shared::notation_stamp::label(symbol));
      if (tool == ToolType::NotationStamp) {
        draw_badge(row, badge, kBadgeGold, true);
        const float saved = row.spacing;
        row.spacing = 2;
        draw_caption(row, "Recent");
        // Read once before the loop, so one symbol is highlighted consistently across the recent
        // marks of this frame.
        const auto held = services.notation_held();
        for (auto s : services.notation_recents())
          if (draw_segment(row, shared::notation_stamp::label(s), held == s).clicked) {
            services.pick_notation_symbol(s);
            // The early return skips the restore after the loop, so the spacing has to be put back
            // here too.
            row.spacing = saved;
            return true;  // the mark is armed; nothing else this frame
          }
        row.spacing = saved;
        draw_separator(row);
        // The badge was already drawn ahead of the recent marks, hence the empty text and
        // `with_badge` false; otherwise the row would show a second badge.
        return customizing_row<decltype(tools::kinds::notation), shared::notation_stamp::NotationStampData>(
            ctx, row, services, tools::kinds::notation, sel, "", "Size", 10, 120, customizing_keys(route),
            st.stamp_color, st.stamp_size, false);
      }
      return customizing_row<decltype(tools::kinds::notation), shared::notation_stamp::NotationStampData>(
          ctx, row, services, tools::kinds::notation, sel, badge, "Size", 10, 120, customizing_keys(route),
          st.stamp_color, st.stamp_size);
    }
    case R::VoiceNote: return voice_note_row(ctx, row, services, sel);
    case R::MaskingTape: return hand_off(ToolRow::MaskingTape, 0);
    case R::Hairpin: return hand_off(ToolRow::Hairpin, 0);
    case R::ViolinStamp: {
      if (!ctx.cache || !ctx.cache->violin_stamps.count(sel.id)) return false;
      return hand_off(ToolRow::ViolinStamp, violin_stamp_kind(uint8_t(ctx.cache->violin_stamps.at(sel.id).symbol)));
    }
    case R::ViolinGuide: return hand_off(ToolRow::ViolinGuide, 0);
    case R::ViolinFingerboard: return hand_off(ToolRow::ViolinFingerboard, 0);
    case R::ViolinHarmonic: return hand_off(ToolRow::ViolinHarmonic, 0);
    case R::Chord: return hand_off(ToolRow::Chords, 0);
    case R::Staff: return hand_off(ToolRow::Staff, 0);
    case R::PianoStamp: {
      if (!ctx.cache || !ctx.cache->piano_stamps.count(sel.id)) return false;
      // The piano stamp row comes in two kinds: 1 for a pedal symbol and 0 for the rest, taken
      // from the selected stamp and not from the tool.
      return hand_off(ToolRow::PianoStamp,
                      piano_stamp_is_pedal(uint8_t(ctx.cache->piano_stamps.at(sel.id).symbol)) ? 1 : 0);
    }
    case R::PianoGuide: return hand_off(ToolRow::PianoGuide, 0);
    case R::PianoMark: return hand_off(ToolRow::PianoMark, 0);
    case R::PianoKeyboard: return hand_off(ToolRow::PianoKeyboard, 0);
  }
  return false;
}

void render_options_bar(BarContext& ctx, OptionsBarState& state, BarServices& services) {
  TipLedger& ledger = services.tips();
  GateInput gi;
  gi.full_screen = ctx.full_screen;
  gi.show_tool_settings = ctx.show_tool_settings;
  gi.tip_bar_open_here = ledger.tip_bar_open_here();
  gi.timeline_locked = ctx.timeline_locked;
  gi.tool = ctx.tool;
  gi.mover_selection = ctx.mover_selection.has_value();
  gi.hands_free_on = services.hands_free_on();
  const GateResult gate = bar_gate(gi);
  // With no pill to show, the function leaves before the tip context is updated, so a hidden bar
  // does not move on to another tip.
  if (!gate.any()) return;

  // Done before any drawing, so the tip pill below already uses the index that belongs to the
  // present tool, selection and toolbar.
  update_tip_context(state.tips, {ctx.tool, ctx.mover_selection.has_value(), toolbar_code(ctx.toolbars)},
                     !ledger.new_tips_here().empty(), state.random);

  bool barre_changed = false;
  if (gate.settings_pill) {
    const float max_width = row_max_width(ctx.board.width());
    island(ctx.registry, "settings_pill", Pivot::LeftTop, {ctx.board.min.x + 12, ctx.board.min.y + 12},
           ctx.scroll_dim, [&] {
             ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 4));
             ImGui::Dummy(ImVec2(0, 3));
             ImGui::Indent(4);
             Row row;
             row.spacing = 8;
             // The wrap limit is an absolute screen coordinate: the cursor's x after the indent
             // plus the permitted width. It must be taken inside the island, where the cursor is
             // known.
             row.wrap_at = ImGui::GetCursorScreenPos().x + max_width;
             // The magic pen comes first and does not look at the Mover's selection; its own
             // selection, if there is one, adds a second group of controls behind a separator.
             if (ctx.tool == ToolType::MagicPen) {
               MagicPenBase& mp = ctx.styles.magic_pen;
               const MagicPenBaseResult base = draw_magic_pen_base(row, mp);
               if (base.refused) services.toast(kDialRefusal);
               if (base.dial) {
                 services.set_setting("magic_pen_tools");
                 save(ctx, services);
               }
               if (base.ink_changed) {
                 // The pen shares the magic pen's ink, so a changed colour or thickness is copied
                 // to the pen's style and saved under the pen's keys.
                 ctx.styles.pen_color = mp.colour;
                 ctx.styles.pen_thickness = mp.thickness;
                 services.set_setting("last_pen_color");
                 services.set_setting("last_pen_thickness");
                 save(ctx, services);
               }
               if (ctx.magic_pen_selection) {
                 draw_separator(row);
                 barre_changed = draw_magic_pen_target(ctx, row, services, *ctx.magic_pen_selection);
               }
             } else if (ctx.mover_selection &&
                        draw_selection_options(ctx, row, services, ctx.tool, *ctx.mover_selection)) {
             } else {
               // Reached when nothing is selected or when the selection's row returned false. The
               // branch above has an empty body because its condition already draws the row.
               barre_changed = draw_tool_options(ctx, row, services);
             }
             ImGui::Unindent(4);
             ImGui::Dummy(ImVec2(0, 3));
             ImGui::PopStyleVar();
           });
  }
  // Must follow the settings island, whose rectangle from this frame is used to place the tip.
  if (gate.tip_pill) draw_tip_pill(ctx, state, services);
  if (gate.hands_free_pill) {
    bare_island(ctx.registry, "hands_free_pill", Pivot::RightTop, {ctx.board.max.x - 12, ctx.board.min.y + 12}, 1,
                [&] {
                  Row row;
                  const bool paused = services.hands_free_paused();
                  if (draw_segment(row, paused ? "\u23f8 Hands-free paused" : "\u270b Hands-free", !paused).clicked) {
                    services.toggle_hands_free_pause();
                    theme::request_repaint();
                  }
                });
  }
  // The magic pen's and the tool's rows only report a barre change; the placed barre is restyled
  // here, once the islands are closed. Permission is passed in as an argument, and
  // `document_changed` is set only if `restyle_barre` returns true.
  if (barre_changed && ctx.doc && ctx.cache) {
    const auto id = barre_restyle_target(ctx.tool, ctx.magic_pen_selection, ctx.mover_selection,
                                         ctx.last_placed_barre);
    if (id && restyle_barre(*ctx.doc, *ctx.cache, *id, ctx.styles.barre_fraction, ctx.styles.barre_prefix,
                            services.may_move(SelectedItem{SelKind::Barre, *id})))
      ctx.document_changed = true;
  }
}

bool draw_magic_pen_target(BarContext& ctx, Row& row, BarServices& services, const SelectedItem& sel) {
  using K = SelKind;
  // Marks are sorted into five groups that share controls. Other kinds return before anything is
  // drawn, so no stray badge is left in the row.
  const K kind = tools::whole_of(sel.kind);
  enum class Group { Text, Stamp, Barre, Slur, Diagram } group;
  switch (kind) {
    case K::Text: group = Group::Text; break;
    case K::ZorvStamp:
    case K::LhStamp:
    case K::StringStamp:
    case K::AccidentalStamp:
    case K::NotationStamp: group = Group::Stamp; break;
    case K::Barre: group = Group::Barre; break;
    case K::Ligado: group = Group::Slur; break;
    case K::FretboardDiagram: group = Group::Diagram; break;
    default: return false;  // nothing for other marks
  }
  // Indexed by the value of `group`, so the order must match the enumerators of `Group`.
  static constexpr std::string_view kBadges[] = {"Text", "Stamp", "\U0001f3b8 Barre", "\u2312 Ligado", "\u25a6 Fretboard"};
  const AppTheme th = theme::active_theme();
  draw_badge(row, kBadges[int(group)], th == AppTheme::DarkRosewood ? kBadgeGold : row_accent(th), true);
  draw_separator(row);
  ToolStyles& st = ctx.styles;
  // The group decides which armed fields the shared controls edit. Each enumerator sets both
  // pointers, which is why they are dereferenced below without a test; a new group needs its own
  // case here. Barre and Slur keep the default range of 1 to 20.
  Rgba8* colour = nullptr;
  float* size = nullptr;
  std::string_view label;
  float lo = 1, hi = 20;
  switch (group) {
    case Group::Text: colour = &st.text_color, size = &st.text_size, label = "Font Size", lo = 8, hi = 72; break;
    case Group::Stamp: colour = &st.stamp_color, size = &st.stamp_size, label = "Size", lo = 10, hi = 120; break;
    case Group::Barre: colour = &st.barre_color, size = &st.barre_thickness, label = "Thickness"; break;
    case Group::Slur: colour = &st.ligado_color, size = &st.ligado_thickness, label = "Thickness"; break;
    case Group::Diagram: colour = &st.fretboard_color, size = &st.fretboard_size, label = "Size", lo = 24, hi = 160; break;
  }
  draw_caption(row, "Color");
  bool changed = draw_color_choice_popup(row, "magic_pen_target", *colour);
  row.space(6);
  changed |= draw_slider_sized(row, label, *size, lo, hi, 76);
  bool barre_changed = false;
  if (group == Group::Barre) {
    row.space(6);
    if (auto pick = draw_barre_options(row, st.barre_fraction, st.barre_prefix)) {
      st.barre_fraction = pick->fraction;
      st.barre_prefix = pick->prefix;
      barre_changed = true;
      changed = true;
    }
  } else if (group == Group::Slur) {
    row.space(6);
    if (auto a = draw_articulations(row, st.ligado_articulation)) {
      st.ligado_articulation = std::string(*a);
      changed = true;
    }
  }
  if (!changed) return false;
  switch (group) {
    case Group::Text:
      services.set_setting("last_text_color");
      services.set_setting("last_text_size");
      break;
    case Group::Stamp:
      // The stamps share one armed colour and size, so the keys of the fingering and string stamps
      // are all flagged together, whichever stamp is selected.
      for (std::string_view k : {"last_zorv_color", "last_zorv_size", "last_lh_color", "last_lh_size",
                                 "last_string_color", "last_string_size"})
        services.set_setting(k);
      break;
    case Group::Barre: services.set_setting("last_barre_style"); break;
    case Group::Slur: services.set_setting("last_ligado_articulation"); break;
    case Group::Diagram: services.set_setting("last_fretboard_style"); break;
  }
  save(ctx, services);
  // The settings are saved regardless; the placed mark is restyled only if the user may move it.
  // Colour and size travel this way, while a barre's fraction and prefix are left to the caller
  // through the returned flag.
  if (services.may_move(sel) && services.restyle_placed(sel, *colour, *size)) ctx.document_changed = true;
  return barre_changed;
}

// ---------------------------------------------------------------------------------------------
// Tip pill

namespace {

struct PillColors {
  Color32 surface, accent, border, on_accent, secondary;
};
PillColors pill_colors(AppTheme t) {
  // One row per theme, picked by `theme_index`, so the rows have to stay in that order and the
  // index below five. The third and fourth themes use the same colours.
  static constexpr PillColors kColors[] = {
      {hex(0x1A1613), hex(0xD2A05C), hex(0x5A4A38), hex(0x261A0E), hex(0xEDE4D6)},
      {hex(0xFFFFFF), hex(0x56565A), hex(0xD2D2D7), hex(0xFFFFFF), hex(0x1C1C1F)},
      {hex(0xFAF5ED), hex(0x945517), hex(0xD8C8B0), hex(0xFFFFFF), hex(0x271F17)},
      {hex(0xFAF5ED), hex(0x945517), hex(0xD8C8B0), hex(0xFFFFFF), hex(0x271F17)},
      {hex(0xF8FBFF), hex(0x1C69C4), hex(0xCCDAEA), hex(0xFFFFFF), hex(0x142234)}};
  return kColors[theme::theme_index(t)];
}

}  // namespace

void draw_tip_pill(BarContext& ctx, OptionsBarState& state, BarServices& services) {
  TipLedger& ledger = services.tips();
  if (!ledger.tip_bar_open_here() || ctx.full_screen) return;
  const std::vector<std::string> deck = ledger.tip_deck();
  const std::string text = shown_tip(deck, state.tips.index);
  if (text.empty()) return;
  std::optional<Rect> settings, rail, metronome_key;
  if (ctx.registry) {
    settings = chrome::rect_of(*ctx.registry, "settings_pill");
    rail = chrome::rect_of(*ctx.registry, "tool_rail");
    metronome_key = chrome::rect_of(*ctx.registry, "metronome_key");
  }
  // The rail's rectangle from this frame is preferred; the remembered one serves when there is no
  // registry or the rail is not in it.
  if (!rail) rail = ctx.last_tool_rail;
  const TipPlacement place = tip_placement(ctx.board, settings, rail, metronome_key);
  const AppTheme th = theme::active_theme();
  const PillColors c = pill_colors(th);
  // Clicks are only noted while drawing and applied after the island is closed, so the text, the
  // badge and the deck index agree throughout the frame.
  bool next = false, close = false;
  bare_island(ctx.registry, "tip_pill", Pivot::LeftTop, place.top_left, ctx.scroll_dim, [&] {
    ImDrawList* d = ImGui::GetWindowDrawList();
    ImDrawListSplitter split;
    // The pill's background needs the window's rectangle but must lie beneath the content. The
    // content is therefore drawn into channel 1, the background afterwards into channel 0, and the
    // merge puts channel 0 underneath. Anything drawn before the merge lands in whichever channel
    // is current.
    split.Split(d, 2);
    split.SetCurrentChannel(d, 1);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 0));
    ImGui::Dummy(ImVec2(0, 4));
    ImGui::Dummy(ImVec2(5, 22));
    ImGui::SameLine();
    // The bulb badge.
    const Vec2 at = vv(ImGui::GetCursorScreenPos());
    // The invisible button takes up the layout space and supplies the hover state; the visible
    // badge is painted by hand over the same 18 by 18 square.
    ImGui::InvisibleButton("##tip_bulb", ImVec2(18, 18));
    Response bulb;
    bulb.rect = {at, at + Vec2{18, 18}};
    bulb.hovered = ImGui::IsItemHovered();
    theme::paint(d, theme::CircleShape{bulb.rect.center(), 9, c.accent, {}});
    // The light bulb: a round glass over a short base.
    const Vec2 bc = bulb.rect.center();
    theme::paint(d, theme::CircleShape{{bc.x, bc.y - 1.5f}, 3.5f, c.on_accent, {}});
    theme::paint(d, theme::RectShape{{{bc.x - 1.75f, bc.y + 2.5f}, {bc.x + 1.75f, bc.y + 4.5f}}, 0.5f, c.on_accent, {}});
    bulb.fancy_tooltip("Tip");
    if (ledger.current_tip_is_new(state.tips.index)) {
      ImGui::SameLine();
      const Vec2 ts = theme::measure_text("New", 10.5f);
      const Vec2 p = vv(ImGui::GetCursorScreenPos());
      ImGui::InvisibleButton("##tip_new", ImVec2(ts.x + 10, 16));
      Response nb;
      nb.rect = {p, p + Vec2{ts.x + 10, 16}};
      nb.hovered = ImGui::IsItemHovered();
      theme::paint(d, theme::RectShape{nb.rect, 8, c.accent, {}});
      theme::draw_text(d, {p.x + 5, p.y + (16 - ts.y) / 2}, "New", 10.5f, c.on_accent);
      nb.fancy_tooltip("New since you last closed the tips here");
    }
    ImGui::SameLine();
    ImGui::PushTextWrapPos(0);
    const Vec2 full = theme::measure_text(text, 12);
    const bool truncated = full.x > place.text_max_width;
    std::string shown = text;
    if (truncated) {
      // Shortens the text until it fits together with the ellipsis. Bytes are removed so that no
      // broken UTF-8 sequence remains: for a character stored as E2 80 A6, the first pop takes A6,
      // the inner loop the continuation byte 80, and the last test the lead byte E2.
      while (!shown.empty() && theme::measure_text(shown + "\u2026", 12).x > place.text_max_width) {
        shown.pop_back();
        while (!shown.empty() && (static_cast<unsigned char>(shown.back()) & 0xC0) == 0x80) shown.pop_back();
        if (!shown.empty() && static_cast<unsigned char>(shown.back()) >= 0xC0) shown.pop_back();
      }
      shown += "\u2026";
    }
    ImGui::PopTextWrapPos();
    const Vec2 tp = vv(ImGui::GetCursorScreenPos());
    const Vec2 ss = theme::measure_text(shown, 12);
    // ImGui does not accept an invisible button of zero width, so the width is at least 1 even if
    // the shortened text measures nothing.
    if (ImGui::InvisibleButton("##tip_text", ImVec2(std::max(1.0f, ss.x), 22))) next = true;
    Response tr;
    tr.rect = {tp, tp + Vec2{ss.x, 22}};
    tr.hovered = ImGui::IsItemHovered();
    if (tr.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    theme::draw_text(d, {tp.x, tp.y + (22 - ss.y) / 2}, shown, 12, c.secondary);
    if (truncated) tr.fancy_tooltip(text);
    ImGui::SameLine();
    static chrome::ChromeRegistry scratch;
    chrome::ChromeRegistry& reg = ctx.registry ? *ctx.registry : scratch;
    chrome::Key next_key{{"", theme::icon_next}, "tip_next", "Another tip", "", "", 22};
    if (chrome::show_key(reg, next_key, th).clicked) next = true;
    ImGui::SameLine();
    chrome::Key close_key{{"", theme::icon_close},
                          "tip_close",
                          "Close the tip bar",
                          "",
                          "Closed on this toolbar until it has a new tip. View > Tip Bar brings it back.",
                          22};
    if (chrome::show_key(reg, close_key, th).clicked) close = true;
    ImGui::SameLine();
    ImGui::Dummy(ImVec2(5, 22));
    ImGui::Dummy(ImVec2(0, 4));
    ImGui::PopStyleVar();
    split.SetCurrentChannel(d, 0);
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    // Spans the whole window, including the dummies that pad the content on all sides. Half its
    // height as the radius makes the ends fully round.
    const Rect pill{vv(w->Pos), vv(w->Pos) + vv(w->Size)};
    const float radius = pill.height() / 2;
    const bool dark = theme::is_dark(th);
    // Within the channel, later shapes cover earlier ones: first the shadow, then the filled pill
    // with its border, and last the thin line along the top edge.
    theme::paint(d, theme::ShadowShape{pill, radius, {0, 4}, 14, 0, theme::rgba(0, 0, 0, dark ? 96 : 28)});
    theme::paint(d, theme::RectShape{pill, radius, theme::lerp_opaque(c.surface, c.accent, 0.10),
                                     {1, theme::lerp_opaque(c.border, c.accent, 0.55)}});
    const uint8_t grey = dark ? 0x42 : 0x8f, alpha = dark ? 0x0e : 0x46;
    const Color32 line = theme::from_unmultiplied(grey, grey, grey, alpha);
    // The line starts and ends one radius in from the sides, so it stays on the straight part of
    // the top edge and does not run across the round corners.
    theme::paint(d, theme::LineShape{{pill.min.x + radius, pill.min.y + 1}, {pill.max.x - radius, pill.min.y + 1},
                                     {1, line}});
    split.Merge(d);
  });
  // `deck` is the list that the shown tip came from, so stepping by its size matches what was on
  // screen. The new tip appears on the next frame.
  if (next) state.tips.index = next_tip_index(state.tips.index, deck.size());
  if (close) ledger.close_tip_bar_here();
}

// ---------------------------------------------------------------------------------------------
// Bottom bar

BottomBarActions render_bottom_bar(BarContext& ctx, const BottomBarView& view) {
  // Collects requests and leaves carrying them out to the caller. Fields that nothing was clicked
  // for keep their defaults.
  BottomBarActions act;
  const BottomBarPlan plan = bottom_bar_plan(view.input);
  const AppTheme th = theme::active_theme();
  const Vec2 corner{ctx.board.max.x - 12, ctx.board.max.y - 12};
  static chrome::ChromeRegistry scratch;
  chrome::ChromeRegistry& reg = ctx.registry ? *ctx.registry : scratch;
  // Shared by the corner-only layout and the frameless room pill. It captures by reference, so a
  // click is written straight into `act`.
  auto mutes = [&] {
    Row row;
    if (plan.metronome_mute) {
      row.place();
      if (theme::secondary_compact(metronome_mute_label(view.metronome_muted)).fancy_tooltip(kMetronomeMuteTip).clicked)
        act.toggle_metronome_mute = true;
    }
    if (plan.audition_mute) {
      row.place();
      if (theme::secondary_compact(audition_mute_label(view.audition_muted)).fancy_tooltip(kAuditionMuteTip).clicked)
        act.toggle_audition_mute = true;
    }
  };
  if (plan.corner_only) {
    // In this layout the mute buttons stay at full opacity, while the normal pills below fade with
    // `scroll_dim`. The return skips the page pill altogether.
    if (plan.room_pill == RoomPill::Frameless) bare_island(ctx.registry, "room_pill", Pivot::RightBottom, corner, 1, mutes);
    return act;
  }
  if (plan.page_pill) {
    island(ctx.registry, "page_pill", Pivot::LeftBottom, {ctx.board.min.x + 12, ctx.board.max.y - 12}, ctx.scroll_dim,
           [&] {
             ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2, 2));
             if (plan.page_keys) {
               if (chrome::show_key(reg, {{"", theme::icon_previous}, "page_previous", "Previous page", "PgUp", "", 30},
                                    th)
                       .clicked)
                 act.previous_page = true;
               ImGui::SameLine();
               // The field counts from 1 and the view from 0: page index 4 is shown as 5. The
               // result is compared with the current index, so a field that ends on the same page
               // requests no jump.
               int page = int(view.page_index) + 1;
               ImGui::PushFont(theme::font_for(theme::Family::Proportional, 12));
               // Pads the field to a height of 22: a font size of 12 gets 5 above and below. The
               // lower bound avoids negative padding for a font taller than that.
               ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(5, std::max(0.0f, (22 - ImGui::GetFontSize()) / 2)));
               // Measured from the page count and not from the current page, so the field keeps
               // its width while paging from 9 to 10.
               ImGui::SetNextItemWidth(theme::measure_text(std::to_string(view.input.page_count), 12).x + 16);
               // At 0.25 per pixel, dragging four pixels turns one page. The clamp flag also holds
               // typed numbers within 1 and the page count.
               if (ImGui::DragInt("##page_field", &page, 0.25f, 1, int(view.input.page_count), "%d",
                                  ImGuiSliderFlags_AlwaysClamp))
                 if (auto idx = page_index_for(page, view.input.page_count); idx && *idx != view.page_index)
                   act.jump_to_page = idx;
               ImGui::PopStyleVar();
               ImGui::PopFont();
               ImGui::SameLine();
               theme::label({"/ " + std::to_string(view.input.page_count), 12, theme::tokens().text_muted});
               ImGui::SameLine();
               if (chrome::show_key(reg, {{"", theme::icon_next}, "page_next", "Next page", "PgDn", "", 30}, th).clicked)
                 act.next_page = true;
               ImGui::SameLine();
               ImGui::Dummy(ImVec2(chrome::kPillDividerWidth, 30));
               ImGui::SameLine();
               const PageViewKey k = page_view_key(view.page_view);
               chrome::Key key{{"", k.facing ? theme::icon_page_facing : theme::icon_page_single},
                               "page_view", std::string(k.label), "", std::string(k.tooltip), 30, k.facing, k.enabled};
               // A disabled key still gets drawn with its tooltip, so the click is checked against
               // `enabled` as well.
               if (chrome::show_key(reg, key, th).clicked && k.enabled) act.toggle_page_view = true;
             }
             if (plan.setlist_controls && view.setlist_controls) {
               if (plan.page_keys) ImGui::SameLine(0, 6);
               view.setlist_controls();
             }
             ImGui::PopStyleVar();
           });
  }
  if (plan.room_pill == RoomPill::Local) {
    island(ctx.registry, "room_pill", Pivot::RightBottom, corner, ctx.scroll_dim, [&] {
      ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 2));
      ImGui::Dummy(ImVec2(4, 30));
      ImGui::SameLine();
      const Vec2 p = vv(ImGui::GetCursorScreenPos());
      ImGui::Dummy(ImVec2(14, 30));
      // The dummy reserved a box 14 wide and 30 high; the offset of 8 centres the 14-pixel icon in
      // it, as (30 - 14) / 2.
      theme::paint_icon(theme::icon_lock, Rect::from_size({p.x, p.y + 8}, {14, 14}), theme::tokens().text_muted);
      ImGui::SameLine();
      theme::label({"Local", 12.5f, theme::tokens().text_muted})
          .fancy_tooltip("This score is on this computer only. Nobody else can see it.");
      ImGui::SameLine();
      if (chrome::show_key(reg,
                           {{"", theme::icon_share}, "share", "Share room", "", "Open this score to others in a live room.", 30},
                           th)
              .clicked)
        act.share = true;
      ImGui::SameLine();
      ImGui::Dummy(ImVec2(2, 30));
      ImGui::PopStyleVar();
    });
  } else if (plan.room_pill == RoomPill::Frameless) {
    bare_island(ctx.registry, "room_pill", Pivot::RightBottom, corner, ctx.scroll_dim, [&] {
      mutes();
      // Needed only if a mute button was drawn, since the presenting button then continues that
      // line; with no mute button it is the first item of the island.
      if (plan.metronome_mute || plan.audition_mute) ImGui::SameLine();
      if (plan.stop_presenting) {
        if (theme::secondary_compact("Stop Presenting").clicked) act.stop_presenting = true;
      } else if (plan.start_presenting) {
        if (theme::primary_sized("Start Presenting", {0, 0}, 12, 27, 12).clicked) act.crown_self = true;
      }
    });
  }
  return act;
}

}  // namespace client::options_bar
