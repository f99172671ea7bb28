#pragma once
// The first page of a score as the library's cards and tiles draw it: its picture from the
// thumbnail cache when it is there (fitted into the card's page, or covering a room's preview),
// else a shadowed sheet; the tint recent tiles give the page on a dark background; and whether a
// score was opened recently enough to offer resuming it.
#include <cstdint>
#include <optional>

#include "client/src/library/thumbnails.hpp"
#include "client/src/theme/shapes.hpp"
#include "client/src/theme/tokens.hpp"

namespace client::library {

theme::Shapes page_picture_shapes(theme::Rect rect, const theme::Tokens& palette);
// Opened less than a day before `now` (a time after `now` counts as now); never when not opened.
bool opened_within_a_day(std::uint64_t last_opened, std::uint64_t now);

// The largest rectangle of the picture's proportions inside `area`, centred.
theme::Rect fitted_rect(theme::Rect area, std::uint32_t width, std::uint32_t height);
// The part of the picture that covers `area` at the area's width (or its height, when the picture
// is too short for it), from the picture's top: texture coordinates of its corners.
struct CoverUv {
  theme::Vec2 min, max;
  bool operator==(const CoverUv&) const = default;
};
CoverUv cover_uv(theme::Rect area, std::uint32_t width, std::uint32_t height);
// A background is dark when its relative luminance (sRGB linearised, weights 0.2126, 0.7152,
// 0.0722) is below 0.2.
bool is_dark_background(theme::Color32 background);
// What a recent tile's page is multiplied by: #B8AE9C on a dark background, else white.
theme::Color32 recent_page_tint(const theme::Tokens& palette);

// Paints a score's first page into `rect` of the current window: the picture fitted and
// multiplied by `tint`, or the sheet while there is none. Returns the texture drawn (0: the sheet).
TextureId paint_page(theme::Rect rect, const std::optional<Thumbnail>& picture, theme::Color32 tint,
                     const theme::Tokens& palette);
// Paints the picture at the width of `rect` from its top (a room's preview), multiplied by `tint`:
// its top part when it is taller, top-aligned when it is shorter; corners rounded by `radius`.
void paint_page_top(theme::Rect rect, const Thumbnail& picture, float radius, theme::Color32 tint);

}  // namespace client::library
