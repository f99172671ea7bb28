#include "client/src/app/overlays.hpp"
#include "client/src/app/overlays_parts.hpp"
#include "client/src/app/overlays_state.hpp"

#include <algorithm>
#include <chrono>

#include "client/src/app/board_state.hpp"
#include "client/src/app/rooms.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/sync/room_link.hpp"
#include "client/src/sync/room_session.hpp"

namespace client::app::overlays {

namespace ov = canvas::overlays;
namespace vs = canvas::overlays::viewport_share;
namespace rm = shared::room_messages;
using theme::Rect;
using theme::Vec2;
using namespace parts;

namespace {

// The room's messages of the overlays: other boards' viewports and the presenter's flashes.
bool take_message(PdfViewerApp& app, const rm::MessagePayload& m) {
  OverlaysState& o = state(app);
  const std::string me = app.local_participant_name();
  if (const auto* u = std::get_if<rm::ViewportUpdate>(&m)) {
    const PresenterFacts p = presenter_facts(app);
    const vs::Receiver r{me, p.following, view_of(p.active)};
    vs::on_viewport_update(o.room_view, o.followers, r, p.presenting, *u, o.now_ms);
    // The presenter's latest framing, as the follow state keeps it.
    if (p.active && *p.active == u->user) app.rooms->presenter.follow.presenter_view = *u;
    if (app.repaint) app.repaint.request_repaint();
    return true;
  }
  if (const auto* fl = std::get_if<rm::PresenterFlash>(&m)) {
    const PresenterFacts p = presenter_facts(app);
    ov::FlashSender from{fl->user, view_of(p.active), !blocked(app, fl->user)};
    if (o.flashes.ingest(from, fl->page_index, o.now_ms, fl->pos.x, fl->pos.y, fl->radius_pts) && app.repaint)
      app.repaint.request_repaint();
    return true;
  }
  return false;
}

}  // namespace

namespace parts {

// The share of the current page's displayed width and height the board shows at its zoom.
std::optional<Vec2> own_span(const PdfViewerApp& app) {
  const BoardState& b = *app.board;
  if (!b.canvas.viewport) return std::nullopt;
  const Rect v = *b.canvas.viewport;
  const auto span = canvas::own_viewport_span(v.width(), v.height(), b.canvas.current_page, app.document->zoom_factor,
                                              canvas::PageSizes{b.pages.sizes, b.crop});
  if (!span) return std::nullopt;
  return Vec2{(*span)[0], (*span)[1]};
}

PresenterFacts presenter_facts(PdfViewerApp& app) {
  const ::client::rooms::PresenterRoom room = rooms::presenter_room(app);
  const ::client::rooms::Presenter& p = app.rooms->presenter;
  PresenterFacts out;
  if (!room.in_room()) return out;
  out.active = p.active(room);
  out.presenting = p.actively_presenting(room);
  out.following = p.follow.following;
  return out;
}

// A follower's zoom: its own span is read from the room when following starts and dropped when it
// ends; while the presenter's framing waits, the zoom shows the follower's own span of the page
// width, or the presenter's when the follower never zoomed. A zoom the fit changes is rendered
// again once it rests, like one the user made.
void follow_zoom(PdfViewerApp& app, platform::shell::Frame& f) {
  OverlaysState& o = state(app);
  BoardState& b = *app.board;
  const bool following = room_of(app) != nullptr && app.rooms->presenter.follow.following;
  if (following && !o.was_following && app.annotations->doc)
    o.viewer_span = canvas::read_viewer_zoom_span(*app.annotations->doc, app.local_participant_name());
  if (!following && o.was_following) {
    o.viewer_span.reset();
    b.pages.zoom_timers.cancel_span_write();
  }
  o.was_following = following;
  if (!o.room_view.presenter_viewport || !b.canvas.viewport) return;
  const vs::PendingFraming& framing = *o.room_view.presenter_viewport;
  canvas::FollowFitInput in;
  in.page = framing.page;
  in.page_count = b.pages.page_count();
  in.viewer_span = o.viewer_span;
  if (framing.span) in.presenter_span = std::array<float, 2>{framing.span->x, framing.span->y};
  in.board_width = b.canvas.viewport->width();
  in.zoom = app.document->zoom_factor;
  const canvas::FollowFit fit = canvas::follow_fit(in, canvas::PageSizes{b.pages.sizes, b.crop});
  // A fit that differs only by rounding leaves the zoom (and its pages) as they are.
  if (fit.zoom && std::abs(*fit.zoom - in.zoom) > 1e-4f * in.zoom) {
    app.document->zoom_factor = *fit.zoom;
    b.pages.zoom_timers.zoom_changed(f.now());
    f.request_repaint();
  }
  if (fit.drop_viewport) o.room_view.presenter_viewport.reset();
}

}  // namespace parts

void note_user_zoom_change(PdfViewerApp& app, platform::shell::Instant now) {
  OverlaysState& o = state(app);
  BoardState& b = *app.board;
  if (!room_of(app) || !b.canvas.viewport) return;
  const Rect v = *b.canvas.viewport;
  const std::optional<std::size_t> followed =
      o.room_view.followed_page ? std::optional<std::size_t>(*o.room_view.followed_page) : std::nullopt;
  const std::optional<float> span = canvas::user_zoom_span(
      app.rooms->presenter.follow.following, std::array<float, 2>{v.width(), v.height()}, followed,
      b.canvas.current_page, app.document->zoom_factor, canvas::PageSizes{b.pages.sizes, b.crop});
  if (!span) return;
  o.viewer_span = *span;
  b.pages.zoom_timers.span_changed(now);
}

bool write_viewer_zoom_span(PdfViewerApp& app) {
  OverlaysState& o = state(app);
  const mode::Room* room = room_of(app);
  if (!o.viewer_span || !room || !app.annotations->doc) return false;
  platform::crdt::Doc& doc = *app.annotations->doc;
  if (!canvas::store_viewer_zoom_span(doc, app.local_participant_name(), *o.viewer_span)) return false;
  // Without a connection the write stays in the document and goes out with the next resync.
  if (!sync::broadcast_crdt_update(*app.room->link, doc, room->code)) app.room->link->last_sv = doc.state_vector();
  return true;
}

ZoomBadgeFacts zoom_badge_facts(PdfViewerApp& app) {
  ZoomBadgeFacts out;
  if (!room_of(app)) return out;
  const OverlaysState& o = state(app);
  const PresenterFacts p = presenter_facts(app);
  out.presenter_active = p.active.has_value() && !p.presenting;
  out.own_span = o.viewer_span;
  if (o.room_view.presenter_span) out.presenter_span = o.room_view.presenter_span->x;
  return out;
}

void match_presenter_zoom(PdfViewerApp& app, float span) {
  OverlaysState& o = state(app);
  o.viewer_span = span;
  app.board->pages.zoom_timers.cancel_span_write();
  write_viewer_zoom_span(app);
}

float viewfinder_pad(PdfViewerApp& app) {
  OverlaysState& o = state(app);
  BoardState& b = *app.board;
  if (!room_of(app) || !b.canvas.viewport) return 0;
  const PresenterFacts p = presenter_facts(app);
  const std::string me = app.local_participant_name();
  const bool others = std::any_of(o.room_view.presence.begin(), o.room_view.presence.end(),
                                  [&](const auto& entry) { return entry.first != me; });
  if (!p.presenting || !others) return 0;
  return vs::viewfinder_scroll_pad(true, true,
                                   vs::compute_viewfinder_box(o.followers, own_span(app), *b.canvas.viewport));
}

void clock(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  OverlaysState& o = state(app);
  if (!o.epoch) o.epoch = f.now();
  o.now_ms = static_cast<std::uint64_t>(
      std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(f.now() - *o.epoch).count()));
  // A tape's flash or unveiling is drawn from the clock: keep frames coming until it ends.
  if (o.tapes.is_animating(o.now_ms)) f.request_repaint_after(std::chrono::milliseconds(16));
  if (!o.takes_messages) {
    app.room->feature_messages.push_back([&app](const rm::MessagePayload& m) { return take_message(app, m); });
    o.takes_messages = true;
  }
  if (!room_of(app)) {
    o.room_view.clear();
    o.followers = {};
    o.throttle.clear();
    // A presenter's flashes end with the room; a comment's pulse is this client's own.
    std::erase_if(o.flashes.live, [](const ov::FlashIndicator& fl) { return !fl.comment_jump; });
  }
}

}  // namespace client::app::overlays
