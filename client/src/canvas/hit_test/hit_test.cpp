/*
 * Finds the one mark under the pointer by asking a chain of finders, kind by kind, and stopping at
 * the first that answers. Both hit_test_where overloads build a short-lived Search, whose run
 * holds the order of the chain, and Searcher::where leads into them. The finders of Search apply
 * the caller's filter themselves while they go through the records, whereas a result from the
 * tools' own finders passes through accept, which looks up the author first. Both transaction
 * types end in the same run, so reading and writing follow one order.
 */
#include "client/src/canvas/hit_test/hit_test.hpp"

#include <optional>

#include "client/src/canvas/hit_test/hit_search.hpp"
#include "client/src/instrument_tools/fingerboard_tool.hpp"
#include "client/src/instrument_tools/hairpin_tool.hpp"
#include "client/src/instrument_tools/harmonic_tool.hpp"
#include "client/src/instrument_tools/keyboard_tool.hpp"
#include "client/src/instrument_tools/piano_guide_tool.hpp"
#include "client/src/instrument_tools/violin_guide_tool.hpp"
#include "client/src/tools/chords.hpp"
#include "client/src/tools/staff.hpp"
#include "shared/src/fretboard/fretboard_geometry.hpp"

namespace client::canvas::hit_test {

namespace hit_search {

// The order of these lines decides between overlapping marks: a finder is reached only when those
// above it gave nothing. A pointer 10 points from a comment pin and also on a stroke gives the
// comment, because strokes are asked last.
std::optional<SelectedItem> Search::run() {
  const Vec2 at{at_.x, at_.y};
  const float W = at_.W, H = at_.H, scale = at_.scale;
  if (auto s = tapes()) return s;
  if (auto s = barres()) return s;
  if (auto s = rulers()) return s;
  // The lambda is generic so that one body compiles for whichever transaction type in_txn hands
  // it.
  if (auto s = accept(in_txn([&](const auto& txn) {
        return instrument_tools::violin_guide_at(txn, page_, at, W, H, scale);
      })))
    return s;
  if (auto s = accept(instrument_tools::piano_guide_at(txn_, page_, at, W, H, scale))) return s;
  if (auto s = accept(in_txn([&](const auto& txn) {
        return instrument_tools::hairpin_guide_at(txn, page_, at, W, H, scale);
      })))
    return s;
  if (auto s = ligados()) return s;
  if (auto s = voices()) return s;
  if (auto s = stamps()) return s;
  if (auto s = accept(tools::chords::chord_at(txn_, page_, at_.x, at_.y, W, H, scale))) return s;
  if (auto s = accept(in_txn([&](const auto& txn) {
        return tools::staff::staff_item_at(txn, page_, at_.x, at_.y, W, H, scale);
      })))
    return s;
  if (auto s = accept(instrument_tools::violin_harmonic_at(txn_, page_, at, W, H, scale))) return s;
  if (auto s = accept(in_txn([&](const auto& txn) {
        return instrument_tools::violin_fingerboard_at(txn, page_, at, W, H, scale);
      })))
    return s;
  if (auto s = accept(in_txn([&](const auto& txn) {
        return instrument_tools::piano_keyboard_at(txn, page_, at, W, H, scale);
      })))
    return s;
  if (auto s = diagrams()) return s;
  if (auto s = comments()) return s;
  if (auto s = audios()) return s;
  if (auto s = texts()) return s;
  return strokes();
}

// The tools' finders are not given filter_, so permission is checked here. A candidate whose
// author cannot be read is refused, as the filter needs one. A refusal ends only this finder's
// turn: run goes on to the next.
std::optional<SelectedItem> Search::accept(std::optional<SelectedItem> candidate) {
  if (!candidate) return std::nullopt;
  const auto author = markup_author(txn_, *candidate);
  if (!author || !filter_(candidate->id(), *author)) return std::nullopt;
  return candidate;
}

std::optional<SelectedItem> Search::diagrams() {
  std::optional<SelectedItem> hit;
  each<model::FretboardDiagramData>("fretboard_diagrams_map",
                                    [&](const std::string& id, const model::FretboardDiagramData& d) {
                                      if (!filter_(id, d.author)) return false;
                                      // The corner is scaled by PW_ and PH_ while the size goes in
                                      // without at_.scale, so the test takes Q_, not the P_ that
                                      // pins measures against screen positions.
                                      if (!shared::fretboard::diagram_hit(d.num_frets, d.starting_fret,
                                                                                 d.tuning, Q_[0], Q_[1],
                                                                                 d.pos[0] * PW_, d.pos[1] * PH_, d.size))
                                        return false;
                                      hit = SelectedItem{tools::selected::FretboardDiagram{id}};
                                      return true;
                                    });
  return hit;
}

template <class R>
std::optional<SelectedItem> Search::pins(std::string_view map_name, SelKind kind) {
  std::optional<SelectedItem> hit;
  each<R>(map_name, [&](const std::string& id, const R& r) {
    // The limit is strict: a pin 24.9 away is hit, one exactly 25 away is not. The distance is
    // taken after screen(), so the reach does not grow with the zoom.
    if (!filter_(id, r.author) || dist(P_, screen(r.pos)) >= 25) return false;
    hit = selection_of(kind, id);
    return true;
  });
  return hit;
}

std::optional<SelectedItem> Search::comments() { return pins<model::CommentData>("comments_map", SelKind::Comment); }

std::optional<SelectedItem> Search::audios() { return pins<model::AudioData>("audios_map", SelKind::Audio); }

}  // namespace hit_search

using hit_search::Search;

std::optional<SelectedItem> hit_test_where(uint16_t page, const crdt::ReadTxn& txn, const MarkFilter& filter, float x,
                                           float y, float W, float H, float scale) {
  // HitPoint is filled by position, so two floats swapped here would still compile.
  return Search(page, txn, filter, HitPoint{x, y, W, H, scale}).run();
}

std::optional<SelectedItem> hit_test_where(uint16_t page, const crdt::TransactionMut& txn, const MarkFilter& filter,
                                           float x, float y, float W, float H, float scale) {
  return Search(page, txn, filter, HitPoint{x, y, W, H, scale}).run();
}

// The tools' hook carries the document beside the transaction; the search reads the maps through
// the transaction alone.
std::optional<SelectedItem> Searcher::where(uint16_t page, const crdt::Doc&, const crdt::ReadTxn& txn,
                                            const MarkFilter& filter, const HitPoint& at) const {
  return hit_test_where(page, txn, filter, at.x, at.y, at.W, at.H, at.scale);
}

// Kept apart from the reading overload so that the write transaction keeps its type down to
// in_txn.
std::optional<SelectedItem> Searcher::where(uint16_t page, const crdt::Doc&, const crdt::TransactionMut& txn,
                                            const MarkFilter& filter, const HitPoint& at) const {
  return hit_test_where(page, txn, filter, at.x, at.y, at.W, at.H, at.scale);
}

const Searcher& searcher() {
  // Built on the first call and kept until the program ends, so the returned reference may be
  // stored.
  static const Searcher one;
  return one;
}

}  // namespace client::canvas::hit_test
