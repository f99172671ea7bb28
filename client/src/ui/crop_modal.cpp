/*
 * Runs the crop and rotate dialog: small functions change or read a CropModalState, and render
 * draws it with ImGui and calls them as the user drags and clicks. The crop is held as fractions
 * of the page as it is turned, so the same numbers place the shading, handles and drag strips on a
 * preview of any size. Edits stay in the state until render returns a choice: Cancel, or an Apply
 * holding the sanitized crop. Outside those frames it returns none.
 */
#include "client/src/ui/crop_modal.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <fmt/format.h>

#include "client/src/frame/keyboard_owner.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/toolkit_bridge.hpp"
#include "client/src/ui/dialog_kit.hpp"
#include "client/src/theme/controls.hpp"
#include "imgui.h"
#include "imgui_internal.h"

namespace client::ui::crop_modal {

namespace {
// Unknown turns become 0 and are not reduced modulo 360, so 450 gives 0, not 90.
uint16_t normal_turn(uint16_t d) { return (d == 90 || d == 180 || d == 270) ? d : 0; }

// Re-expresses a rectangle measured on the unturned page in the page's turned view. At 90 the
// page's left side becomes the top: left 0.1, top 0.2, right 0.9, bottom 0.7 turn into left 0.3,
// top 0.1, right 0.8, bottom 0.9.
NormRect in_turn(NormRect d, uint16_t turn) {
  switch (turn) {
    case 90: return {1 - d.bottom, d.left, 1 - d.top, d.right};
    case 180: return {1 - d.right, 1 - d.bottom, 1 - d.left, 1 - d.top};
    case 270: return {d.top, 1 - d.right, d.bottom, 1 - d.left};
    default: return d;
  }
}

// Copies the four sides only; the rotation is left for the callers to settle.
void set_rect(DocumentCrop& c, NormRect r) {
  c.left = r.left;
  c.top = r.top;
  c.right = r.right;
  c.bottom = r.bottom;
}

// Half away from zero.
long percent(float v) { return std::lround(100.0 * static_cast<double>(v)); }
}  // namespace

void rotate_left(CropModalState& s) { s.crop = s.crop.rotated_ccw(); }
void rotate_right(CropModalState& s) { s.crop = s.crop.rotated_cw(); }

void auto_crop(CropModalState& s) {
  // The turn must be normalised first, since the next line uses it to turn the detected box. That
  // box is read afresh each time, so repeated clicks do not shrink the crop further, and any
  // dragged sides are replaced.
  s.crop.rotation_degrees = normal_turn(s.crop.rotation_degrees);
  set_rect(s.crop, in_turn(s.detected, s.crop.rotation_degrees).clamped());
}

// Only the margins are reset; a valid turn stays as it is.
void reset_full_page(CropModalState& s) {
  s.crop.rotation_degrees = normal_turn(s.crop.rotation_degrees);
  set_rect(s.crop, NormRect::full());
}

void drag_edge(CropModalState& s, Edge edge, float value) {
  set_rect(s.crop, s.crop.rect().with_edge(edge, value));
  s.crop.rotation_degrees = normal_turn(s.crop.rotation_degrees);
}

void step_page(CropModalState& s, int delta, uint32_t page_count) {
  // Signed 64-bit arithmetic lets page 0 step back without wrapping. A page beyond the end is
  // pulled in as well: page 7 of a 3-page document stepped by -1 lands on 2, and an empty document
  // stays on 0.
  const int64_t last = page_count == 0 ? 0 : int64_t{page_count} - 1;
  s.page = static_cast<uint32_t>(std::clamp<int64_t>(int64_t{s.page} + delta, 0, last));
}

bool previous_page_enabled(const CropModalState& s) { return s.page > 0; }
// Widening before the addition keeps the largest page number from wrapping to 0; with no pages the
// result is false.
bool next_page_enabled(const CropModalState& s, uint32_t n) { return uint64_t{s.page} + 1 < n; }

std::string page_label(const CropModalState& s, uint32_t n) {
  // Pages count from 0 inside and from 1 in the label. An empty document reads "Page 1 of 1", and
  // page 5 of 3 reads "Page 3 of 3".
  const uint32_t last = n == 0 ? 0 : n - 1;
  return fmt::format("Page {} of {}", std::min(s.page, last) + 1, std::max<uint32_t>(n, 1));
}

std::string trim_readout(const DocumentCrop& c) {
  // Right and bottom are stored as positions from the left and top, so their trim is what remains:
  // right 0.92 shows as 8%.
  return fmt::format("Trim: left {}%, top {}%, right {}%, bottom {}%  |  Turned {}\u00B0", percent(c.left),
                     percent(c.top), percent(1 - c.right), percent(1 - c.bottom), c.rotation_degrees);
}

Apply apply(const CropModalState& s) { return Apply{s.crop.sanitized()}; }

theme::Vec2 preview_size(std::optional<theme::Vec2> page, uint16_t turn, float max_height) {
  theme::Vec2 size = page.value_or(theme::Vec2{612, 792});
  if (turn == 90 || turn == 270) std::swap(size.x, size.y);
  // The tighter of the two limits sets one scale for both sides, so the page keeps its shape. With
  // max_height 380 or more, a 612 by 792 page is scaled by 0.48 to about 294 by 380; turned by 90
  // it is limited by the width and becomes 420 by about 325. An empty page size takes scale 1, and
  // the floor of 1 below keeps later divisions by the preview's size valid.
  const float scale = (size.x > 0 && size.y > 0) ? std::min(420 / size.x, std::min(max_height, 380.0f) / size.y) : 1.0f;
  return {std::max(size.x * scale, 1.0f), std::max(size.y * scale, 1.0f)};
}

std::vector<theme::Rect> shade_bands(theme::Rect p, NormRect c) {
  const float l = p.min.x + p.width() * c.left, r = p.min.x + p.width() * c.right;
  const float t = p.min.y + p.height() * c.top, b = p.min.y + p.height() * c.bottom;
  std::vector<theme::Rect> out;
  // The top and bottom bands span the full width, and the side bands only the height between them,
  // so the translucent shading never overlaps and darkens twice. An uncropped page yields no
  // bands.
  for (theme::Rect band : {theme::Rect{p.min, {p.max.x, t}}, theme::Rect{{p.min.x, b}, p.max},
                           theme::Rect{{p.min.x, t}, {l, b}}, theme::Rect{{r, t}, {p.max.x, b}}})
    if (band.width() > 0 && band.height() > 0) out.push_back(band);
  return out;
}

// ---- blank pages ------------------------------------------------------------------------------

namespace {
using dialog_kit::gap;
using dialog_kit::title_row;
}  // namespace

std::optional<CropChoice> render(CropModalState& s, const CropPageInfo& page) {
  theme::shield("crop_modal_shield");
  if (frame::escape_for("Crop and rotate")) return Cancel{};
  // Clicks are collected here instead of returning at once, so that once the window has begun
  // every path reaches end_modal.
  std::optional<CropChoice> choice;
  // The content is 480 points wide, inside the modal frame's margins.
  const theme::WindowFrame frame = theme::modal_frame_for(theme::active_theme());
  if (!theme::begin_modal_window("crop_modal", {480 + frame.margin_left + frame.margin_right, 0})) return choice;
  const theme::Tokens tk = theme::tokens();
  if (title_row("Crop & Rotate Margins")) choice = Cancel{};
  theme::label({"Drag the sides in to the music. The same crop is used on every page.", 12, tk.text_muted});
  gap(12);
  theme::rule();
  gap(12);
  // The preview with its shading, outline and draggable edges.
  // What the dialog holds besides the preview, as tall as it was last laid out: the preview takes
  // at most what the window leaves beside it. It is measured from this frame's own layout, never
  // from the window's height, which fits the content of the frame before: a preview height taken
  // from that would change the height it is measured from, and the dialog would never settle.
  ImGuiStorage* remembered = ImGui::GetStateStorage();
  const ImGuiID rest_key = ImGui::GetID("crop_rest_height");
  // 340 stands in until the first layout has been measured. In an 800-point window that leaves 436
  // for the preview, which preview_size caps at 380; in a 600-point one it leaves 236.
  const float rest = remembered->GetFloat(rest_key, 340);
  const Vec2 size =
      preview_size(page.page_size, s.crop.rotation_degrees, std::max(ImGui::GetIO().DisplaySize.y - 24 - rest, 120.0f));
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, (ImGui::GetContentRegionAvail().x - size.x) / 2));
  const ImVec2 p = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(size.x, size.y));
  const theme::Rect preview{{p.x, p.y}, {p.x + size.x, p.y + size.y}};
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // The page as the board drew it, turned as the crop turns it; white until it has a picture.
  ImGui::PushClipRect(ImVec2(preview.min.x - 9, preview.min.y - 9), ImVec2(preview.max.x + 9, preview.max.y + 9), true);
  if (page.texture != 0) {
    // This crop carries the turn but not the user's sides, so dragging an edge moves the shading
    // and not the picture beneath it.
    geometry::DocumentCrop full;
    full.rotation_degrees = s.crop.rotation_degrees;
    const auto uv = full.uv_corners();
    const auto im = [](geometry::NormPoint q) { return ImVec2(q.x, q.y); };
    dl->AddImageQuad((ImTextureID)(std::intptr_t)page.texture, ImVec2(preview.min.x, preview.min.y),
                     ImVec2(preview.max.x, preview.min.y), ImVec2(preview.max.x, preview.max.y),
                     ImVec2(preview.min.x, preview.max.y), im(uv[0]), im(uv[1]), im(uv[2]), im(uv[3]));
  } else {
    theme::paint(dl, theme::RectShape{preview, 0, theme::kWhite, {}});
  }
  static constexpr Edge kEdges[] = {Edge::Left, Edge::Top, Edge::Right, Edge::Bottom};
  for (Edge e : kEdges) {
    // Read again for each edge, because a drag handled earlier in this loop may have just changed
    // the crop.
    const NormRect c = s.crop.rect();
    const float l = preview.min.x + preview.width() * c.left, r = preview.min.x + preview.width() * c.right;
    const float t = preview.min.y + preview.height() * c.top, b = preview.min.y + preview.height() * c.bottom;
    // Each strip reaches 9 points to both sides of its edge, and the clip rectangle leaves the
    // same 9 points around the preview, so an edge lying on the page border can be grabbed from
    // outside too.
    theme::Rect strip;
    switch (e) {
      case Edge::Left: strip = {{l - 9, t}, {l + 9, b}}; break;
      case Edge::Right: strip = {{r - 9, t}, {r + 9, b}}; break;
      case Edge::Top: strip = {{l, t - 9}, {r, t + 9}}; break;
      case Edge::Bottom: strip = {{l, b - 9}, {r, b + 9}}; break;
    }
    // The four buttons share one label, so the pushed ID is what keeps their hover and drag states
    // apart.
    ImGui::PushID(static_cast<int>(e));
    ImGui::SetCursorScreenPos(ImVec2(strip.min.x, strip.min.y));
    // ImGui does not accept a zero-sized invisible button, hence the minimum of 1 when the crop
    // has collapsed.
    ImGui::InvisibleButton("crop_edge", ImVec2(std::max(1.0f, strip.width()), std::max(1.0f, strip.height())));
    const bool horizontal = e == Edge::Left || e == Edge::Right;
    if (ImGui::IsItemHovered() || ImGui::IsItemActive())
      ImGui::SetMouseCursor(horizontal ? ImGuiMouseCursor_ResizeEW : ImGuiMouseCursor_ResizeNS);
    // (while the pointer is away the toolkit reports no position, which moves nothing)
    if (ImGui::IsItemActive() && ImGui::IsMousePosValid()) {
      const ImVec2 m = ImGui::GetIO().MousePos;
      // The pointer becomes a fraction of the preview: 50 points into a 400-point width is 0.125.
      drag_edge(s, e, horizontal ? (m.x - preview.min.x) / preview.width() : (m.y - preview.min.y) / preview.height());
    }
    ImGui::PopID();
  }
  // Placing the strips moved the layout cursor, so it is put back under the preview for the rows
  // that follow.
  ImGui::SetCursorScreenPos(ImVec2(p.x, preview.max.y));
  ImGui::Dummy(ImVec2(1, 0));
  theme::Shapes shapes;
  for (const auto& band : shade_bands(preview, s.crop.rect()))
    shapes.push_back(theme::RectShape{band, 0, theme::rgba(0, 0, 0, 120), {}});
  // Shading, outline and handles are built after the drag loop, so they show this frame's crop and
  // not the one before.
  const NormRect c = s.crop.rect();
  const theme::Rect cr{{preview.min.x + preview.width() * c.left, preview.min.y + preview.height() * c.top},
                       {preview.min.x + preview.width() * c.right, preview.min.y + preview.height() * c.bottom}};
  shapes.push_back(theme::RectShape{cr, 0, theme::kTransparent, {2, tk.accent}});
  const Vec2 mid = cr.center();
  for (theme::Rect handle : {theme::Rect{{cr.min.x - 3, mid.y - 14}, {cr.min.x + 3, mid.y + 14}},
                             theme::Rect{{cr.max.x - 3, mid.y - 14}, {cr.max.x + 3, mid.y + 14}},
                             theme::Rect{{mid.x - 14, cr.min.y - 3}, {mid.x + 14, cr.min.y + 3}},
                             theme::Rect{{mid.x - 14, cr.max.y - 3}, {mid.x + 14, cr.max.y + 3}}})
    shapes.push_back(theme::RectShape{handle, 2, tk.accent, {}});
  theme::paint(dl, shapes);
  ImGui::PopClipRect();
  gap(8);
  // The stepper: a 208-point group (two 44-point chips around a 120-point label) in the middle.
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() +
                       std::max((ImGui::GetContentRegionAvail().x - (2 * spacing + 208)) / 2, 0.0f));
  ImGui::BeginDisabled(!previous_page_enabled(s));
  auto previous = dialog_kit::neutral_chip("\u25C0", 44);
  ImGui::EndDisabled();
  previous.fancy_tooltip("Previous page");
  if (previous.clicked) step_page(s, -1, page.page_count);
  ImGui::SameLine();
  {
    const std::string text = page_label(s, page.page_count);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(120, 34));
    const Vec2 ts = theme::measure_text(text, 12.5f);
    theme::draw_text(ImGui::GetWindowDrawList(), {at.x + (120 - ts.x) / 2, at.y + (34 - ts.y) / 2}, text, 12.5f,
                     tk.text);
    ImGui::SameLine();
  }
  ImGui::BeginDisabled(!next_page_enabled(s, page.page_count));
  auto next = dialog_kit::neutral_chip("\u25B6", 44);
  ImGui::EndDisabled();
  next.fancy_tooltip("Next page");
  if (next.clicked) step_page(s, 1, page.page_count);
  gap(4);
  {
    const std::string readout = trim_readout(s.crop);
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() +
                         std::max((ImGui::GetContentRegionAvail().x - theme::measure_text(readout, 11.5f).x) / 2, 0.0f));
    theme::label({readout, 11.5f, tk.text_muted});
  }
  gap(12);
  if (dialog_kit::neutral_chip("Rotate Left").clicked) rotate_left(s);
  ImGui::SameLine();
  if (dialog_kit::neutral_chip("Rotate Right").clicked) rotate_right(s);
  ImGui::SameLine(0, 8);
  if (dialog_kit::neutral_chip("Auto-Crop").clicked) auto_crop(s);
  ImGui::SameLine();
  if (dialog_kit::neutral_chip("Reset to Full Page").clicked) reset_full_page(s);
  gap(16);
  theme::rule();
  gap(16);
  // The 8 here has to match the gap given to SameLine below, or the pair would not end at the
  // right margin.
  dialog_kit::row_from_right(theme::toggle_chip_width("Cancel") + 8 +
                               theme::primary_large_width("Apply to All Pages"));
  if (dialog_kit::neutral_chip("Cancel").clicked) choice = Cancel{};
  ImGui::SameLine(0, 8);
  if (theme::primary_large("Apply to All Pages").clicked) choice = apply(s);
  {
    const ImGuiWindow* w = ImGui::GetCurrentWindow();
    // Measures the content from its first to its furthest point and adds the padding at both ends.
    // A total of 700 with a 380-point preview stores 320, which the next frame reads as rest.
    const float laid_out = w->DC.CursorMaxPos.y - w->DC.CursorStartPos.y + 2 * w->WindowPadding.y;
    remembered->SetFloat(rest_key, laid_out - size.y);
  }
  theme::end_modal();
  return choice;
}

}  // namespace client::ui::crop_modal
