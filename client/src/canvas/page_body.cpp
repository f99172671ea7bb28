/*
 * Turns one page's geometry, timing and input state into plain values; the functions keep no state
 * between calls, so equal arguments give equal results. Search matches pass through
 * view_rect_on_screen, and the current one takes its opacity from current_match_alpha. For the
 * page image, pixel_aligned yields a rectangle of the sort texel_on_pixel tests, and page_quad
 * pairs a rectangle with the crop's texture corners. For input, picks_up decides whether a tool
 * matches a mark, while pick_up expects a mark already filtered that way and turns the press into
 * selection flags.
 */
#include "client/src/canvas/page_body.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace client::canvas {

float page_scale(float full_page_width, float displayed_width) {
  const float s = full_page_width / displayed_width;
  // A zero width divides to infinity or NaN, which isfinite catches; the sign test stops a zero or
  // negative scale. So 800 over 400 gives 2, and 800 over 0 gives 1.
  return std::isfinite(s) && s > 0 ? s : 1.0f;
}

std::string page_interaction_id(std::size_t page, std::optional<std::size_t> band) {
  // Tests that a band is present, not its value, so band 0 still gets its suffix: page 3 gives
  // pdf_canvas_3_0.
  if (band) return fmt::format("pdf_canvas_{}_{}", page, *band);
  return fmt::format("pdf_canvas_{}", page);
}

std::uint8_t current_match_alpha(double t) {
  // The absolute value folds the sine's negative half up, so the alpha runs between 0 and 150 and
  // repeats every pi/10 seconds.
  return std::uint8_t(std::min(150.0 * std::abs(std::sin(10.0 * t)), 255.0));
}

Rect view_rect_on_screen(const geometry::NormRect& r, geometry::Rotation turn, const Rect& full_page) {
  const geometry::NormPoint corners[] = {turn.to_view_point(r.left, r.top), turn.to_view_point(r.right, r.top),
                               turn.to_view_point(r.right, r.bottom), turn.to_view_point(r.left, r.bottom)};
  // After a turn the rectangle's own top-left need not be the top-left on screen, so the bounds
  // are taken afresh over the turned corners.
  float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
  for (const auto& c : corners) {
    x0 = std::min(x0, c.x), x1 = std::max(x1, c.x), y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
  }
  const Vec2 size = {full_page.width(), full_page.height()};
  // The bounds are fractions of the full page: with a page from x 100 to 500, a left bound of 0.25
  // lands at 100 + 0.25 * 400 = 200.
  return Rect{{full_page.min.x + x0 * size.x, full_page.min.y + y0 * size.y},
              {full_page.min.x + x1 * size.x, full_page.min.y + y1 * size.y}};
}

SearchHighlights search_highlights(const std::vector<std::vector<geometry::NormRect>>& matches,
                                   std::optional<std::size_t> current, geometry::Rotation turn, const Rect& full_page,
                                   double time_s) {
  SearchHighlights out;
  for (std::size_t m = 0; m < matches.size(); ++m) {
    // An empty optional equals no index, so without a current match every rectangle is yellow.
    const bool is_current = current == m;
    const theme::Color32 fill =
        is_current ? theme::rgba(255, 0, 0, current_match_alpha(time_s)) : theme::rgba(255, 255, 0, 100);
    for (const geometry::NormRect& r : matches[m]) {
      const Rect screen = view_rect_on_screen(r, turn, full_page);
      out.shapes.push_back(theme::RectShape{screen, 0, fill, {}});
      // Overwritten for each rectangle, so the last one stays; a current match without rectangles
      // leaves it empty.
      if (is_current) out.current = screen;
    }
  }
  return out;
}

geometry::NormRect playback_follow_rect(geometry::NormRect bar) {
  const float l = std::min(bar.left, bar.right), r = std::max(bar.left, bar.right);
  const float t = std::min(bar.top, bar.bottom), b = std::max(bar.top, bar.bottom);
  // The result is not clamped to the page: a bar starting at left 0 gives -0.03.
  return geometry::NormRect{l - 0.03f, t - 0.02f, r + 0.03f, b + 0.02f};
}

