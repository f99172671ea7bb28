/*
 * Writes, finds and reshapes hairpins held as encoded bytes in a document map. A search returns
 * the first hairpin under the point as a selected item whose kind names the part that was hit, and
 * that part later decides which change is made. Moving and opening share one path: read the
 * hairpin in the caller's transaction, compute a changed copy, then put it into both the document
 * and the sidecar. Undo boundaries are set only by the whole write; the drag functions leave them
 * to the caller.
 */
#include "client/src/instrument_tools/hairpin_tool.hpp"

#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/record_io.hpp"

namespace client::instrument_tools {

namespace crdt = platform::crdt;

void write_hairpin_guide(StampTarget& t, const hg::HairpinGuideData& g) {
  t.undo_boundary();
  {
    // The transaction has to end with this block, before the closing undo boundary is set.
    auto txn = open_write(t, "a hairpin");
    tools::write_record(txn, t.state, tools::kinds::hairpin, g.id, g);
  }
  t.undo_boundary();
}

namespace {

std::optional<tools::SelectedItem> hairpin_under(const crdt::ReadTxn& txn, uint16_t page, Vec2 pos, float w, float h,
                                                 float zoom) {
  const auto map = txn.get_map(tools::kinds::hairpin.map);
  if (!map) return std::nullopt;
  // Sizes are brought back to page points: a page 1200 wide at zoom 2 is 600, a position of 0.5
  // lands at 300, and one screen point of tolerance becomes 0.5. A zoom of zero or less counts as
  // 1, which avoids the division by zero.
  const float z = zoom > 0 ? zoom : 1.0f;
  const float W = w / z, H = h / z;
  const Vec2 pointer{pos[0] * W, pos[1] * H};
  // The keys in sorted order, so that the same click finds the same hairpin every time.
  for (const auto& key : map->keys(txn)) {
    const crdt::Value* v = map->get(txn, key);
    // An entry that cannot be read, or lies on another page, is passed over, so one bad record
    // does not hide the others.
    if (!v || !v->is_bytes()) continue;
    auto g = canvas::view_frame::decode<hg::HairpinGuideData>(v->as_bytes());
    if (!g || g->page_index != page) continue;
    const auto part = hg::hit(*g, W, H, pointer, 1.0f / z);
    if (!part) continue;
    // The id comes from the record, but moves look it up as the map key. The two must agree, which
    // is why write_hairpin_guide stores under g.id.
    switch (*part) {
      case hg::HairpinPart::Start: return tools::SelectedItem{tools::selected::HairpinGuideStart{g->id}};
      case hg::HairpinPart::End: return tools::SelectedItem{tools::selected::HairpinGuideEnd{g->id}};
      case hg::HairpinPart::Aperture: return tools::SelectedItem{tools::selected::HairpinGuideAperture{g->id}};
      case hg::HairpinPart::Body: return tools::SelectedItem{tools::selected::HairpinGuide{g->id}};
    }
  }
  return std::nullopt;
}

// The hairpin under the id as the caller's transaction holds it: none for a missing entry, a value
// that is not a byte buffer, or bytes that do not read as a hairpin.
std::optional<hg::HairpinGuideData> hairpin_in(const crdt::TransactionMut& txn, std::string_view id) {
  const auto map = txn.get_map(tools::kinds::hairpin.map);
  const crdt::Value* v = map ? map->get(txn, id) : nullptr;
  if (!v || !v->is_bytes()) return std::nullopt;
  auto g = canvas::view_frame::decode<hg::HairpinGuideData>(v->as_bytes());
  if (!g) return std::nullopt;
  return std::move(*g);
}

// Keeps both copies in step: the document takes the bytes in the view frame, the sidecar the form
// that store makes of the same hairpin. Changing one without the other would let the page and the
// document drift apart.
void put_in(crdt::TransactionMut& txn, sidecar::ById<hg::HairpinGuideData>& hairpins, std::string_view id,
            const hg::HairpinGuideData& g) {
  auto entries = txn.get_or_insert_map(tools::kinds::hairpin.map);
  entries.insert(txn, std::string(id), crdt::Value::bytes(canvas::view_frame::encode(g)));
  hairpins.insert_or_assign(std::string(id), canvas::view_frame::store(g));
}

}  // namespace

std::optional<tools::SelectedItem> hairpin_guide_at(const crdt::TransactionMut& txn, uint16_t page, Vec2 pos, float w,
                                                    float h, float zoom) {
  return hairpin_under(txn, page, pos, w, h, zoom);
}

std::optional<tools::SelectedItem> hairpin_guide_at(const crdt::ReadTxn& txn, uint16_t page, Vec2 pos, float w, float h,
                                                    float zoom) {
  return hairpin_under(txn, page, pos, w, h, zoom);
}

// The offset is applied to the hairpin as it now stands in the transaction, so successive drag
// steps add up. An id that is gone is ignored rather than created again.
void hairpin_guide::move_in(crdt::TransactionMut& txn, sidecar::ById<hg::HairpinGuideData>& hairpins,
                            std::string_view id, hg::HairpinPart part, float dx, float dy) {
  const auto g = hairpin_in(txn, id);
  if (!g) return;
  put_in(txn, hairpins, id, g->moved(part, dx, dy));
}

// Unlike a move, this takes the pointer's place, not an offset. The pointer comes in page
// fractions and w and h in page points, so (0.5, 0.25) on a 600 by 800 page becomes (300, 200).
void hairpin_guide::open_in(crdt::TransactionMut& txn, sidecar::ById<hg::HairpinGuideData>& hairpins,
                            std::string_view id, Vec2 pointer, float w, float h) {
  const auto g = hairpin_in(txn, id);
  if (!g) return;
  put_in(txn, hairpins, id, g->with_aperture_at({pointer[0] * w, pointer[1] * h}, w, h));
}

}  // namespace client::instrument_tools
