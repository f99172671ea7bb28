/*
 * Runs one step of a press-driven gesture for a page: it reads the pen's stage, feeds the pointer
 * to the matching dial helper and reports the outcome through callbacks and the returned result.
 * The input is never changed; what lasts between frames is the hold, the consumed-press flag and
 * the dial's centre, which the pages share. A consumed press blocks both a new hold and a
 * hand-over release until `begin_magic_pen_frame` clears it, so that call has to come before the
 * pages of the frame.
 */
#include "client/src/canvas/overlays/magic_pen.hpp"

#include <algorithm>
#include <cmath>

#include "client/src/notation_palette/notation_palette.hpp"

namespace client::canvas::overlays {

namespace {

// A page without width or height yields 0 on that axis instead of dividing by zero. On a page from
// x = 100 to 500, a pointer at 300 gives 0.5, and one at 600 gives 1.25, clamped to 1.
Vec2 on_full_page(Vec2 p, const Rect& full) {
  const float w = full.width(), h = full.height();
  const float x = w > 0 ? (p.x - full.min.x) / w : 0, y = h > 0 ? (p.y - full.min.y) / h : 0;
  return {std::clamp(x, 0.0f, 1.0f), std::clamp(y, 0.0f, 1.0f)};
}

Vec2 to_screen(Vec2 n, const Rect& full) {
  return {full.min.x + n.x * full.width(), full.min.y + n.y * full.height()};
}

// The dial's centre at the stored position on the full page, moved so that a circle of `margin`
// around it stays inside the board.
Vec2 dial_centre(Vec2 stored, const Rect& full, float margin, const Rect& board) {
  const Vec2 c = to_screen(stored, full);
  const auto p = notation_palette::clamp_center({board.min.x, board.min.y, board.max.x, board.max.y}, c.x, c.y, margin);
  return {p[0], p[1]};
}

}  // namespace

void begin_magic_pen_frame(MagicPenPageState& s, bool any_down) { s.consumed.frame(any_down); }

MagicPenPageResult magic_pen_page(MagicPenPageState& s, const MagicPenPageInput& in, const MagicPenOps& ops) {
  MagicPenPageResult out;
  // Without a pointer this frame, the press point stands in, so the dials still have a position to
  // measure from.
  const Vec2 pointer = in.pointer.value_or(in.press_point);
  switch (in.stage) {
    case PenStage::Pen: {
      if (s.consumed.set) break;
      dials::HoldToOpen::Frame f;
      f.pressed_now = in.pressed_on_page;
      f.held = in.press_held;
      f.press_point = in.press_point;
      f.press_at = in.press_at;
      f.pointer = pointer;
      f.now = in.now;
      f.pointer_on_page = in.pointer && in.page_rect.contains(*in.pointer);
      const auto step = s.hold.step(f);
      // Before the hold is due, the frame is asked for at the moment it will be.
      if (step == dials::HoldToOpen::Step::Waiting && in.now < s.hold.due()) out.repaint_at = s.hold.due();
      if (step == dials::HoldToOpen::Step::Open) {
        if (ops.open_dial && ops.open_dial(in.page, on_full_page(pointer, in.full_page))) out.document_changed = true;
        out.repaint = true;
      }
      break;
    }
    case PenStage::ToolDial: {
      // Other pages leave here, so they neither overwrite the shared centre nor step the dial a
      // second time in the frame.
      if (in.stage_page != in.page) break;
      const Vec2 c = dial_centre(in.stage_pos, in.full_page, 122, in.board);
      s.dial_centre = c;
      out.centre = c;
      out.lit_slot = dials::tool_dial_slot(pointer, c, in.tool_count);
      out.repaint = true;
      // The step changes a copy because the input is const. The changed flags reach the pen only
      // through `dial_flags`, on each frame and ahead of the pick or close callback.
      dials::ToolDial dial = in.dial;
      const auto a = dial.step({in.any_down, in.clicked, pointer, c}, in.tool_count);
      if (ops.dial_flags) ops.dial_flags(dial);
      if (a.outcome == dials::ToolDial::Outcome::Pick) {
        if (ops.pick_tool) ops.pick_tool(a.slot);
      } else if (a.outcome == dials::ToolDial::Outcome::Close) {
        if (ops.close_dial) ops.close_dial();
        s.dial_centre.reset();
        // The press that closed the dial may still be down; marking it consumed keeps the Pen
        // stage from starting a new hold with it.
        s.consumed.set = true;
      }
      break;
    }
    case PenStage::StampRing: {
      if (in.stage_page != in.page) break;
      const Vec2 c = dial_centre(in.stage_pos, in.full_page, 94, in.board);
      s.dial_centre = c;
      out.centre = c;
      out.lit_slot = dials::tool_dial_slot(pointer, c, dials::ring_slots(in.ring_tool));
      out.repaint = true;
      // Stepped on a copy like the tool dial, with the flags handed back before the outcome is
      // acted on.
      dials::StampRing ring = in.ring;
      const auto a = ring.step({in.any_down, in.clicked, pointer, c}, in.ring_tool);
      if (ops.ring_flags) ops.ring_flags(ring);
      if (a.outcome == dials::StampRing::Outcome::Place) {
        if (ops.place_stamp && ops.place_stamp(a.slot)) out.document_changed = true;
      } else if (a.outcome == dials::StampRing::Outcome::Finish) {
        if (ops.finish_ring) ops.finish_ring();
      }
      break;
    }
    case PenStage::HandOver: {
      if (in.stage_page != in.page || in.barre_dial_open) break;
      const bool on_page = in.pointer && in.page_rect.contains(*in.pointer);
      // With the pointer off the page, the helper gets no end point and settles the preview from
      // the stage's point alone.
      const dials::Preview p = dials::shape_preview(
          in.stage_pos, on_page ? std::optional<Vec2>(on_full_page(*in.pointer, in.full_page)) : std::nullopt,
          in.hand_over_barre);
      if (ops.preview) ops.preview(p);
      out.repaint = true;
      // The preview has already gone out by now, so the frame of the release shows its final shape
      // too.
      if (s.consumed.set || !in.released) break;
      if (!in.hand_over_barre) {
        // The end comes first and the press second, the reverse of the order in which they were
        // made.
        const std::optional<std::string> id = ops.place_ligado ? ops.place_ligado(p.to, p.from) : std::nullopt;
        if (id) out.document_changed = true;
        // Called even when nothing was placed, with no id, so that the gesture ends either way.
        if (ops.finish_ligado) ops.finish_ligado(id);
      } else {
        // Takes x from the release but y from the stored point: a stage at (0.2, 0.4) released at
        // x = 0.6 passes (0.6, 0.4). Consuming the press then stops it from being handed on again.
        if (ops.barre_next) ops.barre_next({p.to.x, in.stage_pos.y});
        s.consumed.set = true;
      }
      break;
    }
  }
  return out;
}

}  // namespace client::canvas::overlays
