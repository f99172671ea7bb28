/*
 * Builds guide records from a finished drag, writes them to the document, finds the one under a
 * pointer and moves it. Placing opens its own transaction through the stamp target, while
 * searching and moving work inside a transaction the caller already holds. Positions are stored as
 * page fractions, so the page size matters only for placing and hit testing.
 */
#include "client/src/instrument_tools/violin_guide_tool.hpp"

#include "base/src/uuid.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/record_io.hpp"

namespace client::instrument_tools {

namespace crdt = platform::crdt;

void write_violin_guide(StampTarget& t, const vg::ViolinGuideData& g) {
  t.undo_boundary();
  {
    // The inner block ends the transaction before the second undo boundary, so the capture closes
    // with the write already in it. The caller must hold no open transaction on this document, or
    // open_write stops the program.
    auto txn = open_write(t, "a string guide");
    tools::write_record(txn, t.state, tools::kinds::violin_guide, g.id, g);
  }
  t.undo_boundary();
}

std::optional<std::string> place_violin_guide(StampTarget& t, ViolinGuideTool& tool, vg::ViolinGuideKind kind,
                                              uint16_t page, std::optional<Vec2> end, Vec2 start, float w, float h) {
  // A missing end counts as a click at the start point. When no end results, nothing is written
  // and last_placed keeps its value.
  const auto e = vg::placement_end(kind == vg::ViolinGuideKind::BowRuler, start, end.value_or(start), w, h);
  if (!e) return std::nullopt;
  vg::ViolinGuideData g;
  g.id = "guide-" + (t.new_id ? t.new_id() : base::uuid_v7());
  g.author = t.local_user;
  g.kind = kind;
  g.page_index = page;
  g.start = start;
  g.end = *e;
  g.style = tool.style.sanitized();
  g.color = tool.color;
  g.width = vg::clamp_width(tool.width);
  tool.last_placed = g.id;
  write_violin_guide(t, g);
  return g.id;
}

namespace {

// The first guide of the page (in the map's order) whose handle or stroke lies under the point.
std::optional<tools::SelectedItem> guide_under(const crdt::ReadTxn& txn, uint16_t page, Vec2 pos, float w, float h,
                                               float zoom) {
  const auto map = txn.get_map(tools::kinds::violin_guide.map);
  if (!map) return std::nullopt;
  const float z = zoom > 0 ? zoom : 1.0f;
  // Takes the zoom out of the page size: 1200 points wide at zoom 2 gives W = 600, and the 1/z
  // passed to the hit test is 0.5. A zoom of zero or less counts as 1.
  const float W = w / z, H = h / z;
  // Sorted keys: the same click finds the same guide every time.
  for (const auto& key : map->keys(txn)) {
    const crdt::Value* v = map->get(txn, key);
    // Entries that are not bytes, do not decode or lie on another page are passed over, so one bad
    // record does not end the search.
    if (!v || !v->is_bytes()) continue;
    auto g = canvas::view_frame::decode<vg::ViolinGuideData>(v->as_bytes());
    if (!g || g->page_index != page) continue;
    const auto grab = vg::hit(*g, W, H, pos[0] * W, pos[1] * H, 1.0f / z);
    if (!grab) continue;
    switch (*grab) {
      case vg::ViolinGuideGrab::Start: return tools::SelectedItem{tools::selected::ViolinGuideStart{g->id}};
      case vg::ViolinGuideGrab::End: return tools::SelectedItem{tools::selected::ViolinGuideEnd{g->id}};
      case vg::ViolinGuideGrab::Whole: return tools::SelectedItem{tools::selected::ViolinGuide{g->id}};
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<tools::SelectedItem> violin_guide_at(const crdt::TransactionMut& txn, uint16_t page, Vec2 pos, float w,
                                                   float h, float zoom) {
  return guide_under(txn, page, pos, w, h, zoom);
}

std::optional<tools::SelectedItem> violin_guide_at(const crdt::ReadTxn& txn, uint16_t page, Vec2 pos, float w, float h,
                                                   float zoom) {
  return guide_under(txn, page, pos, w, h, zoom);
}

void violin_guide::move_in(crdt::TransactionMut& txn, sidecar::ById<vg::ViolinGuideData>& guides, std::string_view id,
                           vg::ViolinGuideGrab grab, float dx, float dy) {
  const auto map = txn.get_map(tools::kinds::violin_guide.map);
  const crdt::Value* v = map ? map->get(txn, id) : nullptr;
  if (!v || !v->is_bytes()) return;
  const auto g = canvas::view_frame::decode<vg::ViolinGuideData>(v->as_bytes());
  if (!g) return;
  const vg::ViolinGuideData moved = g->moved(grab, dx, dy);
  auto entries = txn.get_or_insert_map(tools::kinds::violin_guide.map);
  // No undo boundary is set here, so grouping the steps of a move is left to the caller.
  entries.insert(txn, std::string(id), crdt::Value::bytes(canvas::view_frame::encode(moved)));
  guides.insert_or_assign(std::string(id), canvas::view_frame::store(moved));
}

}  // namespace client::instrument_tools
