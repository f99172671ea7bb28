/*
 * Works out where the pages lie on the board and how far it scrolls, as arithmetic on the values
 * passed in. Page sizes go through crop and zoom into layout_board, and the rectangles it yields
 * feed settle_board_frame, which finds the visible pages, advances a pending scroll request and
 * picks the current page. The request and its settle memory are handed back to the caller, who
 * passes them in again next frame, while ViewfinderPad remembers its own values. The later
 * functions turn keys and clearance changes into scroll offsets held within the content.
 */
#include "client/src/canvas/board.hpp"

#include <algorithm>
#include <cmath>

namespace client::canvas {

bool is_full_page(const geometry::DocumentCrop& crop) {
  return crop.left == 0 && crop.top == 0 && crop.right == 1 && crop.bottom == 1 && crop.rotation_degrees == 0;
}

static bool quarter_turned(const geometry::DocumentCrop& crop) {
  return crop.rotation_degrees == 90 || crop.rotation_degrees == 270;
}

float displayed_page_width(const geometry::PageSize& size, const geometry::DocumentCrop& crop) {
  return quarter_turned(crop) ? size.height : size.width;
}

// A crop keeps the full displayed width and changes only the height, so cropping enlarges what is
// left: a 600 by 800 page cropped to an aspect of 1.5 shows as 600 by 400. An unreported size
// gives 0 by 0, and an unusable aspect gives height 0 instead of a division by zero.
geometry::PageSize displayed_page_size(const std::optional<geometry::PageSize>& size, const geometry::DocumentCrop& crop) {
  if (!size) return geometry::PageSize{0, 0};
  if (is_full_page(crop)) return *size;
  const float w = displayed_page_width(*size, crop);
  const float aspect = crop.display_aspect(size->width, size->height);
  return geometry::PageSize{w, aspect > 0 && std::isfinite(aspect) ? w / aspect : 0.0f};
}

std::optional<geometry::PageSize> reported_size(std::span<const geometry::PageSize> sizes, std::size_t page) {
  if (page < sizes.size()) return sizes[page];
  return std::nullopt;
}

namespace {

// Items of the column, top to bottom, each centred in the visible width; an item wider than the
// visible area starts at the content's left edge, so that every part of it can be scrolled to.
class ColumnCursor {
 public:
  // The cursor keeps a reference to the input, which must outlive it.
  ColumnCursor(const BoardLayoutInput& in) : in_(in), y_(in.content_origin.y) {
    if (in.top_margin > 0) y_ += in.top_margin;
  }
  // The top-left corner of the next item of this size.
  Vec2 place(float width, float height) {
    // Spacing goes before each item except the first, so none trails the last one.
    if (placed_) y_ += kItemSpacing;
    placed_ = true;
    // With 1000 visible, a 600 wide item starts 200 in; a 1400 wide one makes the maximum its own
    // width and starts at 0.
    const Vec2 at{in_.content_origin.x + (std::max(in_.visible_width, width) - width) * 0.5f, y_};
    y_ += height;
    widest_ = std::max(widest_, width);
    return at;
  }
  Vec2 content_size() const {
    const float bottom = y_ + std::max(in_.bottom_margin, 0.0f);
    return Vec2{std::max(widest_, in_.visible_width), bottom - in_.content_origin.y};
  }

