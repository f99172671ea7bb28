#pragma once
// The notation palette: its window, a rounded panel titled "Notation" with a close cross, and below
// it a scrolled body of titled sections of symbol cells (the recent symbols first, the
// accidentals in a framed band). Each symbol is drawn in its own face (the music font, or the text
// font, words in italics), sized to fit its cell around its visible ink.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/src/theme/app_theme.hpp"
#include "client/src/theme/shapes.hpp"
#include "shared/src/notation_palette/palette_layout.hpp"
#include "shared/src/notation_stamp/notation_stamp.hpp"

struct ImDrawList;
struct ImGuiContext;

namespace client::notation_palette {

namespace np = ::shared::notation_palette;

// The metrics the palette is laid out with: 10 cells of 40 with gaps of 4, inner margin 12,
// header 34, at most 0.8 of the screen tall.
np::PaletteMetrics palette_metrics();

struct PaletteColors {
  theme::Color32 fill, border, title, close, close_hovered, box, box_border, accidentals_title, section_title, cell,
      cell_hovered, symbol, symbol_hovered, selected;
  float border_width = 1.5f;
};
// The theme's tokens when one is chosen; the palette's own fixed colours without.
PaletteColors palette_colors(std::optional<theme::AppTheme> chosen);

// A face at a size: the music font "smufl" when `music`, else the proportional text face.
struct SymbolFont {
  theme::Family family = theme::Family::Proportional;
  float size = 13;
};
SymbolFont font_for(bool music, float size);
// The face a symbol is drawn in (the words in the italic face).
theme::Family symbol_family(shared::notation_stamp::NotationSymbol symbol);
// A symbol's glyph laid out on its own: its face (the music font, the text face, or the italic
// face for words), the size and colour given, no wrapping; placed by its top-left corner at the
// origin.
theme::TextShape layout_symbol(shared::notation_stamp::NotationSymbol symbol, theme::Color32 color, float size);
// The laid-out text placed so that the centre of its visible ink lies on `at`.
theme::TextShape ink_centred(theme::TextShape text, theme::Vec2 at);
// The symbol in a cell as the palette draws it: at the size that fits the cell less 5 each side,
// centred by its ink on the cell's centre.
theme::TextShape symbol_in_cell(const theme::Rect& cell, shared::notation_stamp::NotationSymbol symbol,
                                theme::Color32 color);
// A symbol's ink box (width, height) at a size, from its drawn glyphs (the line box when it has
// no ink). Needs the toolkit's fonts.
std::array<float, 2> symbol_ink(shared::notation_stamp::NotationSymbol symbol, float size);
// The symbol centred by its ink on the cell, at the size that fits the cell less 5 each side.
void paint_symbol_in_cell(ImDrawList* dl, const theme::Rect& cell, shared::notation_stamp::NotationSymbol symbol,
                          theme::Color32 color);

struct PaletteResponse {
  std::vector<np::PaletteCell> cells;  // as drawn, on screen
  std::optional<shared::notation_stamp::NotationSymbol> chosen;
  bool closed = false;
  theme::Rect window, content;  // the panel, and the part of its body in view
};

// Draws the palette into the toolkit's context `gui` where the layout puts it, in the colours of
// the theme the user has chosen (its own fixed colours before one is chosen); the selected
// symbol's cells are framed.
PaletteResponse show(ImGuiContext* gui, const np::PaletteLayout& layout,
                     std::optional<shared::notation_stamp::NotationSymbol> selected);

// Per axis: the rectangle's centre when it is narrower than twice the margin, else the
// coordinate kept the margin inside it. The rectangle is min x, min y, max x, max y.
std::array<float, 2> clamp_center(std::array<float, 4> rect, float x, float y, float margin);
// The selection options' badge of a notation stamp: the fermata sign, "Notation", the label.
std::string selected_badge(shared::notation_stamp::NotationSymbol symbol);

// The ink box (width, height) of a symbol laid out at a size.
using InkMeasure = std::function<std::array<float, 2>(shared::notation_stamp::NotationSymbol, float size)>;
// The size a symbol is drawn at in a palette cell (x, y, w, h): 24 × its scale (at least 0.75),
// shrunk to fit the cell less 5 on each side, never below 2.
float cell_symbol_size(std::array<float, 4> cell, shared::notation_stamp::NotationSymbol symbol,
                       const InkMeasure& ink);

}  // namespace client::notation_palette
