#include "client/src/overlays/overlays_page_tools.hpp"

#include <algorithm>
#include <cmath>

#include "client/src/board/board_tools_state.hpp"
#include "client/src/board/board_tools.hpp"
#include "client/src/canvas/hit_test/hit_test.hpp"
#include "client/src/canvas/overlays/editors.hpp"
#include "client/src/overlays/overlays_pen.hpp"
#include "platform/src/crdt/doc.hpp"

namespace client::overlays::page_tools {

namespace ov = canvas::overlays;
namespace mp = tools::magic_pen;

tools::ToolType before_page_tools(OverlaysFrameState& o, const OverlaysPageToolsInputs& facts, app::BoardTools& t,
                                  const tools::HitSearch& hits, tools::PageToolInput& in) {
  const tools::ToolType tool = facts.tool;
  o.page_areas.push_back(OverlaysFrameState::PageArea{in.page, in.response.hovered, in.response.dragged});
  // A barre line drawn with the Barre tool opens the barre dial at its start.
  // With an end the dial opens for a new barre (no barre is being relabelled); without one it stays
  // closed, and a dial still waiting to relabel a barre (one a peer erased) is let go.
  t.page.actions.barre_drag_done = [&o](const std::optional<std::pair<tools::PagePoint, model::Point>>& done) {
    if (done) {
      o.barre_dial = OpenBarreDial{
          done->first.first, {done->first.second[0], done->first.second[1]}, done->second[0], std::nullopt};
    } else {
      o.barre_dial.reset();
      o.barre_dial_centre.reset();
    }
  };
  const auto* picked = std::get_if<mp::Picked>(&o.pen.phase);
  t.page.dial_idle = !(picked && (picked->tool == tools::ToolType::Ligado || picked->tool == tools::ToolType::Barre));

  in.over_own_kind = false;
  const auto press = in.press_point();
  if (tool == tools::ToolType::Text && facts.doc != nullptr && press &&
      (in.response.any_click() || in.response.drag_started)) {
    const platform::crdt::Doc& doc = *facts.doc;
    const tools::Vec2 uv = in.normalise(*press);
    if (auto txn = doc.transact()) {
      const auto hit = tools::hit_on_page(&hits, in, doc, *txn, tools::move_filter(facts.access), uv);
      if (hit && hit->kind() == tools::SelKind::Text) {
        const auto author = canvas::hit_test::markup_author(*txn, *hit);
        in.over_own_kind = author && shared::markup_access::is_own(*author, facts.me);
      }
    }
  }

  const bool dial_open = std::holds_alternative<mp::ToolDial>(o.pen.phase) ||
                         std::holds_alternative<mp::StampDial>(o.pen.phase) || pen::barre_dial_stands(o, facts.doc);
  // An open dial, the press that belongs to a dial and a press a dial took keep the tools from the
  // pointer; the pick-up and the notation stamp still see the tool in hand, so a click beside a
  // dial lets go of the selection and a click on another mark of the tool's kind takes it up.
  t.page.pointer_taken = dial_open || o.pen.dial_press || o.pen_page.consumed.set;
  return tool;
}

void chord_diagram_click(OverlaysFrameState& o, const OverlaysPageToolsInputs& facts,
                         const OverlaysPageToolsCalls& calls, const app::BoardTools& t,
                         const tools::HitSearch* hits, const tools::PageToolInput& in) {
  // The chord-diagram tool's free click (nothing selected, no diagram the user may take up under
  // it) opens its editor there on a new diagram; a stored diagram is opened by a double click once
  // selected. While an editor is open a click outside it only stores and closes it (the editor
  // sees it).
  const auto press = in.press_point();
  if (facts.tool == tools::ToolType::FretboardDiagram && facts.doc != nullptr && press && in.response.any_click() &&
      !t.selection && !o.chord_editor && !o.chord_close_press && !o.pen.dial_press) {
    const platform::crdt::Doc& doc = *facts.doc;
    const tools::Vec2 uv = in.normalise(*press);
    bool over_own_kind = false;
    if (!calls.tape_down_at(in.page, uv, in.page_rect.w, in.page_rect.h, in.scale)) {
      if (auto txn = doc.transact()) {
        const auto hit = tools::hit_on_page(hits, in, doc, *txn, tools::move_filter(facts.access), uv);
        over_own_kind = hit && hit->kind() == tools::SelKind::FretboardDiagram;
      }
    }
    // A coordinate that is not a number counts as 0.
    const auto unit = [](float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); };
    if (!over_own_kind) calls.open_fretboard_editor(in.page, {unit(uv[0]), unit(uv[1])});
  }
}

}  // namespace client::overlays::page_tools
