/*
 * Lays out a field's text with the bidi caret galley and adds pointer selection on top of the
 * editor. finish_bidi_field runs after the editor: it takes the galley and pointer from the
 * editor's output, overwrites the cursor in the state stored under the same id, then paints the
 * selection. It looks at the first row only.
 */
#include "client/src/theme/bidi_caret.hpp"

#include <cmath>

#include "imgui.h"

#include "client/src/bidi/caret.hpp"
#include "client/src/bidi/utf.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"

namespace client::theme {

using namespace client::bidi;

Layouter create_bidi_layouter(float font_size, theme::Family family) {
  return [font_size, family](std::string_view text, float wrap) {
    ImFont* font = theme::font_for(family, font_size);
    // Brings the raster's measures to the wanted size: a 16 point raster used at 20 gives 1.25, so
    // an advance of 8 becomes 10.
    const float scale = font_size / font->FontSize;
    Advance adv = [font, scale](char32_t c) { return font->GetCharAdvance(static_cast<ImWchar>(c)) * scale; };
    return bidi_caret_galley(text, adv, font->FontSize * scale, wrap);
  };
}

void finish_bidi_field(const EditorOutput& out, const std::string& text, theme::Color32 selection) {
  if (out.galley.rows.empty()) return;
  const Row& row = out.galley.rows[0];
  EditorState& st = editor_state(out.id);
  const ImGuiIO& io = ImGui::GetIO();
  if (out.has_pointer) {
    const bool pressed = io.MouseClicked[0], shift = io.KeyShift;
    float x = out.pointer.x - out.galley_pos.x;
    std::size_t n = row.glyphs.size(), idx = 0;
    float best = INFINITY;
    // The stops are each glyph's x and, at i == n, the row's right edge. With glyphs at 0, 10 and
    // 25 and the edge at 30, a pointer at 19 picks index 2; a tie keeps the earlier index.
    for (std::size_t i = 0; i <= n; ++i) {
      float d = std::fabs((i < n ? row.glyphs[i].x : row.right) - x);
      if (d < best) {
        best = d;
        idx = i;
      }
    }
    std::optional<CursorRange> set;
    if (out.clicked && out.click_count >= 3) {
      set = CursorRange{char_count(text), 0};
    } else if (out.clicked && out.click_count == 2) {
      auto [s, e] = word_at(text, idx);
      set = CursorRange{e, s};
    } else if (pressed) {
      // Shift keeps the old anchor (secondary) and moves only the primary end; a plain press
      // collapses both onto idx.
      std::size_t secondary = (st.cursor && shift) ? st.cursor->secondary : idx;
      set = CursorRange{idx, secondary};
    } else if (out.dragged) {
      // The anchor stays where the press put it: pressing at 2 and dragging to 5 gives primary 5,
      // secondary 2.
      set = CursorRange{idx, st.cursor ? st.cursor->secondary : idx};
    }
    if (set) {
      st.cursor = set;
      theme::request_repaint();
    }
  }
  if (out.focused && st.cursor) {
    std::size_t lo = st.cursor->lo(), hi = st.cursor->hi();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    theme::Rect clip = out.rect.expand(1, 1);
    dl->PushClipRect({clip.min.x, clip.min.y}, {clip.max.x, clip.max.y}, true);
    theme::Color32 half = theme::scale_linear(selection, 0.5f);
    // One range of characters can cover several separate stretches of a row of mixed direction,
    // hence a rectangle per span.
    for (const Span& s : selection_spans(row, lo, hi))
      theme::paint(dl, theme::RectShape{{{out.galley_pos.x + s.x0, out.galley_pos.y + row.top},
                                         {out.galley_pos.x + s.x1, out.galley_pos.y + row.bottom}},
                                        0,
                                        half,
                                        {}});
    dl->PopClipRect();
  }
}

}  // namespace client::theme
