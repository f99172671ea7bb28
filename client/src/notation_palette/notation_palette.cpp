/*
 * Draws a symbol palette from a layout computed beforehand and reports what the user did with it
 * in that frame. The drawing keeps no state of its own: show takes the layout and the selected
 * symbol, picks colours from the chosen theme, paints the panel and its scrolled body, and returns
 * the clicked symbol, the close request and the on-screen rectangles. Each cell's symbol goes
 * through one chain, from face to ink measurement to fitted size to a shape centred by its ink.
 * The layout must come from the same metrics that palette_metrics returns.
 */
#include "client/src/notation_palette/notation_palette.hpp"
#include "client/src/theme/controls.hpp"

#include <algorithm>
#include <string>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "client/src/theme/color.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/src/theme/toolkit_bridge.hpp"

namespace client::notation_palette {

namespace {

using theme::Color32;
using theme::Rect;

constexpr float kClose = 24;  // the close square

using theme::iv;

// An invisible button that names itself to the toolkit's item hooks as a drawn button does, so
// what records the frame's widgets finds a cell by its symbol's name.
bool named_button(ImGuiContext& g, const char* id, ImVec2 size) {
  // LastItemData describes the most recent item only, so the hook has to follow the button
  // directly, before another item is submitted.
  const bool clicked = ImGui::InvisibleButton(id, size);
  IMGUI_TEST_ENGINE_ITEM_INFO(g.LastItemData.ID, id, g.LastItemData.StatusFlags);
  return clicked;
}

}  // namespace

// Only panel_margin and title_height are read back while drawing; the other values take effect
// through the layout made from them. Ten cells with nine gaps span 10 * 40 + 9 * 4 = 436.
np::PaletteMetrics palette_metrics() {
  np::PaletteMetrics m;
  m.max_columns = 10;
  m.cell = 40;
  m.gap = 4;
  m.panel_margin = 12;
  m.header_height = 22;
  m.title_height = 34;
  m.section_gap = 8;
  m.screen_margin = 8;
  m.anchor_offset = 12;
  m.max_height_share = 0.8f;
  m.band_inset = 6;
  return m;
}

// The fixed set and the theme set are filled separately, so a colour added to PaletteColors has to
// be assigned in both branches.
PaletteColors palette_colors(std::optional<theme::AppTheme> chosen) {
  PaletteColors c;
  if (!chosen) {
    c.fill = theme::rgb(0x1A, 0x16, 0x13);
    c.border = theme::rgb(0x5A, 0x4A, 0x38);
    c.title = c.symbol = c.close = theme::rgb(0xED, 0xE4, 0xD6);
    c.close_hovered = c.symbol_hovered = theme::rgb(0xFF, 0xC9, 0x78);
    c.box = theme::rgb(0x40, 0x2E, 0x18);
    c.box_border = theme::rgb(0xB4, 0x76, 0x3A);
    c.accidentals_title = theme::rgb(0xE8, 0xB6, 0x65);
    c.section_title = theme::rgb(0x96, 0x8E, 0x84);
    c.cell = theme::rgb(0x20, 0x1B, 0x17);
    c.cell_hovered = theme::rgb(0x26, 0x1A, 0x0E);
    c.selected = theme::rgb(0xD2, 0xA0, 0x5C);
    c.border_width = 1.5f;
    return c;
  }
  const theme::Tokens& t = theme::tokens_for(*chosen);
  c.fill = t.surface;
  c.border = t.border;
  c.title = t.text_strong;
  c.close = t.text_muted;
  c.close_hovered = t.accent_bright;
  c.box = t.accent_wash;
  c.box_border = t.accent;
  c.accidentals_title = t.accent;
  c.section_title = t.text_muted;
  c.cell = t.field;
  c.cell_hovered = t.surface_alt;
  c.symbol = t.text;
  c.symbol_hovered = t.accent_bright;
  c.selected = t.accent;
  c.border_width = 1.0f;
  return c;
}

SymbolFont font_for(bool music, float size) {
  return {music ? theme::Family::Smufl : theme::Family::Proportional, size};
}

// Italic is settled first because font_for chooses between two faces only. The size of 0 passed to
// it is a filler, since just the family is read.
theme::Family symbol_family(shared::notation_stamp::NotationSymbol symbol) {
  const auto kind = shared::notation_stamp::font(symbol);
  if (kind == shared::notation_stamp::SymbolFont::Italic) return theme::Family::Italic;
  return font_for(kind == shared::notation_stamp::SymbolFont::Music, 0).family;
}

theme::TextShape layout_symbol(shared::notation_stamp::NotationSymbol symbol, theme::Color32 color, float size) {
  return theme::TextShape{{0, 0}, {0, 0}, std::string(shared::notation_stamp::glyph(symbol)), size,
                          symbol_family(symbol), color};
}

// With ink_aligned set, the half-and-half anchor refers to the visible ink instead of the line
// box, so a glyph that sits high or low in its line still lands in the middle.
theme::TextShape ink_centred(theme::TextShape text, theme::Vec2 at) {
  text.pos = at;
  text.anchor = {0.5f, 0.5f};
  text.ink_aligned = true;
  return text;
}

theme::TextShape symbol_in_cell(const Rect& cell, shared::notation_stamp::NotationSymbol symbol, Color32 color) {
  // The size function wants x, y, width and height, not the two corners a Rect holds. symbol_ink
  // measures with the same family the shape is drawn in, so the fit matches the drawing.
  const float size = cell_symbol_size({cell.min.x, cell.min.y, cell.width(), cell.height()}, symbol, symbol_ink);
  return ink_centred(layout_symbol(symbol, color, size), cell.center());
}

std::array<float, 2> symbol_ink(shared::notation_stamp::NotationSymbol symbol, float size) {
  const std::string_view glyph = shared::notation_stamp::glyph(symbol);
  const theme::Family family = symbol_family(symbol);
  // An absent or flat ink box falls through to the line box, which gives the fit a usable extent
  // for a glyph with nothing visible.
  if (const auto box = theme::text_ink_box(glyph, size, family); box && box->width() > 0 && box->height() > 0)
    return {box->width(), box->height()};
  const theme::Vec2 line = theme::measure_text(glyph, size, family);
  return {line.x, line.y};
}

void paint_symbol_in_cell(ImDrawList* dl, const Rect& cell, shared::notation_stamp::NotationSymbol symbol,
                          Color32 color) {
  const theme::TextShape t = symbol_in_cell(cell, symbol, color);
  theme::draw_text_ink_aligned(dl, t.pos, t.anchor, t.text, t.size, t.color, t.family);
}

PaletteResponse show(ImGuiContext* gui, const np::PaletteLayout& layout,
                     std::optional<shared::notation_stamp::NotationSymbol> selected) {
  // The caller's context is put back at the end, so an early return between the two switches would
  // leave later toolkit calls working on the wrong context.
  ImGuiContext* const outer = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(gui);
  const PaletteColors colors = palette_colors(theme::chosen_theme());
  // The inner margin and the title strip's height come from the table the layout was made with,
  // so the cells are drawn where the layout put them.
  const np::PaletteMetrics metrics = palette_metrics();
  const float margin = metrics.panel_margin, strip = metrics.title_height;
  PaletteResponse out;
  const theme::Vec2 origin{layout.origin[0], layout.origin[1]};
  const theme::Vec2 size{layout.size[0], layout.size[1]};
  out.window = Rect::from_size(origin, size);
  ImGui::SetNextWindowPos(iv(origin));
  ImGui::SetNextWindowSize(iv(size));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  // It takes the focus as it appears, which puts it in front of the board it was opened from.
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings;
  // End runs whether or not Begin returns true, and EndChild follows the same rule below; moving
  // either inside its condition would unbalance the toolkit's window stack.
  if (ImGui::Begin("##notation palette", nullptr, flags)) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    theme::paint(dl, theme::RectShape{out.window, 8, colors.fill, {colors.border_width, colors.border}});
    // The title strip: the name on the left, the close cross on the right.
    theme::draw_text_anchored(dl, {origin.x + margin, origin.y + strip / 2}, {0, 0.5f}, "Notation", 16,
                              colors.title);
    const theme::Vec2 close_centre{out.window.max.x - 22, origin.y + strip / 2};
    const Rect close = Rect::from_size(close_centre - theme::Vec2{kClose / 2, kClose / 2}, {kClose, kClose});
    ImGui::SetCursorScreenPos(iv(close.min));
    if (named_button(*gui, "close", {kClose, kClose})) out.closed = true;
    const bool close_hovered = ImGui::IsItemHovered();
    // The invisible button reports on release, while this test reports on the press itself. If the
    // palette is still shown when the button is released, closed is set in that frame too, so
    // handling it has to bear repetition.
    if (close_hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) out.closed = true;
    // 24 * 0.32 = 7.68 is left free on each side, so the cross spans 8.64 of the square.
    const float inset = kClose * 0.32f;
    const Color32 cross = close_hovered ? colors.close_hovered : colors.close;
    theme::paint(dl, theme::LineShape{close.min + theme::Vec2{inset, inset}, close.max - theme::Vec2{inset, inset}, {1.4f, cross}});
    theme::paint(dl, theme::LineShape{{close.max.x - inset, close.min.y + inset}, {close.min.x + inset, close.max.y - inset},
                                      {1.4f, cross}});

    // The body scrolls inside the rest of the panel.
    const theme::Vec2 body_at{origin.x, layout.content_origin[1]};
    // A child height of 0 means "use the remaining space" to the toolkit, hence the floor of 1.
    const theme::Vec2 body_size{size.x, std::max(layout.view_size[1], 1.0f)};
    out.content = Rect::from_size(body_at, body_size);
    ImGui::SetCursorScreenPos(iv(body_at));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, IM_COL32(0, 0, 0, 0));
    if (ImGui::BeginChild("scroll", iv(body_size), false, ImGuiWindowFlags_NoBackground)) {
      ImDrawList* body = ImGui::GetWindowDrawList();
      const ImVec2 top = ImGui::GetCursorScreenPos();  // follows the scroll
      const theme::Vec2 base{top.x + margin, top.y};
      // Layout rectangles are x, y, width and height relative to the content. Scrolled down by
      // 100, the base lies 100 higher and everything placed through it moves along.
      auto on_screen = [&base](const np::PRect& r) { return Rect::from_size(base + theme::Vec2{r[0], r[1]}, {r[2], r[3]}); };
      for (const auto& band : layout.bands)
        theme::paint(body, theme::RectShape{on_screen(band.rect), 6, colors.box, {1.0f, colors.box_border}});
      for (const auto& header : layout.headers) {
        const Rect r = on_screen(header.rect);
        const bool accidentals =
            header.section == static_cast<std::uint8_t>(shared::notation_stamp::NotationGroup::Accidentals);
        theme::draw_text_anchored(body, {r.min.x, r.center().y}, {0, 0.5f}, np::section_title(header.section), 13,
                                  accidentals ? colors.accidentals_title : colors.section_title);
      }
      for (const auto& cell : layout.cells) {
        const Rect r = on_screen(cell.rect);
        ImGui::SetCursorScreenPos(iv(r.min));
        // A symbol can appear both among the recent ones and in its own section. The suffix after
        // ## keeps the two ids apart, while the part before it stays the symbol's name.
        const std::string id =
            fmt::format("{}##cell{}", shared::notation_stamp::name(cell.symbol), cell.recent ? 1 : 0);
        // The toolkit does not accept an invisible button with a zero side, so each side is at
        // least 1. The button comes before the painting because the colours depend on its hover
        // state.
        bool clicked = named_button(*gui, id.c_str(), {std::max(r.width(), 1.0f), std::max(r.height(), 1.0f)});
        const bool hovered = ImGui::IsItemHovered();
        // As with the close square, a press counts at once and the release may report the same
        // symbol again in a later frame.
        clicked = clicked || (hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left));
        const bool is_selected = selected && *selected == cell.symbol;
        theme::paint(body, theme::RectShape{r, 4, hovered ? colors.cell_hovered : colors.cell,
                                            is_selected ? theme::Stroke{1.5f, colors.selected} : theme::Stroke{}});
        paint_symbol_in_cell(body, r, cell.symbol, hovered ? colors.symbol_hovered : colors.symbol);
        if (hovered) theme::hover_text(std::string(shared::notation_stamp::label(cell.symbol)));
        if (clicked) out.chosen = cell.symbol;
        // Cells scrolled out of view are listed too; compare them with out.content to learn which
        // can be seen.
        out.cells.push_back({{r.min.x, r.min.y, r.width(), r.height()}, cell.symbol, cell.recent});
      }
      // The scrolled extent: the content widened by the margins on both sides.
      ImGui::SetCursorScreenPos(top);
      // This item, laid from the top of the body, sets how far it scrolls. Without it the extent
      // would end at the last cell submitted.
      ImGui::Dummy({layout.content_size[0] + 2 * margin, std::max(layout.content_size[1], 1.0f)});
    }
    ImGui::EndChild();
    ImGui::PopStyleColor();
  }
  ImGui::End();
  ImGui::PopStyleVar(2);
  ImGui::SetCurrentContext(outer);
  return out;
}

