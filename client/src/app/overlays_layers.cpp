#include "client/src/app/overlays.hpp"
#include "client/src/app/overlays_parts.hpp"
#include "client/src/app/overlays_state.hpp"

#include <algorithm>
#include <chrono>

#include "client/src/app/audio_echo.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/board_tools_state.hpp"
#include "client/src/app/modals.hpp"
#include "client/src/app/rooms.hpp"
#include "client/src/app/ticks.hpp"
#include "client/src/app/ticks_calls.hpp"
#include "client/src/document_actions/score_map.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/src/theme/draw.hpp"

namespace client::app::overlays {

namespace ov = canvas::overlays;
namespace vs = canvas::overlays::viewport_share;
using theme::Rect;
using theme::Vec2;
using namespace parts;

namespace {

// The arrivals' clock: the room session's milliseconds, on which its arrivals were stamped.
std::uint64_t arrival_clock(const PdfViewerApp& app, platform::shell::Instant now) {
  const auto& epoch = app.room->flash_epoch;
  if (!epoch) return 0;
  return static_cast<std::uint64_t>(
      std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(now - *epoch).count()));
}

}  // namespace

void prepare(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  OverlaysState& o = state(app);
  BoardState& b = *app.board;
  o.window.reset();
  if (!b.frame) return;
  const bool in_room = room_of(app) != nullptr;
  o.own_private.clear();
  o.comments.private_ids.clear();
  o.comments.sign_kinds.clear();
  o.comments.sign_captions.clear();
  if (app.annotations->doc) {
    for (const auto& shown : rooms::shown_comments(app)) {
      if (shown.is_private) {
        o.comments.private_ids.insert(shown.comment.id);
        // In a room a private comment is held by this client alone, never by the document.
        if (in_room) o.own_private.push_back(shown.comment);
      }
      if (shown.sign) {
        o.comments.sign_kinds[shown.comment.id] = shown.sign->kind;
        o.comments.sign_captions[shown.comment.id] = ::shared::comment_sign::sign_caption(*shown.sign);
      }
    }
  }
  pen_frame(app, f);
  o.page_areas.clear();
  o.badge_drawn = false;
  o.staff_cursor_drawn = false;
  o.armed_glyph.reset();
  if (!o.pointer.any_down && !o.pointer.any_released) o.chord_close_press = false;
  // Another tool taken up stores the chord diagram being edited.
  if (o.chord_editor && tool_in_hand(app) != tools::ToolType::FretboardDiagram &&
      tool_in_hand(app) != o.chord_editor_tool)
    commit_chord_editor(app);
  // A comment jumped to pulses once the board has reached its page.
  if (o.comment_flash && b.pages.page_count() > 0 && !b.canvas.scroll_request) {
    const PendingCommentFlash jump = *o.comment_flash;
    o.comment_flash.reset();
    if (jump.page < b.pages.page_count()) {
      const canvas::NormPoint v = canvas::Rotation::from_degrees(b.crop.rotation_degrees).to_view_point(jump.x, jump.y);
      if (o.flashes.trigger_comment_jump(app.local_participant_name(), jump.page, o.now_ms, v.x, v.y))
        f.request_repaint();
    }
  }
  o.comments.open_id = b.tools->page.pins.popup;
  if (!o.comments.open_id) o.delete_armed = false;
  o.comments.now_s = f.time();
  // A rush pulses its comment's badge for 1.2 s.
  std::erase_if(o.rushes, [&](const ov::Rush& r) { return !(f.time() - r.at < 1.2) || f.time() < r.at; });
  o.comments.rushes = o.rushes;
  if (!o.rushes.empty()) f.request_repaint_after(std::chrono::milliseconds(16));
  o.comments.own_private = o.own_private;
  o.comments.open_window = [&app](const model::CommentData& c, Vec2 at) { show_window(app, c, at); };
  if (app.annotations->doc) {
    // Takes wait for the room's host, or for the pin's author (outside a room: the user).
    ov::TakeViewer viewer;
    viewer.user = audio_echo::user(app);
    viewer.role = audio_echo::role(app);
    if (auto txn = app.annotations->doc->transact()) o.pins.refresh(*app.annotations->doc, *txn, viewer);
  }
  o.cursors.clear();
  const std::string me = app.local_participant_name();
  for (const auto& [name, c] : o.room_view.cursors)
    if (name != me) o.cursors.push_back(ov::RemoteCursor{name, c.page, c.pos});
  if (o.flashes.prune(o.now_ms)) f.request_repaint_after(std::chrono::milliseconds(16));

  ov::PageLayers& l = o.layers;
  l = {};
  l.comments = &o.comments;
  l.pins = &o.pins;
  if (!o.pins.take_counts().empty())
    l.takes = [&o](const std::string& pin) {
      ov::PinTakes t;
      const auto it = o.pins.take_counts().find(pin);
      if (it == o.pins.take_counts().end()) return t;
      t.count = it->second;
      t.new_take = o.pins.has_new_takes(pin);
      t.text_size = theme::measure_text("\u266A" + std::to_string(t.count), 10);
      return t;
    };
  l.cursors = o.cursors;
  l.flashes = &o.flashes;
  l.flash_now = o.now_ms;
  l.crop_turn = canvas::Rotation::from_degrees(b.crop.rotation_degrees);
  modals::bar_fix_layers(app, l);
  // The score map's part lines, on the full score (no part chosen) while they are switched on.
  const document_actions::ScoreMapState& score_map = app.ticks->score_map;
  if (o.show_part_lines && ticks::full_score_shown(app) && score_map.map) {
    if (score_map.map_generation != o.part_map_generation) {
      o.part_map_generation = score_map.map_generation;
      o.part_lines.clear();
    }
    l.part_lines = [&o, &map = *score_map.map](std::uint16_t page) {
      auto it = o.part_lines.find(page);
      if (it == o.part_lines.end()) it = o.part_lines.emplace(page, ov::score_map_part_lines(map, page)).first;
      return it->second;
    };
  }
  o.arrival_now = arrival_clock(app, f.now());
  auto& arrival = app.room->arrival_flash;
  arrival.prune(o.arrival_now);
  o.beacons = arrival.active_beacons(o.arrival_now);
  l.beacons = o.beacons;
  l.dark_rosewood = dark_rosewood(app);
  if (!arrival.is_idle(o.arrival_now)) f.request_repaint_after(std::chrono::milliseconds(16));

  follow_zoom(app, f);
  // In the part view the presenter's framing brings the band that shows its centre to the middle
  // of the board (unless a go-to-page request moves the board this frame).
  if (o.room_view.presenter_viewport && b.part_plan && !b.drawn.bands.empty() && !b.canvas.scroll_request &&
      b.canvas.viewport) {
    const vs::PendingFraming framing = *o.room_view.presenter_viewport;
    o.room_view.presenter_viewport.reset();
    const canvas::NormPoint c = b.crop.display_to_canonical(framing.centre.x, framing.centre.y);
    if (auto target = shared::score_map::layout::follow_target(b.part_plan->layout, framing.page, c.y)) {
      const Rect visible = *b.canvas.viewport;
      for (const auto& band : b.drawn.bands)
        if (band.index == *target && !band.lead && visible.height() > 0) {
          b.canvas.pending_scroll += (band.band.center().y - visible.center().y) / visible.height();
          break;
        }
    }
    f.request_repaint();
  }
  // The presenter's framing waits for its page: a page out of view is brought in first.
  if (o.room_view.presenter_viewport && b.pages.page_count() > 0) {
    const std::size_t page = std::min<std::size_t>(o.room_view.presenter_viewport->page, b.pages.page_count() - 1);
    const auto& shown = b.drawn.visible_pages;
    if (std::find(shown.begin(), shown.end(), page) == shown.end()) b.canvas.scroll_request = page;
    f.request_repaint();
  }
}

}  // namespace client::app::overlays
