#pragma once
// The printed page shown in another key, painted over the page's image: the tints of the bars
// left as printed, the white-outs, then the new ink (lines, beams, ties and slurs, glyphs, chord
// names) in black.
#include "client/src/canvas/paint/page_markups.hpp"
#include "client/src/canvas/paint/transposed_glyphs.hpp"
#include "shared/src/score_transpose/transposed.hpp"

namespace client::canvas::paint {

// The tint of a bar left as printed, premultiplied: a faint brown wash over the printed bar.
inline constexpr Color32 kLeftAsPrintedTint{48, 24, 0, 40};

// A glyph painter whose boxes are the built-in outlines' (the ones the exported PDF is drawn from).
GlyphPainter outline_glyph_painter(theme::Shapes& out, bool music_font);

void paint_transposed_page(LayerContext& ctx, const shared::score_transpose::TransposedPage& page,
                           GlyphPainter& glyphs);

}  // namespace client::canvas::paint
