/*
 * Turns a board's geometry into reports, sends them through a throttle and applies the reports
 * that come in. On the way out, frame_report or band_report fills a Report, and frame_send passes
 * it through SendThrottle::take before to_message builds the message. On the way in,
 * on_viewport_update may store a follower's sizes in FollowerFraming and then updates RoomView,
 * where a framing waits until follow_scroll uses it up. Stored sizes reach the viewfinder only
 * through FollowerFraming::apply, because compute_viewfinder_box reads just the applied values.
 */
#include "client/src/canvas/overlays/viewport_share.hpp"
#include "base/src/text_space.hpp"
#include "base/src/whole_numbers.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace client::canvas::overlays::viewport_share {

namespace {

bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
shared::room_messages::Point point(Vec2 v) { return {v.x, v.y}; }
Vec2 vec(const shared::room_messages::Point& p) { return {p.x, p.y}; }

}  // namespace

Report frame_report(std::uint64_t page, const std::optional<Rect>& rect, const Rect& visible, bool presenting,
                    std::optional<std::uint64_t> pointer_page, std::optional<Vec2> pointer) {
  Report r;
  r.page = page;
  r.presenting = presenting;
  r.screen = {visible.width(), visible.height()};
  r.pointer_page = pointer_page;
  r.pointer = pointer;
  // Without a rectangle, or with one that has no area, the span stays empty and the centre stays
  // at the page's middle. This test also keeps the divisions below from dividing by zero.
  if (rect && rect->width() > 0 && rect->height() > 0) {
    // The span is above 1 when the view is larger than the page: a view 800 wide over a page 400
    // wide gives 2.
    const Vec2 span{visible.width() / rect->width(), visible.height() / rect->height()};
    if (finite(span)) r.span = span;
    if (presenting) {
      const Vec2 c = visible.center();
      const Vec2 centre{(c.x - rect->min.x) / rect->width(), (c.y - rect->min.y) / rect->height()};
      if (finite(centre)) r.centre = centre;
    }
  }
  return r;
}

Report band_report(std::uint64_t page, const Rect& band, const Rect& full, const geometry::NormRect& crop, const Rect& visible,
                   bool presenting, std::optional<std::uint64_t> pointer_page, std::optional<Vec2> pointer) {
  Report r;
  r.page = page;
  r.presenting = presenting;
  r.screen = {visible.width(), visible.height()};
  r.pointer_page = pointer_page;
  r.pointer = pointer;
  const Vec2 size{full.width() * (crop.right - crop.left), full.height() * (crop.bottom - crop.top)};
  const Vec2 span{visible.width() / size.x, visible.height() / size.y};
  // The division comes before the test: a zero size gives an infinity or NaN, which finite
  // rejects, and the sign tests drop a reversed crop.
  if (finite(span) && size.x > 0 && size.y > 0) r.span = span;
  if (presenting) {
    const Vec2 c = visible.center();
    // When the visible centre falls outside the band, the nearest point on the band is reported,
    // so the centre belongs to the page being named.
    const Vec2 held{std::clamp(c.x, band.min.x, band.max.x), std::clamp(c.y, band.min.y, band.max.y)};
    // This is the top-left corner of the cropped page on screen. A full page 1000 wide at x 0,
    // cropped from 0.1 to 0.9, starts at 100 and is 800 wide, so a held x of 500 gives a centre of
    // 0.5.
    const Vec2 origin{full.min.x + crop.left * full.width(), full.min.y + crop.top * full.height()};
    const Vec2 centre{(held.x - origin.x) / size.x, (held.y - origin.y) / size.y};
    r.centre = finite(centre) ? centre : Vec2{0.5f, 0.5f};
  }
  return r;
}

