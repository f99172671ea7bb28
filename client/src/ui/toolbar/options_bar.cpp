/*
 * Draws one frame of the options bar. A gate computed from the context and the services decides
 * which pills appear, and the settings pill then fills itself with the magic pen's rows, the
 * selection's options or the tool's own row. The row functions edit the armed styles in
 * `BarContext` and then name setting keys to `BarServices`, so a style has to hold its new value
 * before its key is set. Changes to placed marks are reported through `document_changed`, which is
 * raised here and never lowered.
 */
#include "client/src/ui/toolbar/options_bar.hpp"
#include "client/src/theme/draw.hpp"

#include <algorithm>
#include <utility>
#include <string>

#include "imgui.h"

#include "client/src/ui/chrome/gui.hpp"
#include "client/src/ui/toolbar/options_bar_parts.hpp"
#include "client/src/ui/toolbar/rows_gui.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/tokens.hpp"
#include "shared/src/ruler_audio/ruler_audio.hpp"

namespace client::ui::toolbar {

namespace {
// The bar's island, and the window its rows are drawn in.
constexpr const char* kSettingsPill = "settings_pill";
}  // namespace

using chrome::Pivot;
using theme::Vec2;

namespace bar_parts {

void island(ImGuiContext* gui, std::string_view name, Pivot pivot, Vec2 at, float fade,
            const std::function<void()>& content) {
  chrome::show_island(gui, name, pivot, at, fade, theme::active_theme(), content);
}

bool metric_ruler_rows(BarContext& ctx, Row& row, BarServices& services) {
  ToolStyles& s = ctx.styles;
  // An edit of the ruler's options is the tool's arming from now on; the caller applies it to the
  // ruler, which saves it. Only the audio options resynchronise a playing ruler.
  const bool changed = draw_metric_ruler_options(row, s.ruler, s.ruler_custom, s.ruler_color, s.ruler_size);
  // Copied before the audio row is drawn, because both a tempo edit and a rail mix edit come back
  // as `audio.changed`; comparing with the old tempo tells them apart.
  const std::uint16_t tempo = s.ruler_bpm;
  const RulerAudioResult audio = draw_metric_ruler_audio_options(
      row, services.ruler_playing(), s.ruler.polyrhythm.has_value() || s.ruler_custom, s.ruler_bpm, s.ruler_rail_mix);
  if (audio.changed) {
    // A new tempo is saved; a new rail mix is only held.
    if (s.ruler_bpm != tempo) {
      // Clamped before the key is set, since the setting takes its value from the armed styles.
      s.ruler_bpm = shared::ruler_audio::clamp_bpm(s.ruler_bpm);
      services.set_setting("last_metric_ruler_bpm");
      services.save_settings();
    }
    services.sync_metric_ruler_playback();
  }
  if (audio.play_clicked) services.toggle_metric_ruler_playback();
  // Audio edits are left out of the result, so the caller does not treat a tempo or mix change as
  // an edit of the ruler's options.
  return changed;
}

}  // namespace bar_parts

using namespace bar_parts;

bool draw_tool_options(BarContext& ctx, Row& row, BarServices& services) {
  const bool fretboard_selected = ctx.mover_selection && ctx.mover_selection->kind() == SelKind::FretboardDiagram;
  // The selection affects the plan only by being a fretboard diagram or not; the other selected
  // kinds get the same plan as no selection.
  const ToolRowPlan plan = tool_row_plan(ctx.tool, fretboard_selected);
  if (plan.badge) {
    draw_badge(row, *plan.badge, plan.accent, plan.active);
    if (plan.separator) draw_separator(row);
  }
  switch (plan.row) {
    case ToolRow::Nothing: return false;
    case ToolRow::CommentHint:
      // The label call knows nothing of the row, so the text's measured size is handed to the row
      // first.
      row.place(theme::measure_text(kCommentHint, 12).x, theme::measure_text(kCommentHint, 12).y);
      theme::label({std::string(kCommentHint), 12, kBadgeMuted});
      return false;
    case ToolRow::PenFamily: {
      const bool changed = services.pen_family_row(row, ctx.tool, ctx.styles);
      // The pen-family row serves several tools, but the result means "barre style changed" to the
      // caller, so a change reported under another tool is dropped here.
      return changed && ctx.tool == ToolType::Barre;
    }
    default: services.tool_row(row, plan.row, plan.kind, std::nullopt, ctx); return false;
  }
}

// The widgets come from the two-argument overload, which edits `mp` and reports what happened;
// this function carries the result to the settings, the pen and the selected stroke.
void draw_magic_pen_base(BarContext& ctx, Row& row, BarServices& services) {
  MagicPenBase& mp = ctx.styles.magic_pen;
  const MagicPenBaseResult base = draw_magic_pen_base(row, mp);
  if (base.refused) services.toast(kDialRefusal);
  if (base.dial) services.set_magic_pen_tools(*base.dial);
  // The magic pen and the pen share one ink, so the armed pen styles are updated along with the
  // stored ink before the save.
  if (base.ink_changed) {
    ctx.styles.pen_color = mp.colour;
    ctx.styles.pen_thickness = mp.thickness;
    services.set_pen_ink(mp.colour, mp.thickness);
    services.save_settings();
    // The selected stroke (the one the pen has just drawn, or one picked up) takes the new ink.
    // The board's selection, not the dial's target: a new stroke forgets that target.
    const auto& target = ctx.mover_selection;
    // The order matters: permission is asked before the restyle is attempted, and the document
    // counts as changed only if the restyle reports that it altered the stroke.
    if (target && target->kind() == SelKind::Stroke && services.may_move(*target) &&
        services.restyle_placed(*target, mp.colour, mp.thickness))
      ctx.document_changed = true;
  }
  // Handed over on every frame this row is drawn, changed or not, and with no save of its own.
  services.set_magic_pen_straight(mp.straight);
}

// The namespace qualifier is needed in these three forwarders: inside a member, the plain name
// would find the member itself, which hides the free function.
bool BarServices::draw_tool_options(BarContext& ctx, Row& row) { return ui::toolbar::draw_tool_options(ctx, row, *this); }
bool BarServices::draw_selection_options(BarContext& ctx, Row& row, ToolType tool, SelectedItem selection) {
  return ui::toolbar::draw_selection_options(ctx, row, *this, tool, selection);
}
void BarServices::draw_magic_pen_base(BarContext& ctx, Row& row) { ui::toolbar::draw_magic_pen_base(ctx, row, *this); }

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
  // The tip context follows the tool on every frame the gate lets through, whether or not an
  // island shows on it.
  if (!gate.open) return;

