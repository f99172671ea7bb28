#pragma once
// The badge of a comment's sign as the page paints it beside the comment, and as the comment
// composer's sign picker shows it on each of its tiles: a plate in the sign's colour with the
// sign's glyph, or the three text lines of a plain comment. All return shapes; nothing draws.
#include <cstdint>

#include "client/src/theme/shapes.hpp"

namespace client::canvas::comment_sign_paint {

inline constexpr theme::Color32 kGlyphBrown = theme::rgb(60, 38, 10);
inline constexpr theme::Color32 kLockGold = theme::rgb(255, 205, 70);

// The badge's fill for a sign kind (0 plain, 1..5 the signs; others as plain).
theme::Color32 badge_fill(std::uint8_t kind);
// The glyph of a sign kind 1..5 around the badge's centre; nothing for other kinds.
theme::Shapes sign_glyph_shapes(const theme::Rect& badge, std::uint8_t kind);
// The whole badge in the rectangle: shadow, plate, border, then the glyph (kind 0: three lines).
theme::Shapes badge_shapes(const theme::Rect& badge, std::uint8_t kind);

}  // namespace client::canvas::comment_sign_paint