std::optional<shared::room_messages::ViewportUpdate> frame_send(SendThrottle& throttle, const Report& r,
                                                                std::uint64_t now, const std::string& room_code,
                                                                const std::string& user, std::FILE* debug) {
  // The room code is tested first because take remembers the report as sent; outside a room the
  // throttle must stay untouched.
  if (room_code.empty() || !throttle.take(r, now)) return std::nullopt;
  if (debug != nullptr) std::fprintf(debug, "%s\n", send_line(r).c_str());
  return to_message(r, room_code, user);
}

bool on_viewport_update(RoomView& room, FollowerFraming& followers, const Receiver& me, bool presenting,
                        const shared::room_messages::ViewportUpdate& u, std::uint64_t now) {
  if (presenting && !base::same_participant_name(u.user, me.self)) followers.store(u);
  return apply_viewport_update(room, me, u, now);
}

// Compares with the last report sent, not with the previous frame, so slow drift adds up until it
// passes a tolerance. A span growing by 0.001 a frame goes out on about the third frame. The first
// report after construction or clear is sent at once.
bool SendThrottle::take(const Report& r, std::uint64_t now) {
  bool geometry = !last_;
  bool span_changed = false;
  if (last_) {
    const Report& p = last_->report;
    geometry = std::abs(r.screen.x - p.screen.x) > 1 || std::abs(r.screen.y - p.screen.y) > 1 || r.page != p.page;
    if (r.span.has_value() != p.span.has_value())
      span_changed = true;
    else if (r.span)
      span_changed = std::abs(r.span->x - p.span->x) > 0.002f || std::abs(r.span->y - p.span->y) > 0.002f;
    // A time earlier than the last send counts as no time passed; the unsigned subtraction would
    // otherwise wrap to a huge interval and let the report out.
    const std::uint64_t since = now > last_->at ? now - last_->at : 0;
    if (!geometry && !span_changed) {
      if (since < 51) return false;
      // Outside presenting the centre counts as the page's middle on both sides.
      const Vec2 c = r.presenting ? r.centre : Vec2{0.5f, 0.5f};
      const Vec2 pc = p.presenting ? p.centre : Vec2{0.5f, 0.5f};
      const bool same_framing = std::abs(c.x - pc.x) <= 0.005f && std::abs(c.y - pc.y) <= 0.005f;
      bool same_pointer = r.pointer_page == p.pointer_page && r.pointer.has_value() == p.pointer.has_value();
      // Both pointers are known to hold a value here, since same_pointer already required them to
      // agree on that.
      if (same_pointer && r.pointer)
        same_pointer = std::abs(r.pointer->x - p.pointer->x) <= 0.005f && std::abs(r.pointer->y - p.pointer->y) <= 0.005f;
      // An unchanged report is still held at exactly 2000 ms and goes out from 2001.
      if (same_framing && same_pointer && since <= 2000) return false;
    }
  }
  last_ = Sent{r, now};
  return true;
}

shared::room_messages::ViewportUpdate to_message(const Report& r, std::string room_code, std::string user) {
  shared::room_messages::ViewportUpdate u;
  u.room_code = std::move(room_code);
  u.user = std::move(user);
  // The pointer's page is used only together with a pointer, so that the position and page_index
  // describe the same page; otherwise the board's own page is sent.
  u.page_index = r.pointer && r.pointer_page ? *r.pointer_page : r.page;
  if (r.pointer) u.cursor_pos = point(*r.pointer);
  // Leaving out both fields is how a board that is not presenting says it has no framing:
  // apply_viewport_update stops when both are missing.
  if (r.presenting) {
    u.viewport_page = r.page;
    u.viewport_center = point(r.centre);
  }
  if (r.span) u.viewport_span = point(*r.span);
  u.client_screen_width = r.screen.x;
  u.client_screen_height = r.screen.y;
  return u;
}