  update_tip_context(state.tips, {ctx.tool, ctx.mover_selection.has_value(), toolbar_code(ctx.toolbars)},
                     !ledger.new_tips_here().empty(), state.random);

  bool barre_changed = false;
  if (gate.settings_pill) {
    // The rail is drawn after the bar, so its recorded rectangle may be absent; the one held in
    // the context then stands in. The metronome key below is handled the same way.
    std::optional<Rect> rail = ctx.gui ? chrome::rect_of(ctx.gui, "tool_rail") : std::nullopt;
    if (!rail) rail = ctx.last_tool_rail;
    std::optional<Rect> metronome_key = ctx.gui ? chrome::rect_of(ctx.gui, "metronome_key") : std::nullopt;
    if (!metronome_key) metronome_key = ctx.metronome_key_place;
    const float left = settings_pill_left(ctx.board, rail, metronome_key);
    const float max_width = row_max_width(ctx.board.max.x - left + 12);
    island(ctx.gui, kSettingsPill, Pivot::LeftTop, {left, ctx.board.min.y + 12}, ctx.scroll_dim,
           [&] {
             ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 4));
             // Sliders drawn without a width of their own take 110 points.
             ImGui::PushItemWidth(110);
             // The row sits 3 points below the card's padding and 4 in from its sides; the item
             // spacing belongs between controls, not at the row's edges.
             ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 3);
             // Indented before the group begins, so that the cursor position read for `wrap_at`
             // already includes the side padding.
             ImGui::Indent(4);
             ImGui::BeginGroup();
             Row row;
             row.spacing = 8;
             // An absolute screen x, not a width: with the cursor at 100 and a `max_width` of 600,
             // the row wraps at 700.
             row.wrap_at = ImGui::GetCursorScreenPos().x + max_width;
             if (ctx.tool == ToolType::MagicPen) {
               services.draw_magic_pen_base(ctx, row);
               if (ctx.magic_pen_selection) {
                 draw_separator(row);
                 draw_magic_pen_target(ctx, row, services, *ctx.magic_pen_selection, barre_changed);
               }
             } else if (ctx.mover_selection &&
                        services.draw_selection_options(ctx, row, ctx.tool, *ctx.mover_selection)) {
             } else {
               // Reached when nothing is selected or the selection has no options. The condition
               // above draws the selection's row and tells whether it did, which is why its branch
               // is empty.
               barre_changed = services.draw_tool_options(ctx, row);
             }
             row.end();
             ImGui::EndGroup();
             // Must be read straight after EndGroup, while the group is still the last item; any
             // item in between would replace the rectangle.
             const ImVec2 row_end = ImGui::GetItemRectMax();
             ImGui::Unindent(4);
             ImGui::SetCursorScreenPos(row_end);
             // An empty item at the group's lower right corner grows the content by the right and
             // bottom padding: a group ending at (300, 40) makes the content end at (304, 43).
             ImGui::Dummy(ImVec2(4, 3));
             ImGui::PopItemWidth();
             ImGui::PopStyleVar();
           });
  }
  if (gate.tip_pill) draw_tip_pill(ctx, state, services);
  if (gate.hands_free_pill) {
    island(ctx.gui, "hands_free_pill", Pivot::RightTop, {ctx.board.max.x - 12, ctx.board.min.y + 12}, 1, [&] {
      const ImVec2 at = ImGui::GetCursorScreenPos(), room = ImGui::GetContentRegionAvail();
      // The available room can be negative in a cramped window; flooring it at zero keeps the
      // rectangle from turning inside out.
      const chrome::Rect area{{at.x, at.y}, {at.x + std::max(room.x, 0.0f), at.y + std::max(room.y, 0.0f)}};
      if (chrome::hands_free::pill(area, services.hands_free_paused()).clicked) {
        services.toggle_hands_free_pause();
        theme::request_repaint();
      }
    });
  }
  // Runs after the pills, when the armed fraction and prefix are final for the frame. The flag
  // comes from the tool's row or the magic pen's target row; the selection's options do not set
  // it. Without a document, a cache or a target barre, only the armed style keeps the change.
  if (barre_changed && ctx.doc && ctx.cache) {
    const auto id = barre_restyle_target(ctx.tool, ctx.magic_pen_selection, ctx.mover_selection, ctx.last_placed_barre);
    if (id && restyle_barre(*ctx.doc, *ctx.cache, *id, ctx.styles.barre_fraction, ctx.styles.barre_prefix,
                            services.may_move(SelectedItem{tools::selected::Barre{*id}})))
      ctx.document_changed = true;
  }
}

