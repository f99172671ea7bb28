/*
 * Turns clicks and drags on a page into slurs and hands the other line-like marks to callbacks. A
 * drag lives in its tool's pair of slots from press to release: page_rubber_band fills them frame
 * by frame, then on release copies the points out and acts on them. Positions are page fractions,
 * while lengths are measured after multiplying by W and H, the page size at zoom 1. Tape clicks
 * take their own path: the topmost tape under the press is looked up first, then its badge is
 * tried, then the tap.
 */
#include "client/src/tools/placement.hpp"

#include "client/src/tools/tool_styles.hpp"

#include <algorithm>
#include <cmath>

#include "base/src/uuid.hpp"
#include "client/src/history/history.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/markup_codec.hpp"
#include "client/src/tools/record_io.hpp"
#include "shared/src/masking_tape/masking_tape.hpp"

namespace client::tools {

std::string place_ligado_returning_id(PlaceTarget& t, uint16_t page, std::optional<model::Point> end,
                                      model::Point start, float W, float H) {
  model::Point e;
  // Both fractions are scaled to page units before measuring, since a page is rarely square. With
  // W 600 and H 800, an end 0.03 right and 0.03 lower is 30 units away and is kept; 0.005 each way
  // is 5 units and gives the default slur, whose end stops at 0.95 (a start at 0.9 ends there, not
  // at 1.1).
  if (end && std::hypot(W * ((*end)[0] - start[0]), H * ((*end)[1] - start[1])) >= 10.0f)
    e = *end;
  else
    e = {std::min(start[0] + 0.2f, 0.95f), start[1]};
  const float length = std::hypot(W * (e[0] - start[0]), H * (e[1] - start[1]));
  // A length of 100 gives a bow of 22; 20 would give 4.4 and is raised to 8; 400 would give 88 and
  // is cut to 60.
  float bow = std::clamp(length * 0.22f, 8.0f, 60.0f);
  // A level slur, such as the default one, counts as not lower and so gets the negative bow.
  if (!(H * e[1] > H * start[1])) bow = -bow;
  const std::string art = history::normalize_articulation(t.ligado.articulation);
  model::LigadoData l;
  l.id = t.new_id ? t.new_id() : base::uuid_v7();
  l.author = t.local_user;
  l.page_index = page;
  l.start = start;
  l.end = e;
  // The bow is stored as a fraction of the page height, like the y positions: 22 on a page 800
  // high becomes 0.0275. A zero height divides by 1 instead.
  l.bow = bow / (H != 0 ? H : 1);
  l.articulation = art;
  l.color = t.ligado.color;
  l.thickness = t.ligado.thickness;
  l.text_size = t.ligado.text_size;
  if (auto txn = t.doc.transact_mut()) write_placed_record(*txn, t.state, kinds::ligado, l.id, l, t.in_room);
  return l.id;
}

std::string place_ligado(PlaceTarget& t, uint16_t page, std::optional<model::Point> end, model::Point start, float W,
                         float H) {
  return t.edits ? t.edits->place_ligado_returning_id(page, end, start, W, H)
                 : place_ligado_returning_id(t, page, end, start, W, H);
}

LigadoStyle armed_ligado(const ToolStyles& s) {
  LigadoStyle l;
  l.color = s.ligado_color;
  l.thickness = s.ligado_thickness;
  l.text_size = s.ligado_text_size;
  l.articulation = s.ligado_articulation;
  return l;
}

// The pointer refers into this object, so it must not outlive it. Null marks a tool without a
// rubber band, which page_rubber_band uses to leave early.
DragSlots* RubberBands::of(ToolType tool) {
  switch (tool) {
    case ToolType::Barre: return &barre;
    case ToolType::Ligado: return &ligado;
    case ToolType::MetricRuler: return &ruler;
    case ToolType::MaskingTape: return &tape;
    default: return nullptr;
  }
}

bool page_rubber_band(ToolType tool, const PageToolInput& in, bool may_start, RubberBands& bands, PlaceTarget& t,
                      const RubberBandActions& actions) {
  DragSlots* slots = bands.of(tool);
  if (!slots) return false;
  const auto& r = in.response;
  const bool horizontal = tool == ToolType::Barre || tool == ToolType::MetricRuler;
  // Dropping the old end matters because a finished barre drag keeps its slots; otherwise a new
  // drag released before moving would reuse that end.
  if (r.drag_started && may_start) {
    if (auto p = in.press_point()) {
      slots->start = PagePoint{in.page, in.normalise(*p)};
      slots->end.reset();
    }
  }
  if (r.dragged && slots->start && slots->start->first == in.page && r.interact_pos) {
    // The band stays on its page: a pointer dragged beyond the page's edge (into the gap between
    // pages or the margin beside one) holds the end at that edge.
    const model::Point at = in.normalise(*r.interact_pos);
    model::Point e{std::clamp(at[0], 0.0f, 1.0f), std::clamp(at[1], 0.0f, 1.0f)};
    // A start at y 0.4 with the pointer at 0.55 still ends at 0.4.
    if (horizontal) e[1] = slots->start->second[1];
    slots->end = PagePoint{in.page, e};
  }
  // The slots are shared by the pages, so the page number decides which call may finish the drag;
  // the others leave the slots untouched.
  if (!r.drag_stopped || !slots->start || slots->start->first != in.page) return false;
  // Let go over another page: the band lays nothing (a barre's dial does not open).
  if (r.on_other_page) {
    slots->clear();
    return false;
  }
  // Dividing by the scale removes the zoom: a page drawn 1200 wide at scale 2 measures 600, so the
  // slur's length limits do not depend on the zoom.
  const float W = in.page_rect.w / in.scale, H = in.page_rect.h / in.scale;
  const model::Point start = slots->start->second;
  const std::optional<model::Point> end = slots->end ? std::optional(slots->end->second) : std::nullopt;
  bool changed = false;
  switch (tool) {
    case ToolType::Barre:
      if (actions.barre_drag_done) {
        if (end)
          actions.barre_drag_done(std::pair{*slots->start, *end});
        else
          actions.barre_drag_done(std::nullopt);
      }
      if (!end) slots->clear();  // with an end the dial keeps both until it closes
      return false;
    case ToolType::Ligado:
      // As by its click, a slur dragged out flags the frame only in a room.
      place_ligado(t, in.page, end, start, W, H);
      changed = t.in_room;
      break;
    case ToolType::MetricRuler:
      if (actions.place_metric_ruler) changed = actions.place_metric_ruler(start, end, W, in.page);
      break;
    case ToolType::MaskingTape:
      if (actions.place_masking_tape) changed = actions.place_masking_tape(in.page, end, start, W, H);
      break;
    default: break;
  }
  slots->clear();
  return changed;
}

std::vector<shared::masking_tape::MaskingTapeData> tapes_on_page(const platform::crdt::ReadTxn& txn,
                                                                 std::uint16_t page) {
  namespace mt = shared::masking_tape;
  std::vector<mt::MaskingTapeData> out;
  const auto map = txn.get_map("masks_map");
  if (!map) return out;
  map->for_each(txn, [&](std::string_view key, const platform::crdt::Value& v) {
    if (!v.is_bytes()) return;
    auto r = canvas::view_frame::decode<mt::MaskingTapeData>(v.as_bytes());
    if (!r || r->page_index != page) return;
    // The map key replaces whatever id the record carries, so a later action by id reaches this
    // very entry.
    r->id = std::string(key);
    out.push_back(std::move(*r));
  });
  mt::paint_order(out);
  return out;
}

std::optional<shared::masking_tape::MaskingTapeData> masking_tape_at(const platform::crdt::Doc& doc,
                                                                     std::uint16_t page, Vec2 point, float w, float h,
                                                                     const MarkFilterRef& view) {
  namespace mt = shared::masking_tape;
  std::vector<mt::MaskingTapeData> tapes;
  {
    // The read transaction closes with this block, before the caller's filter runs.
    auto txn = doc.transact();
    if (!txn) return std::nullopt;
    tapes = tapes_on_page(*txn, page);
  }
  // Hidden tapes go before the hit test, so one lying on top cannot block a visible tape beneath
  // it. An empty filter keeps them all.
  std::erase_if(tapes, [&](const mt::MaskingTapeData& tape) { return view && !view(tape.id, tape.author); });
  const mt::MaskingTapeData* hit = mt::topmost_hit(tapes, point, w, h);
  if (!hit) return std::nullopt;
  // The hit points into the local list, so a copy is returned.
  return *hit;
}

bool page_tape_tap(ToolType tool, const PageToolInput& in, bool free_click, bool tools_locked,
                   const MarkFilterRef& view, PlaceTarget& t, const RubberBandActions& actions) {
  namespace mt = shared::masking_tape;
  if ((tool != ToolType::MaskingTape && tool != ToolType::None) || !in.response.any_click()) return false;
  const auto press = in.press_point();
  if (!press) return false;
  const Vec2 uv = in.normalise(*press);
  const float W = in.page_rect.w / in.scale, H = in.page_rect.h / in.scale;
  const std::optional<mt::MaskingTapeData> hit =
      actions.masking_tape_at ? actions.masking_tape_at(in.page, uv, W, H) : masking_tape_at(t.doc, in.page, uv, W, H, view);
  if (!hit) {
    if (tool == ToolType::MaskingTape && free_click && actions.place_masking_tape)
      return actions.place_masking_tape(in.page, std::nullopt, uv, W, H);
    return false;
  }
  // A press on the tape's play badge plays (or stops) the notes hidden under it; without notes
  // under it the press is a tap.
  if (actions.tape_badge_press) {
    // A tape may have been dragged in either direction, so its corners are sorted before the badge
    // is measured from the right and bottom edges.
    const float L = in.page_rect.x + in.page_rect.w * std::min(hit->start[0], hit->end[0]);
    const float R = in.page_rect.x + in.page_rect.w * std::max(hit->start[0], hit->end[0]);
    const float T = in.page_rect.y + in.page_rect.h * std::min(hit->start[1], hit->end[1]);
    const float B = in.page_rect.y + in.page_rect.h * std::max(hit->start[1], hit->end[1]);
    const float inset = std::min(5 * in.page_rect.w / std::max(W, 1.0f), (R - L) * 0.25f);
    // At scale 1, a tape 100 wide and 20 high gets a badge side of 16 and an inset of 5, so the
    // badge spans R - 23 to R - 7 and B - 18 to B - 2. A tape 10 high would give 6 and is raised
    // to 12.
    const float side = std::max(std::min({B - T - 4, 22.0f, (R - L) * 0.5f}), 12.0f);
    const Vec2 p = *press;
    if (p[0] >= R - inset - 2 - side && p[0] <= R - inset - 2 && p[1] >= B - 2 - side && p[1] <= B - 2 &&
        actions.tape_badge_press(hit->id))
      return false;
  }
  // The lock is tested only after the badge, so hidden notes can still be played while the tools
  // are locked.
  if (tools_locked) return false;
  return actions.tap_masking_tape && actions.tap_masking_tape(hit->id);
}

}  // namespace client::tools