 private:
  const BoardLayoutInput& in_;
  float y_;
  float widest_ = 0;
  bool placed_ = false;
};

Vec2 zoomed_size(const BoardLayoutInput& in, std::size_t page) {
  const geometry::PageSize s = displayed_page_size(reported_size(in.page_sizes, page), in.crop);
  return Vec2{s.width * in.zoom, s.height * in.zoom};
}

}  // namespace

BoardLayout layout_board(const BoardLayoutInput& in) {
  BoardLayout out;
  out.page_rects.resize(in.page_count);
  ColumnCursor cursor(in);
  if (in.view.mode == PageViewMode::TwoPage) {
    for (const Spread& pair : spread_pairs(in.page_count, in.view.cover)) {
      const Vec2 left = zoomed_size(in, pair.first);
      // A page without a partner gets an empty right half of its own width, so it sits left of the
      // centre line as in a full spread; height 0 leaves the row's height to the left page.
      const Vec2 right = pair.second ? zoomed_size(in, *pair.second) : Vec2{left.x, 0};
      const Vec2 at = cursor.place(left.x + kSpreadGap + right.x, std::max(left.y, right.y));
      out.page_rects[pair.first] = Rect::from_size(at, left);
      if (pair.second) out.page_rects[*pair.second] = Rect::from_size({at.x + left.x + kSpreadGap, at.y}, right);
    }
  } else {
    for (std::size_t p = 0; p < in.page_count; ++p) {
      const Vec2 size = zoomed_size(in, p);
      out.page_rects[p] = Rect::from_size(cursor.place(size.x, size.y), size);
    }
  }
  out.content_size = cursor.content_size();
  return out;
}

// Undoes the crop's scaling: a crop from 0.25 to 0.75 shown from x 100 to 500 gives a scale of 800
// and a full page from -100 to 700. The negated tests also catch NaN, returning the rectangle
// unchanged.
Rect full_page_rect(const Rect& page_rect, const geometry::DocumentCrop& crop) {
  const float crop_w = crop.right - crop.left;
  const float crop_h = crop.bottom - crop.top;
  if (!(crop_w > 0) || !(crop_h > 0)) return page_rect;
  const Vec2 scale{page_rect.width() / crop_w, page_rect.height() / crop_h};
  const Vec2 origin{page_rect.min.x - crop.left * scale.x, page_rect.min.y - crop.top * scale.y};
  return Rect{origin, origin + scale};
}

Vec2 page_point_to_screen(const Rect& full_page, geometry::NormPoint p) {
  return Vec2{full_page.min.x + p.x * full_page.width(), full_page.min.y + p.y * full_page.height()};
}

float overlap_area(const Rect& page, const Rect& visible) {
  const float w = std::min(page.max.x, visible.max.x) - std::max(page.min.x, visible.min.x);
  const float h = std::min(page.max.y, visible.max.y) - std::max(page.min.y, visible.min.y);
  // Both sides must be positive, since two negative ones would multiply to a positive area for
  // pages that do not overlap.
  return w > 0 && h > 0 ? w * h : 0.0f;
}

// Touching edges count, so a page can be listed as visible while its overlap area is 0.
bool meets(const Rect& a, const Rect& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
}

// A later page must win by more than kTieShare of its own area, so near ties stay with the page
// offered earlier and the order of offers matters.
void BestVisible::offer(std::size_t candidate, const Rect& page_rect, const Rect& visible) {
  const float a = overlap_area(page_rect, visible);
  if (a > area && a - area > kTieShare * a) {
    page = candidate;
    area = a;
  }
}

std::vector<std::size_t> visible_pages(std::span<const Rect> page_rects, const Rect& visible) {
  std::vector<std::size_t> out;
  for (std::size_t p = 0; p < page_rects.size(); ++p)
    if (meets(page_rects[p], visible)) out.push_back(p);
  return out;
}

BestVisible best_visible_page(std::span<const Rect> page_rects, const Rect& visible, std::size_t current) {
  // Starting from the current page with area 0 keeps that page when none is visible.
  BestVisible best{current, 0.0f};
  for (std::size_t p = 0; p < page_rects.size(); ++p) best.offer(p, page_rects[p], visible);
  return best;
}

std::size_t next_current_page(std::size_t current, bool request_pending, const BestVisible& best) {
  // While a request is pending the pages scrolled past must not become current.
  if (request_pending || !(best.area > 0)) return current;
  return best.page;
}

std::optional<std::size_t> view_change_scroll_request(const BoardView& last, const BoardView& now, std::size_t current,
                                                      bool presenter_viewport_pending) {
  if (last == now || presenter_viewport_pending) return std::nullopt;
  return current;
}

// A request ends when the page is aligned within a point, has been passed, or has stopped moving.
// The last covers a page the content's end keeps from the top: at 300 now and 300.2 last frame it
// settles, though the visible top is at 100. The memory names its page, so a new request is not
// taken for a stopped one.
ScrollToPageStep scroll_to_page_step(std::size_t page, float page_top, float visible_top, bool best_visible_so_far,
                                     const std::optional<SettleMemory>& memory) {
  ScrollToPageStep step;
  step.scroll_by = page_top - visible_top;
  const bool stopped = memory && memory->page == page && std::fabs(page_top - memory->top) < 0.5f;
  const bool aligned = std::fabs(page_top - visible_top) <= 1.0f;
  const bool passed = page_top <= visible_top && best_visible_so_far;
  step.settled = stopped || aligned || passed;
  if (!step.settled) step.memory = SettleMemory{page, page_top};
  return step;
}

BoardFrameOutcome settle_board_frame(const BoardFrameInput& in) {
  BoardFrameOutcome out;
  out.visible_pages = visible_pages(in.page_rects, in.visible);
  out.best = best_visible_page(in.page_rects, in.visible, in.current);
  out.scroll_request = in.scroll_request;
  out.memory = in.memory;
  // A request for a page that has no rectangle yet stays pending with its memory, and holds the
  // current page meanwhile.
  if (const std::optional<std::size_t> p = in.scroll_request; p && *p < in.page_rects.size()) {
    const Rect& r = in.page_rects[*p];
    // The requested page counts as passed when it is the best visible of the pages up to it.
    const bool best_so_far = best_visible_page(in.page_rects.first(*p + 1), in.visible, in.current).page == *p;
    const float top = in.visible.min.y + std::max(in.top_clearance, 0.0f);
    const ScrollToPageStep step = scroll_to_page_step(*p, r.min.y, top, best_so_far, out.memory);
    out.scroll_by = step.scroll_by;
    out.memory = step.memory;
    if (step.settled) out.scroll_request.reset();
  }
  // This follows the reset above, so the frame in which a request settles can already take the
  // best visible page.
  out.current = next_current_page(in.current, out.scroll_request.has_value(), out.best);
  return out;
}

// Without a cover the pairs are 0-1 and 2-3, so 3 leads to 2 by clearing the lowest bit; with one,
// page 0 stands alone and 4 leads to 3.
std::size_t spread_lead_page(std::size_t page, const BoardView& view) {
  if (view.mode != PageViewMode::TwoPage) return page;
  if (!view.cover) return page & ~std::size_t{1};
  return page > 0 && page % 2 == 0 ? page - 1 : page;
}

// Gives the spread's index: with a cover, page 0 is 0, pages 1 and 2 are 1, pages 3 and 4 are 2.
std::size_t dwell_page(std::size_t page, const BoardView& view) {
  if (view.mode != PageViewMode::TwoPage) return page;
  if (!view.cover) return page / 2;
  return page == 0 ? 0 : (page - 1) / 2 + 1;
}

float top_clearance(const ClearanceInput& in) {
  if (in.read_only || in.scrubbing_timeline || in.full_screen) return 0;
  if (in.tool_settings_shown) return in.tip_bar_open ? 102 : 68;
  return in.tip_bar_open ? 68 : 0;
}

// Small jitter is ignored, but slow drift adds up because the comparison is with the stored pad,
// not the last call's. With 20 stored and applied, 21 returns 0 and 22 returns 2, the shift to
// scroll by.
float ViewfinderPad::update(float pad) {
  if (!stored_ || std::fabs(pad - *stored_) > 1.5f) stored_ = pad;
  if (!(std::fabs(*stored_ - applied_) > 0.5f)) return 0;
  const float by = *stored_ - applied_;
  applied_ = *stored_;
  return by;
}

BoardMargins board_margins(float pad, float top_clearance) { return BoardMargins{pad + top_clearance, pad}; }

// Never below 0, which also keeps the bounds of the clamps that use it in order.
float max_scroll_offset(float content_height, float viewport_height) {
  return std::max(content_height - viewport_height, 0.0f);
}

// Moves the offset by as much as the clearance changed, so the pages stay put on screen: from none
// to 68 at offset 100 gives 168. No previous value counts as 0.
std::optional<float> clearance_shift(std::optional<float> previous, float next, float offset, float content_height,
                                     float viewport_height) {
  const float old = previous.value_or(0.0f);
  if (!(std::fabs(next - old) > 0.5f)) return std::nullopt;
  return std::clamp(offset + (next - old), 0.0f, max_scroll_offset(content_height, viewport_height));
}

// A 500 high viewport steps 60; one of 300 would give 36 and is raised to 48.
float line_step(float viewport_height) { return std::clamp(0.12f * viewport_height, 48.0f, 120.0f); }

float page_step(float viewport_height) { return 0.85f * viewport_height; }

// Opposite keys in one frame cancel out, and a key held with any modifier is left for other uses.
float key_scroll_delta(std::span<const platform::shell::KeyEvent> keys, float viewport_height,
                       bool widget_wants_keyboard) {
  if (widget_wants_keyboard) return 0;
  using platform::shell::Key;
  int lines = 0, pages = 0;
  for (const auto& k : keys) {
    const auto& m = k.modifiers;
    if (!k.pressed || m.alt || m.ctrl || m.shift || m.mac_cmd || m.command) continue;
    switch (k.key) {
      case Key::ArrowDown: ++lines; break;
      case Key::ArrowUp: --lines; break;
      case Key::PageDown: ++pages; break;
      case Key::PageUp: --pages; break;
      default: break;
    }
  }
  return line_step(viewport_height) * static_cast<float>(lines) +
         page_step(viewport_height) * static_cast<float>(pages);
}

// Nothing is returned when the offset would not change, as when scrolling further at either end.
std::optional<float> scrolled_offset(float offset, float delta, float content_height, float viewport_height) {
  if (delta == 0 || !std::isfinite(delta)) return std::nullopt;
  const float next = std::clamp(offset + delta, 0.0f, max_scroll_offset(content_height, viewport_height));
  if (next == offset) return std::nullopt;
  return next;
}

// Measured from the first page's corner, so margins and centring drop out of the position.
Vec2 board_position(const Vec2& visible_min, std::span<const Rect> page_rects) {
  if (page_rects.empty()) return visible_min;
  return visible_min - page_rects.front().min;
}

PlaceholderLayout placeholder_layout(const Rect& area) {
  const float top = area.min.y + 0.4f * area.height();
  const float left = area.center().x - kPlaceholderSpinnerSize * 0.5f;
  const Rect spinner = Rect::from_size({left, top}, {kPlaceholderSpinnerSize, kPlaceholderSpinnerSize});
  return PlaceholderLayout{spinner, spinner.max.y + 8};
}

}  // namespace client::canvas
