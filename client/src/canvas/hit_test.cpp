/*
 * Answers one pointer lookup by building a short-lived Search over the caller's transaction and
 * letting run() ask one kind of mark after another until one answers. Diagrams and pins walk their
 * map and ask the filter record by record, while a plugged-in finder only proposes a candidate
 * that accept() must still clear. A refusal counts as no hit, so a mark the caller may not touch
 * does not hide the kinds searched after it.
 */
#include "client/src/canvas/hit_test.hpp"

#include <optional>

#include "client/src/canvas/hit_search.hpp"
#include "shared/src/fretboard/fretboard_geometry.hpp"

namespace client::canvas::hit_test {

namespace hit_search {

// The order of these calls decides which of two overlapping marks is picked, so moving a line
// changes what a click selects.
std::optional<SelectedItem> Search::run() {
  if (auto s = tapes()) return s;
  if (auto s = barres()) return s;
  if (auto s = rulers()) return s;
  if (auto s = accept(f_.violin_guide_at)) return s;
  if (auto s = accept(f_.piano_guide_at)) return s;
  if (auto s = accept(f_.hairpin_guide_at)) return s;
  if (auto s = ligados()) return s;
  if (auto s = voices()) return s;
  if (auto s = stamps()) return s;
  if (auto s = accept(f_.chord_at)) return s;
  if (auto s = accept(f_.staff_item_at)) return s;
  if (auto s = accept(f_.violin_harmonic_at)) return s;
  if (auto s = accept(f_.violin_fingerboard_at)) return s;
  if (auto s = accept(f_.piano_keyboard_at)) return s;
  if (auto s = diagrams()) return s;
  if (auto s = comments()) return s;
  if (auto s = audios()) return s;
  if (auto s = texts()) return s;
  return strokes();
}

// An unset finder skips its kind, which lets a default HitFinders serve as "no extra kinds".
std::optional<SelectedItem> Search::accept(const HitFinders::Finder& finder) {
  if (!finder) return std::nullopt;
  return accept(finder(doc_, txn_, page_, at_));
}

std::optional<SelectedItem> Search::accept(const HitFinders::TxnFinder& finder) {
  // Inside a write transaction only the write form is called; without one the kind is skipped,
  // with no fall back to the read form.
  if (!write_) return accept(finder.read);
  if (!finder.write) return std::nullopt;
  return accept(finder.write(doc_, *write_, page_, at_));
}

std::optional<SelectedItem> Search::accept(std::optional<SelectedItem> candidate) {
  if (!candidate) return std::nullopt;
  // The filter needs an author, so a candidate whose author cannot be read is dropped.
  const auto author = markup_author(txn_, *candidate);
  if (!author || !filter_(candidate->id(), *author)) return std::nullopt;
  return candidate;
}

std::optional<SelectedItem> Search::diagrams() {
  std::optional<SelectedItem> hit;
  each<model::FretboardDiagramData>("fretboard_diagrams_map",
                                    [&](const std::string& id, const model::FretboardDiagramData& d) {
                                      if (!filter_(id, d.author)) return false;
                                      // Pointer and position are both in page units with the zoom
                                      // divided out, to match the stored size: with W 1200 and
                                      // scale 2, PW_ is 600 and x 0.5 gives 300.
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
    // The distance is in screen points, so the reach stays the same at any zoom: 20 points away
    // hits, exactly 25 misses. The first pin in map order within reach wins, even if a later one
    // is nearer.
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

std::optional<SelectedItem> hit_test_where(uint16_t page, const crdt::Doc& doc, const crdt::ReadTxn& txn,
                                           const MarkFilter& filter, const HitPoint& at, const HitFinders& finders) {
  return Search(page, doc, txn, filter, at, finders).run();
}

std::optional<SelectedItem> Searcher::where(uint16_t page, const crdt::Doc& doc, const crdt::ReadTxn& txn,
                                            const MarkFilter& filter, const HitPoint& at) const {
  // Static so that both branches below are lvalues and the finders are passed by reference, not
  // copied.
  static const HitFinders basic;
  return hit_test_where(page, doc, txn, filter, at, finders_ ? *finders_ : basic);
}

std::optional<SelectedItem> hit_test_where(uint16_t page, const crdt::Doc& doc, const crdt::TransactionMut& txn,
                                           const MarkFilter& filter, const HitPoint& at, const HitFinders& finders) {
  return Search(page, doc, txn, filter, at, finders).run();
}

std::optional<SelectedItem> Searcher::where(uint16_t page, const crdt::Doc& doc, const crdt::TransactionMut& txn,
                                            const MarkFilter& filter, const HitPoint& at) const {
  static const HitFinders basic;
  return hit_test_where(page, doc, txn, filter, at, finders_ ? *finders_ : basic);
}

}  // namespace client::canvas::hit_test
