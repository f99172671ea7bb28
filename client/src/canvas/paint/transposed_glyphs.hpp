#pragma once
// The two painters of a page shown in another key: one glyph of the music font, placed by its
// bounding box in staff spaces, and a chord name whose sharps and flats are music-font glyphs
// set between runs of ordinary text.
#include <functional>
#include <optional>
#include <string_view>

#include "client/src/theme/shapes.hpp"

namespace client::canvas::paint {

// A glyph's box in staff spaces: its south-west and north-east corners, y up.
struct GlyphBox {
  theme::Vec2 south_west;
  theme::Vec2 north_east;
};

struct GlyphPainter {
  theme::Shapes* out = nullptr;
  // Whether the toolkit holds the music font ("smufl"); without it no glyph is drawn.
  bool music_font = false;
  // A text's size in points (width, height of its first row).
  std::function<theme::Vec2(std::string_view text, float size, theme::Family family)> measure;
  // The music font's box of a glyph, when the font's metadata has one.
  std::function<std::optional<GlyphBox>(char32_t codepoint)> bounds;
};

// One glyph at (x, y) in screen points; `size` is one staff space (the em is four of them).
void paint_glyph(GlyphPainter& p, char32_t codepoint, theme::Color32 color, float x, float y, float size);
// A chord name with its left edge at x and its baseline near y; `size` is the text size in points.
void paint_chord_name(GlyphPainter& p, std::string_view text, theme::Color32 color, float x, float y, float size);

}  // namespace client::canvas::paint
