#pragma once
// A score's rating as a row of five stars: the read-only row of the score cards and the table,
// and the one star the inspector's star control draws. Shapes only; the caller paints them.
#include <array>
#include <cstdint>

#include "client/src/theme/shapes.hpp"
#include "client/src/theme/tokens.hpp"

namespace client::library {

// The ten points of a star around (cx, cy): the tips at radius r (the first at the top), the
// inner corners at 0.45 r between them.
std::array<theme::Vec2, 10> star_points(float cx, float cy, float r);
// One star: filled (the inner pentagon and the five tips, no outline) or outlined (1.1 wide).
theme::Shapes paint_star(bool filled, theme::Color32 colour, float cx, float cy, float r);
// The width of a row of five stars of this size.
constexpr float stars_width(float size) { return size * 5 + 8; }
// The row in the area whose top-left is `at`: the first `rating` stars filled in the accent
// colour, the others outlined in the faint text colour.
theme::Shapes stars_shapes(theme::Vec2 at, std::uint8_t rating, float size, const theme::Tokens& palette);

}  // namespace client::library
