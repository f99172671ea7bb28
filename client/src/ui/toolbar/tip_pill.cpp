// The tip pill: the current tip of the toolbar in hand, a key for another tip and one that
// closes the tip bar, drawn over a pill sized to its content.
#include <algorithm>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"

#include "client/src/ui/chrome/gui.hpp"
#include "client/src/ui/toolbar/options_bar.hpp"
#include "client/src/ui/toolbar/options_bar_parts.hpp"
#include "client/src/ui/toolbar/tips.hpp"
#include "client/src/ui/toolbar/tool_buttons.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/icons.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/tokens.hpp"

namespace client::ui::toolbar {

using chrome::Pivot;
using theme::Vec2;
using namespace bar_parts;

namespace {

using theme::hex;

struct PillColors {
  Color32 surface, accent, border, on_accent, secondary;
};
PillColors pill_colors(AppTheme t) {
  static constexpr PillColors kColors[] = {{hex(0x1A1613), hex(0xD2A05C), hex(0x5A4A38), hex(0x261A0E), hex(0xEDE4D6)},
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
  if (ctx.gui) {
    settings = chrome::rect_of(ctx.gui, "settings_pill");
    rail = chrome::rect_of(ctx.gui, "tool_rail");
    metronome_key = chrome::rect_of(ctx.gui, "metronome_key");
  }
  if (!rail) rail = ctx.last_tool_rail;
  if (!metronome_key) metronome_key = ctx.metronome_key_place;
  const TipPlacement place = tip_placement(ctx.board, settings, rail, metronome_key);
  const AppTheme th = theme::active_theme();
  const PillColors c = pill_colors(th);
  bool next = false, close = false;
  chrome::bare_at_faded(ctx.gui, kTipPill, Pivot::LeftTop, place.top_left, ctx.scroll_dim, [&] {
    ImDrawList* d = ImGui::GetWindowDrawList();
    ImDrawListSplitter split;
    split.Split(d, 2);
    split.SetCurrentChannel(d, 1);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 0));
    ImGui::Dummy(ImVec2(0, 4));
    // The pill's inner margin, 5 points at each end: the row's 8-point spacing only between items.
    ImGui::Dummy(ImVec2(5, 22));
    ImGui::SameLine(0, 0);
    // The pill's badges and text take their places without being controls: a press on them
    // reaches the page beneath, so a stroke that starts on the pill is drawn. A click that stays
    // there is the pill's (the page leaves a click that began in the pill's click area alone).
    const ImGuiIO& io = ImGui::GetIO();
    // Only where nothing lies over the pill: a menu row or a dropdown's list over the tip takes its
    // own click, which must not turn the tip too.
    const auto pointer_on = [&](const Rect& r) { return r.contains(vv(io.MousePos)) && !chrome::covered_under_pointer(); };
    // The bulb badge.
    const Vec2 at = vv(ImGui::GetCursorScreenPos());
    ImGui::Dummy(ImVec2(18, 18));
    Response bulb;
    bulb.rect = {at, at + Vec2{18, 18}};
    bulb.hovered = pointer_on(bulb.rect);
    theme::paint(d, theme::CircleShape{bulb.rect.center(), 9, c.accent, {}});
    // The light bulb: a round glass over a short base.
    const Vec2 bc = bulb.rect.center();
    theme::paint(d, theme::CircleShape{{bc.x, bc.y - 1.5f}, 3.5f, c.on_accent, {}});
    theme::paint(d,
                 theme::RectShape{{{bc.x - 1.75f, bc.y + 2.5f}, {bc.x + 1.75f, bc.y + 4.5f}}, 0.5f, c.on_accent, {}});
    bulb.fancy_tooltip("Tip");
    if (ledger.current_tip_is_new(state.tips.index)) {
      ImGui::SameLine();
      const Vec2 ts = theme::measure_text("New", 10.5f);
      const Vec2 p = vv(ImGui::GetCursorScreenPos());
      ImGui::Dummy(ImVec2(ts.x + 10, 16));
      Response nb;
      nb.rect = {p, p + Vec2{ts.x + 10, 16}};
      nb.hovered = pointer_on(nb.rect);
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
    // A click that stays on the text asks for the next tip.
    ImGui::Dummy(ImVec2(std::max(1.0f, ss.x), 22));
    Response tr;
    tr.rect = {tp, tp + Vec2{ss.x, 22}};
    tr.hovered = pointer_on(tr.rect);
    if (ImGui::IsMouseReleased(ImGuiMouseButton_Left) && tr.hovered && tr.rect.contains(vv(io.MouseClickedPos[0])) &&
        !ImGui::IsMouseDragPastThreshold(ImGuiMouseButton_Left))
      next = true;
    if (ctx.gui) {
      chrome::note_rect(ctx.gui, kTipBulbRect, bulb.rect);
      chrome::note_rect(ctx.gui, kTipTextRect, tr.rect);
      chrome::note_rect(ctx.gui, kTipClickArea,
                        {bulb.rect.min, {tr.rect.max.x, std::max(bulb.rect.max.y, tr.rect.max.y)}});
    }
    if (tr.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    theme::draw_text(d, {tp.x, tp.y + (22 - ss.y) / 2}, shown, 12, c.secondary);
    if (truncated) tr.fancy_tooltip(text);
    ImGui::SameLine();
    ImGuiContext* gui = ctx.gui;
    chrome::Key next_key{{"", theme::icon_next}, "tip_next", "Another tip", "", "", 22};
    if (chrome::Key::show(next_key, gui).clicked) next = true;
    ImGui::SameLine();
    chrome::Key close_key{{"", theme::icon_close},
                          "tip_close",
                          "Close the tip bar",
                          "",
                          "Closed on this toolbar until it has a new tip. View > Tip Bar brings it back.",
                          22};
    if (chrome::Key::show(close_key, gui).clicked) close = true;
    ImGui::SameLine(0, 0);
    ImGui::Dummy(ImVec2(5, 22));
    ImGui::Dummy(ImVec2(0, 4));
    ImGui::PopStyleVar();
    split.SetCurrentChannel(d, 0);
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    const Rect pill{vv(w->Pos), vv(w->Pos) + vv(w->Size)};
    const float radius = pill.height() / 2;
    const bool dark = theme::is_dark(th);
    theme::paint(d, theme::ShadowShape{pill, radius, {0, 4}, 14, 0, theme::rgba(0, 0, 0, dark ? 96 : 28)});
    theme::paint(d, theme::RectShape{pill,
                                     radius,
                                     theme::lerp_opaque(c.surface, c.accent, 0.10),
                                     {1, theme::lerp_opaque(c.border, c.accent, 0.55)}});
    const uint8_t grey = dark ? 0x42 : 0x8f, alpha = dark ? 0x0e : 0x46;
    const Color32 line = theme::from_unmultiplied(grey, grey, grey, alpha);
    theme::paint(
        d, theme::LineShape{{pill.min.x + radius, pill.min.y + 1}, {pill.max.x - radius, pill.min.y + 1}, {1, line}});
    split.Merge(d);
  });
  if (next) state.tips.index = next_tip_index(state.tips.index, deck.size());
  if (close) ledger.close_tip_bar_here();
}

}  // namespace client::ui::toolbar
