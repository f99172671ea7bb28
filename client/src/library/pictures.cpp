/*
 * Draws a score's first page from its thumbnail, or a shadowed sheet when there is none. The
 * functions for rectangles, texture coordinates and tint only calculate; paint_page and
 * paint_page_top use their results to add to the draw list of the current ImGui window, so they
 * must be called while one is being built. Fitting shows the whole page and may leave margins,
 * while covering fills the area and cuts the page.
 */
#include "client/src/library/pictures.hpp"

#include <algorithm>

#include "imgui.h"
#include "client/src/theme/color.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/paint.hpp"
#include "client/src/theme/controls.hpp"

namespace client::library {

namespace {

ImTextureID toolkit_texture(TextureId id) { return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(id)); }
ImU32 toolkit_colour(theme::Color32 c) { return theme::to_toolkit(c); }

}  // namespace

theme::Shapes page_picture_shapes(theme::Rect r, const theme::Tokens& t) {
  theme::Shapes out;
  // The shadow goes in before the sheet, which then covers all of it but a rim of 1 at the sides
  // and 3 below.
  out.push_back(theme::RectShape{{{r.min.x - 1, r.min.y + 1}, {r.max.x + 1, r.max.y + 3}}, 3, theme::rgba(0, 0, 0, 40), {}});
  out.push_back(theme::RectShape{r, 2, t.surface_alt, {}});
  theme::paint_score_sheet(out, r, t);
  return out;
}

bool opened_within_a_day(std::uint64_t last_opened, std::uint64_t now) {
  if (last_opened == 0) return false;
  // The subtraction is unsigned and would wrap to a huge value for a time after now, so that case
  // becomes 0. The limit itself is outside: 86399 seconds ago counts, 86400 does not.
  const std::uint64_t since = now > last_opened ? now - last_opened : 0;
  return since < 86400;
}

theme::Rect fitted_rect(theme::Rect area, std::uint32_t width, std::uint32_t height) {
  // Written as !(x > 0) so that a NaN side is turned away too, which x <= 0 would let through.
  if (width == 0 || height == 0 || !(area.width() > 0) || !(area.height() > 0)) return area;
  // The smaller ratio keeps both sides inside. A 600 by 800 picture in a 300 by 300 area has
  // ratios 0.5 and 0.375, so it is drawn 225 by 300.
  const float scale = std::min(area.width() / static_cast<float>(width), area.height() / static_cast<float>(height));
  const float w = static_cast<float>(width) * scale, h = static_cast<float>(height) * scale;
  const theme::Vec2 c = area.center();
  return {{c.x - w / 2, c.y - h / 2}, {c.x + w / 2, c.y + h / 2}};
}

CoverUv cover_uv(theme::Rect area, std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0 || !(area.width() > 0) || !(area.height() > 0)) return {{0, 0}, {1, 1}};
  const float picture = static_cast<float>(height) / static_cast<float>(width);
  const float wanted = area.height() / area.width();
  // For a 600 by 800 picture and a square area, picture is 1.33 and wanted 1, so v ends at 0.75
  // and the bottom quarter is cut.
  if (picture >= wanted) return {{0, 0}, {1, wanted / picture}};  // the page's top, full width
  // An 800 by 400 picture in a square area gives 0.5, so u runs from 0.25 to 0.75.
  const float across = picture / wanted;                           // full height, the middle
  return {{0.5f - across / 2, 0}, {0.5f + across / 2, 1}};
}

bool is_dark_background(theme::Color32 c) {
  return 0.2126 * theme::linear_from_srgb(c.r) + 0.7152 * theme::linear_from_srgb(c.g) +
             0.0722 * theme::linear_from_srgb(c.b) <
         0.2;
}

theme::Color32 recent_page_tint(const theme::Tokens& t) {
  return is_dark_background(t.background) ? theme::rgb(0xB8, 0xAE, 0x9C) : theme::rgb(255, 255, 255);
}

TextureId paint_page(theme::Rect rect, const std::optional<Thumbnail>& picture, theme::Color32 tint,
                     const theme::Tokens& t) {
  // Texture 0 counts as no picture, which is why a returned 0 can only mean the sheet.
  if (!picture || picture->texture == 0) {
    theme::paint_here(page_picture_shapes(rect, t));
    return 0;
  }
  const theme::Rect r = fitted_rect(rect, picture->width, picture->height);
  // The shadow follows the fitted rectangle, not rect, so it stays at the picture's edge when the
  // proportions differ.
  theme::paint_here(
      {theme::RectShape{{{r.min.x - 1, r.min.y + 1}, {r.max.x + 1, r.max.y + 3}}, 3, theme::rgba(0, 0, 0, 40), {}}});
  ImGui::GetWindowDrawList()->AddImage(toolkit_texture(picture->texture), {r.min.x, r.min.y}, {r.max.x, r.max.y},
                                       {0, 0}, {1, 1}, toolkit_colour(tint));
  return picture->texture;
}

void paint_page_top(theme::Rect r, const Thumbnail& picture, float radius, theme::Color32 tint) {
  if (picture.width == 0 || picture.height == 0 || !(r.width() > 0)) return;
  // The height the page has at the area's full width. A 600 by 800 picture in a 300 by 200 area
  // gives 400, so its top half is shown; in a 300 by 500 area the whole page is drawn and ends 400
  // below the top.
  const float tall = r.width() * static_cast<float>(picture.height) / static_cast<float>(picture.width);
  // Taller than the area: its top part at the area's width; shorter: the whole page from the top.
  const CoverUv uv = tall >= r.height() ? cover_uv(r, picture.width, picture.height) : CoverUv{{0, 0}, {1, 1}};
  const float bottom = r.min.y + std::min(tall, r.height());
  ImGui::GetWindowDrawList()->AddImageRounded(toolkit_texture(picture.texture), {r.min.x, r.min.y}, {r.max.x, bottom},
                                              {uv.min.x, uv.min.y}, {uv.max.x, uv.max.y}, toolkit_colour(tint),
                                              radius);
}

}  // namespace client::library
