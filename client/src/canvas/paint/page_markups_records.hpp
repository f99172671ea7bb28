#pragma once
// The stored marks' layers of the page painting, read from the collaborative document within the
// pass's read transaction: the reading of one map's records and the layers that paint them. Only
// the page painting's own files include this.
#include <cstddef>
#include <string_view>

#include "client/src/canvas/paint/page_markups.hpp"
#include "client/src/tools/view_frame.hpp"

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
};

// The records of one map that lie on this page and may be shown, in the map's own order, turned
// into the view frame. Unreadable buffers are counted and skipped.
template <class T, class F>
void for_each_record(const crdt::Doc& doc, const crdt::ReadTxn& txn, std::string_view map_name, const PageFrame& frame,
                     Rotation turn, const MarkupSeams& seams, std::size_t& unreadable, F&& paint,
                     bool turn_points = true) {
  const auto map = doc.get_map(map_name);
  if (!map) return;
  map->for_each(txn, [&](std::string_view, const crdt::Value& value) {
    if (!value.is_bytes()) return;
    auto rec = tools::view_frame::decode_canonical<T>(value.as_bytes());
    if (!rec) {
      ++unreadable;
      return;
    }
    if (rec->page_index != frame.placement.page_index) return;
    if (!seams.shows_markup(rec->id, rec->author)) return;
    if (turn_points) to_view(*rec, turn);
    paint(*rec, seams.is_selected(map_name, rec->id));
  });
}

// Layers 6 to 10: pen ink, texts, barres, voice highlights and ligados.
void paint_ink(const RecordPass& p, LayerOut out);
// Layer 11, the metric rulers (with their rhythms and beams kept beside them).
void paint_rulers(const RecordPass& p, Shapes& out);
// Layer 14, the hairpin guides.
void paint_hairpins(const RecordPass& p, Shapes& out);
// One of the stamp layers, 20 to 26.
void paint_stamps(const RecordPass& p, int layer, Shapes& out);
// Layer 27, the piano marks.
void paint_piano_marks(const RecordPass& p, Shapes& out);
// Layer 28, the fretboard diagrams.
void paint_diagrams(const RecordPass& p, Shapes& out);

}  // namespace client::canvas::paint::markup_records
