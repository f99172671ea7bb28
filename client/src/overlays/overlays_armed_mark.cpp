/*
 * Builds the notation tool's pointer glyph from the armed marks and tool styles, paints it on the
 * foreground list and hides the system pointer. The result tells the caller whether the glyph
 * replaced the pointer.
 */
#include "client/src/overlays/overlays_cursors.hpp"

#include <imgui.h>

#include "client/src/tools/tool_styles.hpp"
#include "client/src/canvas/paint/page_frame.hpp"
#include "client/src/canvas/painter/ink_text.hpp"
#include "client/src/ui/chrome/armed_glyph.hpp"
#include "client/src/theme/draw.hpp"

namespace client::overlays::cursors {

using theme::Vec2;

// When no glyph comes back, it returns false with the pointer shape and the overlay state
// untouched.
bool armed_mark_cursor(OverlaysFrameState& o, const OverlaysCursorInputs& in,
                       const canvas::paint::PagePlacement& placement, Vec2 p) {
  const tools::ToolStyles& styles = *in.styles;
  ui::chrome::ArmedGlyphInput g;
  g.notation_tool = true;
  g.toolbar_mark = in.toolbar_mark;
  // The range check must precede the cast: 255 means no mark is armed, and would otherwise become
  // an invalid symbol.
  if (const std::uint8_t held = in.notation_armed; held < shared::notation_stamp::kSymbolCount)
    g.held_mark = static_cast<shared::notation_stamp::NotationSymbol>(held);
  for (int i = 0; i < 4; ++i) g.color[i] = styles.zorv_color[i];
  g.size = styles.zorv_size;
  g.page_scale = placement.scale;
  if (std::optional<theme::TextShape> glyph = ui::chrome::armed_glyph(g, p)) {
    // Placed by its ink on the pointer, over everything on the board.
    canvas::painter::paint_galley_ink_aligned(ImGui::GetForegroundDrawList(), glyph->anchor,
                                              theme::lay_out_text(glyph->text, glyph->size, glyph->family),
                                              glyph->color, glyph->pos);
    ImGui::SetMouseCursor(ImGuiMouseCursor_None);
    // Moved last, since the painting above still reads the glyph.
    o.armed_glyph = std::move(glyph);
    o.cursor.drawn = tools::ToolType::NotationStamp;
    o.cursor.pointer = p;
    return true;
  }
  return false;
}

}  // namespace client::overlays::cursors
