#include "client/src/app/overlays.hpp"
#include "client/src/app/overlays_parts.hpp"
#include "client/src/app/overlays_state.hpp"

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "client/src/app/board_state.hpp"
#include "client/src/app/hands_free.hpp"
#include "client/src/app/platform_services.hpp"
#include "client/src/canvas/overlays/arrival_toast.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/src/theme/draw.hpp"

namespace client::app::overlays {

namespace ov = canvas::overlays;
namespace vs = canvas::overlays::viewport_share;
namespace rm = shared::room_messages;
using theme::Rect;
using theme::Vec2;
using namespace parts;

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

}  // namespace

void report_viewport(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  OverlaysState& o = state(app);
  BoardState& b = *app.board;
  const mode::Room* room = room_of(app);
  if (!room || !b.frame || !b.canvas.viewport || b.drawn.page_rects.empty()) return;
  const Rect visible = *b.canvas.viewport;
  std::optional<Vec2> mouse;
  if (ImGuiContext* imgui = f.imgui()) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(imgui);
    const ImVec2 mp = ImGui::GetIO().MousePos;
    ImGui::SetCurrentContext(previous);
    mouse = Vec2{mp.x, mp.y};
  }
  auto inside = [](const Rect& r, Vec2 p) {
    return p.x >= r.min.x && p.x <= r.max.x && p.y >= r.min.y && p.y <= r.max.y && r.width() > 0 && r.height() > 0;
  };
  std::optional<std::uint64_t> pointer_page;
  std::optional<Vec2> pointer;
  const PresenterFacts p = presenter_facts(app);
  vs::Report report;
  if (!b.drawn.bands.empty()) {
    // The part view: the pointer over a band is over its page, and the band nearest the visible
    // centre stands for the page.
    namespace pv = canvas::overlays::part_view;
    for (const pv::DrawnBand& d : b.drawn.bands) {
      if (d.lead || !mouse || !inside(d.band, *mouse)) continue;
      const Rect& r = d.full_page;
      pointer_page = d.page;
      pointer = Vec2{(mouse->x - r.min.x) / r.width(), (mouse->y - r.min.y) / r.height()};
      break;
    }
    const pv::DrawnBand* centre = nullptr;
    for (const pv::DrawnBand& d : b.drawn.bands) {
      if (d.lead) continue;
      if (!centre ||
          std::abs(d.band.center().y - visible.center().y) < std::abs(centre->band.center().y - visible.center().y))
        centre = &d;
    }
    if (!centre) return;
    report = vs::band_report(centre->page, centre->band, centre->full_page, b.crop.rect(), visible, p.presenting,
                             pointer_page, pointer);
  } else {
    const std::size_t current = std::min(b.canvas.current_page, b.drawn.page_rects.size() - 1);
    // The span and the centre are taken on the page as shown (cropped), the pointer across the
    // whole page.
    const Rect shown = b.drawn.page_rects[current];
    for (std::size_t page : b.drawn.visible_pages) {
      if (page >= b.drawn.page_rects.size() || !mouse) continue;
      const Rect r = canvas::full_page_rect(b.drawn.page_rects[page], b.crop);
      if (!inside(r, *mouse)) continue;
      pointer_page = page;
      pointer = Vec2{(mouse->x - r.min.x) / r.width(), (mouse->y - r.min.y) / r.height()};
      break;
    }
    report = vs::frame_report(canvas::spread_lead_page(current, b.view), shown, visible, p.presenting, pointer_page,
                              pointer);
  }
  if (auto message = vs::frame_send(o.throttle, report, o.now_ms, room->code, app.local_participant_name(),
                                    viewport_debug_enabled() ? stdout : nullptr))
    sync::send_to_room(*app.room, rm::MessagePayload{std::move(*message)});

  // The presenter sees the box of a follower's view over the board, fading once the board rests.
  o.viewfinder.reset();
  const theme::Vec2 board_pos = b.drawn.page_rects.front().min;
  o.board_pos = board_pos;
  // One participant other than this user, whose view the box is named after.
  const std::string me = app.local_participant_name();
  std::optional<std::string> viewer;
  for (const auto& [name, seen] : o.room_view.presence)
    if (name != me) {
      viewer = name;
      break;
    }
  if (p.presenting) {
    o.followers.apply(board_pos);
    std::optional<vs::ViewfinderBox> box;
    if (viewer) box = vs::compute_viewfinder_box(o.followers, own_span(app), *b.canvas.viewport);
    if (box) {
      // The board's speed sets the box's brightness, which fades once the board rests.
      const float alpha =
          app.bars ? hands_free::of(app).viewfinder().update(f.time(), -board_pos.x, -board_pos.y) : 1.0f;
      if (alpha > 0.001f) {
        o.viewfinder = box->box;
        theme::Shapes shapes;
        vs::paint_viewfinder(shapes, box->box, alpha, view_of(viewer));
        on_foreground(f, [&](ImDrawList* dl) { theme::paint(dl, shapes); });
        f.request_repaint_after(std::chrono::milliseconds(33));
      }
    }
  }
  // A still board is reported again later.
  f.request_repaint_after(std::chrono::milliseconds(500));
}

void arrivals(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  OverlaysState& o = state(app);
  // What the pen's and dials' steps on the pages asked for.
  if (o.pen_repaint) f.request_repaint();
  o.pen_repaint = false;
  BoardState& b = *app.board;
  if (!b.frame || !b.canvas.viewport || !room_of(app)) return;
  auto& arrival = app.room->arrival_flash;
  const Rect board = *b.canvas.viewport;
  const bool dark = dark_rosewood(app);
  const float level = arrival.vignette_level(o.arrival_now);
  std::optional<std::uint16_t> jump;
  on_foreground(f, [&](ImDrawList* dl) {
    if (level > 0) theme::paint(dl, theme::Shape{ov::vignette_mesh(board, dark, level)});
    jump = ov::render_markup_arrival_toast(arrival, board, dark, o.arrival_now);
  });
  if (jump && *jump < b.pages.page_count()) {
    b.canvas.scroll_request = *jump;
    f.request_repaint();
  }
}

}  // namespace client::app::overlays
