#include "client/src/overlays/overlays_room.hpp"

#include <string_view>

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "base/src/text_space.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/overlays/overlays_room_inputs.hpp"
#include "client/src/overlays/overlays_state.hpp"
#include "client/src/canvas/board_draw.hpp"
#include "client/src/canvas/overlays/arrival_toast.hpp"
#include "client/src/canvas/viewport.hpp"
#include "client/src/ui/chrome/gui.hpp"
#include "client/src/ui/chrome/islands.hpp"
#include "client/src/hands_free/viewport.hpp"
#include "client/src/sync/moderation.hpp"
#include "client/src/sync/room_link.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "shared/src/room_messages/room_messages.hpp"

namespace client::overlays {

canvas::PageSizes OverlaysRoomInputs::sizes() const { return canvas::PageSizes{page_sizes, crop}; }

std::optional<std::string_view> OverlaysRoomInputs::active_presenter() const {
  return presenter.active ? std::optional<std::string_view>(*presenter.active) : std::nullopt;
}

bool OverlaysRoomInputs::is_blocked(std::string_view user) const {
  return blocked && sync::moderation::is_blocked(*blocked, user);
}

namespace room {

namespace ov = canvas::overlays;
namespace vs = canvas::overlays::viewport_share;
namespace rm = shared::room_messages;
using commands::Command;
using theme::Rect;
using theme::Vec2;

// The share of the current page's displayed width and height the board shows at its zoom.
std::optional<Vec2> own_span(const OverlaysRoomInputs& in) {
  if (!in.viewport) return std::nullopt;
  const Rect v = *in.viewport;
  const auto span = canvas::own_viewport_span(v.width(), v.height(), in.current_page, in.zoom, in.sizes());
  if (!span) return std::nullopt;
  return Vec2{(*span)[0], (*span)[1]};
}

std::optional<float> read_own_zoom_span(const OverlaysRoomInputs& in) {
  if (!in.doc) return std::nullopt;
  return canvas::read_viewer_zoom_span(*in.doc, in.me);
}

std::optional<vs::ViewfinderBox> viewfinder_box(const OverlaysState& o, const OverlaysRoomInputs& in) {
  if (!in.viewport) return std::nullopt;
  const std::optional<Vec2> span = in.own_viewport_span ? in.own_viewport_span(*in.viewport) : own_span(in);
  return vs::compute_viewfinder_box(o.followers, span, *in.viewport);
}

namespace {
std::optional<vs::ViewfinderBox> box_of(const OverlaysState& o, const OverlaysRoomInputs& in) {
  if (in.compute_viewfinder_box && in.viewport) return in.compute_viewfinder_box(*in.viewport);
  return viewfinder_box(o, in);
}
}  // namespace

void take_viewport(OverlaysState& o, const OverlaysRoomInputs& in, commands::Commands& out,
                   const rm::ViewportUpdate& u) {
  const PresenterFacts& p = in.presenter;
  const vs::Receiver r{in.me, p.following, in.active_presenter()};
  vs::on_viewport_update(o.room_view, o.followers, r, p.presenting, u, o.now_ms);
  // The presenter's latest framing, as the follow state keeps it.
  if (p.active && base::same_participant_name(*p.active, u.user)) out.push(Command::KeepPresenterView, u);
  if (in.repaint) in.repaint.request_repaint();
}

void take_flash(OverlaysState& o, const OverlaysRoomInputs& in, const rm::PresenterFlash& fl) {
  const bool shown = shared::markup_access::shows(in.markup_view, fl.user, in.local_user) && !in.is_blocked(fl.user);
  ov::FlashSender from{fl.user, shown};
  o.flashes.ingest_presenter_flash(from, fl.page_index, o.now_ms, fl.pos.x, fl.pos.y, fl.radius_pts);
  if (in.repaint) in.repaint.request_repaint();
}

// A follower's zoom: its own span is read from the room when following starts and dropped when it
// ends; while the presenter's framing waits, the zoom shows the follower's own span of the page
// width, or the presenter's when the follower never zoomed. The fit is no zoom of the user's: it
// starts no re-render.
void follow_switched_on(OverlaysState& o, std::optional<float> span) {
  o.followed_zoom_span = span;
  o.was_following = true;
}

void follow_state(OverlaysState& o, const OverlaysRoomInputs& in, commands::Commands& out) {
  const bool following = in.in_room() && in.follow_flag;
  if (following && !o.was_following && in.doc) {
    // This participant's own span as the room keeps it.
    o.followed_zoom_span = in.read_viewer_zoom_span ? in.read_viewer_zoom_span() : read_own_zoom_span(in);
  }
  if (!following && o.was_following) {
    o.followed_zoom_span.reset();
    out.push(Command::CancelZoomSpanWrite);
  }
  o.was_following = following;
  // A framing of a page the score does not have is dropped once the board is up: there is nothing
  // to fit to it or to bring into view.
  if (o.room_view.presenter_viewport && in.viewport && o.room_view.presenter_viewport->page >= in.page_count)
    o.room_view.presenter_viewport.reset();
}

void follow_zoom(OverlaysState& o, const OverlaysRoomInputs& in, commands::Commands& out, platform::shell::Frame& f) {
  follow_state(o, in, out);
  if (!o.room_view.presenter_viewport || !in.viewport) return;
  const vs::PendingFraming& framing = *o.room_view.presenter_viewport;
  canvas::FollowFitInput fit_in;
  fit_in.page = framing.page;
  fit_in.page_count = in.page_count;
  fit_in.viewer_span = o.followed_zoom_span;
  if (framing.span) fit_in.presenter_span = std::array<float, 2>{framing.span->x, framing.span->y};
  fit_in.board_width = in.viewport->width();
  fit_in.zoom = in.zoom;
  const canvas::FollowFit fit = canvas::follow_fit(fit_in, in.sizes());
  if (fit.zoom) {
    out.push(Command::SetFollowZoom, commands::ZoomTo{*fit.zoom});
    f.request_repaint();
  }
  if (fit.drop_viewport) o.room_view.presenter_viewport.reset();
}

std::optional<std::size_t> presenter_band(OverlaysState& o, const OverlaysRoomInputs& in,
                                          const shared::score_map::layout::PartLayout& layout,
                                          platform::shell::Frame& f) {
  if (!o.room_view.presenter_viewport) return std::nullopt;
  const vs::PendingFraming framing = *o.room_view.presenter_viewport;
  o.room_view.presenter_viewport.reset();
  f.request_repaint();
  const geometry::NormPoint c = in.crop.display_to_canonical(framing.centre.x, framing.centre.y);
  return shared::score_map::layout::follow_target(layout, framing.page, c.y);
}

void note_user_zoom_change(OverlaysState& o, const OverlaysRoomInputs& in, commands::Commands& out,
                           platform::shell::Instant now) {
  if (!in.in_room() || !in.viewport) return;
  const Rect v = *in.viewport;
  const std::optional<std::size_t> followed =
      o.room_view.followed_page ? std::optional<std::size_t>(*o.room_view.followed_page) : std::nullopt;
  if (canvas::note_user_zoom_change(o.followed_zoom_span, in.follow_flag, std::array<float, 2>{v.width(), v.height()},
                                    followed, in.current_page, in.zoom, in.sizes()))
    out.push(Command::ArmZoomSpanWrite, commands::At{now});
}

bool write_viewer_zoom_span(const OverlaysState& o, const OverlaysRoomInputs& in) {
  if (!in.in_room() || !in.doc || !in.session) return false;
  return canvas::write_viewer_zoom_span(o.followed_zoom_span, *in.doc, in.me, *in.session->link, *in.room_code);
}

ZoomBadgeFacts zoom_badge_facts(const OverlaysState& o, const OverlaysRoomInputs& in) {
  ZoomBadgeFacts out;
  if (!in.in_room()) return out;
  out.presenter_active = in.presenter.active.has_value() && !in.presenter.presenting;
  out.own_span = o.followed_zoom_span;
  if (o.room_view.presenter_span) out.presenter_span = o.room_view.presenter_span->x;
  return out;
}

void match_presenter_zoom(OverlaysState& o, commands::Commands& out, float span) {
  o.followed_zoom_span = span;
  out.push(Command::CancelZoomSpanWrite);
}

float viewfinder_pad(const OverlaysState& o, const OverlaysRoomInputs& in) {
  if (!in.in_room() || !in.viewport) return 0;
  const bool others = std::any_of(o.room_view.presence.begin(), o.room_view.presence.end(),
                                  [&](const auto& entry) { return !base::same_participant_name(entry.first, in.me); });
  if (!in.presenter.is_active || !others) return 0;
  return vs::viewfinder_scroll_pad(true, true, box_of(o, in));
}

void clock(OverlaysState& o, const OverlaysRoomInputs&, platform::shell::Frame& f) {
  if (!o.epoch) o.epoch = f.now();
  o.now_ms = static_cast<std::uint64_t>(
      std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(f.now() - *o.epoch).count()));
}

void forget_followed_framing(OverlaysState& o) {
  vs::RoomView& v = o.room_view;
  v.presenter_viewport.reset();
  v.presenter_span.reset();
  v.presenter_frame.reset();
  v.followed_page.reset();
  o.followers = {};
  o.throttle.clear();
}

void forget_presence(OverlaysState& o) { o.room_view.presence.clear(); }

void forget_cursors(OverlaysState& o) {
  o.room_view.cursors.clear();
  o.cursors.clear();
}

namespace {

// Runs `draw` on the foreground of the toolkit context of the frame.
template <class Draw>
void on_foreground(platform::shell::Frame& f, Draw draw) {
  ImGuiContext* imgui = f.imgui();
  if (!imgui) return;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(imgui);
  draw(ImGui::GetForegroundDrawList());
  ImGui::SetCurrentContext(previous);
}

// Paints over the board's pages and under every bar and window of the chrome: on the board's own
// window, which lies beneath them all, after what the board drew this frame (on the foreground
// when no board was drawn).
template <class Draw>
void on_board(platform::shell::Frame& f, const Rect& board, Draw draw) {
  ImGuiContext* imgui = f.imgui();
  if (!imgui) return;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(imgui);
  ImGuiWindow* w = ImGui::FindWindowByName("##board");
  if (w && w->Active) {
    w->DrawList->PushClipRect(ImVec2(board.min.x, board.min.y), ImVec2(board.max.x, board.max.y), false);
    draw(w->DrawList);
    w->DrawList->PopClipRect();
  } else {
    // No board window this frame: behind every window, still under the floating bars.
    ImDrawList* back = ImGui::GetBackgroundDrawList();
    back->PushClipRect(ImVec2(board.min.x, board.min.y), ImVec2(board.max.x, board.max.y), false);
    draw(back);
    back->PopClipRect();
  }
  ImGui::SetCurrentContext(previous);
}

}  // namespace

namespace {

// The values of a frame in the part view with no band of the chosen parts: the current page,
// taken as its spread's lead page in two-page view, with no span, and the page's middle for the
// centre.
vs::Report no_page_drawn_report(const OverlaysRoomInputs& in, const Rect& visible, bool presenting) {
  return vs::frame_report(canvas::spread_lead_page(in.current_page, in.view), std::nullopt, visible, presenting,
                          std::nullopt, std::nullopt);
}

}  // namespace

void report_viewport(OverlaysState& o, const OverlaysRoomInputs& in, platform::shell::Frame& f) {
  if (!in.in_room() || !in.board_frame || !in.viewport || !in.drawn) return;
  const canvas::BoardDrawn& drawn = *in.drawn;
  // A board that laid out no page this frame (the score's pages not there yet, under the
  // placeholder, or no board drawn at all) has no place to report and no box to frame: the room
  // hears from it once its pages stand.
  if (!drawn.part_view && drawn.page_rects.empty()) {
    o.viewfinder.reset();
    return;
  }
  const Rect visible = *in.viewport;
  // The pointer is the room's only while a page's own area holds it: under a bar of the chrome or
  // a window above the board it points at neither.
  std::optional<std::uint64_t> pointer_page;
  std::optional<Vec2> pointer;
  if (drawn.pointer) {
    pointer_page = drawn.pointer->page;
    pointer = drawn.pointer->at;
  }
  const PresenterFacts& p = in.presenter;
  vs::Report report;
  if (drawn.part_view) {
    // The part view: the pointer over a band is over its page, and the band nearest the visible
    // centre stands for the page.
    namespace pv = canvas::part_view;
    const pv::DrawnBand* centre = pv::band_nearest(drawn.bands, visible.center().y);
    if (centre)
      report = vs::band_report(centre->page, centre->band, centre->full_page, in.crop.rect(), visible, p.presenting,
                               pointer_page, pointer);
    else
      report = no_page_drawn_report(in, visible, p.presenting);
  } else {
    // The page the board shows most of: while a page asked for is on its way the current page is
    // already that page, where the board does not stand yet.
    const std::size_t current = std::min(drawn.best_visible, drawn.page_rects.size() - 1);
    // In two-page view a spread is named by its lead page; the span and the centre are taken on
    // that page as shown (cropped), so that a follower finds the same point on it. The pointer is
    // placed across the whole page it is over.
    const std::size_t page = std::min(canvas::spread_lead_page(current, in.view), drawn.page_rects.size() - 1);
    const Rect shown = drawn.page_rects[page];
    report = vs::frame_report(page, shown, visible, p.presenting, pointer_page, pointer);
  }
  if (auto message = vs::frame_send(o.throttle, report, o.now_ms, *in.room_code, in.me,
                                    in.viewport_debug ? stdout : nullptr))
    if (in.session) sync::send_to_room(*in.session, rm::MessagePayload{std::move(*message)});

  // The presenter sees the box of a follower's view over the board, fading once the board rests.
  // The box is framed in the visible area alone, so it stands there also while the part view
  // shows no band.
  o.viewfinder.reset();
  // Where the board stands: the visible corner from the first page's corner, which does not move
  // when the visible area moves with the pages (a bar shown or hidden above the board); the
  // visible corner itself while no page is laid out.
  const theme::Vec2 board_pos = canvas::board_position(visible.min, drawn.page_rects);
  o.board_pos = board_pos;
  // One participant other than this user, whose view the box is named after.
  const std::string& me = in.me;
  std::optional<std::string> viewer;
  for (const auto& [name, seen] : o.room_view.presence)
    if (!base::same_participant_name(name, me)) {
      viewer = name;
      break;
    }
  // Every frame, so that the board's movement is measured from the frame before, presenting or not.
  o.followers.apply(board_pos);
  if (p.is_active) {
    std::optional<vs::ViewfinderBox> box;
    if (viewer) box = box_of(o, in);
    if (box) {
      // The board's speed sets the box's brightness, which fades once the board rests: the board
      // fed this frame's position already, so this asks for the fade at the same time and place.
      const float alpha = in.viewfinder ? in.viewfinder->update(f.time(), board_pos.x, board_pos.y) : 1.0f;
      if (alpha > 0.001f) {
        o.viewfinder = box->box;
        theme::Shapes shapes;
        vs::paint_viewfinder(shapes, box->box, alpha, viewer ? std::optional<std::string_view>(*viewer) : std::nullopt);
        on_foreground(f, [&](ImDrawList* dl) { theme::paint(dl, shapes); });
        f.request_repaint();
      }
    }
  }
  // A still board is reported again later.
  f.request_repaint_after(std::chrono::milliseconds(500));
}

void arrival_toast(OverlaysState& o, const OverlaysRoomInputs& in, commands::Commands& out,
                   platform::shell::Frame& f) {
  if (!in.board_frame || !in.in_room() || !in.session) return;
  auto& arrival = in.session->arrival_flash;
  // Drawn before the board, over the board as the last frame laid it out (the screen until there
  // is one), so that a "Jump" takes the board to the mark's page in this frame.
  const ImVec2 screen = ImGui::GetIO().DisplaySize;
  const Rect board = in.viewport.value_or(Rect{{0, 0}, {screen.x, screen.y}});
  const bool dark = in.dark_rosewood;
  std::optional<std::uint16_t> jump;
  // The toast is a floating island of the chrome, hung by its top centre, kept off by the tools.
  ImGuiContext* islands = ImGui::GetCurrentContext();
  const ov::IslandFrame island = [&](std::string_view name, Vec2 at, Vec2 content,
                                     const std::function<void()>& body) {
    // Kept inside the window by the size the card will have, known before it is drawn.
    const Vec2 card{content.x + 2 * ui::chrome::kIslandPadding, content.y + 2 * ui::chrome::kIslandPadding};
    const float half = card.x / 2;
    at.x = std::clamp(at.x, std::min(half, screen.x / 2), std::max(screen.x - half, screen.x / 2));
    at.y = std::clamp(at.y, 0.0f, std::max(screen.y - card.y, 0.0f));
    ui::chrome::show_island(islands, name, ui::chrome::Pivot::CenterTop, at, 1, theme::active_theme(), body);
  };
  on_foreground(f, [&](ImDrawList*) { jump = ov::render_markup_arrival_toast(arrival, board, dark, o.arrival_now, island); });
  if (jump && *jump < in.page_count) {
    out.push(commands::Command::ScrollToPage, commands::PageScroll{*jump});
    f.request_repaint();
  }
}

void arrivals(OverlaysState& o, const OverlaysRoomInputs& in, commands::Commands&, platform::shell::Frame& f) {
  // What the pen's and dials' steps on the pages asked for.
  if (o.pen_repaint) f.request_repaint();
  o.pen_repaint = false;
  if (o.pen_repaint_at)
    f.request_repaint_after(std::chrono::milliseconds(*o.pen_repaint_at > o.now_ms ? *o.pen_repaint_at - o.now_ms : 0));
  o.pen_repaint_at.reset();
  if (!in.board_frame || !in.in_room() || !in.session) return;
  // The vignette lies over the pages the board drew in this frame, under the floating bars; over
  // the screen until the board has a rectangle.
  const ImVec2 screen = ImGui::GetIO().DisplaySize;
  const Rect board = in.viewport.value_or(Rect{{0, 0}, {screen.x, screen.y}});
  theme::Shapes vignette;
  if (ov::render_markup_arrival_vignette(in.session->arrival_flash, board, in.dark_rosewood, o.arrival_now, vignette))
    on_board(f, board, [&](ImDrawList* dl) { theme::paint(dl, vignette); });
}

}  // namespace room

}  // namespace client::overlays