PageScroll page_scroll_rule(const PageScrollInput& in) {
  // Returns whichever page was asked for, so a request for page 4 gives page 2 None even when page
  // 2 also has a reveal request.
  if (in.scroll_request) return *in.scroll_request == in.page ? PageScroll::ToPage : PageScroll::None;
  // Unlike the rules around it, a reveal meant for another page falls through to the presenter and
  // follow rules.
  if (in.reveal_request == in.page) return PageScroll::Reveal;
  if (in.presenter_viewport) return *in.presenter_viewport == in.page ? PageScroll::Presenter : PageScroll::None;
  return PageScroll::Follow;
}

Rect score_handle_box(float x, float line_top, float line_bottom) {
  return Rect{{x - 10, line_top - 30}, {x + 10, line_bottom + 6}};
}

Rect pixel_aligned(const Rect& r, float pixels_per_point, std::uint32_t image_width, std::uint32_t image_height) {
  // The negated comparison also catches NaN, which a plain "<= 0" would let through.
  if (!(pixels_per_point > 0) || !std::isfinite(pixels_per_point)) pixels_per_point = 1;
  auto snap = [&](float v) { return std::round(v * pixels_per_point) / pixels_per_point; };
  auto side = [&](float length, std::uint32_t pixels) {
    const float own = float(pixels) / pixels_per_point;
    // At 2 pixels per point, a length of 100.3 with a 200 pixel image is 0.6 pixels off, so it
    // becomes 100; snapping alone would give 100.5. A pixel count of 0 always snaps.
    return pixels > 0 && std::abs(own - length) * pixels_per_point <= 1.0f ? own : snap(length);
  };
  const Vec2 min{snap(r.min.x), snap(r.min.y)};
  // Lengths come from the unrounded rectangle and are added to the snapped corner, so rounding the
  // position does not change the size.
  return Rect{min, {min.x + side(r.max.x - r.min.x, image_width), min.y + side(r.max.y - r.min.y, image_height)}};
}

bool texel_on_pixel(const Rect& shown, float pixels_per_point, std::uint32_t image_width, std::uint32_t image_height,
                    const geometry::DocumentCrop& crop) {
  if (crop.left != 0 || crop.top != 0 || crop.right != 1 || crop.bottom != 1) return false;
  if (!(pixels_per_point > 0) || !std::isfinite(pixels_per_point) || image_width == 0 || image_height == 0) return false;
  // An odd number of quarter turns swaps the sides: a 600 by 800 image then has to cover 800 by
  // 600 pixels.
  const bool quarter = crop.rotation().quarter_turns % 2 == 1;
  const float across = float(quarter ? image_height : image_width), down = float(quarter ? image_width : image_height);
  // Points times pixels per point rarely gives an exact integer in floats, hence the tolerance of
  // a hundredth of a pixel.
  auto whole = [](float v) { return std::abs(v - std::round(v)) < 0.01f; };
  auto is = [](float v, float want) { return std::abs(v - want) < 0.01f; };
  return whole(shown.min.x * pixels_per_point) && whole(shown.min.y * pixels_per_point) &&
         is(shown.width() * pixels_per_point, across) && is(shown.height() * pixels_per_point, down);
}

PageQuad page_quad(const Rect& r, const geometry::DocumentCrop& crop) {
  const auto uv = crop.uv_corners();
  PageQuad q;
  // This order must match that of uv_corners, since they are paired by index; the rectangle stays
  // upright and any turn is carried by the texture coordinates.
  const Vec2 corners[] = {r.min, {r.max.x, r.min.y}, r.max, {r.min.x, r.max.y}};
  for (std::size_t i = 0; i < 4; ++i) q.vertices[i] = {corners[i], {uv[i].x, uv[i].y}};
  return q;
}

