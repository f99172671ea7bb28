#pragma once
// The zoom: the shortcut, gesture and wheel steps and their limits, the half-second delays before
// the pages are re-rendered and before a follower's own zoom is written to the room, and the
// viewer zoom span (the fraction of the page width a follower keeps in view); then the zoom's
// operations over the state they change (the document's zoom, the page load, the follower's
// span), which the application's members of the same names hand them. The clock is the frame's,
// so a burst of changes can be checked on a fake clock.
#include <array>
#include <cstdint>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/canvas/board.hpp"
#include "platform/src/crdt/doc.hpp"
#include "platform/src/shell/app.hpp"
#include "platform/src/shell/input.hpp"

namespace client::sync {
struct RoomLink;
}  // namespace client::sync

namespace client::canvas {

struct DocumentState;
struct PageLoad;

inline constexpr float kMinZoom = 0.25f;
inline constexpr float kMaxZoom = 5.0f;
inline constexpr float kZoomInFactor = 1.2f;
inline constexpr float kZoomOutFactor = 0.8f;
// Control (or Command) with the wheel.
inline constexpr float kWheelZoomIn = 1.1f;
inline constexpr float kWheelZoomOut = 0.9f;
// A first page's width takes this share of the screen when a room's state is applied.
inline constexpr float kRoomStateWidthShare = 0.8f;
inline constexpr std::chrono::milliseconds kRerenderDelay{500};
inline constexpr std::chrono::milliseconds kSpanWriteDelay{500};

// Into 0.25..5.0; a value that is not a number gives 1.
float clamp_zoom(float zoom);

// A zoom key's step: in by 1.2, out by 0.8, or back to 1; clamped.
enum class ZoomStep : std::uint8_t { In, Out, Reset };
float stepped_zoom(float zoom, ZoomStep step);

// The zoom input of one frame: the zoom keys, the pinch and Control with the wheel.
struct ZoomInput {
  // The zoom keys pressed in this frame: Command with "+" (or "="), with "-", with "0".
  bool key_in = false;
  bool key_out = false;
  bool key_reset = false;
  // The toolkit's pinch factor for this frame (1 when there is none).
  float gesture_factor = 1.0f;
  // Control or Command held.
  bool command_held = false;
  // Vertical wheel delta of this frame, positive up.
  float scroll_y = 0;
};

struct ZoomInputResult {
  std::optional<float> zoom;  // the new zoom, clamped, when the input changed it
};

// In this order: the keys (in × 1.2, out × 0.8, reset to 1), then a pinch multiplies by its
// factor, or, without one, Command with the wheel steps by 1.1 or 0.9; the result is clamped once.
ZoomInputResult read_zoom_input(float zoom, const ZoomInput& in);

// The zoom that makes the first page's displayed width take 80 % of the screen width.
std::optional<float> room_state_zoom(float screen_width, float first_page_width);

// A timer that fires once, a fixed delay after the newest of a burst of events.
class Debounce {
 public:
  explicit Debounce(platform::shell::Duration delay) : delay_(delay) {}
  void arm(platform::shell::Instant now) { armed_at_ = now; }
  void cancel() { armed_at_.reset(); }
  bool armed() const { return armed_at_.has_value(); }
  // True once more than the delay has passed since the newest arm; it is then disarmed.
  bool fire(platform::shell::Instant now);
  std::optional<platform::shell::Instant> due() const;

 private:
  platform::shell::Duration delay_;
  std::optional<platform::shell::Instant> armed_at_;
};

// The two delays of the zoom, checked once a frame: the follower's span is written to the room,
// then the pages are rendered again, each half a second after the newest change.
struct ZoomTick {
  bool write_span = false;
  bool rerender = false;
  friend bool operator==(const ZoomTick&, const ZoomTick&) = default;
};
class ZoomTimers {
 public:
  // A zoom the user made (a follower's fit is none): rendered again once it rests.
  void zoom_changed(platform::shell::Instant now) { rerender_.arm(now); }
  void span_changed(platform::shell::Instant now) { span_write_.arm(now); }
  // Leaving a room drops a span write that has not happened.
  void cancel_span_write() { span_write_.cancel(); }
  ZoomTick tick(platform::shell::Instant now);
  // When the earlier of the two delays ends (nothing while neither is armed): the frame that
  // carries it out is asked for then.
  std::optional<platform::shell::Instant> due() const;