std::string send_line(const Report& r) {
  const std::string span = r.span ? fmt::format("({:.4f},{:.4f})", r.span->x, r.span->y) : "none";
  const Vec2 c = r.presenting ? r.centre : Vec2{0.5f, 0.5f};
  return fmt::format("[vp] send page={} centre=({:.4f},{:.4f}) span={} my_screen={:.1f}x{:.1f} framing={}", r.page, c.x,
                     c.y, span, r.screen.x, r.screen.y, r.presenting ? "real" : "presence-only");
}

bool apply_viewport_update(RoomView& room, const Receiver& me, const shared::room_messages::ViewportUpdate& u,
                           std::uint64_t now) {
  // Presence is noted before the name test, so a participant's own returning report refreshes
  // their presence but adds no cursor.
  room.presence[u.user] = now;
  if (base::same_participant_name(u.user, me.self)) return false;
  CursorEntry& c = room.cursors[u.user];
  c.page = u.page_index;
  // A report without a position clears the old one but keeps the entry, with its page and time
  // brought up to date.
  c.pos = u.cursor_pos ? std::optional<Vec2>(vec(*u.cursor_pos)) : std::nullopt;
  c.at = now;
  // While the room names a presenter only that participant frames a follower; before it names
  // one, whoever sends a framing does.
  if (!me.following || (me.active_presenter && !base::same_participant_name(*me.active_presenter, u.user))) return false;
  // One of the two fields is enough: a missing page falls back to page_index and a missing or
  // non-finite centre to the page's middle.
  if (!u.viewport_page && !u.viewport_center) return false;
  const std::uint64_t page = u.viewport_page.value_or(u.page_index);
  room.followed_page = page;
  std::optional<Vec2> span;
  if (u.viewport_span) span = vec(*u.viewport_span);
  // An earlier span is kept here when a report carries none, whereas the frame and the pending
  // framing below take the empty value as it is.
  if (span) room.presenter_span = span;
  Vec2 centre{0.5f, 0.5f};
  if (u.viewport_center && finite(vec(*u.viewport_center))) centre = vec(*u.viewport_center);
  room.presenter_frame = PresenterFrame{std::string(u.user), page, centre, span};
  // A newer report replaces a framing still waiting, so the board scrolls to the latest one and
  // does not work through a queue.
  room.presenter_viewport = PendingFraming{page, centre, span};
  return true;
}

// With a page top at 100, a height of 1000 and a centre y of 0.25, the focus lies at 350; if the
// visible centre is at 300, the scroll is 50. A framing for another page is left waiting, and a
// consumed one gives no second scroll.
std::optional<Vec2> follow_scroll(RoomView& room, std::uint64_t page, const Rect& r, const Rect& visible) {
  if (!room.presenter_viewport || room.presenter_viewport->page != page) return std::nullopt;
  const Vec2 c = room.presenter_viewport->centre;
  const Vec2 focus{r.min.x + c.x * r.width(), r.min.y + c.y * r.height()};
  room.presenter_viewport.reset();
  return focus - visible.center();
}

std::string follow_line(std::uint64_t page, Vec2 c, const Rect& r, const Rect& v, float zoom) {
  return fmt::format("[vp] follow page={} centre=({:.4f},{:.4f}) page_rect=y{:.1f} h{:.1f} focus_y={:.1f} clip=y{:.1f} h{:.1f} zoom={:.3f}",
                     page, c.x, c.y, r.min.y, r.height(), r.min.y + c.y * r.height(), v.min.y, v.height(), zoom);
}

void FollowerFraming::store(const shared::room_messages::ViewportUpdate& u) {
  if (u.viewport_span) {
    const Vec2 s = vec(*u.viewport_span);
    if (finite(s) && s.x > 0 && s.y > 0) {
      // A waiting span is the one to compare with, since it will be applied next; the applied span
      // counts only when none waits. Changes of up to 0.002 on both axes are ignored.
      const std::optional<Vec2>& against = pending_span ? pending_span : span;
      if (!against || std::abs(s.x - against->x) > 0.002f || std::abs(s.y - against->y) > 0.002f) pending_span = s;
    }
  }
  if (u.client_screen_width && u.client_screen_height)
    pending_screen = Vec2{*u.client_screen_width, *u.client_screen_height};
}

