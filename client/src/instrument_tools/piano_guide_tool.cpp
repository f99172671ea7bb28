/*
 * Creates, finds and rewrites piano guides in the document. A finished drag either writes a pedal
 * line at once or leaves a pending guide in the tool until its dial is resolved; both routes end
 * in the same two writing functions. Hit testing decodes guides straight from the document's map,
 * and both the selection lookup and the click on a pedal line build on it. The part numbers 0 to 3
 * tie hits, selections and moves together. Moving is the one change made inside a transaction the
 * caller holds, so it sets no undo boundary itself.
 */
#include "client/src/instrument_tools/piano_guide_tool.hpp"

#include <cstdio>
#include <cstdlib>

#include "base/src/uuid.hpp"
#include "client/src/instrument_tools/instrument_edits.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/record_io.hpp"

namespace client::instrument_tools {

namespace crdt = platform::crdt;

void write_piano_guide(StampTarget& t, const pg::PianoGuideData& g) {
  // The boundaries on both sides keep this write from merging with the edits before and after it.
  // The inner block closes the transaction before the second one is set.
  t.undo_boundary();
  {
    auto txn = t.doc.transact_mut();
    if (!txn) {
      // Only a write already open on the document refuses this one: a fault of the program, and a
      // guide reported placed must be stored.
      std::fprintf(stderr, "piano guide %s not written: %s\n", g.id.c_str(), txn.error().c_str());
      std::abort();
    }
    tools::write_record(*txn, t.state, tools::kinds::piano_guide, g.id, g);
  }
  t.undo_boundary();
}

std::string write_new_piano_guide(StampTarget& t, PianoGuideTool& tool, pg::PianoGuideKind kind, uint16_t page,
                                  const pg::PianoGuideStyle& style, Vec2 start, Vec2 end) {
  pg::PianoGuideData g;
  g.id = "piano-guide-" + (t.new_id ? t.new_id() : base::uuid_v7());
  g.author = t.local_user;
  g.page_index = page;
  g.kind = kind;
  g.start = start;
  g.end = end;
  g.style = style;
  g.color = tool.color;
  g.width = pg::clamp_width(tool.width);
  tool.last_placed = g.id;
  write_piano_guide(t, g);
  return g.id;
}

std::optional<std::string> finish_piano_guide_drag(StampTarget& t, PianoGuideTool& tool, pg::PianoGuideKind kind,
                                                   uint16_t page, std::optional<Vec2> end, Vec2 start, float w,
                                                   float h) {
  // An absent end falls back to the start, so placement_end then judges a drag of no length. When
  // it yields nothing, nothing is written and an earlier pending guide stays as it was.
  const auto e = pg::placement_end(kind, start, end.value_or(start), {w, h});
  if (!e) return std::nullopt;
  if (kind == pg::PianoGuideKind::PedalLine) return write_new_piano_guide(t, tool, kind, page, tool.style, start, *e);
  // This replaces any guide still pending. The style is not kept with it: resolve_piano_guide_dial
  // reads tool.style when it runs, so a style set in between takes effect.
  tool.pending = PendingPianoGuide{kind, page, start, *e};
  return std::nullopt;
}

std::optional<std::string> resolve_piano_guide_dial(StampTarget& t, PianoGuideTool& tool) {
  const auto p = std::move(tool.pending);
  // Moving from an optional leaves it engaged, so this reset is what clears it; without it a
  // second call would write the guide again.
  tool.pending.reset();
  if (!p) return std::nullopt;
  return write_new_piano_guide(t, tool, p->kind, p->page, tool.style, p->start, p->end);
}

std::optional<PianoGuideHit> piano_guide_hit(const crdt::ReadTxn& txn, uint16_t page, Vec2 pos, float w, float h,
                                             float zoom) {
  const auto map = txn.get_map(tools::kinds::piano_guide.map);
  if (!map) return std::nullopt;
  // The sizes come in at the current zoom and are divided back to zoom 1; a zoom of zero or less
  // counts as 1. With w 1200 and zoom 2, W is 600, a pos x of 0.5 becomes 300, and the scale
  // handed to the hit test is 0.5.
  const float z = zoom > 0 ? zoom : 1.0f;
  const float W = w / z, H = h / z;
  // Sorted keys: the same click finds the same guide every time.
  for (const auto& key : map->keys(txn)) {
    const crdt::Value* v = map->get(txn, key);
    // An entry that is not bytes or does not decode is skipped, so one bad record does not hide
    // the rest. Where guides overlap, the first in key order wins, not the nearest.
    if (!v || !v->is_bytes()) continue;
    auto g = canvas::view_frame::decode<pg::PianoGuideData>(v->as_bytes());
    if (!g || g->page_index != page) continue;
    if (auto grab = pg::hit(*g, {W, H}, {pos[0] * W, pos[1] * H}, 1.0f / z)) {
      const pg::GrabCode code = pg::grab_code(*grab);
      return PianoGuideHit{std::move(*g), code.part, code.notch};
    }
  }
  return std::nullopt;
}

std::optional<tools::SelectedItem> piano_guide_at(const crdt::ReadTxn& txn, uint16_t page, Vec2 pos, float w, float h,
                                                  float zoom) {
  const auto hit = piano_guide_hit(txn, page, pos, w, h, zoom);
  if (!hit) return std::nullopt;
  const std::string& id = hit->guide.id;
  switch (hit->part) {
    case 0: return tools::SelectedItem{tools::selected::PianoGuideStart{id}};
    case 1: return tools::SelectedItem{tools::selected::PianoGuideEnd{id}};
    case 2: return tools::SelectedItem{tools::selected::PianoGuideNotch{id, hit->notch}};
    default: return tools::SelectedItem{tools::selected::PianoGuide{id}};
  }
}

// The reverse of piano_guide_at: the part numbers here must agree with the cases there. The notch
// index means something only for part 2 and is 0 otherwise.
std::optional<std::tuple<std::string, uint8_t, uint8_t>> selected_piano_guide(const tools::SelectedItem& item) {
  using Sel = std::tuple<std::string, uint8_t, uint8_t>;
  switch (item.kind()) {
    case tools::SelKind::PianoGuideStart: return Sel{item.id(), 0, 0};
    case tools::SelKind::PianoGuideEnd: return Sel{item.id(), 1, 0};
    case tools::SelKind::PianoGuideNotch: {
      const auto& notch = std::get<tools::selected::PianoGuideNotch>(item);
      return Sel{notch.id, 2, notch.notch};
    }
    case tools::SelKind::PianoGuide: return Sel{item.id(), 3, 0};
    default: return std::nullopt;
  }
}

std::optional<std::string> pedal_line_click(StampTarget& t, uint16_t page, Vec2 pos, float w, float h, float zoom) {
  std::optional<PianoGuideHit> hit;
  {
    // The read transaction ends with this block. The hit is a decoded copy, so it outlives the
    // transaction and none is held here when the write opens.
    auto txn = t.doc.transact();
    hit = piano_guide_hit(*txn, page, pos, w, h, zoom);
  }
  if (!hit || hit->guide.kind != pg::PianoGuideKind::PedalLine) return std::nullopt;
  // A click on an end handle neither changes nor selects the line, and to the caller it looks the
  // same as a miss.
  if (hit->part == 0 || hit->part == 1) return std::nullopt;
  // The line as the document holds it (the hit decoded it from there): a pedal line read from the
  // file or drawn by a room peer takes and loses notches as one drawn in this session does.
  const pg::PianoGuideData& before = hit->guide;
  // Adding or removing a notch rewrites the line: it needs the right to move it.
  if (!t.allowed(before.id, before.author)) return std::nullopt;
  const float z = zoom > 0 ? zoom : 1.0f;
  std::optional<pg::PianoGuideData> after;
  // The click's x goes to zoom 1 before the fraction along the line is taken: pos x 0.25 with w
  // 1000 and zoom 2 gives 125 on a page 500 wide.
  if (hit->part == 2)
    after = before.without_notch(hit->notch);
  else
    after = before.with_notch_at(pg::notch_fraction_at(before, {w / z, h / z}, pos[0] * (w / z)));
  // An unchanged line is not written, which avoids an undo step that does nothing; the line is
  // still selected and its id returned.
  if (after && !(*after == before)) {
    if (t.edits)
      t.edits->write_piano_guide(std::move(*after));
    else
      write_piano_guide(t, *after);
  }
  // The whole line is selected rather than the notch, since after the edit the old notch index may
  // name another notch or none.
  if (t.selection) *t.selection = tools::SelectedItem{tools::selected::PianoGuide{before.id}};
  return before.id;
}

void piano_guide::move_in(crdt::TransactionMut& txn, sidecar::ById<pg::PianoGuideData>& guides, std::string_view id,
                          uint8_t part, uint8_t notch, float dx, float dy) {
  const auto map = txn.get_map(tools::kinds::piano_guide.map);
  const crdt::Value* v = map ? map->get(txn, id) : nullptr;
  if (!v || !v->is_bytes()) return;
  const auto g = canvas::view_frame::decode<pg::PianoGuideData>(v->as_bytes());
  if (!g) return;
  const pg::PianoGuideData moved = g->moved(pg::grab_of(part, notch), {dx, dy});
  auto entries = txn.get_or_insert_map(tools::kinds::piano_guide.map);
  entries.insert(txn, std::string(id), crdt::Value::bytes(canvas::view_frame::encode(moved)));
  // The document and the caller's map must change together; this adds the entry if the map had
  // none for this id.
  guides.insert_or_assign(std::string(id), canvas::view_frame::store(moved));
}

}  // namespace client::instrument_tools
