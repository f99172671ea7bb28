#include "client/src/overlays/overlays_layers.hpp"

#include <algorithm>
#include <chrono>

#include "client/src/frame/commands.hpp"
#include "client/src/overlays/overlays_room.hpp"
#include "client/src/overlays/overlays_state.hpp"
#include "client/src/canvas/board_draw.hpp"
#include "client/src/document_actions/score_map.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/src/theme/draw.hpp"
#include "shared/src/comment_sign/comment_sign.hpp"

namespace client::overlays::layers {

namespace ov = canvas::overlays;
namespace vs = canvas::overlays::viewport_share;
using theme::Rect;
using theme::Vec2;

bool read_comments(OverlaysState& o, const OverlaysLayersInputs& in) {
  o.window.reset();
  if (!in.room.board_frame) return false;
  const bool in_room = in.room.in_room();
  o.own_private.clear();
  o.comments.private_ids.clear();
  o.comments.sign_kinds.clear();
  o.comments.sign_captions.clear();
  o.comments.signs.clear();
  if (in.room.doc) {
    for (const auto& shown : in.shown) {
      if (shown.is_private) {
        o.comments.private_ids.insert(shown.comment.id);
        // In a room a private comment is held by this client alone, never by the document.
        if (in_room) o.own_private.push_back(shown.comment);
      }
      if (shown.sign) {
        o.comments.sign_kinds[shown.comment.id] = shown.sign->kind;
        o.comments.sign_captions[shown.comment.id] = ::shared::comment_sign::sign_caption(*shown.sign);
        o.comments.signs[shown.comment.id] = *shown.sign;
      }
    }
  }
  return true;
}

void prune_flashes(OverlaysState& o, const OverlaysRoomInputs& room, platform::shell::Frame& f,
                   const std::function<void()>& watch_local_marks) {
  if (o.flashes.prune_presenter_flashes(o.now_ms)) f.request_repaint_after(std::chrono::milliseconds(16));
  // This participant's marks finished since the network step (a stroke let go in the last frame)
  // are told to the room before the arrivals' flashes move on.
  if (watch_local_marks) watch_local_marks();
  o.arrival_now = sync::arrival_clock_ms(f);
  if (room.session) {
    auto& arrival = room.session->arrival_flash;
    arrival.prune(o.arrival_now);
    o.beacons = arrival.active_beacons(o.arrival_now);
    if (!arrival.is_idle(o.arrival_now)) f.request_repaint_after(std::chrono::milliseconds(16));
  }
  o.layers.beacons = o.beacons;
}

void after_pen(OverlaysState& o) {
  if (!o.pointer.any_down && !o.pointer.any_released) o.chord_close_press = false;
}

void comment_jump_flash(OverlaysState& o, const OverlaysLayersInputs& in, platform::shell::Frame& f) {
  const OverlaysRoomInputs& room = in.room;
  if (!o.comment_flash || room.page_count == 0 || in.scroll_requested) return;
  const PendingCommentFlash jump = *o.comment_flash;
  o.comment_flash.reset();
  if (jump.page >= room.page_count) return;
  const geometry::NormPoint v = geometry::Rotation::from_degrees(room.crop.rotation_degrees).to_view_point(jump.x, jump.y);
  if (o.flashes.trigger_comment_jump_flash(room.settings_user, jump.page, o.now_ms, v.x, v.y)) f.request_repaint();
}

void gather(OverlaysState& o, const OverlaysLayersInputs& in, const OverlaysLayersCalls& calls,
            commands::Commands& out, platform::shell::Frame& f) {
  const OverlaysRoomInputs& room = in.room;
  o.page_areas.clear();
  o.cursor.new_frame();
  o.staff_cursor_drawn = false;
  o.staff_cursor_at = {};
  o.staff_cursor_rect = {};
  o.armed_glyph.reset();
  o.comments.open_id = in.popup;
  if (!o.comments.open_id) o.delete_armed.reset();
  o.comments.now_s = f.time();
  // A rush pulses its comment's badge for 1.2 s.
  std::erase_if(o.rushes, [&](const ov::Rush& r) { return !(f.time() - r.at < 1.2) || f.time() < r.at; });
  o.comments.rushes = o.rushes;
  if (!o.rushes.empty()) f.request_repaint_after(std::chrono::milliseconds(16));
  o.comments.own_private = o.own_private;
  o.comments.open_window = [&calls](const model::CommentData& c, theme::Vec2 at, ov::ActionSlots* slots) {
    calls.open_window(c, at, slots);
  };
  o.cursors.clear();
  const std::string& me = room.me;
  for (const auto& [name, c] : o.room_view.cursors)
    if (name != me) o.cursors.push_back(ov::RemoteCursor{name, c.page, c.pos});

  ov::PageLayers& l = o.layers;
  l = {};
  l.comments = &o.comments;
  // Takes wait for the room's host, or for the pin's author (outside a room: the user).
  l.pins = in.viewer;
  l.cursors = o.cursors;
  l.flashes = &o.flashes;
  l.flash_now = o.now_ms;
  l.crop_turn = geometry::Rotation::from_degrees(room.crop.rotation_degrees);
  l.bar_fixes = &calls.bar_fix_layers();
  // The score map's part lines, on the full score (no part chosen) while they are switched on.
  // Each page's lines are taken from the map in the frame that paints them.
  if (o.show_part_lines && in.full_score_shown && in.score_map && in.score_map->map)
    l.part_lines = [map = &*in.score_map->map](std::uint16_t page) { return ov::score_map_part_lines(*map, page); };
  l.dark_rosewood = room.dark_rosewood;

  // (the zoom itself is fitted by the board, to this frame's viewport)
  room::follow_state(o, room, out);
  // The presenter's framing waits for its page: a page out of view is brought in first. In the
  // part view the board takes the framing itself, over the bands it lays out.
  const canvas::BoardDrawn* drawn = room.drawn;
  if (o.room_view.presenter_viewport && room.page_count > 0 && drawn && !drawn->part_view) {
    const std::size_t page = std::min<std::size_t>(o.room_view.presenter_viewport->page, room.page_count - 1);
    const auto& shown = drawn->visible_pages;
    if (std::find(shown.begin(), shown.end(), page) == shown.end())
      out.push(commands::Command::ScrollToPage, commands::PageScroll{page});
    f.request_repaint();
  }
}

}  // namespace client::overlays::layers
