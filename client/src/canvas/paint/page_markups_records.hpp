#pragma once
// The stored marks' layers of the page painting, read from the collaborative document within the
// pass's read transaction: the reading of one map's records and the layers that paint them. Only
// the page painting's own files include this.
#include <cstddef>
#include <optional>
#include <string_view>

#include "client/src/canvas/paint/page_markups.hpp"
#include "client/src/canvas/view_frame/view_frame.hpp"

namespace client::canvas::paint::markup_records {

namespace crdt = platform::crdt;

// What every record layer reads: the document, the pass's transaction, the page and the input,
// and the count of records that could not be read.
struct RecordPass {
  const crdt::Doc& doc;
  const crdt::ReadTxn& txn;
  const PageFrame& frame;
  const MarkupInput& in;
  std::size_t& unreadable;
  // Where the rhythm editor's ruler is painted on screen (the rulers' layer, painted afresh).
  std::optional<Rect>* rhythm_anchor = nullptr;
};

// The records of one map that lie on this page and may be shown, in the map's own order, turned
// into the view frame. Unreadable buffers are counted and skipped.
template <class T, class F>
void for_each_record(const RecordPass& p, std::string_view map_name, F&& paint, bool turn_points = true) {
  const auto map = p.doc.get_map(map_name);
  if (!map) return;
  auto one = [&](std::string_view, const crdt::Value& value) {
    if (!value.is_bytes()) return;
    auto rec = canvas::view_frame::decode_canonical<T>(value.as_bytes());
    if (!rec) {
      ++p.unreadable;
      return;
    }
    if (rec->page_index != p.frame.placement.page_index) return;
    if (!p.in.seams.shows_markup(rec->id, rec->author)) return;
    if (turn_points) canvas::view_frame::turn_to_view(*rec, p.in.turn);
    paint(*rec, p.in.seams.is_selected(map_name, rec->id));
  };
  map->for_each(p.txn, one);
}

// One record layer (6 to 10, 11, 14, 20 to 28): pen ink, texts, barres, voice highlights,
// ligados, metric rulers (with their rhythms and beams kept beside them), hairpin guides, the
// stamp layers, piano marks and fretboard diagrams.
void paint_records(const RecordPass& p, int layer, LayerOut out);
void paint_ink(const RecordPass& p, int layer, LayerOut out);
void paint_rulers(const RecordPass& p, Shapes& out);
void paint_hairpins(const RecordPass& p, Shapes& out);
void paint_stamps(const RecordPass& p, int layer, Shapes& out);
void paint_piano_marks(const RecordPass& p, Shapes& out);
void paint_diagrams(const RecordPass& p, Shapes& out);

}  // namespace client::canvas::paint::markup_records