std::array<float, 2> clamp_center(std::array<float, 4> r, float x, float y, float m) {
  const auto axis = [m](float lo, float hi, float v) {
    // Besides centring, this keeps the clamp's lower bound from passing its upper one. With a
    // margin of 20, a span of 0 to 30 gives 15, while 95 in a span of 0 to 100 gives 80.
    if (hi - lo < 2 * m) return (lo + hi) * 0.5f;
    return std::clamp(v, lo + m, hi - m);
  };
  return {axis(r[0], r[2], x), axis(r[1], r[3], y)};
}

std::string selected_badge(shared::notation_stamp::NotationSymbol symbol) {
  return "\U0001D110 Notation \u2022 " + std::string(shared::notation_stamp::label(symbol));
}

// The symbol is measured once at its base size and scaled in proportion, never enlarged. In a 40
// by 40 cell the room is 30 by 30: at base 24, ink of 36 by 20 gives a fit of 30 / 36, so the size
// becomes 20. Without a measure the base size is returned unfitted.
float cell_symbol_size(std::array<float, 4> cell, shared::notation_stamp::NotationSymbol symbol,
                       const InkMeasure& ink) {
  const float inner_w = cell[2] - 10, inner_h = cell[3] - 10;
  const float base = 24.0f * std::max(shared::notation_stamp::scale(symbol), 0.75f);
  if (!ink) return base;
  const auto box = ink(symbol, base);
  const float fit = std::min(inner_w / std::max(box[0], 1.0f), inner_h / std::max(box[1], 1.0f));
  if (fit < 1.0f) return std::max(base * fit, 2.0f);
  return base;
}

}  // namespace client::notation_palette
