// The user's fixes of the printed music painted over the page: white-outs with their staff lines
// drawn again, redrawn strokes, the new glyph, and the dots that mark the bars carrying fixes.
#include <algorithm>
#include <cmath>

#include "client/src/canvas/overlays/page_layers.hpp"
#include "client/src/canvas/paint/transposed_glyphs.hpp"
#include "score_reader/src/patch_engine/glyph.hpp"

namespace client::canvas::overlays {

namespace sp = shared::score_patch;

// Paints from the bottom up: white-out, staff lines, strokes, glyph. The white-out has to come
// first, or it would hide the rest. A patch that only sets a length has nothing to paint.
void paint_patch(theme::Shapes& out, const PageFrame& frame, geometry::Rotation turn, const sp::ScorePatch& p, Color32 color,
                 bool music_font) {
  if (std::holds_alternative<sp::SetLength>(p.operation)) return;
  const auto at = [&](float x, float y) {
    const geometry::NormPoint v = turn.to_view_point(x, y);
    return frame.norm({v.x, v.y});
  };
  const float H = frame.h();
  const float s = p.staff_space * H;
  // Line width follows the staff: a space of 10 points gives 1.3, while one of 3 would give 0.39
  // and is raised to 0.5 so that the lines stay visible.
  const float w = std::max(0.13f * s, 0.5f);
  constexpr Color32 kBlack{0, 0, 0, 255}, kWhite{255, 255, 255, 255};
  if (p.mask) {
    const auto& m = *p.mask;
    // The corners are sorted when the rectangle is built because a turned page can swap them.
    const theme::Vec2 a = at(m.x, m.y), b = at(m.x + m.width, m.y + m.height);
    out.push_back(theme::RectShape{{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}},
                                   0,
                                   kWhite,
                                   {}});
    for (int k = 0; k <= 4; ++k) {
      const float y = p.staff_top + static_cast<float>(k) * p.staff_space;
      // Only the staff lines the mask covered are drawn again. With the staff's top at 0.20, a
      // space of 0.01 and a mask from 0.215 to 0.235, those are the lines at 0.22 and 0.23.
      if (y >= m.y && y <= m.y + m.height) out.push_back(theme::LineShape{at(m.x, y), at(m.x + m.width, y), {w, kBlack}});
    }
  }
  const bool slur = std::holds_alternative<sp::InsertSlur>(p.operation);
  for (const auto& r : p.redraw) out.push_back(theme::LineShape{at(r[0], r[1]), at(r[2], r[3]), {w, slur ? color : kBlack}});
  if (std::holds_alternative<sp::WhiteoutErase>(p.operation)) return;
  const auto code = sp::smufl(p.glyph_type);
  // The negated test also turns away a NaN size.
  if (!code || !(s > 0)) return;
  paint::GlyphPainter glyphs;
  glyphs.out = &out;
  glyphs.music_font = music_font;
  glyphs.bounds = [](char32_t c) -> std::optional<paint::GlyphBox> {
    const auto b = score_reader::patch_engine::glyph::glyph_bounds(c);
    if (!b) return std::nullopt;
    return paint::GlyphBox{{b->min.first, b->min.second}, {b->max.first, b->max.second}};
  };
  if (!glyphs.bounds(*code)) return;
  const theme::Vec2 origin = at(p.glyph_origin[0], p.glyph_origin[1]);
  paint::paint_glyph(glyphs, *code, color, origin.x, origin.y, s);
}

// Gives one mark for each bar and staff, however many patches they carry; the first patch in the
// list decides its place. Staffs are told apart by exact equality of staff_top.
std::vector<std::array<float, 2>> bar_fix_marks(const std::vector<sp::ScorePatch>& patches,
                                            const std::function<std::optional<float>(const sp::ScorePatch&)>& measure_right) {
  std::vector<std::array<float, 2>> out;
  std::vector<std::pair<std::uint64_t, float>> seen;
  for (const sp::ScorePatch& p : patches) {
    const std::pair<std::uint64_t, float> key{p.bar_number, p.staff_top};
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
    seen.push_back(key);
    const std::optional<float> right = measure_right ? measure_right(p) : std::nullopt;
    // A known right edge of 0.5 puts the mark at 0.494, just inside the bar; otherwise the patch's
    // own right edge serves. The mark sits one staff space above the staff.
    const float x = right ? *right - 0.006f : p.bounding_box.x + p.bounding_box.width;
    out.push_back({x, p.staff_top - p.staff_space});
  }
  return out;
}

}  // namespace client::canvas::overlays
