#include "client/src/canvas/viewport.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "base/src/file_bytes.hpp"
#include "base/src/shared_bytes.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/canvas/page_load.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/pdf/loader.hpp"
#include "client/src/sync/room_link.hpp"
#include "platform/src/shell/imgui_input.hpp"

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

void change_zoom(DocumentState& document, PageLoad& pages, float zoom,
                 const std::function<void()>& note_user_zoom_change, platform::shell::Frame& f) {
  document.zoom_factor = clamp_zoom(zoom);
  pages.zoom_timers.zoom_changed(f.now());
  if (note_user_zoom_change) note_user_zoom_change();
  f.request_repaint();
}

namespace {

// The zoom keys of this frame's presses, each read once, in the keys' order, on its first press
// (held down, its repeats count too): the press is taken out of the frame's keys and from the
// toolkit's widgets, so that no later step, widget or text field sees it. Under a dialog and in a
// text field too.
void take_zoom_keys(std::vector<platform::shell::KeyEvent>& keys, platform::shell::Frame& f, ZoomInput& into) {
  namespace commands = frame::commands;
  for (const commands::ZoomKey& key : commands::kZoomKeys) {
    const auto it = std::find_if(keys.begin(), keys.end(), [&](const platform::shell::KeyEvent& k) {
      return k.pressed && commands::chord_matches(key.chord, k);
    });
    if (it == keys.end()) continue;
    platform::shell::take_key_press(f.imgui(), it->key);
    keys.erase(it);
    switch (key.command) {
      case commands::Command::ZoomIn: into.key_in = true; break;
      case commands::Command::ZoomOut: into.key_out = true; break;
      default: into.key_reset = true; break;
    }
  }
}

}  // namespace

void capture_zoom_input(ZoomFrame& z, platform::shell::Frame& f) {
  ZoomInput input;
  take_zoom_keys(z.keys, f, input);
  input.command_held = z.command_held;
  input.scroll_y = z.scroll_y;
  const ZoomInputResult r = read_zoom_input(z.document.zoom_factor, input);
  z.scroll_y = 0;
  if (r.zoom) change_zoom(z.document, z.pages, *r.zoom, z.note_user_zoom_change, f);
  const ZoomTick tick = z.pages.zoom_timers.tick(f.now());
  if (tick.write_span && z.write_viewer_zoom_span) z.write_viewer_zoom_span();
  // The frame just after the next delay ends carries it out (the timers fire once it has passed).
  if (const auto due = z.pages.zoom_timers.due()) {
    const auto left = std::max(*due - f.now(), platform::shell::Duration::zero());
    f.request_repaint_after(std::chrono::ceil<std::chrono::milliseconds>(left) + std::chrono::milliseconds(1));
  }
  if (!tick.rerender) return;
  // The bytes held in memory, or, when none are, the file's, read by the loader as it needs them.
  base::SharedBytes bytes = z.document.pdf_bytes;
  if (!bytes && z.document.path)
    if (auto file = base::LateFileBytes::open(*z.document.path)) bytes = base::SharedBytes::of_file(std::move(file));
  if (!bytes) {
    // Nothing left to draw the pages from (the file is gone): the images still coming at the old
    // zoom are not taken any more, and the pages keep theirs, stretched to the new size. No job is
    // started only to end without a word: a load that goes silent that way reads as a renderer
    // that died. A first load still sizing the pages goes on.
    if (z.pages.sizes_known) {
      z.pages.channel.reset();
      z.pages.started.reset();
    }
    return;
  }
  const RerenderPlan plan = rerender_plan(z.document.zoom_factor, z.pages.sizes_known, z.pages.pixels_per_point);
  platform::shell::RepaintHandle wake = f.repaint_handle();
  start_page_load(
      z.pages, std::move(bytes), [wake] { wake.request_repaint(); }, plan.render_scale,
      plan.first_load ? pdf::LoadKind::Document : pdf::LoadKind::ZoomRerender, f.now());
}

bool note_user_zoom_change(std::optional<float>& viewer_span, bool following,
                           std::optional<std::array<float, 2>> board_size, std::optional<std::size_t> followed_page,
                           std::size_t current_page, float zoom, const PageSizes& pages) {
  const std::optional<float> span = user_zoom_span(following, board_size, followed_page, current_page, zoom, pages);
  if (!span) return false;
  viewer_span = *span;
  return true;
}

bool write_viewer_zoom_span(const std::optional<float>& viewer_span, platform::crdt::Doc& doc,
                            std::string_view user_name, sync::RoomLink& link, const std::string& room_code) {
  if (!viewer_span) return false;
  if (!store_viewer_zoom_span(doc, user_name, *viewer_span)) return false;
  // Without a connection the write stays in the document and goes out with the next resync.
  if (!sync::broadcast_crdt_update(link, doc, room_code)) link.last_sv = doc.clocks();
  return true;
}

}  // namespace client::canvas