 private:
  Debounce span_write_{kSpanWriteDelay};
  Debounce rerender_{kRerenderDelay};
};

// How the page images are rendered again at a new zoom. Until the first load has reported the
// page sizes, the reload must report them too, or the board would have no pages to show.
struct RerenderPlan {
  float render_scale = 2.0f;
  bool first_load = false;
  friend bool operator==(const RerenderPlan&, const RerenderPlan&) = default;
};
RerenderPlan rerender_plan(float zoom, bool page_sizes_known, float pixels_per_point);

// Pixels per page point the pages are drawn at: the zoom times the screen's pixels per point (1
// when that is not a positive number), so that a page at rest is shown pixel for pixel; a larger
// image shrunk on the screen without mipmaps loses thin lines.
float page_render_scale(float zoom, float pixels_per_point);

// ---- the viewer zoom span ---------------------------------------------------------------------

// The fraction of the page width a board of that width shows: W / (zoom × displayed width).
// Nothing when a value is not positive or the result is not finite.
std::optional<float> zoom_span(float board_width, float zoom, float displayed_width);
// The zoom that shows `span` of the page width, clamped to the zoom limits.
std::optional<float> zoom_for_span(float board_width, float span, float displayed_width);

struct PageSizes {
  std::span<const geometry::PageSize> sizes;
  geometry::DocumentCrop crop;
};

// The fit applied while a presenter viewport is pending.
struct FollowFitInput {
  std::size_t page = 0;  // the presenter viewport's page
  std::size_t page_count = 0;
  std::optional<float> viewer_span;
  std::optional<std::array<float, 2>> presenter_span;
  float board_width = 0;
  float zoom = 1.0f;
};

struct FollowFit {
  std::optional<float> zoom;   // the fitted zoom, when it differs from the present one
  bool drop_viewport = false;  // the viewport names a page past the end
};

// The follower's own span wins over the presenter's; the fitted zoom is not a user change: it is
// not written to the room, and the pages are not rendered again for it.
FollowFit follow_fit(const FollowFitInput& in, const PageSizes& pages);

// The viewer zoom span after a user zoom while following: the followed page's span at the new
// zoom. Nothing when not following, the board width is unknown or the page has no width.
std::optional<float> user_zoom_span(bool following, std::optional<std::array<float, 2>> board_size,
                                    std::optional<std::size_t> followed_page, std::size_t current_page, float zoom,
                                    const PageSizes& pages);

// The room metadata key under which a user's span is stored.
std::string viewer_zoom_span_key(std::string_view user_name);
inline constexpr std::string_view kRoomMetadataMap = "room_metadata";
// A stored span is taken only when it is a positive number that is finite as a 32-bit float.
std::optional<float> accept_stored_span(double stored);
// This user's span as the room's metadata holds it (nothing when absent or not acceptable).
std::optional<float> read_viewer_zoom_span(const platform::crdt::Doc& doc, std::string_view user_name);
// Writes this user's span into the room's metadata as a number; false when the document is busy.
bool store_viewer_zoom_span(platform::crdt::Doc& doc, std::string_view user_name, float span);

// The share of the current page's displayed width and height that a visible area of this size
// shows at the zoom (the first page's size stands in when the current one is not reported).
std::optional<std::array<float, 2>> own_viewport_span(float visible_width, float visible_height,
                                                      std::size_t current_page, float zoom, const PageSizes& pages);

// ---- the zoom's operations over the state they change ---------------------------------------

// A zoom the user made: the document's zoom becomes it, clamped; it is stamped as the newest
// change (the pages are rendered again once the zoom rests) and `note_user_zoom_change` is told.
void change_zoom(DocumentState& document, PageLoad& pages, float zoom,
                 const std::function<void()>& note_user_zoom_change, platform::shell::Frame& f);

// What one frame's zoom input reads and changes.
struct ZoomFrame {
  // The frame's key presses: each zoom key's first press is taken out of them (and from the
  // toolkit's widgets), so that nothing after the zoom sees it.
  std::vector<platform::shell::KeyEvent>& keys;
  // Control or Command held, and the frame's vertical wheel delta (used up here).
  bool command_held = false;
  float& scroll_y;
  DocumentState& document;
  PageLoad& pages;
  std::function<void()> note_user_zoom_change;
  std::function<void()> write_viewer_zoom_span;
};
// Once a frame, before the board: the zoom keys in their order, then a pinch or, without one,
// Command with the wheel, on one zoom clamped and stamped once; then the follower's span written
// to the room half a second after its newest change; then, half a second after the newest zoom
// change, the pages' images started again at the new zoom (the earlier load's receiver dropped).
void capture_zoom_input(ZoomFrame& z, platform::shell::Frame& f);

// A user zoom while following: the followed page's span at the new zoom becomes the follower's
// own (`viewer_span`); true when it did, and its write to the room is then due.
bool note_user_zoom_change(std::optional<float>& viewer_span, bool following,
                           std::optional<std::array<float, 2>> board_size, std::optional<std::size_t> followed_page,
                           std::size_t current_page, float zoom, const PageSizes& pages);

// The follower's own span written into the room's metadata under `user_name` now, the document's
// changes since the state last sent going to the room as one update (kept for the next resync
// without a connection). Nothing without a span; false when nothing was written.
bool write_viewer_zoom_span(const std::optional<float>& viewer_span, platform::crdt::Doc& doc,
                            std::string_view user_name, sync::RoomLink& link, const std::string& room_code);

}  // namespace client::canvas
