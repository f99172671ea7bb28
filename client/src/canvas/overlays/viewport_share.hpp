#pragma once
// Sharing where each participant's board stands in a room: what the board reports and how often
// (a throttle that sends framing changes at once, pointer moves at most every 51 ms and a still
// board every 2 s), how a received report moves a follower's board to the presenter's framing,
// what followers report back, and the viewfinder box the presenter sees of their screens.
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "client/src/geometry/geometry.hpp"
#include "shared/src/room_messages/room_messages.hpp"
#include "client/src/theme/shapes.hpp"

namespace client::canvas::overlays::viewport_share {

using theme::Rect;
using theme::Shapes;
using theme::Vec2;

// What one frame would report. Times are milliseconds of a monotonic clock.
struct Report {
  std::uint64_t page = 0;
  std::optional<std::uint64_t> pointer_page;  // the page under the pointer
  std::optional<Vec2> pointer;                // 0..1 across that page's full rectangle
  std::optional<Vec2> span;                   // visible size over the page's size
  Vec2 centre{0.5f, 0.5f};                    // sent only while presenting
  Vec2 screen{0, 0};                          // the visible board in points
  bool presenting = false;
};

// The report of a frame: the best-visible page with its full rectangle (none when it has none
// this frame), the visible area and the pointer.
Report frame_report(std::uint64_t page, const std::optional<Rect>& page_rect, const Rect& visible, bool presenting,
                    std::optional<std::uint64_t> pointer_page, std::optional<Vec2> pointer);

class SendThrottle {
 public:
  // True when the report goes out now; it is then remembered as the last one sent.
  bool take(const Report& r, std::uint64_t now);
  void clear() { last_.reset(); }

 private:
  struct Sent {
    Report report;
    std::uint64_t at = 0;
  };
  std::optional<Sent> last_;
};

shared::room_messages::ViewportUpdate to_message(const Report& r, std::string room_code, std::string user);
// "[vp] send page=… centre=(…) span=… my_screen=…x… framing=real|presence-only".
std::string send_line(const Report& r);

// The report of a frame in the part view: the band nearest the visible centre stands for its
// page; spans and the centre are taken on the displayed page (the band's full page cut by the
// document's crop, `view_crop` being that crop turned into the view).
Report band_report(std::uint64_t page, const Rect& band, const Rect& full_page, const geometry::NormRect& view_crop,
                   const Rect& visible, bool presenting, std::optional<std::uint64_t> pointer_page,
                   std::optional<Vec2> pointer);

// The board's last step in a room: the message to send this frame, if any, with the diagnostic
// line printed to `debug` when one is given.
std::optional<shared::room_messages::ViewportUpdate> frame_send(SendThrottle& throttle, const Report& r,
                                                                std::uint64_t now, const std::string& room_code,
                                                                const std::string& user, std::FILE* debug = nullptr);

// ---- at a follower ---------------------------------------------------------------------------------

struct PendingFraming {
  std::uint64_t page = 0;
  Vec2 centre{0.5f, 0.5f};
  std::optional<Vec2> span;
  bool operator==(const PendingFraming&) const = default;
};

// The presenter's framing last taken over, kept after the page body has scrolled to it.
struct PresenterFrame {
  std::string user;
  std::uint64_t page = 0;
  Vec2 centre{0.5f, 0.5f};
  std::optional<Vec2> span;
  bool operator==(const PresenterFrame&) const = default;
};

struct CursorEntry {
  std::uint64_t page = 0;
  std::optional<Vec2> pos;
  std::uint64_t at = 0;
};

struct RoomView {
  std::map<std::string, std::uint64_t> presence;
  std::map<std::string, CursorEntry> cursors;
  std::optional<PendingFraming> presenter_viewport;  // waiting for the page body to scroll
  std::optional<Vec2> presenter_span;
  std::optional<PresenterFrame> presenter_frame;
  std::optional<std::uint64_t> followed_page;
  void clear() { *this = RoomView{}; }
};

struct Receiver {
  std::string_view self;
  bool following = false;
  // Framing is taken only from the room's active presenter while one is known, and from any
  // participant before the room names one.
  std::optional<std::string_view> active_presenter;
};

// One received report: presence and pointer recorded; a follower takes the active presenter's
// framing. True when a framing is now pending.
bool apply_viewport_update(RoomView& room, const Receiver& me, const shared::room_messages::ViewportUpdate& u,
                           std::uint64_t now);

// The scroll that centres the pending framing's point of page `page` (whose rectangle is given)
// in the visible area, and the framing consumed; none when no framing waits for this page.
std::optional<Vec2> follow_scroll(RoomView& room, std::uint64_t page, const Rect& page_rect, const Rect& visible);

// "[vp] follow page=… centre=(…) page_rect=y… h… focus_y=… clip=y… h… zoom=…", printed with a
// follow scroll when the diagnostics are on.
std::string follow_line(std::uint64_t page, Vec2 centre, const Rect& page_rect, const Rect& visible, float zoom);

// ---- at the presenter -----------------------------------------------------------------------------

struct FollowerFraming {
  std::optional<Vec2> pending_span, pending_screen;
  std::optional<Vec2> span, screen;  // applied: what the viewfinder box uses
  std::optional<Vec2> last_board_pos;

  // A follower's report, kept while this client presents.
  void store(const shared::room_messages::ViewportUpdate& u);
  // Once a frame with the board's position: the pending values are applied when the board moved
  // by more than half a point, or when none is applied yet.
  void apply(Vec2 board_pos);
};

// What the network drain does with each received report: a follower's framing is kept while
// this client presents, then presence, pointers and the presenter's framing are recorded.
bool on_viewport_update(RoomView& room, FollowerFraming& followers, const Receiver& me, bool presenting,
                        const shared::room_messages::ViewportUpdate& u, std::uint64_t now);

struct ViewfinderBox {
  Rect box;
  float slack = 0;  // the vertical room left above and below the box
};
std::optional<ViewfinderBox> compute_viewfinder_box(const FollowerFraming& f, const std::optional<Vec2>& own_span,
                                                    const Rect& visible);
// The room added above and below the pages so that the box reaches a page's top and bottom.
float viewfinder_scroll_pad(bool presenting, bool others_present, const std::optional<ViewfinderBox>& box);

// A 2-point red frame with "{name}'s view" (or "Viewer") at its top-left; nothing below 0.001.
void paint_viewfinder(Shapes& out, const Rect& box, float alpha, std::optional<std::string_view> viewer);

}  // namespace client::canvas::overlays::viewport_share
