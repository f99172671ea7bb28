#include "client/src/canvas/viewport.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace client::canvas {

float clamp_zoom(float zoom) {
  if (std::isnan(zoom)) return 1.0f;
  return std::clamp(zoom, kMinZoom, kMaxZoom);
}

float stepped_zoom(float zoom, ZoomStep step) {
  switch (step) {
    case ZoomStep::In: return clamp_zoom(zoom * kZoomInFactor);
    case ZoomStep::Out: return clamp_zoom(zoom * kZoomOutFactor);
    case ZoomStep::Reset: break;
  }
  return 1.0f;
}

ZoomInputResult read_zoom_input(float zoom, const ZoomInput& in) {
  ZoomInputResult out;
  float z = zoom;
  if (in.key_in) z *= kZoomInFactor;
  if (in.key_out) z *= kZoomOutFactor;
  if (in.key_reset) z = 1.0f;
  bool changed = in.key_in || in.key_out || in.key_reset;
  if (in.gesture_factor != 1.0f && in.gesture_factor > 0) {
    z *= in.gesture_factor;
    changed = true;
  } else if (in.command_held && std::fabs(in.scroll_y) > 0.1f) {
    z *= in.scroll_y > 0 ? kWheelZoomIn : kWheelZoomOut;
    changed = true;
  }
  if (changed) out.zoom = clamp_zoom(z);
  return out;
}

std::optional<float> room_state_zoom(float screen_width, float first_page_width) {
  if (!(screen_width > 0) || !(first_page_width > 0)) return std::nullopt;
  const float z = kRoomStateWidthShare * screen_width / first_page_width;
  if (!std::isfinite(z)) return std::nullopt;
  return clamp_zoom(z);
}

bool Debounce::fire(platform::shell::Instant now) {
  if (!armed_at_ || now - *armed_at_ <= delay_) return false;
  armed_at_.reset();
  return true;
}

std::optional<platform::shell::Instant> Debounce::due() const {
  if (!armed_at_) return std::nullopt;
  return *armed_at_ + delay_;
}

ZoomTick ZoomTimers::tick(platform::shell::Instant now) {
  ZoomTick t;
  t.write_span = span_write_.fire(now);
  t.rerender = rerender_.fire(now);
  return t;
}

std::optional<platform::shell::Instant> ZoomTimers::due() const {
  const auto a = span_write_.due(), b = rerender_.due();
  if (a && b) return std::min(*a, *b);
  return a ? a : b;
}

RerenderPlan rerender_plan(float zoom, bool page_sizes_known, float pixels_per_point) {
  return RerenderPlan{page_render_scale(zoom, pixels_per_point), !page_sizes_known};
}

float page_render_scale(float zoom, float pixels_per_point) {
  if (!(pixels_per_point > 0) || !std::isfinite(pixels_per_point)) pixels_per_point = 1;
  return zoom * pixels_per_point;
}

std::optional<float> zoom_span(float board_width, float zoom, float displayed_width) {
  if (!(board_width > 0) || !(zoom > 0) || !(displayed_width > 0)) return std::nullopt;
  const float span = board_width / (zoom * displayed_width);
  if (!std::isfinite(span)) return std::nullopt;
  return span;
}

std::optional<float> zoom_for_span(float board_width, float span, float displayed_width) {
  if (!(board_width > 0) || !(span > 0) || !(displayed_width > 0)) return std::nullopt;
  const float z = board_width / (span * displayed_width);
  if (std::isnan(z)) return std::nullopt;
  return clamp_zoom(z);
}

static std::optional<float> width_of(const PageSizes& pages, std::size_t page) {
  const auto size = reported_size(pages.sizes, page);
  if (!size) return std::nullopt;
  return displayed_page_width(*size, pages.crop);
}

FollowFit follow_fit(const FollowFitInput& in, const PageSizes& pages) {
  FollowFit out;
  std::optional<float> span = in.viewer_span;
  if (!span && in.presenter_span) span = (*in.presenter_span)[0];
  if (span) {
    if (const auto w = width_of(pages, in.page)) {
      const auto z = zoom_for_span(in.board_width, *span, *w);
      if (z && *z != in.zoom) out.zoom = z;
    }
  }
  out.drop_viewport = in.page >= in.page_count;
  return out;
}

std::optional<float> user_zoom_span(bool following, std::optional<std::array<float, 2>> board_size,
                                    std::optional<std::size_t> followed_page, std::size_t current_page, float zoom,
                                    const PageSizes& pages) {
  if (!following || !board_size || !((*board_size)[0] > 0)) return std::nullopt;
  const auto w = width_of(pages, followed_page.value_or(current_page));
  if (!w) return std::nullopt;
  return zoom_span((*board_size)[0], zoom, *w);
}

std::string viewer_zoom_span_key(std::string_view user_name) { return fmt::format("viewer_zoom_span:{}", user_name); }

std::optional<float> accept_stored_span(double stored) {
  // 2^-150: below the smallest 32-bit float, so anything above it is still positive as one.
  if (!(stored > std::ldexp(1.0, -150))) return std::nullopt;
  // As a 32-bit float it rounds to the nearest: up to halfway past the largest float it is that
  // float, from there on infinity (the conversion of such a number is left undefined, so it is
  // not made).
  const double largest = std::numeric_limits<float>::max();
  if (!(stored < largest + std::ldexp(1.0, 103))) return std::nullopt;
  const float f = stored > largest ? std::numeric_limits<float>::max() : static_cast<float>(stored);
  if (!std::isfinite(f)) return std::nullopt;
  return f;
}

std::optional<float> read_viewer_zoom_span(const platform::crdt::Doc& doc, std::string_view user_name) {
  auto txn = doc.transact();
  if (!txn) return std::nullopt;
  auto map = doc.get_map(kRoomMetadataMap);
  if (!map) return std::nullopt;
  const platform::crdt::Value* v = map->get(*txn, viewer_zoom_span_key(user_name));
  if (!v || (v->kind() != platform::crdt::Value::Kind::Float && v->kind() != platform::crdt::Value::Kind::Int))
    return std::nullopt;
  return accept_stored_span(v->as_float());
}

bool store_viewer_zoom_span(platform::crdt::Doc& doc, std::string_view user_name, float span) {
  auto map = doc.get_or_insert_map(kRoomMetadataMap);
  auto txn = doc.transact_mut();
  if (!txn) return false;
  map.insert(*txn, viewer_zoom_span_key(user_name), platform::crdt::Value(static_cast<double>(span)));
  return true;
}

std::optional<std::array<float, 2>> own_viewport_span(float visible_width, float visible_height,
                                                      std::size_t current_page, float zoom, const PageSizes& pages) {
  auto size = reported_size(pages.sizes, current_page);
  if (!size) size = reported_size(pages.sizes, 0);
  if (!size) return std::nullopt;
  const geometry::PageSize shown = displayed_page_size(size, pages.crop);
  if (!(shown.width > 0) || !(shown.height > 0) || !(zoom > 0) || !(visible_width > 0) || !(visible_height > 0))
    return std::nullopt;
  return std::array<float, 2>{visible_width / (shown.width * zoom), visible_height / (shown.height * zoom)};
}

}  // namespace client::canvas
