/*
 * Turns the raw mouse and keyboard state into one pointer reading per frame, then uses it to drive
 * the pen's gesture on each page. The frame step must come first: it refreshes the pointer,
 * records when and where a press began, and lets the host advance the phase. The page step then
 * translates that phase into a stage for the canvas code, which answers through callbacks that
 * change the phase, ask the host to act or fill the board's drag bands. Both steps share the
 * overlays' frame state, so a press noted in one frame still identifies its page when the release
 * comes.
 */
#include "client/src/overlays/overlays_pen.hpp"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <chrono>

#include "client/src/board/board_tools_state.hpp"
#include "client/src/board/board_tools.hpp"
#include "client/src/tools/tool_styles.hpp"
#include "client/src/canvas/overlays/dials.hpp"
#include "client/src/canvas/paint/page_frame.hpp"
#include "client/src/canvas/painter/dials.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/placement.hpp"

namespace client::overlays::pen {

namespace ov = canvas::overlays;
namespace mp = tools::magic_pen;
using theme::Rect;
using theme::Vec2;

namespace {

// ---- the magic pen and the barre dial --------------------------------------------------------

PointerFrame read_pointer(platform::shell::Frame& f) {
  PointerFrame p;
  ImGuiContext* imgui = f.imgui();
  if (!imgui) return p;
  // The mouse queries below read whichever context is current, so the frame's own is made current
  // and the caller's is put back before returning.
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(imgui);
  const ImGuiIO& io = ImGui::GetIO();
  if (ImGui::IsMousePosValid(&io.MousePos)) p.pos = Vec2{io.MousePos.x, io.MousePos.y};
  // Squared because the travel it is compared with is kept squared. With a threshold of 6 the
  // limit is 36: a release after straying 3 across and 4 down (25) is a click, one after 6 across
  // (36) is not.
  const float threshold = io.MouseDragThreshold * io.MouseDragThreshold;
  for (int b = 0; b < ImGuiMouseButton_COUNT; ++b) {
    p.any_down = p.any_down || io.MouseDown[b];
    p.any_pressed = p.any_pressed || ImGui::IsMouseClicked(b);
    if (ImGui::IsMouseReleased(b)) {
      p.any_released = true;
      if (io.MouseDragMaxDistanceSqr[b] < threshold) p.clicked = true;
    }
  }
  p.primary_down = io.MouseDown[ImGuiMouseButton_Left];
  p.primary_pressed = ImGui::IsMouseClicked(ImGuiMouseButton_Left);
  p.primary_released = ImGui::IsMouseReleased(ImGuiMouseButton_Left);
  p.dragging = ImGui::IsMouseDragging(ImGuiMouseButton_Left);
  // The false turns key repeat off, so holding Escape down reports a single press.
  p.escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
  ImGui::SetCurrentContext(previous);
  return p;
}


// Labels follow the enumerators' values from 0 up, so a label's place in the list is also its
// value. A kind without a ring gives an empty list.
std::vector<std::string> ring_labels(tools::ToolType kind) {
  std::vector<std::string> out;
  if (kind == tools::ToolType::ZorvStamp)
    for (int i = 0; i < 5; ++i) out.emplace_back(model::label(static_cast<model::ZorvFinger>(i)));
  else if (kind == tools::ToolType::LhStamp)
    for (int i = 0; i < 6; ++i) out.emplace_back(model::label(static_cast<model::LhFinger>(i)));
  else if (kind == tools::ToolType::StringStamp)
    for (int i = 0; i < 7; ++i) out.emplace_back(model::label(static_cast<model::StringNumber>(i)));
  return out;
}

ov::dials::RingTool ring_tool(tools::ToolType kind) {
  switch (kind) {
    case tools::ToolType::ZorvStamp: return ov::dials::RingTool::RightHand;
    case tools::ToolType::LhStamp: return ov::dials::RingTool::LeftHand;
    case tools::ToolType::StringStamp: return ov::dials::RingTool::String;
    default: return ov::dials::RingTool::Other;
  }
}

}  // namespace

// Once a frame before the board: the pointer, the press the hold watches, and the pen's stages.
void pen_frame(OverlaysFrameState& o, mp::PenCalls& host, frame::KeyboardOwner keyboard, platform::shell::Frame& f) {
  o.keyboard = keyboard;
  o.pointer = read_pointer(f);
  o.barre_dial_centre.reset();  // set again by the page that shows the dial this frame
  const PointerFrame& p = o.pointer;
  if (p.primary_pressed) {
    o.press_page.reset();  // the page the press began on is found when the pages are drawn
    // Without a valid pointer position the press point falls back to the origin; the press is then
    // given no page, because the page step needs a position to claim it.
    o.press_point = p.pos.value_or(Vec2{});
    o.press_at = o.now_ms;
  }
  ov::begin_magic_pen_frame(o.pen_page, p.any_down);
  // Another tool in hand cancels the pen's gesture, its hold among it: a press that began under
  // the Magic Pen opens no dial once the pen is taken again.
  if (host.current_tool() != tools::ToolType::MagicPen) o.pen_page.hold.cancel();
  // Runs after the pointer is read and a stale hold is cancelled, and before the barre's release
  // is cleared, so the host sees all three in their proper state.
  host.magic_pen_frame();
  o.barre_release.reset();  // the barre's release is read by this frame's step only
  // Tested after the host's step, which may have changed the phase. Anything but idle keeps frames
  // coming about 60 times a second, even with the mouse still.
  if (!std::holds_alternative<mp::Idle>(o.pen.phase)) f.request_repaint_after(std::chrono::milliseconds(16));
}

// The magic pen's step on one page: the hold, the tool dial, the stamp ring and the hand-over of
// a ligado or barre picked on the dial.
void pen_page(OverlaysFrameState& o, const OverlaysPenInputs& facts, mp::PenCalls& host, BoardTools& t,
              const canvas::paint::PagePlacement& placement, const Rect& page) {
  const std::uint16_t page_index = placement.page_index;
  const Rect full = placement.page_rect;
  const Rect visible = placement.visible;
  const PointerFrame& ptr = o.pointer;
  // Set only in the frame of the press and kept afterwards, so later frames can match the hold and
  // release to this page even when the pointer has moved off it.
  if (ptr.primary_pressed && ptr.pos && visible.contains(*ptr.pos) && page.contains(*ptr.pos))
    o.press_page = page_index;

  ov::MagicPenPageInput in;
  const mp::ToolList& tools_on_dial = facts.dial_tools;
  if (std::holds_alternative<mp::Idle>(o.pen.phase)) {
    // An idle phase matters only with the pen in hand; the dial stages below go on whatever the
    // tool.
    if (facts.tool != tools::ToolType::MagicPen) return;
    in.stage = ov::PenStage::Pen;
  } else if (const auto* d = std::get_if<mp::ToolDial>(&o.pen.phase)) {
    in.stage = ov::PenStage::ToolDial;
    in.stage_page = d->page;
    in.stage_pos = {d->at[0], d->at[1]};
    in.dial.held = d->held;
    in.dial.click_mode = d->click_mode;
  } else if (const auto* r = std::get_if<mp::StampDial>(&o.pen.phase)) {
    in.stage = ov::PenStage::StampRing;
    in.stage_page = r->page;
    in.stage_pos = {r->at[0], r->at[1]};
    in.ring_tool = ring_tool(r->kind);
    in.ring.released = r->released;
  } else if (const auto* k = std::get_if<mp::Picked>(&o.pen.phase);
             k && (k->tool == tools::ToolType::Ligado || k->tool == tools::ToolType::Barre)) {
    if (k->held) return;  // the barre's release is on its way to the barre dial
    in.stage = ov::PenStage::HandOver;
    in.stage_page = k->page;
    in.stage_pos = {k->at[0], k->at[1]};
    in.hand_over_barre = k->tool == tools::ToolType::Barre;
  } else {
    return;  // a picked tool at work on its own
  }
  in.tool_count = tools_on_dial.size();
  in.barre_dial_open = barre_dial_stands(o, facts.doc);
  in.page = page_index;
  in.full_page = full;
  in.page_rect = page;
  in.board = facts.viewport.value_or(visible);
  in.pointer = ptr.pos;
  in.any_down = ptr.any_down;
  in.clicked = ptr.clicked;
  // An unset press page equals no index, so a press that began off the pages counts on none of
  // them.
  in.pressed_on_page = ptr.primary_pressed && o.press_page == page_index;
  in.press_held = ptr.primary_down && o.press_page == page_index;
  in.released = ptr.primary_released && o.press_page == page_index;
  in.press_point = o.press_point;
  in.press_at = o.press_at;
  in.now = o.now_ms;

  // Screen size divided by the zoom gives the page's unscaled size: 1200 wide at scale 2 gives
  // 600. A scale of zero or less leaves the size as it is and avoids the division.
  const float page_w = placement.scale > 0 ? full.width() / placement.scale : full.width();
  const float page_h = placement.scale > 0 ? full.height() / placement.scale : full.height();
  // The callbacks capture this call's locals by reference, so they must not be kept beyond it.
  // Those that touch a dial look the phase up again, since an earlier callback may have replaced
  // it.
  ov::MagicPenOps ops;
  ops.open_dial = [&](std::uint16_t page, Vec2 pos) {
    return host.open_magic_pen_dial(page, pos.x, pos.y);
  };
  ops.dial_flags = [&](const ov::dials::ToolDial& flags) {
    if (auto* d = std::get_if<mp::ToolDial>(&o.pen.phase)) {
      d->held = flags.held;
      d->click_mode = flags.click_mode;
    }
  };
  ops.ring_flags = [&](const ov::dials::StampRing& flags) {
    if (auto* r = std::get_if<mp::StampDial>(&o.pen.phase)) r->released = flags.released;
  };
  ops.pick_tool = [&](std::size_t slot) {
    if (slot < tools_on_dial.size()) host.pick_magic_pen_tool(tools_on_dial[slot]);
  };
  ops.place_stamp = [&](std::size_t slot) { return host.place_magic_pen_stamp(slot); };
  ops.close_dial = [&] {
    o.pen.phase = mp::Idle{};
    // Marks the closing press as the dial's own, which makes before_page_tools keep the pointer
    // from the page tools.
    o.pen.dial_press = true;
  };
  ops.finish_ring = [&] {
    if (const auto* r = std::get_if<mp::StampDial>(&o.pen.phase))
      host.finish_magic_pen(r->kind, std::nullopt);
  };
  ops.preview = [&](const ov::dials::Preview& pv) {
    // The shape is previewed through the same drag slots as the board's own tool, with both ends
    // on this page.
    tools::DragSlots& slots = in.hand_over_barre ? t.page.bands.barre : t.page.bands.ligado;
    slots.start = tools::PagePoint{page_index, {pv.from.x, pv.from.y}};
    slots.end = tools::PagePoint{page_index, {pv.to.x, pv.to.y}};
  };
  ops.place_ligado = [&](Vec2 end, Vec2 press) -> std::optional<std::string> {
    // With a document set, the styles and the written state must be set too, as both are
    // dereferenced below.
    if (!facts.doc) return std::nullopt;
    const tools::ToolStyles& styles = *facts.styles;
    tools::PlaceTarget place{*facts.doc, *facts.written, facts.in_room, facts.me};
    place.ligado = tools::armed_ligado(styles);
    place.edits = facts.edits.get();
    std::string id = tools::place_ligado(place, page_index, model::Point{end.x, end.y},
                                         model::Point{press.x, press.y}, page_w, page_h);
    // An empty id means nothing was placed, so the document is not reported as changed.
    if (id.empty()) return std::nullopt;
    host.mark_changed();
    return id;
  };
  ops.finish_ligado = [&](const std::optional<std::string>& id) {
    std::optional<tools::SelectedItem> placed;
    // A placed ligado is passed on as the selected item; without an id the pen finishes with no
    // item.
    if (id) placed = tools::SelectedItem{tools::selected::Ligado{*id}};
    host.finish_magic_pen(tools::ToolType::Ligado, placed);
  };
  ops.barre_next = [&](Vec2 release) {
    // Held makes this page step return early from now on, so the release is handed over once.
    if (auto* k = std::get_if<mp::Picked>(&o.pen.phase)) k->held = true;
    o.barre_release = std::array<float, 2>{release.x, release.y};
    o.pen_repaint = true;  // the next frame takes the release on to the barre dial
  };
  const ov::MagicPenPageResult r = ov::magic_pen_page(o.pen_page, in, ops);
  if (r.document_changed) host.mark_changed();
  if (r.centre) {
    theme::Shapes shapes;
    // The tool dial goes by the stage the step began in, but the ring by the phase as it now
    // stands, which holds its kind; a ring closed during the step is not painted.
    if (in.stage == ov::PenStage::ToolDial)
      canvas::page_magic_pen::paint_tool_dial(shapes, tools_on_dial, r.lit_slot, *r.centre);
    else if (const auto* ring = std::get_if<mp::StampDial>(&o.pen.phase))
      canvas::page_magic_pen::paint_stamp_ring(shapes, ring_labels(ring->kind), r.lit_slot, *r.centre);
    theme::paint(ImGui::GetForegroundDrawList(), shapes);
  }
  if (r.repaint) o.pen_repaint = true;
  // Several pages may ask in one frame and the earliest time wins: 500 already stored and 300
  // asked leaves 300.
  if (r.repaint_at) o.pen_repaint_at = o.pen_repaint_at ? std::min(*o.pen_repaint_at, *r.repaint_at) : *r.repaint_at;
}

}  // namespace client::overlays::pen