void draw_magic_pen_target(BarContext& ctx, Row& row, BarServices& services, const SelectedItem& sel,
                           bool& barre_changed) {
  using K = SelKind;
  // The switch works on the kind that `whole_of` returns, not on the selection's raw kind.
  const K kind = tools::whole_of(sel.kind());
  // The enumerators index `kBadges` below, so both lists must keep the same order.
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
    default: return;  // nothing for other marks
  }
  static constexpr std::string_view kBadges[] = {"Text", "Stamp", "\U0001f3b8 Barre", "\u2312 Ligado",
                                                 "\u25a6 Fretboard"};
  const AppTheme th = theme::active_theme();
  draw_badge(row, kBadges[int(group)], th == AppTheme::DarkRosewood ? kBadgeGold : row_accent(th), true);
  draw_separator(row);
  ToolStyles& st = ctx.styles;
  // These point into the armed styles, so the controls edit them in place. Both are dereferenced
  // unchecked, so a new group must set them in the switch below.
  Rgba8* colour = nullptr;
  float* size = nullptr;
  std::string_view label;
  // The barre and ligado thicknesses keep this default range of 1 to 20; the other groups set
  // their own.
  float lo = 1, hi = 20;
  switch (group) {
    case Group::Text: colour = &st.text_color, size = &st.text_size, label = "Font Size", lo = 8, hi = 72; break;
    case Group::Stamp: colour = &st.stamp_color, size = &st.stamp_size, label = "Size", lo = 10, hi = 120; break;
    case Group::Barre: colour = &st.barre_color, size = &st.barre_thickness, label = "Thickness"; break;
    case Group::Slur: colour = &st.ligado_color, size = &st.ligado_thickness, label = "Thickness"; break;
    case Group::Diagram:
      colour = &st.fretboard_color, size = &st.fretboard_size, label = "Size", lo = 24, hi = 160;
      break;
  }
  draw_caption(row, "Color");
  bool changed = draw_color_choice_popup(row, "magic_pen_target", *colour);
  row.space(6);
  // `|=` does not short-circuit, so the slider is still drawn on the frame in which the colour
  // changes.
  changed |= draw_slider_sized(row, label, *size, {lo, hi}, 76);
  if (group == Group::Barre) {
    row.space(6);
    if (auto pick = draw_barre_options(row, st.barre_fraction, st.barre_prefix)) {
      st.barre_fraction = pick->fraction;
      st.barre_prefix = pick->prefix;
      // Raised for the label parts only; a new colour or thickness reaches the mark through
      // `restyle_placed` at the end.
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
  if (!changed) return;
  switch (group) {
    case Group::Text:
      services.set_setting("last_text_color");
      services.set_setting("last_text_size");
      break;
    case Group::Stamp:
      // The three stamp families take the look in turn, each pair saved as it is written.
      for (const auto& [colour_key, size_key] : {std::pair{"last_zorv_color", "last_zorv_size"},
                                                 std::pair{"last_lh_color", "last_lh_size"},
                                                 std::pair{"last_string_color", "last_string_size"}}) {
        services.set_setting(colour_key);
        services.set_setting(size_key);
        services.save_settings();
      }
      break;
    case Group::Barre: services.set_setting("last_barre_style"); break;
    case Group::Slur: services.set_setting("last_ligado_articulation"); break;
    case Group::Diagram: services.set_setting("last_fretboard_style"); break;
  }
  // The stamp loop has already saved after each pair.
  if (group != Group::Stamp) services.save_settings();
  // Colour and size are passed together whichever control changed, so the mark takes the whole
  // armed look: moving only the size slider also gives it the armed colour.
  if (services.may_move(sel) && services.restyle_placed(sel, *colour, *size)) ctx.document_changed = true;
}

// The tempo field is looked up under the name its island is drawn with, so both must use the same
// constant.
bool audition_tempo_typing() { return tempo_field_typing(kSettingsPill); }

}  // namespace client::ui::toolbar