void FollowerFraming::apply(Vec2 pos) {
  // Movement is measured from the previous call. The first call has no earlier position and so
  // does not count as a move, but it can still apply values because none are in use yet.
  const bool moved =
      last_board_pos && (std::abs(pos.x - last_board_pos->x) > 0.5f || std::abs(pos.y - last_board_pos->y) > 0.5f);
  last_board_pos = pos;
  // After the first values the box changes only when this board moves, so it never shifts
  // under a presenter who is holding still.
  if (pending_span && (moved || !span)) {
    span = pending_span;
    pending_span.reset();
  }
  if (pending_screen && (moved || !screen)) {
    screen = pending_screen;
    pending_screen.reset();
  }
}

// The follower's screen size is required even when the two spans decide the box. An empty result
// means there is no box to draw, either for lack of usable sizes or because the box would nearly
// fill the view.
std::optional<ViewfinderBox> compute_viewfinder_box(const FollowerFraming& f, const std::optional<Vec2>& own,
                                                    const Rect& r) {
  if (!f.screen) return std::nullopt;
  const float W = r.width(), H = r.height(), fw = f.screen->x, fh = f.screen->y;
  const auto good = [](float v) { return std::isfinite(v) && v > 0; };
  if (!good(W) || !good(H) || !good(fw) || !good(fh)) return std::nullopt;
  Vec2 size;
  // The ratio of the two spans scales the view: 1000 wide with a follower span of 0.8 and an own
  // span of 1.6 gives a box 500 wide. Each side is capped at the view. Without both spans, the
  // largest box of the screen's shape is fitted: 1600 by 900 in a view of 1000 by 1000 gives 1000
  // by 562.5.
  if (f.span && own && f.span->x > 0 && f.span->y > 0 && own->x > 0 && own->y > 0)
    size = {std::min(W * f.span->x / own->x, W), std::min(H * f.span->y / own->y, H)};
  else if (fw / fh > W / H)
    size = {W, W * fh / fw};
  else
    size = {H * fw / fh, H};
  // A box within 1% of the view on both sides would only trace its edge, so none is returned.
  if (std::abs(size.x / W - 1) < 0.01f && std::abs(size.y / H - 1) < 0.01f) return std::nullopt;
  const Vec2 c = r.center();
  return ViewfinderBox{{c - size * 0.5f, c + size * 0.5f}, std::max(0.5f * (H - size.y), 0.0f)};
}

float viewfinder_scroll_pad(bool presenting, bool others, const std::optional<ViewfinderBox>& box) {
  if (!presenting || !others || !box || !(box->slack > 0)) return 0;
  // Halving, rounding and doubling gives an even whole number: a slack of 218.75 becomes 218, and
  // one of 0.5 becomes 0.
  const float pad = 2 * std::round(box->slack / 2);
  return pad > 0 ? pad : 0;
}

void paint_viewfinder(Shapes& out, const Rect& box, float a, std::optional<std::string_view> viewer) {
  // Written as a negated comparison so that a NaN alpha also paints nothing.
  if (!(a > 0.001f)) return;
  const auto ch = [&](int c) { return base::nearest_byte(std::min(a, 1.0f), c); };
  const theme::Color32 red{ch(255), ch(59), ch(48), ch(255)};
  out.push_back(theme::RectShape{box, 2, theme::kTransparent, theme::Stroke{2, red}});
  const std::string label = viewer ? fmt::format("{}'s view", *viewer) : std::string("Viewer");
  out.push_back(theme::TextShape{box.min + Vec2{8, 8}, {0, 0}, label, 14, theme::Family::Proportional, red});
}

}  // namespace client::canvas::overlays::viewport_share
