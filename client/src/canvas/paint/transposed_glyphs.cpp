/*
 * Turns a music-font character or a chord name into text shapes appended to the painter's list. A
 * chord name is cut at each flat or sharp sign: the ordinary text before it goes out as one run,
 * the sign goes through paint_glyph, and a cursor carries the x position from piece to piece.
 * Where the font gives no box or text measure, fixed proportions stand in.
 */
#include "client/src/canvas/paint/transposed_glyphs.hpp"

#include <string>

#include "base/src/utf8.hpp"

namespace client::canvas::paint {

namespace {

constexpr char32_t kFlat = 0xE260;
constexpr char32_t kSharp = 0xE262;

}  // namespace

void paint_glyph(GlyphPainter& p, char32_t codepoint, theme::Color32 color, float x, float y, float size) {
  // Written as a negated comparison so that a NaN size is turned away along with zero and negative
  // ones.
  if (!(size > 0) || !p.music_font || !p.out) return;
  theme::TextShape t;
  t.text = base::utf8_of(codepoint);
  t.size = 4 * size;  // four staff spaces to the em
  t.family = theme::Family::Smufl;
  t.color = color;
  t.ink_aligned = true;
  if (const std::optional<GlyphBox> box = p.bounds ? p.bounds(codepoint) : std::nullopt) {
    // The glyph's top-left corner, from its box in staff spaces.
    t.pos = {x + size * box->south_west.x, y - size * box->north_east.y};
    t.anchor = {0, 0};
  } else {
    t.pos = {x, y};
    t.anchor = {0, 1};
  }
  p.out->push_back(std::move(t));
}

void paint_chord_name(GlyphPainter& p, std::string_view text, theme::Color32 color, float x, float y, float size) {
  if (!p.out) return;
  float cursor = x;
  std::string run;
  // Emits the text gathered so far and moves the cursor past it. An empty run adds nothing, so a
  // name that starts with a sign, or has two in a row, leaves no blank shape.
  auto flush = [&] {
    if (run.empty()) return;
    const theme::Vec2 extent = p.measure ? p.measure(run, size, theme::Family::Proportional) : theme::Vec2{0, 0};
    // The baseline is taken at 0.78 of the row's height: a row 20 high with y at 100 starts at
    // 84.4.
    const float top = extent.y > 0 ? y - 0.78f * extent.y : y - 0.8f * size;
    p.out->push_back(theme::TextShape{{cursor, top}, {0, 0}, run, size, theme::Family::Proportional, color});
    cursor += extent.x;
    run.clear();
  };
  static constexpr std::string_view kFlatSign = "\u266D", kSharpSign = "\u266F";
  for (std::size_t i = 0; i < text.size();) {
    const std::string_view rest = text.substr(i);
    const bool flat = rest.substr(0, kFlatSign.size()) == kFlatSign;
    const bool sharp = rest.substr(0, kSharpSign.size()) == kSharpSign;
    if (!flat && !sharp) {
      run += text[i++];
      continue;
    }
    flush();
    const char32_t glyph = flat ? kFlat : kSharp;
    const float g = 0.32f * size;
    const std::optional<GlyphBox> box = p.bounds ? p.bounds(glyph) : std::nullopt;
    const float sw_x = box ? box->south_west.x : 0.0f;
    const float ne_x = box ? box->north_east.x : 1.0f;
    // Taking off the box's left edge cancels the offset paint_glyph adds, so the sign's ink starts
    // at the cursor itself.
    paint_glyph(p, glyph, color, cursor - g * sw_x, y - 0.6f * g, g);
    cursor += g * (ne_x - sw_x) + 0.05f * size;
    i += kFlatSign.size();  // both signs are three bytes long
  }
  flush();
}

}  // namespace client::canvas::paint