namespace {

struct Single {
  std::string_view tool;
  MarkupKind kind;
};

// The tools that take up one kind of mark each.
constexpr Single kSingles[] = {
    {"Text", MarkupKind::Text},
    {"Barre", MarkupKind::Barre},
    {"Comment", MarkupKind::Comment},
    {"Audio", MarkupKind::Audio},
    {"ZorvStamp", MarkupKind::ZorvStamp},
    {"LhStamp", MarkupKind::LhStamp},
    {"StringStamp", MarkupKind::StringStamp},
    {"Ligado", MarkupKind::Ligado},
    {"FretboardDiagram", MarkupKind::FretboardDiagram},
    {"NotationStamp", MarkupKind::NotationStamp},
    {"MetricRuler", MarkupKind::MetricRuler},
    {"MaskingTape", MarkupKind::MaskingTape},
    {"HairpinGuide", MarkupKind::HairpinGuide},
    {"Chords", MarkupKind::ChordStamp},
    {"ViolinFingerboardDiagram", MarkupKind::ViolinFingerboard},
    {"ViolinHarmonic", MarkupKind::ViolinHarmonic},
    {"PianoKeyboardDiagram", MarkupKind::PianoKeyboard},
};

// The tools that take up some marks of one kind, told apart by their symbol or guide (below).
constexpr std::string_view kPartTools[] = {"BowStamp", "ViolinPositionStamp", "ViolinStringStamp",
                                           "ViolinArticulationStamp", "ShiftGuide", "BowDivisionRuler",
                                           "PianoFingeringStamp", "PianoPedalStamp", "PianoSubstitutionGuide",
                                           "PianoPedalLine", "HandDistributionGuide", "PianoTouchStamp",
                                           "PianoHarmonicVoicing"};

}  // namespace

bool picks_up_any(std::string_view tool) {
  if (tool == "Mover") return true;
  for (const auto& s : kSingles)
    if (s.tool == tool) return true;
  for (std::string_view t : kPartTools)
    if (t == tool) return true;
  return false;
}

bool picks_up(std::string_view tool, const PickupItem& item) {
  using K = MarkupKind;
  const K k = item.kind;
  if (!picks_up_any(tool)) return false;
  if (tool == "Mover") return true;
  for (const auto& s : kSingles) {
    // A tool from this table is settled here either way, so the tests below see only the part
    // tools.
    if (s.tool == tool) return k == s.kind;
  }
  const std::uint32_t code = item.symbol_code;
  // The ranges meet without gap or overlap: code 12 goes to the position tool, 13 to the string
  // tool. Codes count per kind, so the kind is checked first.
  if (k == K::ViolinStamp) {
    if (tool == "BowStamp") return code <= 4;
    if (tool == "ViolinPositionStamp") return code >= 5 && code <= 12;
    if (tool == "ViolinStringStamp") return code >= 13 && code <= 20;
    if (tool == "ViolinArticulationStamp") return code >= 21;
  }
  if (k == K::ViolinGuide) {
    if (tool == "ShiftGuide") return item.guide == GuideKind::Shift;
    if (tool == "BowDivisionRuler") return item.guide == GuideKind::BowRuler;
  }
  if (k == K::PianoStamp) {
    if (tool == "PianoFingeringStamp") return code < 5;
    if (tool == "PianoPedalStamp") return code >= 5;
  }
  if (k == K::PianoGuide) {
    if (tool == "PianoSubstitutionGuide") return item.guide == GuideKind::Substitution;
    if (tool == "PianoPedalLine") return item.guide == GuideKind::PedalLine;
    if (tool == "HandDistributionGuide") return item.guide == GuideKind::HandDistribution;
  }
  if (k == K::PianoMark) {
    if (tool == "PianoTouchStamp") return item.piano_mark == PianoMarkKind::Touch;
    if (tool == "PianoHarmonicVoicing") return item.piano_mark == PianoMarkKind::HarmonicVoicing;
  }
  // Reached when a part tool meets a kind it does not share, such as BowStamp over a piano stamp.
  return false;
}

PickUp pick_up(tools::ToolType tool, const tools::PageResponse& r, const std::optional<tools::SelectedItem>& pickable,
               bool writable) {
  using tools::ToolType;
  PickUp out;
  const bool press = r.drag_started || r.any_click();
  if (!pickable) {
    // Hovering over nothing keeps the selections; only a press clears them.
    out.clear = press;
    return out;
  }
  out.grab_cursor = r.hovered && !r.dragged;
  // A tap with the tape tool lifts or lays the tape; only a drag takes it up.
  if (r.drag_started || (r.any_click() && tool != ToolType::MaskingTape)) {
    out.select = pickable;
    out.carry = r.drag_started;
    // A read-only board still selects and carries; only this flag depends on writable.
    out.hold = r.any_click() && writable;
    out.reset_pie = tool == ToolType::ZorvStamp || tool == ToolType::LhStamp || tool == ToolType::StringStamp;
  }
  return out;
}

}  // namespace client::canvas
