/*
 * Turns one frame of pointer input on a page into edits of the document: eraser presses, double
 * clicks that open something, and drags of the selected mark, handled in that order. Drags go
 * through a write transaction that shifts the stored page fractions and then brings the record's
 * page index up to date. Results leave through the optional pointers and callbacks of MoverTarget,
 * so an unset one switches its effect off.
 */
#include "client/src/canvas/page_mover.hpp"

#include "client/src/canvas/instrument_records.hpp"
#include "client/src/canvas/view_frame/view_frame.hpp"
#include "client/src/notation_tools/metric_ruler_tool.hpp"
#include "client/src/tools/markup_codec.hpp"
#include "client/src/tools/mover_records.hpp"
#include "client/src/tools/pins.hpp"
#include "client/src/tools/record_io.hpp"

namespace client::canvas::page_mover {

using namespace tools::mover_records;
using namespace tools;

// Refusals come first and leave both the document and grabbed untouched; past them, grabbed is set
// even if the write transaction cannot be opened. The selected kind, a whole mark or one of its
// handles, picks which coordinates the step is added to. Steps add up in the record, so drag_delta
// has to be the movement of this frame, not the distance from where the drag began.
bool drag_selection(ToolType tool, const PageToolInput& in, MoverTarget& t) {
  if (!in.response.dragged || !t.selection || !*t.selection) return false;
  const SelectedItem item = **t.selection;
  const SelKind whole = whole_of(item.kind());
  // The read transaction ends with this block, before the write transaction is opened further
  // down.
  if (whole == SelKind::MaskingTape && tool != ToolType::MaskingTape) {
    auto txn = t.doc.transact();
    if (!txn || tape_covers(t.doc, *txn, item.id())) return false;
  }
  if (!t.hits || !may_move_selection(t.access, *t.hits, t.doc, item)) return false;
  if (tool == ToolType::Eraser) return false;
  t.grabbed = true;
  // Pixels become page fractions: 30 across a page 600 wide gives du = 0.05. A page without width
  // or height divides by 1, which avoids a division by zero.
  const float w = in.page_rect.w != 0 ? in.page_rect.w : 1, h = in.page_rect.h != 0 ? in.page_rect.h : 1;
  const float du = in.response.drag_delta[0] / w, dv = in.response.drag_delta[1] / h;
  // Every frame of the drag rewrites the record, a frame without movement too.
  auto opened = t.doc.transact_mut();
  if (!opened) return false;
  auto& txn = *opened;
  const uint16_t pc = t.page_count;
  const std::string& id = item.id();
  auto& s = t.state;
  auto& d = t.doc;
  bool moved = false;
  switch (item.kind()) {
    case SelKind::Stroke:
      moved = rewrite(d, txn, s, kinds::stroke, id, [&](auto& r) {
        for (auto& p : r.points) p[0] += du, p[1] += dv;
        follow_points(r, pc);
      });
      break;
    case SelKind::VoiceHighlight:
      moved = rewrite(d, txn, s, kinds::voice, id, [&](auto& r) {
        for (auto& p : r.points) p[0] += du, p[1] += dv;
        follow_points(r, pc);
      });
      break;
    case SelKind::BarreStart:
      // A handle moves its own end sideways but both ends up or down, so the height difference
      // between them stays the same. The dragged end leads in follow: the start here, the end in
      // the next case.
      moved = rewrite(d, txn, s, kinds::barre, id, [&](auto& r) {
        r.start[0] += du;
        r.start[1] += dv;
        r.end[1] += dv;
        follow(r.page_index, pc, r.start[1], &r.end[1]);
      });
      break;
    case SelKind::BarreEnd:
      moved = rewrite(d, txn, s, kinds::barre, id, [&](auto& r) {
        r.end[0] += du;
        r.start[1] += dv;
        r.end[1] += dv;
        follow(r.page_index, pc, r.end[1], &r.start[1]);
      });
      break;
    case SelKind::Barre:
      moved = rewrite(d, txn, s, kinds::barre, id, [&](auto& r) {
        r.start[0] += du, r.start[1] += dv, r.end[0] += du, r.end[1] += dv;
        follow(r.page_index, pc, r.start[1], &r.end[1]);
      });
      break;
    case SelKind::LigadoStart:
    case SelKind::LigadoEnd:
    case SelKind::LigadoBow:
    case SelKind::Ligado:
      // Unlike a barre's, the two ends move independently in height. The bow takes the vertical
      // step alone and leaves both ends where they are.
      moved = rewrite(d, txn, s, kinds::ligado, id, [&](auto& r) {
        if (item.kind() == SelKind::LigadoStart || item.kind() == SelKind::Ligado) r.start[0] += du, r.start[1] += dv;
        if (item.kind() == SelKind::LigadoEnd || item.kind() == SelKind::Ligado) r.end[0] += du, r.end[1] += dv;
        if (item.kind() == SelKind::LigadoBow) r.bow += dv;
        follow(r.page_index, pc, r.start[1], &r.end[1]);
      });
      break;
    case SelKind::MetricRulerStart:
    case SelKind::MetricRulerEnd:
    case SelKind::MetricRuler:
      moved = rewrite(d, txn, s, kinds::ruler, id, [&](auto& r) {
        // The drag is taken in the frame the ruler lies level in: a handle moves its end along
        // the ruler, the body moves it whole; its page then follows the pointer on the page shown.
        const notation_tools::LevelRuler level = notation_tools::level_ruler(r, view_frame::turn());
        const geometry::Rotation q = level.to_shown;
        // A turn can also move the origin, so the step is the difference of two mapped points. If
        // the turn maps (x, y) to (y, 1 - x), the origin goes to (0, 1) and (0.1, 0) to (0, 0.9),
        // which leaves a step of (0, -0.1).
        const geometry::NormPoint o = q.to_canonical_point(0, 0), moved_by = q.to_canonical_point(du, dv);
        const float cu = moved_by.x - o.x, cv = moved_by.y - o.y;
        r = level.ruler;
        if (item.kind() != SelKind::MetricRulerEnd) r.start[0] += cu;
        if (item.kind() != SelKind::MetricRulerStart) r.end[0] += cu;
        // Both ends get the start's height plus the step, so the ruler stays level and a handle
        // dragged across it takes the other end along.
        r.start[1] = r.end[1] = r.start[1] + cv;
        view_frame::turn_to_view(r, q);
        follow(r.page_index, pc, r.start[1], &r.end[1]);
      });
      break;
    case SelKind::MaskingTapeStart:
    case SelKind::MaskingTapeEnd:
    case SelKind::MaskingTape:
      moved = rewrite(d, txn, s, kinds::tape, id, [&](auto& r) {
        if (item.kind() != SelKind::MaskingTapeEnd) r.start[0] += du, r.start[1] += dv;
        if (item.kind() != SelKind::MaskingTapeStart) r.end[0] += du, r.end[1] += dv;
        // The upper end leads whichever way the tape was drawn: with the start at 0.8 and the end
        // at 0.3, the end does.
        const bool start_top = r.start[1] <= r.end[1];
        follow(r.page_index, pc, start_top ? r.start[1] : r.end[1], start_top ? &r.end[1] : &r.start[1]);
      });
      break;
    default:
      // An empty result passes the kind on to move_other; a value, false included, means it was
      // dealt with here. move_other reports nothing back, so calling it counts as a move.
      if (const auto placed = move_point_record(item.kind(), d, txn, s, id, du, dv, pc)) {
        moved = *placed;
      } else if (t.move_other) {
        t.move_other(txn, item, du, dv, in);
        moved = true;
      }
  }
  txn.commit();
  if (moved && item.kind() == SelKind::Comment && t.comments_changed) t.comments_changed();
  return moved;
}

void eraser_press(const PageToolInput& in, OwnerErase& queue,
                  const std::function<void(uint16_t page, const HitPoint& at)>& erase) {
  const auto& r = in.response;
  const bool trigger = r.drag_started || r.any_click() || r.dragged || (r.hovered && r.primary_down);
  const auto pos = r.interact_pos ? r.interact_pos : r.hover_pos;
  if (trigger && pos) {
    const Vec2 uv = in.normalise(*pos);
    erase(in.page, HitPoint{uv[0], uv[1], in.page_rect.w, in.page_rect.h, in.scale});
  }
  // Comes after the erase, because a plain click both erases and ends the press in the same frame.
  // A release without a pointer position still ends it.
  if (r.drag_stopped || r.any_click()) end_erase_press(queue);
}

namespace {

// The double clicks, hit-tested under the move filter at the pointer. With the Mover: a barre's
// body is named for relabelling; a comment is opened for editing (the frame is asked), whoever its
// author is. With the Mover or the notation tool: a notation stamp opens the palette on itself.
void open_double_clicked(ToolType tool, const PageToolInput& in, MoverTarget& t) {
  const auto& r = in.response;
  if (!r.double_clicked || !r.interact_pos) return;
  if (tool != ToolType::Mover && tool != ToolType::NotationStamp) return;
  // Filled inside the read transaction and used after that has closed. It is set only when t.frame
  // is, which makes the dereference at the end valid.
  std::optional<model::CommentData> comment;
  if (auto txn = t.doc.transact()) {
    const auto h = hit_on_page(t.hits, in, t.doc, *txn, move_filter(t.access), in.normalise(*r.interact_pos));
    if (!h) return;
    if (tool == ToolType::Mover && h->kind() == SelKind::Barre && t.barre_to_relabel)
      *t.barre_to_relabel = std::pair{in.page, h->id()};
    if (tool == ToolType::Mover && h->kind() == SelKind::Comment && t.frame)
      comment = read_record<model::CommentData>(t.doc, *txn, "comments_map", h->id());
    if (h->kind() == SelKind::NotationStamp && t.palette)
      if (const auto stamp = instrument_records::notation_stamp(t.doc, *txn, h->id()))
        tools::notation::open_notation_palette_on(*t.palette, *stamp);
  }
  if (comment) ask_to_open_comment(*t.frame, *comment);
}

void mover_frame(ToolType tool, const PageToolInput& in, MoverTarget& t) {
  open_double_clicked(tool, in, t);
  drag_selection(tool, in, t);
  if (in.response.drag_stopped && t.selection && *t.selection && tool != ToolType::Eraser && t.doc_changed)
    *t.doc_changed = true;
}

}  // namespace

// mover_frame runs with the Eraser too, but has no effect then: the double click accepts two other
// tools and the drag refuses the Eraser.
void page_mover(ToolType tool, const PageToolInput& in, MoverTarget& t, OwnerErase* queue,
                const std::function<void(uint16_t page, const HitPoint& at)>& erase) {
  if (tool == ToolType::Eraser && queue && erase) eraser_press(in, *queue, erase);
  mover_frame(tool, in, t);
}

}  // namespace client::canvas::page_mover
